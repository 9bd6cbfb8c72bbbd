/*
 * Edits the page range through a section object that supplies the rows and reports range changes.
 * The section is built on demand from the print info and dropped when the settings must be read
 * again. It reports to this screen between viewWillAppear() and viewWillDisappear(), with
 * m_listening holding that state for sections made or swapped in the meantime. A range that is not
 * empty goes to KRPrintSettingValueChoice and then to the delegate; an empty one blocks the back
 * button if the document has pages.
 */
#include "KRPrintSettingPageRangeTableViewController.h"

#include "KRPrintSettingPageRangeSectionElement.h"
#include "KRPrintSettingValueChoice.h"

#include "Sources/ui/KRAlertController.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

#include "platform/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

using namespace platform::ui;

namespace {
const QString kPageRangeSetting = QStringLiteral("selectedPageRange");

// The page-range row opens this screen.
const bool pageRangeScreenFactoryRegistered = [] {
    // Registering here lets the row open this screen without including its header.
    KRPrintSettingPageRangeSectionElement::setPageRangeViewControllerFactory(
        [](const std::shared_ptr<GBPrintInfo> &printInfo) {
            return std::make_shared<KRPrintSettingPageRangeTableViewController>(printInfo);
        });
    return true;
}();
} // namespace

KRPrintSettingPageRangeTableViewController::KRPrintSettingPageRangeTableViewController(
    const std::shared_ptr<GBPrintInfo> &printInfo)
    : MPChangeableSettingsTableViewController(printInfo, 1)
{
    setTitle(platform::localizedString(QStringLiteral("cPageRange")));
}

KRPrintSettingPageRangeTableViewController::~KRPrintSettingPageRangeTableViewController()
{
    // The section is shared and may outlive this screen, so its pointer back is cleared.
    if (m_section)
        m_section->setDelegate(nullptr);
}

// Creates the section on first use, so it should be reached through this method unless a missing
// one is acceptable. Without a print info it gets zero pages and a default range.
std::shared_ptr<KRPageRangeTableViewSection> KRPrintSettingPageRangeTableViewController::section()
{
    if (!m_section) {
        const quint64 pages = printInfo() ? printInfo()->documentPageCount() : 0;
        const GBRange initial = printInfo() ? printInfo()->selectedPageRange() : GBRange {};
        m_section = std::make_shared<KRPageRangeTableViewSection>(GBRange { 0, pages }, initial);
        // A section rebuilt while the screen is showing must report at once, as viewWillAppear()
        // will not run again for it.
        if (m_listening)
            m_section->setDelegate(this);
    }
    return m_section;
}

void KRPrintSettingPageRangeTableViewController::setSection(const std::shared_ptr<KRPageRangeTableViewSection> &section)
{
    // The old section is detached before it is replaced; somebody else may still hold it, and its
    // changes must no longer reach this screen.
    if (m_section)
        m_section->setDelegate(nullptr);
    m_section = section;
    if (m_section && m_listening)
        m_section->setDelegate(this);
}

void KRPrintSettingPageRangeTableViewController::viewDidLoad()
{
    MPChangeableSettingsTableViewController::viewDidLoad();
    if (TableView *table = tableView())
        table->setSeparatorStyle(TableView::SeparatorStyle::SingleLine);
}

void KRPrintSettingPageRangeTableViewController::viewWillAppear(bool animated)
{
    MPChangeableSettingsTableViewController::viewWillAppear(animated);
    // The back button gets its own action so that leaving passes through the range check in
    // closePageRangeController().
    if (const auto back = navigationItem()->leftBarButtonItem()) {
        // The button may keep the action longer than the screen lives. QPointer turns null when
        // the screen is destroyed, and the action then does nothing.
        QPointer<KRPrintSettingPageRangeTableViewController> self(this);
        back->setAction([self](BarButtonItem *) {
            if (self)
                self->closePageRangeController();
        });
    }
    // Set before section() is called, so the flag already holds for a section created there. The
    // explicit setDelegate() covers one that existed before.
    m_listening = true;
    section()->setDelegate(this);
}

