/*
 * Runs the print-settings table from a list of sections that is built on first use: the table
 * callbacks reach it through sections(), and dropSections() makes the next call build it anew.
 * Reports from value screens, sections and the printers manager mostly end in update(), which
 * moves to the current printer, refreshes the sections or rebuilds them, and then tells the
 * delegate. The screen listens to the manager from viewWillAppear() to viewDidDisappear(). The
 * print info is stored with its printer when the screen disappears and before update() binds it to
 * another printer.
 */
#include "KRiPhonePrintConfigurationViewController.h"

#include "GBPapersTableViewController.h"
#include "GBSettingTableViewController.h"
#include "KRPrintConfigurationOptions.h"
#include "KRPrintConfigurationTableViewSectionsFactory.h"
#include "Sources/ui/KRSectionsTableViewController.h"
#include "KRPrintSettingOrientationTableViewController.h"
#include "KRPrintSettingPageRangeTableViewController.h"
#include "KRPrintSettingValueChoice.h"
#include "KRPrintSettingsTableViewSection.h"
#include "MPChangeableSettingsTableViewController.h"

#include "Sources/ui/KRGroupedTableViewUIBuilder.h"
#include "Sources/ui/KRPrintConfigurationUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/KRPrintServicesAccountManagerBinding.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <limits>

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;
using platform::ui::View;
using platform::ui::ViewController;

namespace {

// Only the initialiser matters: it does the registration during static initialisation. That has no
// fixed order across source files, so everything registerUIBuilders() calls has to work that
// early.
const bool printConfigurationBuildersRegistered = [] {
    KRiPhonePrintConfigurationViewController::registerUIBuilders();
    return true;
}();

// Null stands for three cases alike: no print info, a print info without a printer, and a printer
// that is not a GBPrinter.
GBPrinter::Ptr printConfigurationPrinterOf(const std::shared_ptr<GBPrintInfo> &printInfo)
{
    return printInfo ? std::dynamic_pointer_cast<GBPrinter>(printInfo->printer()) : nullptr;
}

// Two nulls count as the same printer. The null checks come before isEqual(), so one null against
// a real printer gives false without a dereference.
bool printConfigurationSamePrinter(const GBPrinter::Ptr &a, const GBPrinter::Ptr &b)
{
    return a == b || (a && b && a->isEqual(*b));
}

} // namespace

void KRiPhonePrintConfigurationViewController::registerUIBuilders()
{
    auto &manager = MPUIManager::sharedManager();
    manager.setUIBuilder(
        KRUIBuilder::initForDeviceIdiom<KRPrintConfigurationUIBuilder>(KRUIBuilder::currentDeviceIdiom()),
        &KRiPhonePrintConfigurationViewController::staticMetaObject);
    // One builder instance serves all four value screens, so any state put into it would be shared
    // between them.
    const auto grouped = std::make_shared<KRGroupedTableViewUIBuilder>();
    manager.setUIBuilder(grouped, &GBSettingTableViewController::staticMetaObject);
    manager.setUIBuilder(grouped, &GBPapersTableViewController::staticMetaObject);
    manager.setUIBuilder(grouped, &KRPrintSettingOrientationTableViewController::staticMetaObject);
    // Its back button comes from this builder: without one the invalid-range check on leaving could not run.
    manager.setUIBuilder(grouped, &KRPrintSettingPageRangeTableViewController::staticMetaObject);
}

// The manager is kept as a reference and cannot be exchanged later. It has to outlive the screen,
// because even the destructor calls it.
KRiPhonePrintConfigurationViewController::KRiPhonePrintConfigurationViewController(
    const GBPrinter::Ptr &printer, GBPrintersManager *printersManager)
    : KRTableViewController(1)
    , m_printersManager(printersManager ? *printersManager : GBPrintersManager::defaultManager())
    , m_printer(printer)
    , m_configurationOptions(KRPrintConfigurationOptions::PrinterOnly)
{
    registerUIBuilders();
    setTitle(platform::localizedString(QStringLiteral("cSettings")));
}

