#pragma once

#include "Sources/ui/KRTableViewController.h"
#include "Sources/ui/KRTableViewSection.h"

#include <QtCore/QList>

#include <memory>

// The application settings: one grouped table of five sections (cloud account, accounts, parental
// control, other settings, reset). Every table question goes to the section that owns the row;
// the class's UI builder styles the result.
class KRApplicationSettingsViewController : public KRTableViewController, public KRTableViewSectionDelegate
{
    Q_OBJECT

public:
    // A new grouped settings screen titled "cSettings".
    static std::shared_ptr<KRApplicationSettingsViewController> applicationSettingsViewController();
    // Registers the settings builder of the current device idiom for the screen and its cloud
    // account section.
    static void load();

    KRApplicationSettingsViewController();
    ~KRApplicationSettingsViewController() override;

    // Made on first use, in display order, never replaced.
    const QList<std::shared_ptr<KRTableViewSection>> &sections() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(platform::ui::TableView *tableView) override;
    int numberOfRowsInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<QString> titleForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    std::optional<QString> titleForFooterInSection(platform::ui::TableView *tableView, int section) override;
    std::optional<int> titleAlignmentForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<qreal> heightForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    std::optional<qreal> heightForFooterInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::View *viewForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::View *viewForFooterInSection(platform::ui::TableView *tableView, int section) override;
    std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

    void tableViewSectionNeedsReload(KRTableViewSection *section) override;
    void tableViewSectionNeedsShowActionSheet(KRTableViewSection *section, platform::ui::ActionSheet *sheet) override;

private:
    std::shared_ptr<KRTableViewSection> sectionAt(int index) const;
    std::shared_ptr<MPUIBuilder> builder() const;
    void showContentViewController(const std::shared_ptr<platform::ui::ViewController> &controller, bool modal);

    mutable QList<std::shared_ptr<KRTableViewSection>> m_sections;
};
