/*
 * Filters a printers list by the text of a search bar and shows the matches in a table, with an
 * optional extra row below them. The text goes to a search list built over the initial one, whose
 * change callbacks come back here and become insertions, deletions and reloads in section 0. While
 * the text is empty a history screen covers the content, and picking a printer stores the text
 * there before the delegate hears of it. presentInView() starts the observation and connects the
 * extra row, and dismissAnimated() undoes both. The lists, sections and history screen are made on
 * first use.
 */
#include "KRPrintersListSearchViewController.h"

#include "KRPrintersListSearchBar.h"
#include "KRSearchPrintersTableViewSection.h"

#include "Sources/ui/MPUIManager.h"
#include "Spoolcraft/PrintService/core/KRSearchPrintersList.h"
#include "platform/Bundle.h"
#include "platform/ui/Animation.h"

#include <limits>

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

// Without a manager the default one is used, so m_printersManager is not null. It is held as a
// plain pointer and not owned.
KRPrintersListSearchViewController::KRPrintersListSearchViewController(
    std::shared_ptr<PrintersList> printersList, GBPrintersManager *printersManager)
    : m_initialPrintersList(std::move(printersList))
    , m_printersManager(printersManager ? printersManager : &GBPrintersManager::defaultManager())
{ }

KRPrintersListSearchViewController::~KRPrintersListSearchViewController()
{
    if (m_searchPrintersList) {
        m_searchPrintersList->removeDelegate(this);
        // Stops only what presentInView() started; a dismissed screen has already stopped the
        // monitoring.
        if (m_observing)
            m_searchPrintersList->stopMonitoring();
    }
    // The history screen and the sections hold plain pointers to this object or to the manager.
    // They are cleared here because the sections are shared and could live longer.
    if (m_searchHistoryViewController)
        m_searchHistoryViewController->setDelegate(nullptr);
    if (m_refreshSection)
        m_refreshSection->setDelegate(nullptr);
    if (m_printersSection)
        m_printersSection->setPrintersManager(nullptr);
}

void KRPrintersListSearchViewController::resetUserData()
{
    // The history class also posts a notification, so history screens that already exist drop
    // their texts too.
    KRPrintersListSearchHistoryViewController::resetUserData();
}

const std::shared_ptr<KRSearchPrintersList> &KRPrintersListSearchViewController::searchPrintersList()
{
    // The getter creates the list, so code that uses m_searchPrintersList directly must know that
    // it exists, as dismissAnimated() does through m_observing.
    if (!m_searchPrintersList)
        m_searchPrintersList = std::make_shared<KRSearchPrintersList>(m_initialPrintersList);
    return m_searchPrintersList;
}

KRSearchPrintersTableViewSection *KRPrintersListSearchViewController::printersSection()
{
    if (!m_printersSection) {
        m_printersSection = std::make_shared<KRSearchPrintersTableViewSection>(searchPrintersList());
        m_printersSection->setPrintersManager(m_printersManager);
    }
    return m_printersSection.get();
}

KRRefreshTableViewSection *KRPrintersListSearchViewController::refreshSection()
{
    if (!m_refreshSection) {
        m_refreshSection = KRRefreshTableViewSection::create();
        // The texts come from virtual methods, which would not reach a subclass from the
        // constructor; hence the creation on first use. They are read once, so a later change of
        // text does not show.
        m_refreshSection->setStringForActiveState(stringForActiveState());
        m_refreshSection->setStringForInactiveState(stringForInactiveState());
        m_refreshSection->setStringForDisabledState(stringForDisabledState());
    }
    return m_refreshSection.get();
}

const QList<std::shared_ptr<KRTableViewSection>> &KRPrintersListSearchViewController::sections()
{
    if (!m_sectionsBuilt) {
        m_sectionsBuilt = true;
        // Called to fill m_printersSection, which the next line puts first. printersIndexPaths()
        // relies on that place.
        printersSection();
        m_sections = { m_printersSection };
        if (m_searchingSupported) {
            refreshSection();
            m_sections << m_refreshSection;
        }
    }
    return m_sections;
}

