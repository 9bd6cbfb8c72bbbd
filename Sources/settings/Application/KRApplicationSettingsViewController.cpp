/*
 * Joins a table to a list of section objects: it asks them for heights and for what a tapped row
 * opens, then shows the result. A static initializer hands out a factory for the screen, and the
 * constructor registers the UI builder. The first call of sections() makes the sections with this
 * screen as their delegate, a link the destructor clears again. A tap runs through sectionAt() to
 * the section, and the controller it returns, if there is one, goes to
 * showContentViewController().
 */
#include "KRApplicationSettingsViewController.h"

#include "KRAccountsTableViewSection.h"
#include "KROtherAppSettingsTableViewSection.h"
#include "KRiPadApplicationSettingsUIBuilder.h"

#include "Sources/cloudprint/KROrvioActivationTableViewSection.h"
#include "Sources/settings/KRAppServicesBinding.h"
#include "Sources/settings/KRResetAppDataTableViewSection.h"
#include "Sources/settings/KRRestrictionsTableViewSections.h"
#include "Sources/ui/KRApplicationSettingsUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/ViewControllerUIAdditions.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"


using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;
using platform::ui::View;
using platform::ui::ViewController;

namespace {

// Half the space between two groups, above and below each.
constexpr qreal kSectionGap = 9;

// The variable exists for its initializer, which runs during static initialization and stores only
// the factory; a screen is made when the factory is called.
const bool kApplicationSettingsRegistered = [] {
    KRAppServicesBinding::setApplicationSettingsViewControllerFactory(
        []() -> std::shared_ptr<ViewController> {
            return KRApplicationSettingsViewController::applicationSettingsViewController();
        });
    return true;
}();

} // namespace

std::shared_ptr<KRApplicationSettingsViewController> KRApplicationSettingsViewController::applicationSettingsViewController()
{
    auto screen = std::make_shared<KRApplicationSettingsViewController>();
    screen->setTitle(platform::localizedString(QStringLiteral("cSettings")));
    return screen;
}

void KRApplicationSettingsViewController::load()
{
    const auto builder
        = KRUIBuilder::initForDeviceIdiom<KRApplicationSettingsUIBuilder>(KRUIBuilder::currentDeviceIdiom());
    // One builder object serves both classes, told apart by their meta-objects. The constructor
    // calls load(), so each new screen repeats both registrations.
    MPUIManager::sharedManager().setUIBuilder(builder, &KRApplicationSettingsViewController::staticMetaObject);
    MPUIManager::sharedManager().setUIBuilder(builder, &KROrvioActivationTableViewSection::staticMetaObject);
}

KRApplicationSettingsViewController::KRApplicationSettingsViewController()
    : KRSectionsTableViewController(1)
{
    // The device idiom is known only once the application runs, so the builder follows it here.
    load();
}

KRApplicationSettingsViewController::~KRApplicationSettingsViewController()
{
    // Reads the field, not sections(), so that destroying a screen that never needed its sections
    // does not make them. A section that has been given another delegate is left alone.
    for (const auto &section : m_sections)
        if (section->delegate() == this)
            section->setDelegate(nullptr);
}

QList<std::shared_ptr<KRTableViewSection>> KRApplicationSettingsViewController::sections() const
{
    // An empty list means not made yet. The field is mutable because this const getter fills it.
    if (m_sections.isEmpty()) {
        m_sections = {
            KRTableViewSection::section<KROrvioActivationTableViewSection>(),
            KRTableViewSection::section<KRAccountsTableViewSection>(),
            KRTableViewSection::section<KRParentalControlTableViewSection>(),
            KRTableViewSection::section<KROtherAppSettingsTableViewSection>(),
            KRTableViewSection::section<KRResetAppDataTableViewSection>(),
        };
        for (const auto &section : m_sections)
            section->setDelegate(const_cast<KRApplicationSettingsViewController *>(this));
    }
    return m_sections;
}

void KRApplicationSettingsViewController::viewDidLoad()
{
    KRSectionsTableViewController::viewDidLoad();
    KRGATracker::trackScreen(QStringLiteral("/settings"));
}

