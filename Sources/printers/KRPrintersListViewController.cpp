/*
 * Runs a screen with a table of printers, a search bar that opens a separate search screen, a
 * refresh row and a placeholder screen for an empty list. Activation subscribes to the printers
 * list and the manager; from then on list callbacks become row insertions, removals, reloads and
 * moves, and those that can empty or fill the list also decide whether the placeholder shows. A
 * tapped printer, in the table or in the search, is handed to the manager as the current one.
 * Sections, the bar button item, the initial list and the search screen are created on first use
 * and then kept.
 */
#include "KRPrintersListViewController.h"

#include "KRPrintersListSearchBar.h"
#include "KRPrintersTableViewSection.h"

#include "Sources/ui/KRAlertController.h"
#include "Sources/ui/KRTextField.h"
#include "Sources/ui/MPUIManager.h"
#include "Spoolcraft/PrintService/core/KRFavoritesPrinterManager.h"
#include "Spoolcraft/PrintService/core/KRPrintersManagerPrintersList.h"
#include "Spoolcraft/PrintService/core/KRPrinterCPServiceProvider.h"
#include "foundation/GBSystemVersion.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"

#include <QtWidgets/QLineEdit>

#include <limits>

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;
using platform::ui::View;

// A null manager is replaced by the shared one here, so the other methods use m_printersManager
// without a null check. The manager must outlive this controller, since the destructor still calls
// it.
KRPrintersListViewController::KRPrintersListViewController(GBPrintersManager *printersManager)
    : m_printersManager(printersManager ? printersManager : &GBPrintersManager::defaultManager())
{
}

// Takes this controller out of everything that could call it back, because sections, lists and
// views may live on after it. The order of calls matters little, but only stored members are used:
// going through printersList() or sections() could create objects in the middle of destruction.
KRPrintersListViewController::~KRPrintersListViewController()
{
    if (m_searchViewController)
        m_searchViewController->setDelegate(nullptr);
    if (m_observedList)
        m_observedList->removeDelegate(this);
    m_printersManager->removeDelegate(this);
    // Reads m_sections directly rather than through sections(), which would build the sections now
    // if they had never been needed.
    for (const auto &section : std::as_const(m_sections)) {
        section->setDelegate(nullptr);
        if (auto *printers = dynamic_cast<KRPrintersListTableViewSection *>(section.get()))
            printers->setPrintersManager(nullptr);
        if (auto *cells = dynamic_cast<KRPrintersTableViewSection *>(section.get()))
            cells->setCellDelegate(nullptr);
    }
    if (m_searchBar)
        m_searchBar->setDelegate(nullptr);
    if (m_printersTableView) {
        m_printersTableView->setDelegate(nullptr);
        m_printersTableView->setDataSource(nullptr);
    }
    stopCPServiceProvider();
}

void KRPrintersListViewController::resetUserData()
{
    KRPrintersListSearchHistoryViewController::resetUserData();
}

std::shared_ptr<KRPrintersListViewController::PrintersList> KRPrintersListViewController::initialPrintersList()
{
    // The list is made once, so later calls return the same object and delegates added to it stay
    // attached to the list in use.
    if (!m_initialPrintersList)
        m_initialPrintersList = std::make_shared<KRPrintersManagerPrintersList>(m_printersManager);
    return m_initialPrintersList;
}

const QList<std::shared_ptr<KRTableViewSection>> &KRPrintersListViewController::sections()
{
    // A separate flag marks the work as done, so an empty result is not built again at the next
    // call. It is set before buildSections() runs, so a call that comes back here during the build
    // gets the still empty list instead of recursing.
    if (!m_sectionsBuilt) {
        m_sectionsBuilt = true;
        m_sections = buildSections();
    }
    return m_sections;
}