KRiPhonePrintConfigurationViewController::KRiPhonePrintConfigurationViewController(
    const std::shared_ptr<GBPrintInfo> &printInfo, GBPrintersManager *printersManager)
    : KRiPhonePrintConfigurationViewController(printConfigurationPrinterOf(printInfo), printersManager)
{
    // Set directly and not through setPrintInfo(): no sections exist yet, so there is nothing to
    // rebuild. The first sections() call then takes the print info branch.
    m_printInfo = printInfo;
}

// Sections and value screen are shared and may outlive this object, so each raw pointer back to it
// is cleared here. The value screen is left alone if it already has another delegate.
KRiPhonePrintConfigurationViewController::~KRiPhonePrintConfigurationViewController()
{
    m_printersManager.removeDelegate(this);
    for (const auto &section : m_sections)
        section->setDelegate(nullptr);
    if (m_settingViewController && m_settingViewController->delegate() == this)
        m_settingViewController->setDelegate(nullptr);
}

void KRiPhonePrintConfigurationViewController::setPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo)
{
    // Compares the pointers, not the contents. After a change inside the same print info this
    // returns early, and update() is the call that refreshes the rows.
    if (printInfo == m_printInfo)
        return;
    m_printInfo = printInfo;
    // An open value screen writes into the print info the preview now prints.
    if (m_settingViewController)
        m_settingViewController->setPrintInfo(printInfo);
    // Has to follow the assignment, because the rebuilt sections are made from m_printInfo.
    rebuildSections();
}

void KRiPhonePrintConfigurationViewController::setConfigurationOptions(quint64 options)
{
    if (options == m_configurationOptions)
        return;
    m_configurationOptions = options;
    // The right bar button belongs to the old options and goes with them; setting equal options
    // again leaves it in place.
    navigationItem()->setRightBarButtonItem(nullptr);
    rebuildSections();
}

// Has a single key. For any other setting, value() yields an empty set, so that setting never asks
// for a new layout.
QMap<QString, QSet<QString>> KRiPhonePrintConfigurationViewController::settingsUpdateMap() const
{
    const QString pageRange = QStringLiteral("selectedPageRange");
    return { { pageRange, KRPrintSettingValueChoice::settingsRequiringAttributesUpdate(pageRange) } };
}

void KRiPhonePrintConfigurationViewController::setSettingViewController(
    const std::shared_ptr<MPChangeableSettingsTableViewController> &controller)
{
    // Detaching comes before the assignment, while the old screen can still be reached. Passing
    // the same controller again clears its delegate and sets it back; passing null only detaches.
    if (m_settingViewController && m_settingViewController->delegate() == this)
        m_settingViewController->setDelegate(nullptr);
    m_settingViewController = controller;
    if (m_settingViewController)
        m_settingViewController->setDelegate(this);
}

const KRiPhonePrintConfigurationViewController::Sections &KRiPhonePrintConfigurationViewController::sections()
{
    if (m_sectionsBuilt)
        return m_sections;
    // Set before the factory runs, so a nested call during the build returns the list as it stands
    // instead of starting a second build.
    m_sectionsBuilt = true;
    m_sections = m_printInfo ? KRPrintConfigurationTableViewSectionsFactory::printConfigurationTableViewSections(
                     m_printInfo, m_configurationOptions, &m_printersManager)
                             : KRPrintConfigurationTableViewSectionsFactory::printConfigurationTableViewSections(
                                 m_printer, m_configurationOptions, &m_printersManager);
    // Applied before this screen becomes the sections' delegate, so that row changes caused by it
    // are not reported to the table in the middle of a build. The value is used up even when there
    // is no settings section, and cannot leak into a later build.
    if (m_pendingDisclosed) {
        if (auto *settings = printSettingsTableViewSection())
            settings->setDisclosed(*m_pendingDisclosed);
        m_pendingDisclosed.reset();
    }
    for (const auto &section : m_sections) {
        section->update();
        section->setDelegate(this);
    }
    return m_sections;
}

