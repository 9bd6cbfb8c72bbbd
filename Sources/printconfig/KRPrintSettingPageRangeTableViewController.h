#pragma once

#include "KRPageRangeTableViewSection.h"
#include "KRPrintSettingSectionElement.h"

#include "Sources/ui/KRTableViewController.h"

#include <memory>

class GBPrintInfo;

// Chooses the pages to print: all of them, one picked on a wheel, or a typed run of pages. A range
// that forms is written into the print info at once and reported to the delegate; the screen cannot
// be left with an empty range while the document has pages.
class KRPrintSettingPageRangeTableViewController : public KRTableViewController,
                                                   public KRPageRangeTableViewSectionDelegate,
                                                   public MPSettingsChangeNotifier
{
    Q_OBJECT

public:
    explicit KRPrintSettingPageRangeTableViewController(const std::shared_ptr<GBPrintInfo> &printInfo);
    ~KRPrintSettingPageRangeTableViewController() override;

    std::shared_ptr<GBPrintInfo> printInfo() const { return m_printInfo; }
    // Another print info (the preview reloaded): the list is built again from it.
    void setPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo);
    MPSettingsChangeNotifierDelegate *delegate() const { return m_delegate; }
    void setDelegate(MPSettingsChangeNotifierDelegate *delegate) { m_delegate = delegate; }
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
    // The page count or range changed elsewhere: the list is built again.
    void update();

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
    std::shared_ptr<GBPrintInfo> m_printInfo;
    std::shared_ptr<KRPageRangeTableViewSection> m_section;
    MPSettingsChangeNotifierDelegate *m_delegate = nullptr;
    // Between will-appear and will-disappear the section reports here.
    bool m_listening = false;
};