QList<std::shared_ptr<KRTableViewSection>> KRPrintersListViewController::buildSections()
{
    // The printer section reads the same list whose changes this controller turns into row
    // updates, so row numbers in both refer to the same objects. The printers come first and the
    // refresh row second, which makes the printers section index 0 here.
    auto printers = std::make_shared<KRPrintersTableViewSection>(printersList());
    printers->setPrintersManager(m_printersManager);
    printers->setCellDelegate(this);
    auto refresh = KRRefreshTableViewSection::create();
    refresh->setStringForActiveState(platform::localizedString(QStringLiteral("cRefreshing")));
    refresh->setStringForInactiveState(platform::localizedString(QStringLiteral("cRefresh")));
    return { printers, refresh };
}

// Finds the section by its type rather than by position, so a different order or set of sections
// still works. Null means that there is no printer section, and callers have to allow for it.
KRPrintersListTableViewSection *KRPrintersListViewController::printersSection()
{
    for (const auto &section : sections()) {
        if (auto *printers = dynamic_cast<KRPrintersListTableViewSection *>(section.get()))
            return printers;
    }
    return nullptr;
}

KRRefreshTableViewSection *KRPrintersListViewController::refreshSection()
{
    for (const auto &section : sections()) {
        if (auto *refresh = dynamic_cast<KRRefreshTableViewSection *>(section.get()))
            return refresh;
    }
    return nullptr;
}

// Gives the position of the first printer section, or -1 when there is none. Since row indexes are
// never negative in a valid path, the -1 matches no real section in the comparisons made by the
// selection and editing methods.
int KRPrintersListViewController::printersSectionIndex()
{
    const auto &list = sections();
    for (int i = 0; i < list.size(); ++i) {
        if (dynamic_cast<KRPrintersListTableViewSection *>(list[i].get()))
            return i;
    }
    return -1;
}

// Turns positions in the printers list into table paths: with the printers in section 0, the
// indexes 1 and 4 become (0, 1) and (0, 4). Without a printer section the result is empty, and the
// table is then asked to change no rows.
std::vector<IndexPath> KRPrintersListViewController::printersIndexPaths(const platform::IndexSet &indexes)
{
    std::vector<IndexPath> paths;
    const int section = printersSectionIndex();
    if (section < 0)
        return paths;
    for (qsizetype index : indexes) {
        // IndexPath holds an int, so an index that does not fit is dropped instead of being cut to
        // a wrong row.
        if (index >= 0 && index <= std::numeric_limits<int>::max())
            paths.push_back(IndexPath { section, int(index) });
    }
    return paths;
}

void KRPrintersListViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    View *holder = holderView();
    m_searchBar = new KRPrintersListSearchBar(QRectF(0, 0, holder->bounds().width(), 37));
    m_searchBar->setAutoresizingMask(platform::ui::FlexibleWidth);
    m_searchBar->setDelegate(this);
    m_searchBar->setPlaceholder(searchPlaceholder());
    // The list's bar draws its own borders: the field has neither background nor border.
    m_searchBar->searchTextField()->setBackground({});
    m_searchBar->searchTextField()->setBorderStyle(platform::ui::TextField::BorderStyle::None);
    // Only a touch opens the search: the focus a window hands its first field when it becomes
    // active must not.
    m_searchBar->searchTextField()->lineEdit()->setFocusPolicy(Qt::ClickFocus);
    holder->addSubview(m_searchBar);

    // The table starts with an empty rectangle and gets its real frame from layoutViews() at the
    // end, which does nothing until both the bar and the table exist.
    m_printersTableView = new TableView(QRectF(), TableView::Style::Plain);
    m_printersTableView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    m_printersTableView->setDataSource(this);
    m_printersTableView->setDelegate(this);
    UIBuilderOrPlain(this)->setupTableView(m_printersTableView.data());
    // Placed beneath the search bar, so that rows do not cover the bar wherever the two overlap.
    holder->insertSubviewBelow(m_printersTableView, m_searchBar);
    layoutViews();
}