// The list is taken as it is: sections() will return it without calling the factory, and will
// neither update the sections nor set their delegate. An empty list counts as built too.
void KRiPhonePrintConfigurationViewController::setSections(const Sections &sections)
{
    dropSections();
    m_sections = sections;
    m_sectionsBuilt = true;
}

// Before the sections are built this returns null, even if a build would produce a settings
// section.
KRPrintSettingsTableViewSection *KRiPhonePrintConfigurationViewController::printSettingsTableViewSection()
{
    // Not through sections(): it is also asked while they are being built.
    for (const auto &section : m_sections)
        if (auto *settings = qobject_cast<KRPrintSettingsTableViewSection *>(section.get()))
            return settings;
    return nullptr;
}

// The delegates are cleared first because someone else may still hold a section, and its later
// reports would concern rows that are no longer in the table.
void KRiPhonePrintConfigurationViewController::dropSections()
{
    for (const auto &section : m_sections)
        section->setDelegate(nullptr);
    m_sections.clear();
    m_sectionsBuilt = false;
}

// Builds nothing itself. If the view is not loaded, the new list waits for the next sections()
// call.
void KRiPhonePrintConfigurationViewController::rebuildSections()
{
    dropSections();
    reloadTable();
}

void KRiPhonePrintConfigurationViewController::reloadTable()
{
    if (isViewLoaded())
        tableView()->reloadData();
}

// Switched off when a row opens another screen, so that a second tap during the transition cannot
// open one more. viewDidAppear() switches it on again.
void KRiPhonePrintConfigurationViewController::setTableInteractionEnabled(bool enabled)
{
    if (isViewLoaded())
        tableView()->setUserInteractionEnabled(enabled);
}

void KRiPhonePrintConfigurationViewController::updateConfiguration()
{
    update();
    if (m_settingViewController)
        m_settingViewController->update();
}

// Example with FollowCurrentPrinter set, m_printer A and current printer B: the print info is
// stored under A, bound to B, merged with B's last-used values, and the sections are rebuilt. The
// next call finds B on both sides and only refreshes the sections, provided B is available.
// Without the option the manager's current printer is ignored.
void KRiPhonePrintConfigurationViewController::update()
{
    const GBPrinter::Ptr current = m_printersManager.currentPrinter();
    // Compares pointers, so another object for the same printer counts as a change too.
    if ((m_configurationOptions & KRPrintConfigurationOptions::FollowCurrentPrinter) && m_printer != current) {
        if (m_printInfo) {
            // Saving must come before setPrinter(), since the old printer is read from the print
            // info itself.
            if (const auto old = printConfigurationPrinterOf(m_printInfo))
                old->savePrintInfoAsLastUsed(*m_printInfo);
            m_printInfo->setPrinter(current);
            // No current printer: the print info is bound to none and has nothing to merge.
            if (current)
                current->mergePrintInfoWithLastUsed(*m_printInfo);
        }
        m_printer = current;
        rebuildSections();
    } else if (m_printer && m_printer->isAvailable()) {
        // The section objects survive here, and with them state such as an opened settings
        // section. An unavailable or missing printer takes the last branch and gets new sections.
        for (const auto &section : sections())
            section->update();
        reloadTable();
    } else {
        rebuildSections();
    }
    // Sent after each of the three branches, even when no value has changed.
    if (m_delegate)
        m_delegate->printConfigurationViewControllerDidUpdate(this);
}

void KRiPhonePrintConfigurationViewController::viewWillAppear(bool animated)
{
    KRTableViewController::viewWillAppear(animated);
    // Paired with the removal in viewDidDisappear(). Whatever the manager reported in between is
    // missed, and the update() in viewDidAppear() catches up.
    m_printersManager.addDelegate(this);
    // This screen is coming back, so the value screen opened from it is finished and no longer
    // reports here.
    setSettingViewController(nullptr);
}