KRPrintersListSearchHistoryViewController *KRPrintersListSearchViewController::searchHistoryViewController()
{
    if (!m_searchHistoryViewController) {
        // Takes the initial list, not the search list, so that the count of each entry is
        // independent of the text being typed.
        m_searchHistoryViewController
            = std::make_unique<KRPrintersListSearchHistoryViewController>(m_initialPrintersList);
        m_searchHistoryViewController->view()->setAutoresizingMask(
            platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    }
    return m_searchHistoryViewController.get();
}

void KRPrintersListSearchViewController::setSearchingSupported(bool supported)
{
    if (supported == m_searchingSupported)
        return;
    m_searchingSupported = supported;
    // Only the order of sections is dropped. The section objects survive and keep their state, and
    // the reload makes the table ask sections() to build the order again.
    m_sections.clear();
    m_sectionsBuilt = false;
    reloadTable();
}

bool KRPrintersListSearchViewController::isSearching()
{
    // Creates the extra row's section if needed, even while searching is not supported and the row
    // is not in the table.
    return refreshSection()->isRefreshing();
}

void KRPrintersListSearchViewController::setSearching(bool searching)
{
    if (searching == isSearching())
        return;
    if (!searching) {
        // Switching off by this route counts as success, so the row stays enabled and can be used
        // again.
        searchDidFinishSuccessfully(true);
        return;
    }
    refreshSection()->setRefreshing(true);
    // A failed search leaves the row disabled, so a new one has to enable it again.
    refreshSection()->setEnabled(true);
}

void KRPrintersListSearchViewController::searchDidFinishSuccessfully(bool success)
{
    refreshSection()->setRefreshing(false);
    refreshSection()->setEnabled(success);
}

QString KRPrintersListSearchViewController::stringForActiveState() const
{
    return platform::localizedString(QStringLiteral("cSearching"));
}

QString KRPrintersListSearchViewController::stringForInactiveState() const
{
    return platform::localizedString(QStringLiteral("cContinueSearchOnServer"));
}

QString KRPrintersListSearchViewController::stringForDisabledState() const
{
    return platform::localizedString(QStringLiteral("cNoResult"));
}

KRPrintersListSearchViewControllerDelegate *KRPrintersListSearchViewController::printersListDelegate() const
{
    // The base class stores the delegate under its own type. One that lacks the printers interface
    // gives null here, and callers must test for it.
    return dynamic_cast<KRPrintersListSearchViewControllerDelegate *>(delegate());
}

KRSearchBar *KRPrintersListSearchViewController::makeSearchBar(const QRectF &frame) const
{
    return new KRPrintersListSearchBar(frame);
}

QRectF KRPrintersListSearchViewController::searchBarFrame()
{
    // Over the list's own search bar, at its height.
    return QRectF(0, 0, view()->bounds().width(), 44);
}

// Presenting.

void KRPrintersListSearchViewController::presentInView(platform::ui::View *container, bool animated)
{
    // A superview marks the screen as already presented; a second call would otherwise set
    // everything up twice.
    if (!container || (isViewLoaded() && view()->superview()))
        return;
    KRSearchViewController::presentInView(container, animated);
    const auto &list = searchPrintersList();
    // Keeps the registration and the monitoring to one of each, to be undone once in
    // dismissAnimated() or the destructor.
    if (!m_observing) {
        m_observing = true;
        list->addDelegate(this);
        list->startMonitoring();
    }
    showSearchHistory();
    platform::ui::View *history = searchHistoryViewController()->view();
    if (animated) {
        // Set to 0 before the animation starts, so that the history fades in from nothing.
        history->setAlpha(0);
        platform::ui::Animation::animate(platform::ui::Animation::DefaultDuration, [history] { history->setAlpha(1); });
    } else {
        // Needed because the history view is reused and an earlier animated dismissal left its
        // alpha at 0.
        history->setAlpha(1);
    }
    // Connected only while the screen is presented; dismissAnimated() clears it again.
    refreshSection()->setDelegate(this);
    didPresent();
}

void KRPrintersListSearchViewController::dismissAnimated(bool animated)
{
    // Mirrors the check in presentInView(), so dismissing a screen that is not shown does nothing.
    if (!isViewLoaded() || !view()->superview())
        return;
    KRSearchViewController::dismissAnimated(animated);
    if (m_observing) {
        m_observing = false;
        m_searchPrintersList->removeDelegate(this);
        m_searchPrintersList->stopMonitoring();
    }
    refreshSection()->setDelegate(nullptr);
    // Tests the member instead of calling the getter, which would create a history screen just to
    // fade it out.
    if (animated && m_searchHistoryViewController) {
        platform::ui::View *history = m_searchHistoryViewController->view();
        platform::ui::Animation::animate(platform::ui::Animation::DefaultDuration, [history] { history->setAlpha(0); });
    }
}

bool KRPrintersListSearchViewController::isSearchHistoryShown()
{
    // The pointer and the loaded state are tested before the view is touched, so the question
    // creates nothing.
    return m_searchHistoryViewController && m_searchHistoryViewController->isViewLoaded()
        && m_searchHistoryViewController->view()->superview();
}

void KRPrintersListSearchViewController::showSearchHistory()
{
    if (isSearchHistoryShown())
        return;
    KRPrintersListSearchHistoryViewController *history = searchHistoryViewController();
    // The delegate is set before the view can be seen, so that an early tap or scroll is not lost.
    history->setDelegate(this);
    history->view()->setFrame(contentFrame());
    // The history view is added by hand, so its appearance calls are made by hand too. This one
    // builds and observes the lists that give the counts.
    history->viewWillAppear(false);
    view()->addSubview(history->view());
    history->viewDidAppear(false);
}

void KRPrintersListSearchViewController::hideSearchHistory()
{
    if (!isSearchHistoryShown())
        return;
    KRPrintersListSearchHistoryViewController *history = m_searchHistoryViewController.get();
    // From here on scrolling and taps in the history no longer reach this screen.
    history->setDelegate(nullptr);
    history->viewWillDisappear(false);
    history->view()->removeFromSuperview();
    // This call stops monitoring the history lists; without it they would be observed a second
    // time at the next showing.
    history->viewDidDisappear(false);
}

void KRPrintersListSearchViewController::notifyDelegateDidSelectPrinter(const GBPrinter::Ptr &printer)
{
    if (auto *target = printersListDelegate())
        target->printersListSearchViewControllerDidSelectPrinter(this, printer);
}

// Typing.

void KRPrintersListSearchViewController::searchBarTextDidChange(KRSearchBar *searchBar, const QString &text)
{
    // Clearing the field brings the history back, and the first character typed hides it.
    if (text.isEmpty())
        showSearchHistory();
    else
        hideSearchHistory();
    const auto &list = searchPrintersList();
    list->setSearchString(text);
    // A search that failed for the previous text left the extra row disabled; a new text deserves
    // another try.
    refreshSection()->setEnabled(true);
    list->refresh();
    KRSearchViewController::searchBarTextDidChange(searchBar, text);
}

// Table.

void KRPrintersListSearchViewController::reloadTable()
{
    // Before the view is loaded there is nothing to redraw.
    if (isViewLoaded())
        tableView()->reloadData();
}

std::vector<IndexPath> KRPrintersListSearchViewController::printersIndexPaths(const platform::IndexSet &indexes) const
{
    // Printers are in section 0, so indexes 2 and 5 become rows 2 and 5 of that section. Indexes
    // that do not fit the table's int rows are left out.
    std::vector<IndexPath> paths;
    for (qsizetype index : indexes) {
        if (index >= 0 && index <= std::numeric_limits<int>::max())
            paths.push_back(IndexPath { 0, int(index) });
    }
    return paths;
}

int KRPrintersListSearchViewController::numberOfSectionsInTableView(TableView *)
{
    return int(sections().size());
}

int KRPrintersListSearchViewController::numberOfRowsInSection(TableView *, int section)
{
    const auto &list = sections();
    if (section < 0 || section >= list.size())
        return 0;
    // The section counts in 64 bits and the table in int, so a larger count is cut to the int
    // maximum before the cast.
    return int(std::min<quint64>(list[section]->numberOfRows(), quint64(std::numeric_limits<int>::max())));
}

TableViewCell *KRPrintersListSearchViewController::cellForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    const auto &list = sections();
    // The row is also checked for a negative value, which the cast to quint64 would turn into a
    // huge index.
    if (indexPath.section < 0 || indexPath.section >= list.size() || indexPath.row < 0)
        return nullptr;
    TableViewCell *cell = list[indexPath.section]->cellForRowIndex(quint64(indexPath.row), tableView);
    // Applied after the section has filled the cell, so this common setup has the last word on its
    // look.
    if (cell)
        UIBuilderOrPlain(this)->setupCell(cell, tableView, indexPath);
    return cell;
}