void KRPrintersListViewController::layoutViews()
{
    if (!m_printersTableView || !m_searchBar)
        return;
    const QRectF bounds = holderView()->bounds();
    const qreal top = m_searchBar->frame().bottom();
    // The table takes what is left under the bar: with the bar ending at 37 and a holder 480 high,
    // it starts at 37 and is 443 high. A holder shorter than the bar gives height 0 rather than a
    // negative one.
    m_printersTableView->setFrame(QRectF(0, top, bounds.width(), std::max<qreal>(0, bounds.height() - top)));
    setupNoPrintersViewControllerFrame();
}

std::shared_ptr<platform::ui::BarButtonItem> KRPrintersListViewController::barButtonItem()
{
    // The flag, not the pointer, records that the item was asked for, so a createBarButtonItem()
    // that returns null is not called again each time the screen appears.
    if (!m_barButtonItemMade) {
        m_barButtonItemMade = true;
        if (auto item = createBarButtonItem())
            m_barButtonItem = UIBuilderOrPlain(this)->setupNavigationBarButtonItem(item, MPUIBuilder::PositionRight);
    }
    return m_barButtonItem;
}

void KRPrintersListViewController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    if (platform::ui::NavigationItem *item = m_owner ? m_owner->activeNavigationItem() : nullptr)
        item->setRightBarButtonItem(barButtonItem());
}

// Swaps the left bar button for a Done button and back. The item found there is saved on showing
// and put back on hiding, so the two calls have to alternate; the early return ensures it. Without
// it, a second show would save the Done button itself and the earlier item would be lost.
void KRPrintersListViewController::setDoneButtonVisible(bool visible)
{
    if (visible == m_doneButtonVisible)
        return;
    m_doneButtonVisible = visible;
    platform::ui::NavigationItem *item = m_owner ? m_owner->activeNavigationItem() : nullptr;
    if (visible) {
        m_savedBarButtonItem = item ? item->leftBarButtonItem() : nullptr;
        // The button is held by the navigation item and may outlive this controller; the guarded
        // pointer turns a late tap into a no-op.
        QPointer<KRPrintersListViewController> guard(this);
        auto done = std::make_shared<platform::ui::BarButtonItem>(platform::localizedString(QStringLiteral("cDone")),
            platform::ui::BarButtonItem::Style::Done, [guard](platform::ui::BarButtonItem *) {
                if (guard)
                    guard->done();
            });
        if (item)
            item->setLeftBarButtonItem(UIBuilderOrPlain(this)->setupNavigationBarButtonItem(done, MPUIBuilder::PositionLeft));
        return;
    }
    // Hiding the button also closes any cell still open for editing among the visible ones, since
    // with the button gone the user would have no Done to tap.
    if (m_printersTableView) {
        for (TableViewCell *cell : m_printersTableView->visibleCells())
            cell->setEditing(false);
    }
    if (item)
        item->setLeftBarButtonItem(m_savedBarButtonItem);
    m_savedBarButtonItem.reset();
}

// Ends editing in the table first and then removes the button. If ending the edit already led to
// didEndEditingRowAtIndexPath(), the button is gone by then and the second call returns at once.
void KRPrintersListViewController::done()
{
    if (m_printersTableView)
        m_printersTableView->setEditing(false);
    setDoneButtonVisible(false);
}

void KRPrintersListViewController::viewDidAppear(bool animated)
{
    KRViewController::viewDidAppear(animated);
    if (m_printersTableView)
        m_printersTableView->reloadData();
}

void KRPrintersListViewController::viewWillDisappear(bool animated)
{
    KRViewController::viewWillDisappear(animated);
    // Leaving the screen ends the provider started from a cell, so it does not keep running behind
    // other screens.
    stopCPServiceProvider();
}

// Stops the provider before letting go of it. The empty pointer then allows a new provider to be
// started, and makes repeated calls harmless, as when the screen disappears and is destroyed
// afterwards.
void KRPrintersListViewController::stopCPServiceProvider()
{
    if (m_CPServiceProvider) {
        m_CPServiceProvider->stop();
        m_CPServiceProvider.reset();
    }
}