void KRiPhonePrintConfigurationViewController::viewDidAppear(bool animated)
{
    KRTableViewController::viewDidAppear(animated);
    update();
    if (m_configurationOptions & KRPrintConfigurationOptions::FollowCurrentPrinter)
        KRGATracker::trackScreen(QStringLiteral("/print-settings"));
    // Null when there is no print info or printer; get() then passes a null pointer on to both
    // calls.
    const GBPrinter::Ptr printer = printConfigurationPrinterOf(m_printInfo);
    GBPrinter::setupGANPrintPathCustomVariables(printer.get());
    GBPrinter::setupGANPrinterCustomVariables(printer.get());
    if (const auto accounts = KRPrintServicesAccountManagerBinding::defaultManager())
        accounts->setupGANCustomVariables();
    // Lifts the lock set when a row or a section opened another screen.
    setTableInteractionEnabled(true);
}

void KRiPhonePrintConfigurationViewController::viewDidDisappear(bool animated)
{
    m_printersManager.removeDelegate(this);
    // Without a print info or a printer there is nowhere to store the settings, and the step is
    // skipped.
    if (const auto printer = printConfigurationPrinterOf(m_printInfo))
        printer->savePrintInfoAsLastUsed(*m_printInfo);
    KRTableViewController::viewDidDisappear(animated);
}

// An index outside the list gives null, which the callers turn into an empty or default answer.
// The returned pointer shares ownership, so the section stays alive for the caller even if the
// list is dropped meanwhile.
std::shared_ptr<KRTableViewSection> KRiPhonePrintConfigurationViewController::sectionAt(int index)
{
    const Sections &list = sections();
    return index >= 0 && index < list.size() ? list[index] : nullptr;
}

// Finds the section by address and returns -1 when it is not in the current list, as for one
// replaced by a rebuild.
int KRiPhonePrintConfigurationViewController::indexOfSection(const KRTableViewSection *section)
{
    const Sections &list = sections();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].get() == section)
            return i;
    return -1;
}

std::vector<IndexPath> KRiPhonePrintConfigurationViewController::indexPaths(
    KRTableViewSection *section, const KRIndexSet &rows)
{
    return KRSectionsTableViewController::indexPathsForRows(indexOfSection(section), rows);
}

int KRiPhonePrintConfigurationViewController::numberOfSectionsInTableView(TableView *)
{
    return int(sections().size());
}

int KRiPhonePrintConfigurationViewController::numberOfRowsInSection(TableView *, int section)
{
    const auto s = sectionAt(section);
    // The count is capped before the cast: 2147483648 rows would not fit an int and become
    // 2147483647. A missing section has 0 rows.
    return s ? int(std::min<quint64>(s->numberOfRows(), quint64(std::numeric_limits<int>::max()))) : 0;
}

TableViewCell *KRiPhonePrintConfigurationViewController::cellForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    const auto s = sectionAt(indexPath.section);
    // The sign is checked before the cast, because row -1 would turn into a huge unsigned number.
    TableViewCell *cell = s && indexPath.row >= 0 ? s->cellForRowIndex(quint64(indexPath.row), tableView) : nullptr;
    if (!cell)
        return nullptr;
    // The order matters: the section makes the cell, the builder styles it, and the row's element
    // comes last, so its changes are not overwritten by the styling.
    UIBuilderOrPlain(this)->setupCell(cell, tableView, indexPath);
    if (auto *elements = qobject_cast<KRElementsTableViewSection *>(s.get())) {
        const auto list = elements->elements();
        if (indexPath.row < list.size())
            if (auto *row = dynamic_cast<KRPrintSettingSectionElement *>(list[indexPath.row].get()))
                row->didSetupCell();
    }
    return cell;
}

std::optional<QString> KRiPhonePrintConfigurationViewController::titleForHeaderInSection(TableView *, int section)
{
    const auto s = sectionAt(section);
    // Only a null title means no title. An empty but non-null string is passed on as one.
    if (!s || s->title().isNull())
        return std::nullopt;
    return s->title();
}

