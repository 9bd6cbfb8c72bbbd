/*
 * Shows recent search texts as table rows, each with a live count of matching printers. The texts
 * are read from the user defaults on first use and written back whenever one is added, while a
 * hash keeps one filtered list per text. Those lists are observed between viewWillAppear() and
 * viewDidDisappear(), and a change they report runs through reload(), which redraws the table or
 * swaps it for a dark veil when there is no text. Picking a row tells the delegate first and then
 * moves the text to the front.
 */
#include "KRPrintersListSearchHistoryViewController.h"

#include "Sources/ui/MPUIManager.h"
#include "Spoolcraft/PrintService/core/KRSearchPrintersList.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace {
bool searchHistoryOnTablet()
{
    return platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
}
} // namespace

KRPrintersListSearchHistoryCell::KRPrintersListSearchHistoryCell()
    : TableViewCell(Style::Default, reuseIdentifier())
{
    // Cutting the middle of a long text keeps the count at the end of the label visible.
    textLabel()->setLineBreakMode(platform::ui::LineBreakMode::TruncateMiddle);
    if (searchHistoryOnTablet()) {
        textLabel()->setFont(UIBuilderOrPlain(nullptr)->boldDefaultFontOfSize(16));
        textLabel()->setTextColor(QColor(77, 77, 77));
    } else {
        textLabel()->setFont(UIBuilderOrPlain(nullptr)->boldDefaultFontOfSize(20));
    }
}

void KRPrintersListSearchHistoryCell::updateWithSearchText(const QString &searchText, quint64 numberOfResults)
{
    textLabel()->setText(QStringLiteral("%1 (%2)").arg(searchText).arg(numberOfResults));
}

KRPrintersListSearchHistoryViewController::KRPrintersListSearchHistoryViewController(
    std::shared_ptr<PrintersList> printersList)
    : m_initialPrintersList(std::move(printersList))
{
    // The callback captures a bare this, so the destructor has to remove the observer before the
    // object is gone.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, DidResetUserDataNotification, [this](const platform::Notification &) { printersListDidResetUserData(); });
}

KRPrintersListSearchHistoryViewController::~KRPrintersListSearchHistoryViewController()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The lists were given a plain this as their delegate, so they are cut loose before the object
    // is gone.
    for (const auto &list : std::as_const(m_printersLists))
        forget(list);
    // Null when the view never loaded or the table is already destroyed; otherwise the table must
    // stop asking this object for rows.
    if (m_tableView) {
        m_tableView->setDelegate(nullptr);
        m_tableView->setDataSource(nullptr);
    }
}

void KRPrintersListSearchHistoryViewController::resetUserData()
{
    auto &defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(DefaultsKey);
    defaults.synchronize();
    // Posted after the key is removed, because a screen that receives it reads the defaults again
    // and must find no history.
    platform::NotificationCenter::defaultCenter().postNotificationName(DidResetUserDataNotification);
}

const QStringList &KRPrintersListSearchHistoryViewController::searchHistory()
{
    // The flag, not an empty list, marks the history as loaded, so an empty store is read just
    // once. printersListDidResetUserData() clears the flag to force another read.
    if (!m_historyLoaded) {
        m_historyLoaded = true;
        m_searchHistory.clear();
        const QVariantList stored = platform::UserDefaults::standard().arrayForKey(DefaultsKey);
        for (const QVariant &entry : stored) {
            // Only strings, and never more than the capacity, whatever the file holds.
            if (entry.typeId() == QMetaType::QString && m_searchHistory.size() < searchHistoryCapacity())
                m_searchHistory << entry.toString();
        }
    }
    return m_searchHistory;
}

quint64 KRPrintersListSearchHistoryViewController::numberOfResultsForSearchText(const QString &searchText) const
{
    const auto list = m_printersLists.value(searchText);
    return list ? quint64(list->objects().size()) : 0;
}

std::shared_ptr<KRSearchPrintersList> KRPrintersListSearchHistoryViewController::makeList(
    const QString &searchText) const
{
    // Filters the shared initial list by this one text. The list is not observed yet; that is left
    // to the caller.
    auto list = std::make_shared<KRSearchPrintersList>(m_initialPrintersList);
    list->setSearchString(searchText);
    return list;
}