std::optional<qreal> KRPrintersListSearchViewController::heightForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    const auto &list = sections();
    if (indexPath.section < 0 || indexPath.section >= list.size() || indexPath.row < 0)
        return std::nullopt;
    return list[indexPath.section]->cellHeightForRowIndex(quint64(indexPath.row), tableView);
}

std::optional<IndexPath> KRPrintersListSearchViewController::willSelectRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    const auto &list = sections();
    if (indexPath.section < 0 || indexPath.section >= list.size() || indexPath.row < 0)
        return std::nullopt;
    // The section decides whether its row can be chosen; returning no path refuses the selection.
    if (!list[indexPath.section]->canSelectCellatIndex(quint64(indexPath.row), tableView))
        return std::nullopt;
    return indexPath;
}

void KRPrintersListSearchViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    const auto &list = sections();
    // Compared by section object rather than by number, so a tap on the extra row ends here.
    if (indexPath.section < 0 || indexPath.section >= list.size() || list[indexPath.section] != m_printersSection)
        return;
    // A row of a list that changed under the table selects nothing.
    const QList<GBPrinter::Ptr> printers = searchPrintersList()->objects();
    if (indexPath.row < 0 || indexPath.row >= printers.size())
        return;
    // Held by value, so the choice does not depend on the list while the history and the delegate
    // are called.
    const GBPrinter::Ptr printer = printers.at(indexPath.row);
    const QString text = searchBar()->text();
    // Text is stored when a printer is picked, not at each keystroke, and an empty field adds no
    // entry. It is done before the delegate is told, as that may close the screen.
    if (!text.isEmpty())
        searchHistoryViewController()->addSearchText(text);
    notifyDelegateDidSelectPrinter(printer);
}