std::optional<qreal> KRiPhonePrintConfigurationViewController::heightForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    const auto s = sectionAt(indexPath.section);
    if (s && indexPath.row >= 0) {
        const qreal height = s->cellHeightForRowIndex(quint64(indexPath.row), tableView);
        // A height equal to the table's default is read as the section having no wish of its own.
        // With a default of 44, a section answering 60 gets 60, while one answering 44 leaves the
        // choice to the lines below.
        if (height != tableView->rowHeight())
            return height;
    }
    // With this option, rows of the first section that ask for no height of their own collapse to
    // 0 and the builder is not consulted.
    if ((m_configurationOptions & KRPrintConfigurationOptions::PrinterSection) && indexPath.section == 0)
        return 0;
    return UIBuilderOrPlain(this)->heightForRowAtIndexPath(indexPath, tableView);
}

std::optional<qreal> KRiPhonePrintConfigurationViewController::heightForHeaderInSection(
    TableView *tableView, int section)
{
    const auto s = sectionAt(section);
    // Same convention as for rows: the table's default means no wish. A missing section is given
    // that default and so ends at the builder.
    const qreal height = s ? s->heightForHeaderInTableView(tableView, section) : tableView->sectionHeaderHeight();
    if (height != tableView->sectionHeaderHeight())
        return height;
    return UIBuilderOrPlain(this)->headerHeightForSection(section, tableView);
}

View *KRiPhonePrintConfigurationViewController::viewForHeaderInSection(TableView *tableView, int section)
{
    const auto s = sectionAt(section);
    // A section's own header view takes precedence; the builder supplies one when the section has
    // none or does not exist.
    if (View *view = s ? s->headerView() : nullptr)
        return view;
    return UIBuilderOrPlain(this)->headerForSection(section, tableView);
}

void KRiPhonePrintConfigurationViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Done before the checks, so the highlight also goes away on rows that open nothing.
    tableView->deselectRowAtIndexPath(indexPath, true);
    const auto s = sectionAt(indexPath.section);
    if (!s || indexPath.row < 0)
        return;
    const quint64 row = quint64(indexPath.row);
    const auto controller = s->contentViewControllerForRowAtIndex(row);
    if (!controller)
        return;
    // Only value screens report setting changes. For other screens the cast gives null and the
    // current value screen stays set.
    if (auto valueScreen = std::dynamic_pointer_cast<MPChangeableSettingsTableViewController>(controller))
        setSettingViewController(valueScreen);
    platform::ui::NavigationController *navigation = navigationController();
    // A push needs a navigation controller, so without one even a screen that is not modal is
    // presented.
    if (s->contentViewControllerForRowAtIndexIsModal(row) || !navigation)
        presentViewController(controller, true);
    else
        navigation->pushViewController(controller, true);
    // On again once this screen is back on screen.
    setTableInteractionEnabled(false);
}

void KRiPhonePrintConfigurationViewController::tableViewSectionDidReloadRowsAtIndexes(
    KRTableViewSection *section, const KRIndexSet &rows)
{
    // Translates the section's own row numbers into table paths. The table is left alone when no
    // path results or the view is not loaded yet.
    if (auto paths = indexPaths(section, rows); !paths.empty() && isViewLoaded())
        tableView()->reloadRowsAtIndexPaths(paths, TableView::RowAnimation::None);
}

namespace {
// Shared by insertion and removal, so rows leave the way they came: fading on a pad, sliding at
// the top edge on other devices.
TableView::RowAnimation printConfigurationRowAnimation()
{
    const auto idiom = platform::Device::current().userInterfaceIdiom();
    return idiom == platform::Device::UserInterfaceIdiom::Pad ? TableView::RowAnimation::Fade
                                                              : TableView::RowAnimation::Top;
}
} // namespace

// Row counts are not cached here. numberOfRowsInSection() asks the section, whose count must
// already include the new rows for table and section to agree.
void KRiPhonePrintConfigurationViewController::tableViewSectionDidInsertRowsAtIndexes(
    KRTableViewSection *section, const KRIndexSet &rows)
{
    if (auto paths = indexPaths(section, rows); !paths.empty() && isViewLoaded())
        tableView()->insertRowsAtIndexPaths(paths, printConfigurationRowAnimation());
}