void KRPrintersListSearchHistoryViewController::observe(const std::shared_ptr<KRSearchPrintersList> &list)
{
    // Registered before monitoring starts, so that a change reported during the start is not
    // missed.
    list->addDelegate(this);
    list->startMonitoring();
}

void KRPrintersListSearchHistoryViewController::forget(const std::shared_ptr<KRSearchPrintersList> &list)
{
    // The delegate goes first, so that stopping cannot call back into this object, which may be in
    // its destructor.
    list->removeDelegate(this);
    list->stopMonitoring();
}

void KRPrintersListSearchHistoryViewController::addSearchText(const QString &searchText)
{
    // Loads the stored texts before the edit; otherwise save() would overwrite them with the new
    // text alone.
    searchHistory();
    std::shared_ptr<KRSearchPrintersList> list;
    // A repeated text moves to the front and keeps its list: adding b to [a, b, c] gives [b, a,
    // c].
    if (m_searchHistory.removeOne(searchText))
        list = m_printersLists.value(searchText);
    // A stored text can also lack a list, when the screen has not appeared yet and
    // viewWillAppear() has not built them.
    if (!list) {
        // Only a visible screen observes the new list at once; a hidden one leaves that to the
        // next viewWillAppear().
        list = makeList(searchText);
        if (m_visible)
            observe(list);
        m_printersLists.insert(searchText, list);
    }
    m_searchHistory.prepend(searchText);
    // With 20 texts kept, a new one makes 21, and the oldest, at the end, is dropped together with
    // its list.
    while (m_searchHistory.size() > searchHistoryCapacity()) {
        const QString dropped = m_searchHistory.takeLast();
        if (const auto old = m_printersLists.take(dropped))
            forget(old);
    }
    save();
    reload();
}

void KRPrintersListSearchHistoryViewController::save()
{
    auto &defaults = platform::UserDefaults::standard();
    QVariantList entries;
    for (const QString &entry : std::as_const(m_searchHistory))
        entries << entry;
    defaults.setObject(entries, DefaultsKey);
    defaults.synchronize();
}

void KRPrintersListSearchHistoryViewController::reload()
{
    // Before the view is loaded there is no table to fill; viewWillAppear() reloads later.
    if (!isViewLoaded())
        return;
    if (hasHistory()) {
        hideTransluentView();
        m_tableView->reloadData();
    } else {
        showTransluentView();
    }
}

void KRPrintersListSearchHistoryViewController::printersListDidResetUserData()
{
    // Stops the lists before the hash lets go of them. With the loaded flag cleared, reload() then
    // reads the emptied store and brings up the veil.
    for (const auto &list : std::as_const(m_printersLists))
        forget(list);
    m_printersLists.clear();
    m_historyLoaded = false;
    reload();
}

void KRPrintersListSearchHistoryViewController::viewDidLoad()
{
    platform::ui::ViewController::viewDidLoad();
    m_tableView = new TableView(view()->bounds(), TableView::Style::Plain);
    m_tableView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    m_tableView->setDelegate(this);
    m_tableView->setDataSource(this);
    if (searchHistoryOnTablet())
        m_tableView->setRowHeight(45);
    view()->addSubview(m_tableView);
}

void KRPrintersListSearchHistoryViewController::viewWillAppear(bool animated)
{
    platform::ui::ViewController::viewWillAppear(animated);
    // Lists are built once, at the first appearance. Later texts get theirs in addSearchText(),
    // and contains() spares those that call has already made.
    if (!m_printersListsBuilt) {
        m_printersListsBuilt = true;
        for (const QString &entry : searchHistory()) {
            if (!m_printersLists.contains(entry))
                m_printersLists.insert(entry, makeList(entry));
        }
    }
    // Released again in viewDidDisappear(), so each appearance needs its matching disappearance
    // before the next one.
    for (const auto &list : std::as_const(m_printersLists))
        observe(list);
    reload();
    m_visible = true;
}

void KRPrintersListSearchHistoryViewController::viewDidDisappear(bool animated)
{
    platform::ui::ViewController::viewDidDisappear(animated);
    // The lists stay in the hash while hidden, ready to be observed again at the next appearance.
    for (const auto &list : std::as_const(m_printersLists))
        forget(list);
    m_visible = false;
}