void KRApplicationSettingsViewController::viewWillAppear(bool animated)
{
    KRSectionsTableViewController::viewWillAppear(animated);
    // Counts and states may have changed on the screens opened from here.
    tableView()->reloadData();
}

// Names KRTableViewController directly, so a viewDidDisappear of KRSectionsTableViewController is
// not run here.
void KRApplicationSettingsViewController::viewDidDisappear(bool animated)
{
    // The sections keep reporting while a screen opened from here covers this one.
    KRTableViewController::viewDidDisappear(animated);
}

std::optional<qreal> KRApplicationSettingsViewController::heightForHeaderInSection(TableView *tableView, int section)
{
    const auto s = sectionAt(section);
    const qreal height = s ? s->heightForHeaderInTableView(tableView, section) : tableView->sectionHeaderHeight();
    // A height equal to the table's default counts as no answer, and an index without a section
    // starts there too. With a default of 28, a section giving 40 gets 40; one giving 28 falls
    // through to the builder, and a builder answering 0 leaves the gap of 9.
    if (height != tableView->sectionHeaderHeight())
        return height;
    // No header view of the builder's either: the grouped gap between sections.
    const qreal builderHeight = UIBuilderOrPlain(this)->headerHeightForSection(section, tableView);
    return builderHeight > 0 ? builderHeight : kSectionGap;
}

std::optional<qreal> KRApplicationSettingsViewController::heightForFooterInSection(TableView *tableView, int section)
{
    const auto s = sectionAt(section);
    const qreal height = s ? s->heightForFooterInTableView(tableView, section) : tableView->sectionFooterHeight();
    if (height != tableView->sectionFooterHeight())
        return height;
    // Same order as for headers. Where both fall back, a footer of 9 and the next header of 9 put
    // 18 between two groups.
    const qreal builderHeight = UIBuilderOrPlain(this)->footerHeightForSection(section, tableView);
    return builderHeight > 0 ? builderHeight : kSectionGap;
}

void KRApplicationSettingsViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Deselected before anything else, so the highlight also goes for rows that open no screen.
    tableView->deselectRowAtIndexPath(indexPath, true);
    const auto s = sectionAt(indexPath.section);
    // The row is checked while still signed: -1 turned into quint64 would be 18446744073709551615.
    if (!s || indexPath.row < 0)
        return;
    const quint64 row = quint64(indexPath.row);
    // The reset row, for one, runs its own confirmation and gives no screen.
    const auto controller = s->contentViewControllerForRowAtIndex(row);
    if (!controller)
        return;
    showContentViewController(controller, s->contentViewControllerForRowAtIndexIsModal(row));
}

void KRApplicationSettingsViewController::showContentViewController(
    const std::shared_ptr<ViewController> &controller, bool modal)
{
    using Style = ViewController::ModalPresentationStyle;
    if (!modal) {
        if (platform::ui::NavigationController *navigation = navigationController())
            navigation->pushViewController(controller, true);
        return;
    }
    // Full screen needs all three: a tablet, the FullScreen style and a controller that is a
    // KRFullScreenPresentationChild. If one is missing, the ordinary presentation below is used.
    if (MPUIBuilder::isTablet() && controller->modalPresentationStyle() == Style::FullScreen
        && dynamic_cast<KRFullScreenPresentationChild *>(controller.get())) {
        presentControllerInFullScreen(controller, true);
        return;
    }
    ViewControllerUIAdditions::presentViewController(this, controller, nullptr, true);
    // Asked only after presenting. FormSheet then becomes PageSheet, and any other style,
    // PageSheet included, becomes FormSheet.
    if (ViewControllerUIAdditions::shouldChangeModalPresentationStyleAfterPresentingController(this, controller.get()))
        controller->setModalPresentationStyle(
            controller->modalPresentationStyle() == Style::FormSheet ? Style::PageSheet : Style::FormSheet);
}

void KRApplicationSettingsViewController::tableViewSectionNeedsShowActionSheet(
    KRTableViewSection *, platform::ui::ActionSheet *sheet)
{
    if (sheet)
        sheet->showInView(view());
}
