#pragma once

#include "Sources/ui/KRSectionsTableViewController.h"

#include <QtCore/QList>

#include <memory>

// The application settings: one grouped table of five sections (cloud account, accounts, parental
// control, other settings, reset). Every table question goes to the section that owns the row;
// the class's UI builder styles the result. The sections report here from their making until the
// screen goes, on screen or not.
class KRApplicationSettingsViewController : public KRSectionsTableViewController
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
    QList<std::shared_ptr<KRTableViewSection>> sections() const override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    std::optional<qreal> heightForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    std::optional<qreal> heightForFooterInSection(platform::ui::TableView *tableView, int section) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

    void tableViewSectionNeedsShowActionSheet(KRTableViewSection *section, platform::ui::ActionSheet *sheet) override;

private:
    void showContentViewController(const std::shared_ptr<platform::ui::ViewController> &controller, bool modal);

    mutable QList<std::shared_ptr<KRTableViewSection>> m_sections;
};