// Table.

int KRPrintersListViewController::numberOfSectionsInTableView(TableView *)
{
    return int(sections().size());
}

int KRPrintersListViewController::numberOfRowsInSection(TableView *, int section)
{
    const auto &list = sections();
    if (section < 0 || section >= list.size())
        return 0;
    // Sections count in quint64 while the table wants an int, so the count is capped at the
    // largest int before the cast; otherwise a huge count could turn negative.
    return int(std::min<quint64>(list[section]->numberOfRows(), quint64(std::numeric_limits<int>::max())));
}

// The section supplies the cell, then the UI builder styles it, and printer cells also get this
// controller as their delegate. A path outside the sections gives null.
TableViewCell *KRPrintersListViewController::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const auto &list = sections();
    if (indexPath.section < 0 || indexPath.section >= list.size() || indexPath.row < 0)
        return nullptr;
    TableViewCell *cell = list[indexPath.section]->cellForRowIndex(quint64(indexPath.row), tableView);
    if (!cell)
        return nullptr;
    UIBuilderOrPlain(this)->setupCell(cell, tableView, indexPath);
    if (auto *printerCell = qobject_cast<KRPrinterCell *>(cell)) {
        printerCell->setDelegate(this);
        // A reload can hand the row being edited a different cell, so the buttons are opened again
        // for the remembered printer, without animation. The test compares the printer, not the
        // row, because rows may have moved meanwhile.
        if (m_printerToEdit && printerCell->printer() == m_printerToEdit)
            printerCell->showRightButtonsAnimated(false);
    }
    return cell;
}

std::optional<qreal> KRPrintersListViewController::heightForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    const auto &list = sections();
    if (indexPath.section < 0 || indexPath.section >= list.size() || indexPath.row < 0)
        return std::nullopt;
    return list[indexPath.section]->cellHeightForRowIndex(quint64(indexPath.row), tableView);
}

std::optional<IndexPath> KRPrintersListViewController::willSelectRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    const auto &list = sections();
    if (indexPath.section < 0 || indexPath.section >= list.size() || indexPath.row < 0)
        return std::nullopt;
    // The section decides whether its row can be selected; an empty result refuses the selection.
    if (!list[indexPath.section]->canSelectCellatIndex(quint64(indexPath.row), tableView))
        return std::nullopt;
    return indexPath;
}

void KRPrintersListViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Done before the section check, so rows outside the printer section lose their highlight too.
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section != printersSectionIndex() || indexPath.row < 0)
        return;
    const QList<GBPrinter::Ptr> printers = printersList()->objects();
    // The list is read at the time of the tap and the row is checked against its present size, so
    // a row beyond the end selects nothing.
    if (indexPath.row < printers.size())
        m_printersManager->setCurrentPrinter(printers.at(indexPath.row));
}

void KRPrintersListViewController::willBeginEditingRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    setDoneButtonVisible(true);
    const QList<GBPrinter::Ptr> printers = printersList()->objects();
    // Remembers the printer instead of its path, so that cellForRowAtIndexPath() can find it again
    // after rows shift. A row outside the printer section leaves nothing to remember.
    m_printerToEdit = indexPath.section == printersSectionIndex() && indexPath.row >= 0 && indexPath.row < printers.size()
        ? printers.at(indexPath.row)
        : nullptr;
}

void KRPrintersListViewController::didEndEditingRowAtIndexPath(TableView *, const IndexPath &)
{
    setDoneButtonVisible(false);
    m_printerToEdit.reset();
}

void KRPrintersListViewController::scrollViewWillBeginDragging(platform::ui::ScrollView *scrollView)
{
    // Dragging the table counts as finishing the edit; other scroll views are ignored.
    if (scrollView == m_printersTableView)
        done();
}

// The list.

