#pragma once

#include "KRPageRangeTableViewSection.h"
#include "MPChangeableSettingsTableViewController.h"

#include <memory>

class GBPrintInfo;

// Chooses the pages to print: all of them, one picked on a wheel, or a typed run of pages. A range
// that forms is written into the print info at once and reported to the delegate; the screen cannot
// be left with an empty range while the document has pages.
class KRPrintSettingPageRangeTableViewController : public MPChangeableSettingsTableViewController,
                                                   public KRPageRangeTableViewSectionDelegate
{
    Q_OBJECT

public:
    explicit KRPrintSettingPageRangeTableViewController(const std::shared_ptr<GBPrintInfo> &printInfo);
    ~KRPrintSettingPageRangeTableViewController() override;

    // Built on first use from the print info's page count and range.
    std::shared_ptr<KRPageRangeTableViewSection> section();
    void setSection(const std::shared_ptr<KRPageRangeTableViewSection> &section);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The back button: refused with the invalid-range alert while the range is empty.
    void closePageRangeController();
    void showInvalidRangeAlert();
    // The page count or range changed elsewhere, or another print info came (the preview reloaded): the list is
    // built again.
    void update() override;

    int numberOfRowsInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

    void tableViewSectionNeedsReload(KRTableViewSection *section) override;
    void pageRangeTableViewSectionDidBecomeFirstResponder(KRPageRangeTableViewSection *section, quint64 row) override;
    void pageRangeTableViewSectionDidChangeRange(KRPageRangeTableViewSection *section) override;

private:
    std::shared_ptr<KRPageRangeTableViewSection> m_section;
    // Between will-appear and will-disappear the section reports here.
    bool m_listening = false;
};