// History.

void KRPrintersListSearchViewController::printersListSearchHistoryViewControllerDidCancel(
    KRPrintersListSearchHistoryViewController *)
{
    // A tap on the veil is only passed on; closing the screen is up to the delegate.
    notifyDelegateDidCancel();
}

void KRPrintersListSearchViewController::printersListSearchHistoryViewControllerDidSelectSearchText(
    KRPrintersListSearchHistoryViewController *, const QString &searchText)
{
    // Clears the history's delegate and stops its lists while its row selection is still running;
    // the history then moves the text to the front by itself.
    hideSearchHistory();
    searchBar()->setText(searchText);
    const auto &list = searchPrintersList();
    // Set directly, so the result does not depend on whether setText() reports a text change.
    list->setSearchString(searchText);
    list->refresh();
    reloadTable();
    // The search text is complete, so the field gives up the focus and leaves the room to the
    // results.
    searchBar()->resignFirstResponder();
}

void KRPrintersListSearchViewController::printersListSearchHistoryViewControllerDidScroll(
    KRPrintersListSearchHistoryViewController *)
{
    searchBar()->resignFirstResponder();
}

// The extra row.

void KRPrintersListSearchViewController::refreshTableViewSectionDidRefresh(KRRefreshTableViewSection *)
{
    // One tap on the extra row is reported both as a refresh and as a search, in this order. The
    // row's refreshing state is not changed here; setSearching() does that.
    notifyDelegateDidRefresh();
    notifyDelegateDidSearch();
}

// The searched list.

void KRPrintersListSearchViewController::objectsListDidInsertObjects(
    PrintersList *list, const QList<GBPrinter::Ptr> &, const platform::IndexSet &indexes)
{
    if (!isViewLoaded())
        return;
    TableView *table = tableView();
    const std::vector<IndexPath> inserted = printersIndexPaths(indexes);
    // The row shown last before the insertion is drawn again (its separator, say).
    const qsizetype remaining = list->objects().size() - qsizetype(inserted.size());
    // With three rows and one added at 3, remaining is 4 - 1 = 3 and last is 2, so row 2 is
    // reloaded. Added at 2 instead, last is itself an inserted row and the reload is skipped. In a
    // list that was empty, remaining is 0 and nothing is reloaded.
    const int last = remaining > 0 ? int(std::min<qsizetype>(remaining - 1, std::numeric_limits<int>::max())) : 0;
    const bool lastInserted
        = std::any_of(inserted.begin(), inserted.end(), [last](const IndexPath &path) { return path.row == last; });
    // One batch, so the table compares its row count with the list only after both steps.
    table->beginUpdates();
    table->insertRowsAtIndexPaths(inserted, TableView::RowAnimation::Middle);
    if (!lastInserted && remaining > 0)
        table->reloadRowsAtIndexPaths({ IndexPath { 0, last } }, TableView::RowAnimation::Middle);
    table->endUpdates();
}

void KRPrintersListSearchViewController::objectsListDidRemoveObjects(
    PrintersList *, const QList<GBPrinter::Ptr> &, const platform::IndexSet &indexes)
{
    if (isViewLoaded())
        tableView()->deleteRowsAtIndexPaths(printersIndexPaths(indexes), TableView::RowAnimation::Middle);
}

void KRPrintersListSearchViewController::objectsListDidUpdateObjects(
    PrintersList *, const QList<GBPrinter::Ptr> &, const platform::IndexSet &indexes)
{
    // No animation, since the rows keep their places and only their content changes.
    if (isViewLoaded())
        tableView()->reloadRowsAtIndexPaths(printersIndexPaths(indexes), TableView::RowAnimation::None);
}

void KRPrintersListSearchViewController::objectsListDidChangeObjectIndex(
    PrintersList *, const GBPrinter::Ptr &, qsizetype from, qsizetype to)
{
    if (!isViewLoaded())
        return;
    TableView *table = tableView();
    // A move from 4 to 1 deletes row 4 and inserts row 1. Outside a batch the table would have one
    // row fewer than the list after the deletion.
    table->beginUpdates();
    table->deleteRowsAtIndexPaths(printersIndexPaths({ from }), TableView::RowAnimation::Middle);
    table->insertRowsAtIndexPaths(printersIndexPaths({ to }), TableView::RowAnimation::Middle);
    table->endUpdates();
}

void KRPrintersListSearchViewController::objectsListDidChange(PrintersList *)
{
    // This callback carries no indexes, so the whole table is read again.
    reloadTable();
}