void KRPrintersListViewController::objectsListDidInsertObjects(
    PrintersList *, const QList<GBPrinter::Ptr> &, const platform::IndexSet &indexes)
{
    // Before the view is loaded there is no table to update, and the reload in viewDidAppear()
    // later reads the whole list. The placeholder is checked in either case, as the first printer
    // has to remove it.
    if (m_printersTableView)
        m_printersTableView->insertRowsAtIndexPaths(printersIndexPaths(indexes), TableView::RowAnimation::Middle);
    setupNoPrintersViewController();
}

void KRPrintersListViewController::objectsListDidRemoveObjects(
    PrintersList *, const QList<GBPrinter::Ptr> &, const platform::IndexSet &indexes)
{
    // Removing the last printer is what can bring the placeholder up, so the check follows the row
    // update.
    if (m_printersTableView)
        m_printersTableView->deleteRowsAtIndexPaths(printersIndexPaths(indexes), TableView::RowAnimation::Middle);
    setupNoPrintersViewController();
}

void KRPrintersListViewController::objectsListDidUpdateObjects(
    PrintersList *, const QList<GBPrinter::Ptr> &, const platform::IndexSet &indexes)
{
    // The number of printers stays the same here, so the placeholder needs no check.
    if (m_printersTableView)
        m_printersTableView->reloadRowsAtIndexPaths(printersIndexPaths(indexes), TableView::RowAnimation::None);
}

void KRPrintersListViewController::objectsListDidChangeObjectIndex(
    PrintersList *, const GBPrinter::Ptr &, qsizetype from, qsizetype to)
{
    if (!m_printersTableView)
        return;
    // A move is a deletion plus an insertion, grouped into one update. Moving a printer from 0 to
    // 2 deletes row 0 and inserts row 2, leaving the row count unchanged; done separately, the
    // table would have one row fewer than the list in between.
    m_printersTableView->beginUpdates();
    m_printersTableView->deleteRowsAtIndexPaths(printersIndexPaths({ from }), TableView::RowAnimation::Middle);
    m_printersTableView->insertRowsAtIndexPaths(printersIndexPaths({ to }), TableView::RowAnimation::Middle);
    m_printersTableView->endUpdates();
}

void KRPrintersListViewController::objectsListDidChange(PrintersList *)
{
    if (m_printersTableView)
        m_printersTableView->reloadData();
    setupNoPrintersViewController();
}

// No-printers screen.

bool KRPrintersListViewController::isNoPrintersViewControllerVisible()
{
    platform::ui::ViewController *controller = noPrintersViewController();
    // Asks isViewLoaded() before view(), so a mere question does not touch a view that has not
    // been loaded. Being on screen is judged by having a superview.
    return controller && controller->isViewLoaded() && controller->view()->superview();
}

// Brings the placeholder in line with the present state: it is shown only when the list is empty
// and no refresh is running. It can be called after any change, since showing a visible screen or
// hiding a hidden one does nothing.
void KRPrintersListViewController::setupNoPrintersViewController()
{
    if (!printersList()->objects().isEmpty() || isRefreshing()) {
        hideNoPrintersViewController();
        return;
    }
    platform::ui::ViewController *controller = noPrintersViewController();
    if (!controller || !isViewLoaded())
        return;
    setupNoPrintersViewControllerFrame();
    showNoPrintersViewController(controller);
}

void KRPrintersListViewController::setShowingSearchBarWhenNoPrintersAvailable(bool showing)
{
    if (showing == m_showingSearchBarWhenNoPrintersAvailable)
        return;
    m_showingSearchBarWhenNoPrintersAvailable = showing;
    setupNoPrintersViewControllerFrame();
}

void KRPrintersListViewController::setupNoPrintersViewControllerFrame()
{
    platform::ui::ViewController *controller = noPrintersViewController();
    if (!controller || !isViewLoaded())
        return;
    // By default the placeholder fills the holder. When the search bar has to stay visible, it
    // begins below the bar: with a bar 37 high in a holder 480 high, setY() moves the top to 37
    // and the height becomes 443. The limit of 0 covers a holder smaller than the bar.
    QRectF frame = holderView()->bounds();
    if (m_showingSearchBarWhenNoPrintersAvailable && m_searchBar) {
        const qreal barHeight = m_searchBar->frame().height();
        frame.setY(barHeight);
        frame.setHeight(std::max<qreal>(0, holderView()->bounds().height() - barHeight));
    }
    controller->view()->setFrame(frame);
}