void KRPrintSettingPageRangeTableViewController::viewDidAppear(bool animated)
{
    MPChangeableSettingsTableViewController::viewDidAppear(animated);
    notifyDelegateWillBeginSettingChange(kPageRangeSetting);
}

void KRPrintSettingPageRangeTableViewController::viewWillDisappear(bool animated)
{
    MPChangeableSettingsTableViewController::viewWillDisappear(animated);
    m_listening = false;
    // Uses m_section directly, since section() would build a new one just to detach it.
    if (m_section)
        m_section->setDelegate(nullptr);
}

void KRPrintSettingPageRangeTableViewController::closePageRangeController()
{
    const quint64 pages = printInfo() ? printInfo()->documentPageCount() : 0;
    // With 10 pages and an empty selection the alert appears and the screen stays. With 0 pages no
    // valid range could be picked, so the user may leave.
    if (section()->selectedRange().length == 0 && pages > 0) {
        showInvalidRangeAlert();
        return;
    }
    if (NavigationController *navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void KRPrintSettingPageRangeTableViewController::showInvalidRangeAlert()
{
    auto *alert = new KRDismissableAlertView(platform::localizedString(QStringLiteral("cOops")),
        platform::localizedString(QStringLiteral("cSecondNumberBigger")), nullptr,
        platform::localizedString(QStringLiteral("cDismiss")));
    alert->show();
}

void KRPrintSettingPageRangeTableViewController::update()
{
    // Dropping the section makes the next row query build one from the current page count and
    // range. This must come before the reload, which would otherwise show the old section.
    setSection(nullptr);
    // The view may not be loaded yet; the rows are then read when it is.
    if (isViewLoaded())
        tableView()->reloadData();
}

int KRPrintSettingPageRangeTableViewController::numberOfRowsInSection(TableView *, int)
{
    return int(section()->numberOfRows());
}

TableViewCell *KRPrintSettingPageRangeTableViewController::cellForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    return section()->cellForRowIndex(quint64(indexPath.row), tableView);
}

std::optional<qreal> KRPrintSettingPageRangeTableViewController::heightForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    return section()->cellHeightForRowIndex(quint64(indexPath.row), tableView);
}

std::optional<IndexPath> KRPrintSettingPageRangeTableViewController::willSelectRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    // Returning nullopt refuses the selection, so the section decides which rows react to a tap.
    if (!section()->canSelectCellatIndex(quint64(indexPath.row), tableView))
        return std::nullopt;
    return indexPath;
}

void KRPrintSettingPageRangeTableViewController::didSelectRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    // The section handles the tap itself; a resulting range change comes back through
    // pageRangeTableViewSectionDidChangeRange().
    section()->updateWithRowSelected(quint64(indexPath.row));
}

void KRPrintSettingPageRangeTableViewController::tableViewSectionNeedsReload(KRTableViewSection *)
{
    if (isViewLoaded())
        tableView()->reloadData();
}

void KRPrintSettingPageRangeTableViewController::pageRangeTableViewSectionDidBecomeFirstResponder(
    KRPageRangeTableViewSection *, quint64 row)
{
    // The range fields stay above the keyboard.
    if (TableView *table = tableView())
        table->scrollRectToVisible(table->rectForRowAtIndexPath(IndexPath::forRow(int(row), 0)), false);
}

void KRPrintSettingPageRangeTableViewController::pageRangeTableViewSectionDidChangeRange(
    KRPageRangeTableViewSection *changed)
{
    const GBRange range = changed->selectedRange();
    // An empty range can occur while the user is still editing. It is neither applied nor reported
    // here; closePageRangeController() deals with it on leaving.
    if (range.length == 0)
        return;
    const auto change = KRPrintSettingValueChoice::choosePageRange(printInfo().get(), range);
    // The delegate is told only when choosePageRange() returns a change, with the old and new
    // range taken from it.
    if (change)
        notifyDelegateDidChangeSetting(kPageRangeSetting, change->from, change->to);
}