platform::ui::View *KRPrintersListSearchHistoryViewController::transluentView()
{
    if (!m_transluentView) {
        m_transluentView = new platform::ui::View(view()->bounds());
        m_transluentView->setBackgroundColor(QColor(0, 0, 0, 77));
        m_transluentView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        // The recognizer is attached to the veil and may outlive this controller, so the closure
        // holds a guarded pointer instead of this.
        QPointer<KRPrintersListSearchHistoryViewController> guard(this);
        m_transluentView->addGestureRecognizer(new platform::ui::TapGestureRecognizer([guard](auto *) {
            if (guard && guard->m_delegate)
                guard->m_delegate->printersListSearchHistoryViewControllerDidCancel(guard.data());
        }));
    }
    return m_transluentView;
}

void KRPrintersListSearchHistoryViewController::showTransluentView()
{
    if (isTransluentViewShown())
        return;
    platform::ui::View *veil = transluentView();
    // The veil takes the table's place. The table is only detached, and m_tableView still points
    // to it for the way back.
    veil->setFrame(m_tableView->frame());
    view()->addSubview(veil);
    m_tableView->removeFromSuperview();
}

void KRPrintersListSearchHistoryViewController::hideTransluentView()
{
    if (!isTransluentViewShown())
        return;
    // The veil may have been resized with the view while the table was detached, so the table
    // takes over its frame.
    m_tableView->setFrame(m_transluentView->frame());
    m_transluentView->removeFromSuperview();
    view()->addSubview(m_tableView);
}

int KRPrintersListSearchHistoryViewController::numberOfRowsInSection(TableView *, int)
{
    return int(searchHistory().size());
}

TableViewCell *KRPrintersListSearchHistoryViewController::cellForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    const QStringList &entries = searchHistory();
    // Keeps entries.at() within its range; an index outside the history gets no cell.
    if (indexPath.row < 0 || indexPath.row >= entries.size())
        return nullptr;
    auto *cell = qobject_cast<KRPrintersListSearchHistoryCell *>(
        tableView->dequeueReusableCellWithIdentifier(KRPrintersListSearchHistoryCell::reuseIdentifier()));
    if (!cell)
        cell = new KRPrintersListSearchHistoryCell();
    const QString &entry = entries.at(indexPath.row);
    cell->updateWithSearchText(entry, numberOfResultsForSearchText(entry));
    return cell;
}

std::optional<QString> KRPrintersListSearchHistoryViewController::titleForHeaderInSection(TableView *, int)
{
    // The number in the header counts the stored texts, not the printers found.
    return platform::localizedString(QStringLiteral("cHistoryNumber")).arg(searchHistory().size());
}

platform::ui::View *KRPrintersListSearchHistoryViewController::viewForHeaderInSection(TableView *tableView, int section)
{
    return UIBuilderOrPlain(this)->headerForSection(section, tableView);
}

void KRPrintersListSearchHistoryViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    const QStringList &entries = searchHistory();
    if (indexPath.row < 0 || indexPath.row >= entries.size())
        return;
    // A copy, since entries refers to m_searchHistory and addSearchText() rearranges that list.
    const QString entry = entries.at(indexPath.row);
    // The delegate may hide this screen here; addSearchText() then sees m_visible false and
    // observes nothing new. Choosing c in [a, b, c] ends with [c, a, b].
    if (m_delegate)
        m_delegate->printersListSearchHistoryViewControllerDidSelectSearchText(this, entry);
    addSearchText(entry);
}

void KRPrintersListSearchHistoryViewController::scrollViewDidScroll(platform::ui::ScrollView *)
{
    if (m_delegate)
        m_delegate->printersListSearchHistoryViewControllerDidScroll(this);
}

void KRPrintersListSearchHistoryViewController::objectsListDidInsertObjects(
    PrintersList *, const QList<GBPrinter::Ptr> &, const platform::IndexSet &)
{
    // The indexes are positions in a list of printers, not history rows, so the whole table is
    // redrawn to renew the counts.
    reload();
}

void KRPrintersListSearchHistoryViewController::objectsListDidRemoveObjects(
    PrintersList *, const QList<GBPrinter::Ptr> &, const platform::IndexSet &)
{
    reload();
}

void KRPrintersListSearchHistoryViewController::objectsListDidChange(PrintersList *)
{
    reload();
}