void KRPrintersListViewController::showNoPrintersViewController(platform::ui::ViewController *controller)
{
    View *screen = controller->view();
    // Already showing, so the appearance calls and the scroll change below are not repeated.
    if (screen->superview())
        return;
    if (m_printersTableView)
        m_printersTableView->setScrollEnabled(false);
    screen->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    // The screen's view is inserted by hand, so its controller is told about the appearance by
    // hand as well, before and after the insertion.
    controller->viewWillAppear(false);
    // Below the bar, the bar stays reachable; above it, the placeholder covers the bar.
    if (m_showingSearchBarWhenNoPrintersAvailable)
        holderView()->insertSubviewBelow(screen, m_searchBar);
    else
        holderView()->insertSubviewAbove(screen, m_searchBar);
    controller->viewDidAppear(false);
}

void KRPrintersListViewController::hideNoPrintersViewController()
{
    platform::ui::ViewController *controller = noPrintersViewController();
    if (!controller || !controller->isViewLoaded() || !controller->view()->superview())
        return;
    // Gives back the scrolling that showNoPrintersViewController() turned off. The superview check
    // above keeps this and the disappearance calls paired with an earlier show.
    if (m_printersTableView)
        m_printersTableView->setScrollEnabled(true);
    controller->viewWillDisappear(false);
    controller->view()->removeFromSuperview();
    controller->viewDidDisappear(false);
}

// Activation and refresh.

void KRPrintersListViewController::setActive(bool active)
{
    // Repeated calls with the same value stop here, which keeps the added delegates and the start
    // and stop of monitoring in pairs.
    if (active == m_active)
        return;
    m_active = active;
    if (active) {
        // Kept, so that leaving it never asks a subclass that is being destroyed.
        m_observedList = printersList();
        const auto &list = m_observedList;
        // The delegate is added before monitoring starts, so changes reported during the start are
        // not missed. The reload below covers what the list already held.
        list->addDelegate(this);
        m_printersManager->addDelegate(this);
        list->startMonitoring();
        for (const auto &section : sections())
            section->setDelegate(this);
        if (m_printersTableView)
            m_printersTableView->reloadData();
        setupNoPrintersViewController();
    } else {
        // The member is emptied first and the delegate removed before monitoring stops, so changes
        // the list reports while stopping no longer reach this controller. The list taken here is
        // the one observed on activation, even if printersList() would now return another.
        if (const auto list = std::exchange(m_observedList, nullptr)) {
            list->removeDelegate(this);
            list->stopMonitoring();
        }
        m_printersManager->removeDelegate(this);
        for (const auto &section : sections())
            section->setDelegate(nullptr);
        // Search, placeholder and Done button are all taken down, so nothing of this screen is
        // left over the holder or in the navigation bar.
        hideSearchViewControllerAnimated(false);
        hideNoPrintersViewController();
        setDoneButtonVisible(false);
    }
}

bool KRPrintersListViewController::isRefreshing()
{
    KRRefreshTableViewSection *refresh = refreshSection();
    return refresh && refresh->isRefreshing();
}

void KRPrintersListViewController::setRefreshing(bool refreshing)
{
    if (KRRefreshTableViewSection *refresh = refreshSection())
        refresh->setRefreshing(refreshing);
    // The state of the refresh decides about the placeholder too: on an empty list, starting a
    // refresh hides it and ending one brings it back.
    setupNoPrintersViewController();
}

void KRPrintersListViewController::refreshTableViewSectionDidRefresh(KRRefreshTableViewSection *)
{
    // The row shows the active state only if startRefreshing() reports that a refresh has begun.
    if (startRefreshing())
        setRefreshing(true);
}