void KRiPhonePrintConfigurationViewController::tableViewSectionDidRemoveRowsAtIndexes(
    KRTableViewSection *section, const KRIndexSet &rows)
{
    if (auto paths = indexPaths(section, rows); !paths.empty() && isViewLoaded())
        tableView()->deleteRowsAtIndexPaths(paths, printConfigurationRowAnimation());
}

// Refreshes the whole screen, whichever section asked. update() may replace the sections, so the
// sender cannot rely on still being in the list afterwards.
void KRiPhonePrintConfigurationViewController::tableViewSectionNeedsReload(KRTableViewSection *)
{
    update();
}

void KRiPhonePrintConfigurationViewController::tableViewSectionNeedsShowViewController(
    KRTableViewSection *, const std::shared_ptr<ViewController> &viewController)
{
    // Checked before the table is locked; otherwise it would stay locked with no screen to return
    // from.
    if (!viewController)
        return;
    setTableInteractionEnabled(false);
    viewController->setModalPresentationStyle(ViewController::ModalPresentationStyle::CurrentContext);
    presentViewController(viewController, true);
}

// Suppose setting X is in the set kept for selectedPageRange and has been changed. When a change
// of selectedPageRange begins, the sets intersect, the delegate is asked to update the attributes,
// and the names are cleared. A second change asks again only if X or another setting of that set
// has changed since.
void KRiPhonePrintConfigurationViewController::settingsChangeNotifierWillBeginSettingChange(
    MPSettingsChangeNotifier *, const QString &setting)
{
    if (!settingsUpdateMap().value(setting).intersects(m_changedSettingsNames))
        return;
    if (m_delegate)
        m_delegate->printConfigurationViewControllerRequiresAttributesUpdate(this);
    m_changedSettingsNames.clear();
}

void KRiPhonePrintConfigurationViewController::settingsChangeNotifierDidChangeSetting(
    MPSettingsChangeNotifier *, const QString &setting, const QVariant &, const QVariant &)
{
    // The stepper rows show their new value themselves.
    if (setting != QStringLiteral("numberOfCopies") && setting != QStringLiteral("numberOfImages"))
        update();
    // Recorded for every setting, including the two that skip update(), because a later page range
    // change may depend on any of them.
    m_changedSettingsNames.insert(setting);
}

// The reported printers are not used: update() asks the manager itself and decides by the options
// whether to follow.
void KRiPhonePrintConfigurationViewController::printersManagerCurrentPrinterDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &, const GBPrinter::Ptr &, qint32)
{
    update();
}

void KRiPhonePrintConfigurationViewController::printersManagerPrinterAvailabilityDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &printer, qint32)
{
    // With a print info its printer decides, even when that is null; m_printer counts only on a
    // screen without one.
    const GBPrinter::Ptr own = m_printInfo ? printConfigurationPrinterOf(m_printInfo) : m_printer;
    if (!printer || !printConfigurationSamePrinter(printer, own))
        return;
    platform::ui::Animation::performWithoutAnimation([&] {
        const auto *settings = printSettingsTableViewSection();
        // Read before dropSections(), which removes the section that knows the answer. No settings
        // section counts as closed.
        const bool disclosed = settings && settings->isDisclosed();
        // The reported object replaces the held one, since the two may be equal by isEqual() and
        // still be different instances.
        m_printer = printer;
        if (m_printInfo)
            m_printInfo->setPrinter(printer);
        dropSections();
        // Has to be set before the reload, because the table may build the new sections during it
        // and the build consumes this value.
        m_pendingDisclosed = disclosed;
        reloadTable();
        // Built here when the table did not ask for them.
        sections();
    });
}

void KRiPhonePrintConfigurationViewController::printersManagerDidStop(GBPrintersManager *)
{
    // A screen with a print info keeps its rows when the manager stops; only one made for a
    // printer alone refreshes.
    if (!m_printInfo)
        update();
}