std::optional<bool> KRPrintersListViewController::searchBarShouldBeginEditing(KRSearchBar *)
{
    // The bar in the list serves only as a button: it opens the search screen, and returning false
    // refuses editing in the bar itself.
    showSearchViewController();
    return false;
}

// Search.

namespace {
bool printersListOnPhone()
{
    // Whatever is not a Pad counts as a phone here.
    return platform::Device::current().userInterfaceIdiom() != platform::Device::UserInterfaceIdiom::Pad;
}
} // namespace

std::unique_ptr<KRPrintersListSearchViewController> KRPrintersListViewController::newSearchController()
{
    return std::make_unique<KRPrintersListSearchViewController>(searchPrintersList(), m_printersManager);
}

KRPrintersListSearchViewController *KRPrintersListViewController::searchViewController()
{
    // Placeholder and search support are passed on at creation, so a value set through
    // setSearchingSupported() before the first search is not lost.
    if (!m_searchViewController) {
        m_searchViewController = newSearchController();
        m_searchViewController->setSearchPlaceholder(searchPlaceholder());
        m_searchViewController->setSearchingSupported(m_searchingSupported);
    }
    return m_searchViewController.get();
}

bool KRPrintersListViewController::isSearchViewControllerVisible() const
{
    return m_searchViewController && m_searchViewController->isViewLoaded()
        && m_searchViewController->view()->superview();
}

void KRPrintersListViewController::setSearchingSupported(bool supported)
{
    if (supported == m_searchingSupported)
        return;
    m_searchingSupported = supported;
    if (m_searchViewController)
        m_searchViewController->setSearchingSupported(supported);
}

void KRPrintersListViewController::showSearchViewController()
{
    // Prevents a second presentation and a second willShowSearchViewController() while the search
    // is already up.
    if (isSearchViewControllerVisible())
        return;
    KRPrintersListSearchViewController *search = searchViewController();
    search->setDelegate(this);
    willShowSearchViewController();
    search->presentInView(holderView(), true);
    // On a phone the navigation bar makes way for the search; hideSearchViewControllerAnimated()
    // brings it back under the same condition.
    if (m_owner && printersListOnPhone())
        m_owner->setNavigationBarHidden(true, true);
}

void KRPrintersListViewController::hideSearchViewControllerAnimated(bool animated)
{
    // With no search on screen neither the didHideSearchViewController() hook nor the navigation
    // bar is touched, so deactivation can call this unconditionally.
    if (!isSearchViewControllerVisible())
        return;
    m_searchViewController->dismissAnimated(animated);
    didHideSearchViewController();
    if (m_owner && printersListOnPhone())
        m_owner->setNavigationBarHidden(false, true);
}

bool KRPrintersListViewController::isSearching()
{
    return m_searchViewController && m_searchViewController->isSearching();
}

// The search screen exists from the first search on: before that there is nothing to end.
void KRPrintersListViewController::setSearching(bool searching)
{
    if (m_searchViewController)
        m_searchViewController->setSearching(searching);
}

void KRPrintersListViewController::searchDidFinishSuccessfully(bool success)
{
    if (m_searchViewController)
        m_searchViewController->searchDidFinishSuccessfully(success);
}

QString KRPrintersListViewController::searchString()
{
    return m_searchViewController ? m_searchViewController->searchString() : QString();
}

void KRPrintersListViewController::searchViewControllerDidCancel(KRSearchViewController *)
{
    hideSearchViewControllerAnimated(true);
}

void KRPrintersListViewController::searchViewControllerDidSearch(KRSearchViewController *)
{
    // The searching state is entered only when startSearching() accepts the request.
    if (startSearching())
        setSearching(true);
}

void KRPrintersListViewController::searchViewControllerDidChangeSearchString(
    KRSearchViewController *, const QString &string)
{
    searchStringDidChange(string);
}

void KRPrintersListViewController::printersListSearchViewControllerDidSelectPrinter(
    KRPrintersListSearchViewController *, const GBPrinter::Ptr &printer)
{
    // From the search the current printer is not chosen again.
    const GBPrinter::Ptr current = m_printersManager->currentPrinter();
    // Compared with isEqual, so a search result that is a separate object for the current printer
    // is skipped as well. With no current printer, any result is taken.
    if (printer && !(current && current->isEqual(*printer)))
        m_printersManager->setCurrentPrinter(printer);
}

// Cell actions.

void KRPrintersListViewController::endEditing(KRPrinterCell *cell)
{
    if (cell)
        cell->setEditing(false);
}

void KRPrintersListViewController::printerCellWantsToDeletePrinter(KRPrinterCell *cell)
{
    endEditing(cell);
    // The printer is kept in a local before anything is removed, because the removals may change
    // the list and with it what the cell shows. The custom name, the manually added services and
    // the favorite entry are then cleared in turn; the table is not changed here.
    const GBPrinter::Ptr printer = cell ? cell->printer() : nullptr;
    if (!printer)
        return;
    printer->setHumanReadableName(QString());
    m_printersManager->removeManuallyAddedServicesFromPrinter(printer, true);
    KRFavoritesPrinterManager::sharedFavoritesPrinterManager().removePrinter(printer);
}

void KRPrintersListViewController::printerCellWantsToAddPrinterName(KRPrinterCell *cell)
{
    endEditing(cell);
    if (!cell || !cell->printer())
        return;
    // The alert reports back later and does not carry the printer, so it is remembered until
    // alertViewDidDismissWithButtonIndex() picks it up.
    m_printerToAddName = cell->printer();
    auto *alert = new KRDismissableAlertView(platform::localizedString(QStringLiteral("cAddName")), QString(), this,
        platform::localizedString(QStringLiteral("cCancel")), { platform::localizedString(QStringLiteral("cConfirm")) });
    alert->setAlertViewStyle(platform::ui::AlertView::Style::PlainTextInput);
    if (platform::ui::TextField *field = alert->textFieldAtIndex(0)) {
        field->setClearButtonMode(platform::ui::TextField::ViewMode::WhileEditing);
        field->setPlaceholder(platform::localizedString(QStringLiteral("cEnterPrinterName")));
        if (GBSystemVersion::version() < 70000) {
            QFont font = field->font();
            font.setPointSizeF(16);
            field->setFont(font);
        }
    }
    alert->show();
    KRGATracker::trackScreen(QStringLiteral("/printers/add-name"));
}

void KRPrintersListViewController::alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alertView, int buttonIndex)
{
    // Takes the remembered printer and clears it in one step, whichever button was used, so a
    // cancelled alert leaves nothing behind for the next one. A dismissal without a remembered
    // printer is ignored.
    const GBPrinter::Ptr printer = std::exchange(m_printerToAddName, nullptr);
    if (!printer || buttonIndex == alertView->cancelButtonIndex() || buttonIndex < 0)
        return;
    const platform::ui::TextField *field = alertView->textFieldAtIndex(0);
    // An all-space name clears the custom name: the printer shows its own name again.
    const QString name = field ? field->text().trimmed() : QString();
    // Outer spaces are already gone, so " Office " is stored as "Office". An empty result is
    // passed as a null string, the same value that deleting a printer sets.
    printer->setHumanReadableName(name.isEmpty() ? QString() : name);
}

void KRPrintersListViewController::printerCellWantsToAddPrinterAsOrvioer(KRPrinterCell *cell)
{
    endEditing(cell);
    // One provider runs at a time: while it is started, further requests are ignored, also for
    // another printer. One that is no longer started is replaced below.
    if (m_CPServiceProvider && m_CPServiceProvider->isStarted())
        return;
    if (!cell || !cell->printer())
        return;
    m_CPServiceProvider = KRPrinterCPServiceProvider::providerWithPrinter(cell->printer());
    if (m_CPServiceProvider)
        m_CPServiceProvider->start();
}
