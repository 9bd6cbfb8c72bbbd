/*
 * Runs the mailbox screen: a table of a search row, the messages and a load row, fed by the mail
 * client. Appearing hooks up the sections, joins the client and starts the first fetch if nothing
 * is loaded; disappearing undoes the hookups in two steps. Refresh and load each keep the ID of
 * their operation, and updateProgressAnimated() compares these with the client to set the
 * spinners. reloadData() records what was listed, so idle reports that change nothing are skipped.
 * Phones move the load row to a bar under the list and tablets keep it in the table.
 */
#include "KREmailMessagesViewController.h"

#include "KREmailAccountBase.h"
#include "KREmailMessageBase.h"
#include "KREmailMessageViewController.h"
#include "KRErrorEmailClientErrorUIAdditions.h"
#include "KRiPadEmailMessagesUIBuilder.h"

#include "Sources/printers/KRRefreshCell.h"
#include "Sources/ui/KRAlertController.h"
#include "Sources/ui/KRSearchBar.h"
#include "Sources/ui/KRTableViewCell.h"
#include "Sources/ui/KRTextField.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/ViewControllerNavigationAdditions.h"
#include "Sources/ui/ViewControllerUIAdditions.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

#include <QtWidgets/QLineEdit>

#include <cmath>

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;
using platform::ui::View;

namespace {

// Must match the order built in sections(): search row 0, messages 1, load row 2.
constexpr int kEmailMessagesSectionIndex = 1;

} // namespace

void KREmailMessagesUIBuilder::load()
{
    const int idiom = KRUIBuilder::currentDeviceIdiom();
    // The list and the search controller each get a builder of their own, registered under their
    // meta object.
    MPUIManager::sharedManager().setUIBuilder(
        KRUIBuilder::initForDeviceIdiom<KREmailMessagesUIBuilder>(idiom), &KREmailMessagesViewController::staticMetaObject);
    MPUIManager::sharedManager().setUIBuilder(KRUIBuilder::initForDeviceIdiom<KREmailMessagesUIBuilder>(idiom),
        &KREmailMessagesSearchViewController::staticMetaObject);
}

void KREmailMessagesUIBuilder::setupTableView(TableView *tableView)
{
    KRUIBuilder::setupTableView(tableView);
    if (!tableView)
        return;
    tableView->setBackgroundView(nullptr);
    tableView->setSeparatorColor(QColor::fromRgbF(0.73, 0.73, 0.73, 1.0));
}

KREmailMessagesViewController::KREmailMessagesViewController(
    const KREmailClientPtr &emailClient, const KREmailBoxBasePtr &emailBox)
    : m_emailClient(emailClient)
    , m_emailBox(emailBox)
{
    // The builders are registered before the view exists, as viewDidLoad() already styles the
    // table through them.
    KREmailMessagesUIBuilder::load();
    if (m_emailBox)
        setTitle(m_emailBox->humanReadableName());
}

KREmailMessagesViewController::~KREmailMessagesViewController()
{
    // Sections, client and search hold plain pointers to this controller, so they are cleared
    // first. The search loses its delegate before it is dismissed, so that closing it cannot call
    // into an object being destroyed.
    setSectionsDelegate(false);
    leaveClient();
    if (m_searchViewController) {
        m_searchViewController->setEmailDelegate(nullptr);
        m_searchViewController->dismissAnimated(false);
    }
}

void KREmailMessagesViewController::joinClient()
{
    // The flag makes a second call harmless: without it, appearing twice in a row could register
    // the controller twice and double its reports.
    if (m_emailClient && !m_joinedClient) {
        m_emailClient->addDelegate(this);
        m_joinedClient = true;
    }
}

void KREmailMessagesViewController::leaveClient()
{
    if (m_emailClient && m_joinedClient)
        m_emailClient->removeDelegate(this);
    m_joinedClient = false;
}

const QList<std::shared_ptr<KRTableViewSection>> &KREmailMessagesViewController::sections()
{
    if (!m_sections) {
        m_searchSection = std::make_shared<KRSearchBarTableViewSection>();
        m_searchSection->setPlaceholder(platform::localizedString(QStringLiteral("cSearch")));
        // This section joins the client in its own constructor and stays joined until it is
        // destroyed, so its rows follow fetches even while this controller has left the client.
        m_messagesSection = std::make_shared<KREmailMessagesTableViewSection>(m_emailClient, m_emailBox);
        m_sections = QList<std::shared_ptr<KRTableViewSection>> { m_searchSection, m_messagesSection, loadSection() };
    }
    return *m_sections;
}

std::shared_ptr<KRSearchBarTableViewSection> KREmailMessagesViewController::searchSection()
{
    sections();
    return m_searchSection;
}

std::shared_ptr<KREmailMessagesTableViewSection> KREmailMessagesViewController::emailMessagesTableViewSection()
{
    sections();
    return m_messagesSection;
}

std::shared_ptr<KREmailMessagesRefreshTableViewSection> KREmailMessagesViewController::loadSection()
{
    // Kept apart from the section list because phones drop it from the table but still show its
    // state in the bar. It must not call sections(): that calls back here before its list is set,
    // and the two would recurse without end.
    if (!m_loadSection)
        m_loadSection = std::make_shared<KREmailMessagesRefreshTableViewSection>(m_emailBox);
    return m_loadSection;
}

KREmailMessagesSearchViewController *KREmailMessagesViewController::searchViewController()
{
    // Made on first use. Code that just wants to know whether a search is open reads the member
    // instead, so that asking does not create one.
    if (!m_searchViewController) {
        m_searchViewController = std::make_unique<KREmailMessagesSearchViewController>(m_emailClient, m_emailBox);
        m_searchViewController->setSearchPlaceholder(platform::localizedString(QStringLiteral("cSearch")));
    }
    return m_searchViewController.get();
}

QList<KREmailMessageBasePtr> KREmailMessagesViewController::emailMessages()
{
    return emailMessagesTableViewSection()->emailMessages();
}

std::shared_ptr<KRTableViewSection> KREmailMessagesViewController::sectionAt(int index)
{
    const auto &all = sections();
    // An index outside the list gives null, which the table callbacks below turn into no rows, no
    // cell or no selection.
    return index >= 0 && index < all.size() ? all.at(index) : nullptr;
}

void KREmailMessagesViewController::setSectionsDelegate(bool set)
{
    // Taking the screen on makes the sections; letting go of sections never made is nothing.
    if (set)
        sections();
    else if (!m_sections)
        return;
    for (const auto &section : std::as_const(*m_sections)) {
        // The search row answers to a delegate object of its own, the other sections to this
        // controller.
        if (section == m_searchSection)
            section->setDelegate(set ? &m_searchRowDelegate : nullptr);
        else
            section->setDelegate(set ? static_cast<KRRefreshTableViewSectionDelegate *>(this) : nullptr);
    }
    // On phones the load section may have left the list, so the loop above can miss it. Where it
    // is still listed, the same value is just set twice.
    if (m_loadSection)
        m_loadSection->setDelegate(set ? static_cast<KRRefreshTableViewSectionDelegate *>(this) : nullptr);
}

// Zero means there is nothing to fetch: either no mailbox is set or it already has messages. POP3
// accounts on phones get a first page size of their own.
quint64 KREmailMessagesViewController::initialFetchCount() const
{
    if (!m_emailBox || !m_emailBox->sortedMessages().isEmpty())
        return 0;
    const KREmailAccountBasePtr account = m_emailClient ? m_emailClient->emailAccount() : nullptr;
    if (account && account->protocol() == KREmailAccountBase::POP3Protocol && !MPUIBuilder::isTablet())
        return FirstPOP3PhonePageSize;
    return FirstPageSize;
}

// Used both for the inset that hides the row and for the scroll range that reveals it, so the two
// have to agree.
qreal KREmailMessagesViewController::searchSectionHeight()
{
    return KRSearchBarTableViewSection::RowHeight + 1;
}

void KREmailMessagesViewController::viewDidLoad()
{
    KRPullToRefreshTableViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::white);
    auto *background = new View();
    if (MPUIBuilder::isTablet())
        UIBuilderOrPlain(this)->setupHolderView(background);
    else
        background->setBackgroundColor(Qt::white);
    setRefreshBackgroundView(background);
    setPullToRefreshFunctionalityEnabled(true);
    UIBuilderOrPlain(this)->setupTableView(tableView());
}

void KREmailMessagesViewController::initialLoad()
{
    const quint64 count = initialFetchCount();
    TableView *table = tableView();
    // Just an inset near zero is replaced; one left by earlier scrolling or by a previous
    // appearance stays, so coming back does not move the list.
    if (table && std::abs(table->contentInset().top()) < 1) {
        // The search row starts hidden above the list.
        table->setContentInset(platform::ui::EdgeInsets(0, -searchSectionHeight(), 0, 0));
    }
    // The ID is kept so that updateProgressAnimated() can tell whether this fetch is still
    // running. With messages already loaded, a phone drops the load row from the table instead.
    if (count > 0 && m_emailClient)
        m_loadOperationID = m_emailClient->fetchMessagesFromRange(KREmailMessagesRange { 0, count }, m_emailBox);
    else if (m_emailBox && !m_emailBox->sortedMessages().isEmpty())
        removeLoadSectionIfNeeded();
}

void KREmailMessagesViewController::viewWillAppear(bool animated)
{
    KRPullToRefreshTableViewController::viewWillAppear(animated);
    KRGATracker::trackScreen(AnalyticsScreen);
    ViewControllerUIAdditions::setupBackButtonItem(this);
    // The order matters: sections and client are connected before initialLoad() so that its
    // reports find a listener, progress is updated after it because it reads the new operation ID,
    // and the reload comes last to draw the result.
    setSectionsDelegate(true);
    joinClient();
    if (searchViewControllerVisible()) {
        // Leaving the screen brought the bar back, so an open search on a phone has to hide it
        // again.
        if (!MPUIBuilder::isTablet() && navigationController())
            navigationController()->setNavigationBarHidden(true, animated);
    } else {
        initialLoad();
    }
    updateProgressAnimated(animated);
    reloadData();
}

void KREmailMessagesViewController::viewWillDisappear(bool animated)
{
    KRPullToRefreshTableViewController::viewWillDisappear(animated);
    if (!MPUIBuilder::isTablet() && navigationController())
        navigationController()->setNavigationBarHidden(false, animated);
    // The client is left now, but the sections keep their delegate until viewDidDisappear(), so
    // rows can still be refreshed while the screen moves out.
    leaveClient();
}

void KREmailMessagesViewController::viewDidDisappear(bool animated)
{
    setSectionsDelegate(false);
    // Without a navigation controller the screen has left the stack, so the search is closed. When
    // a message was merely pushed on top, the controller is still there and the search stays open
    // for the way back.
    if (!MPUIBuilder::isTablet() && !navigationController())
        hideSearchViewControllerAnimated(false);
    KRPullToRefreshTableViewController::viewDidDisappear(animated);
}

void KREmailMessagesViewController::viewControllerWillGoBack(platform::ui::ViewController *controller)
{
    KRPullToRefreshTableViewController::viewControllerWillGoBack(controller);
    // On phones going back ends the client's work; tablets do this when the controller loses its
    // parent.
    if (!MPUIBuilder::isTablet() && m_emailClient)
        m_emailClient->abort();
}

void KREmailMessagesViewController::willMoveToParentViewController(platform::ui::ViewController *parent)
{
    KRPullToRefreshTableViewController::willMoveToParentViewController(parent);
    // A null parent means the controller is being taken out of its container.
    if (!parent && MPUIBuilder::isTablet()) {
        if (m_emailClient)
            m_emailClient->abort();
        hideSearchViewControllerAnimated(true);
    }
}

void KREmailMessagesViewController::layoutViews()
{
    KRPullToRefreshTableViewController::layoutViews();
    if (!MPUIBuilder::isTablet() && isViewLoaded())
        layoutActionBar();
}

View *KREmailMessagesViewController::actionBar()
{
    // Each call replaces the bar's row by a new one that copies the load section's current texts
    // and state, so it has to be called again after those change. With no load row, the bar is
    // left with its line alone.
    makeActionBar();
    // The load row's cell, made without a table, behind the line.
    const auto load = loadSection();
    // The bar's earlier row goes (collected first: removing changes the list of subviews).
    std::vector<View *> earlier;
    for (View *child : m_actionBar->subviews())
        if (child->tag() == ActionBarRowTag)
            earlier.push_back(child);
    for (View *child : earlier) {
        child->removeFromSuperview();
        child->deleteLater();
    }
    if (load->numberOfRows() > 0) {
        // A cell of the bar's own in the row's state: the section's one cell also stands in the
        // list while the first page loads, and one cell cannot be in two places.
        KRRefreshCell *shown = qobject_cast<KRRefreshCell *>(load->cellForRowIndex(0, nullptr));
        auto *row = new KRRefreshCell(TableViewCell::Style::Default, QString());
        if (shown) {
            row->setStringForActiveState(shown->stringForActiveState());
            row->setStringForInactiveState(shown->stringForInactiveState());
            row->setStringForDisabledState(shown->stringForDisabledState());
            row->setEnabled(shown->isEnabled());
            row->setRefreshing(shown->isRefreshing());
        }
        // The row sits in the view tree and may outlive the section. The weak pointer makes a late
        // tap do nothing instead of reaching a deleted section.
        const std::weak_ptr<KREmailMessagesRefreshTableViewSection> section = load;
        row->setTarget(load.get());
        row->setSelector([section](KRClickableAttributedLabel *) {
            if (const auto tapped = section.lock())
                tapped->refresh();
        });
        // The tag is how the next call finds this row to remove it, while the line stays.
        row->setTag(ActionBarRowTag);
        row->setFrame(m_actionBar->bounds());
        row->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        // Index 0 puts the row under the line, which would otherwise be covered.
        m_actionBar->insertSubview(row, 0);
    }
    return m_actionBar;
}

void KREmailMessagesViewController::makeActionBar()
{
    // The bar is made once and starts right below the table; the flexible top margin keeps it at
    // the bottom when the view grows.
    if (!m_actionBar) {
        const QRectF table = tableView()->frame();
        auto *bar = new View(QRectF(0, table.bottom(), view()->bounds().width(), ActionBarHeight));
        bar->setBackgroundColor(Qt::white);
        bar->setAutoresizingMask(platform::ui::FlexibleTopMargin | platform::ui::FlexibleWidth);
        auto *line = new View(QRectF(0, 0, bar->frame().width(), 1));
        line->setAutoresizingMask(platform::ui::FlexibleWidth);
        line->setBackgroundColor(QColor::fromRgbF(0.73, 0.73, 0.73, 1.0));
        line->setObjectName(QStringLiteral("line"));
        bar->addSubview(line);
        view()->addSubview(bar);
        m_actionBar = bar;
    }
}

void KREmailMessagesViewController::layoutActionBar()
{
    if (!isViewLoaded())
        return;
    makeActionBar();
    const bool hasRow = loadSection()->numberOfRows() > 0;
    const QRectF bounds = view()->bounds();
    // With a view 600 high and a bar of 50, the table gets 550 and the bar covers 550 to 600.
    // Without a load row the table takes all 600 and the bar is hidden.
    const QRectF table(0, 0, bounds.width(), bounds.height() - (hasRow ? ActionBarHeight : 0));
    // Frames and visibility are set only when they differ: this runs from layoutViews(), and
    // setting them each time could ask for another layout again and again.
    if (tableView()->frame() != table)
        tableView()->setFrame(table);
    const QRectF bar(0, bounds.height() - ActionBarHeight, bounds.width(), ActionBarHeight);
    if (m_actionBar->frame() != bar)
        m_actionBar->setFrame(bar);
    // The table is hidden while the search is open, so later layouts keep the bar hidden as well.
    const bool hidden = !hasRow || tableView()->isHidden();
    if (m_actionBar->isHidden() != hidden)
        m_actionBar->setHidden(hidden);
}

void KREmailMessagesViewController::layoutAndReloadActionBar()
{
    if (!isViewLoaded())
        return;
    // The row is renewed before the layout, and the bar exists by the time its frame is set.
    actionBar();
    layoutActionBar();
}

void KREmailMessagesViewController::reloadData()
{
    if (!isViewLoaded())
        return;
    // On phones the bar comes first, since it can change the table's height before the rows are
    // loaded.
    if (!MPUIBuilder::isTablet())
        layoutAndReloadActionBar();
    tableView()->reloadData();
    // Taken after each reload as the state on screen, against which
    // emailClientIdleStateDidChange() compares.
    m_listed = listedNow();
}

KREmailMessagesViewController::Listed KREmailMessagesViewController::listedNow()
{
    Listed listed;
    // One count per listed section, so dropping the load section is itself a change: counts of 1,
    // 20, 1 become 1, 20.
    for (const auto &section : sections())
        listed.rows.append(section->numberOfRows());
    // Phones carry the load row under the list, outside the sections.
    const auto load = loadSection();
    listed.loadRows = load->numberOfRows();
    listed.loading = load->isRefreshing();
    listed.loadText = load->stringForInactiveState();
    return listed;
}

void KREmailMessagesViewController::removeLoadSectionIfNeeded()
{
    if (MPUIBuilder::isTablet() || !m_sections)
        return;
    // The removal lasts, as sections() does not rebuild a list it already has. The load section
    // stands last, so the search and message indexes do not shift, and a second call finds nothing
    // to remove.
    m_sections->removeAll(m_loadSection);
}

void KREmailMessagesViewController::updateProgressAnimated(bool animated)
{
    // Having an ID is not enough: the client must still hold the operation. Once it does not, the
    // spinner stops and the ID is cleared.
    if (m_emailClient && !m_refreshOperationID.isEmpty() && m_emailClient->containsOperationWithID(m_refreshOperationID)) {
        startPullToRefreshAnimated(animated);
    } else {
        if (isViewLoaded())
            stopPullToRefreshAnimated(animated);
        m_refreshOperationID.clear();
    }
    const auto load = loadSection();
    const bool loading = !m_loadOperationID.isEmpty() && m_emailClient
        && m_emailClient->containsOperationWithID(m_loadOperationID);
    // A missing mailbox counts as loading too, so the row shows as busy until there is one.
    if (loading || !m_emailBox) {
        load->setRefreshing(true);
    } else {
        // An idle row is switched off first, then gets its inactive text worked out anew and is
        // rebuilt. The finished ID goes last.
        load->setRefreshing(false);
        load->setupInactiveStateString();
        load->update();
        m_loadOperationID.clear();
    }
}

void KREmailMessagesViewController::pullToRefreshAction()
{
    if (m_emailClient)
        m_refreshOperationID = m_emailClient->fetchNumberOfMessagesInEmailBox(m_emailBox);
}

void KREmailMessagesViewController::refreshTableViewSectionDidRefresh(KRRefreshTableViewSection *)
{
    if (!m_emailClient)
        return;
    // The range starts at 0, not after the loaded messages. The ID must be stored before
    // updateProgressAnimated() reads it, and the reload then shows the row as busy.
    m_loadOperationID = m_emailClient->fetchMessagesFromRange(
        KREmailMessagesRange { 0, loadSection()->numberOfMessagesToLoad() }, m_emailBox);
    updateProgressAnimated(true);
    reloadData();
}

void KREmailMessagesViewController::emailClientDidFetchNumberOfMessagesInEmailBox(
    KREmailClient *, const KREmailBoxBasePtr &box)
{
    if (!box || !m_emailClient || !m_emailBox)
        return;
    const quint64 loaded = quint64(m_emailBox->sortedMessages().size());
    const quint64 known = m_messagesCount;
    const quint64 total = box->numberOfMessages();
    // Works out how many messages to fetch from the start. With 20 loaded, 100 known and 103
    // reported, 3 are new and the length is 23. An unchanged, smaller or missing total fetches the
    // 20 again, and with no known count the length is the whole total.
    quint64 length = loaded;
    if (known == KREmailBox::NotFound)
        length = total;
    else if (total != KREmailBox::NotFound && total > known)
        length = loaded + (total - known);
    // Stored before the early return, so the next refresh compares with the latest report. The
    // return is taken when neither the old nor the new count is known.
    m_messagesCount = total;
    if (length == KREmailBox::NotFound)
        return;
    m_refreshOperationID = m_emailClient->fetchMessagesFromRange(KREmailMessagesRange { 0, length }, m_emailBox);
}

void KREmailMessagesViewController::emailClientDidFetchMessages(
    KREmailClient *, const QList<KREmailMessageBasePtr> &, const KREmailMessagesRange &, const KREmailBoxBasePtr &box)
{
    // The count is the base for the next refresh. The rows are not touched here, as the messages
    // section receives the same report itself.
    if (box)
        m_messagesCount = box->numberOfMessages();
    removeLoadSectionIfNeeded();
}

void KREmailMessagesViewController::emailClientIdleStateDidChange(KREmailClient *)
{
    // Comes before the comparison, because listedNow() reads the load row's state and text, which
    // this call may change.
    updateProgressAnimated(true);
    // The client tells after each of its operations, a page's previews included: a list that
    // would show the same rows again is not reloaded (changed messages ask for their own reload).
    if (isViewLoaded() && m_listed && *m_listed == listedNow())
        return;
    reloadData();
}

void KREmailMessagesViewController::emailClientDidFailWithError(KREmailClient *, const KRErrorPtr &error)
{
    KRGATracker::trackScreen(FailureAnalyticsScreen);
    // There may be no alert for an error, in which case the failure is just tracked and the screen
    // returns to idle.
    if (error)
        if (KRDismissableAlertView *alert = EmailClientErrorUIAdditions::alertViewForEmailClientError(*error))
            alert->show();
    // Both IDs are cleared before the progress update, so it stops the pull spinner and sets the
    // load row idle even if the client still lists the operations.
    m_refreshOperationID.clear();
    m_loadOperationID.clear();
    removeLoadSectionIfNeeded();
    updateProgressAnimated(true);
    reloadData();
}

bool KREmailMessagesViewController::searchViewControllerVisible()
{
    return m_searchViewController && m_searchViewController->isShown();
}

void KREmailMessagesViewController::showSearchViewController()
{
    if (searchViewControllerVisible() || !isViewLoaded())
        return;
    KRCompactSplitViewController *split = ViewControllerSplitContainerAdditions::compactSplitViewController(this);
    // Splitting stays off while the search is open; hideSearchViewControllerAnimated() allows it
    // again.
    if (split)
        split->setAllowSplit(false);
    KREmailMessagesSearchViewController *search = searchViewController();
    search->setEmailDelegate(this);
    QRectF frame = view()->bounds();
    TableView *table = tableView();
    // The inset and the offset belong together: 20 of space at the top with the content scrolled
    // to -20 puts the first row right below that strip.
    table->setContentInset(platform::ui::EdgeInsets(0, 20, 0, 0));
    table->setContentOffset(QPointF(0, -20));
    updateAfterScroll();
    // Moves just the top edge: bounds 800 high give a search 780 high, starting at 20.
    frame.adjust(0, 20, 0, 0);
    search->presentInView(view(), frame, true);
    if (!MPUIBuilder::isTablet() && navigationController())
        navigationController()->setNavigationBarHidden(true, true);
    table->setHidden(true);
    if (m_actionBar)
        m_actionBar->setHidden(true);
    UIBuilderOrPlain(this)->setupHolderView(view());
}

void KREmailMessagesViewController::hideSearchViewControllerAnimated(bool animated)
{
    if (!searchViewControllerVisible())
        return;
    if (KRCompactSplitViewController *split = ViewControllerSplitContainerAdditions::compactSplitViewController(this))
        split->setAllowSplit(true);
    KREmailMessagesSearchViewController *search = searchViewController();
    // Cleared before the dismissal, so closing reports nothing back; showSearchViewController()
    // sets it anew each time.
    search->setEmailDelegate(nullptr);
    search->searchBar()->resignFirstResponder();
    search->dismissAnimated(animated);
    if (!MPUIBuilder::isTablet()) {
        if (navigationController())
            navigationController()->setNavigationBarHidden(false, animated);
        view()->setBackgroundColor(Qt::white);
    }
    // The table has to be visible before the bar is laid out, because layoutActionBar() hides the
    // bar along with a hidden table.
    tableView()->setHidden(false);
    if (!MPUIBuilder::isTablet())
        layoutAndReloadActionBar();
}

std::optional<bool> KREmailMessagesViewController::SearchRowDelegate::searchBarSectionShouldBeginEditing(
    KRSearchBarTableViewSection *)
{
    // On the next pass: the row's bar is still handling its own event, and the table reloads.
    QPointer<KREmailMessagesViewController> guard(m_owner);
    platform::Scheduler::current().schedule(std::chrono::milliseconds(0), &m_owner->m_deferredContext, [guard] {
        if (guard)
            guard->showSearchViewController();
    });
    // Refuses editing in the row itself, since typing happens in the search controller's own bar.
    return false;
}

void KREmailMessagesViewController::emailMessagesSearchViewControllerDidSelectEmailMessage(
    KREmailMessagesSearchViewController *, const KREmailMessageBasePtr &message)
{
    selectEmailMessage(message);
}

std::optional<bool> KREmailMessagesViewController::shouldShowMasterViewForSplitViewController(
    KRCompactSplitViewController *)
{
    // The list of mailboxes is worth showing from two on; with one mailbox, or without a client,
    // the answer is a definite no.
    return m_emailClient && m_emailClient->emailBoxes().size() > 1;
}

void KREmailMessagesViewController::selectEmailMessage(const KREmailMessageBasePtr &message)
{
    if (!message)
        return;
    if (!message->isSeen()) {
        // The message is marked here first and then through the client, so the reload shows it as
        // read without waiting for the server.
        message->setSeen(true);
        if (m_emailClient)
            m_emailClient->markEmailMessageAsSeen(message);
        reloadData();
    }
    const bool tablet = MPUIBuilder::isTablet();
    // A tablet already shows this message beside the list, so it is not opened twice. Phones do
    // not remember the open message, so the same one can be opened again.
    if (tablet && message == m_emailMessage)
        return;
    presentEmailMessageViewController(std::make_shared<KREmailMessageViewController>(message, m_emailClient));
    if (tablet) {
        // Remembered before the reload, because cellForRowAtIndexPath() marks the row by comparing
        // with it. The search gets the message too, to keep both lists in step.
        m_emailMessage = message;
        reloadData();
        if (m_searchViewController)
            m_searchViewController->setEmailMessage(message);
    }
}

void KREmailMessagesViewController::presentEmailMessageViewController(
    const std::shared_ptr<platform::ui::ViewController> &controller)
{
    if (controller)
        ViewControllerNavigationAdditions::pushViewController(this, controller, true);
}

int KREmailMessagesViewController::numberOfSectionsInTableView(TableView *)
{
    return int(sections().size());
}

int KREmailMessagesViewController::numberOfRowsInSection(TableView *, int section)
{
    const auto found = sectionAt(section);
    return found ? int(found->numberOfRows()) : 0;
}

TableViewCell *KREmailMessagesViewController::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const auto section = sectionAt(indexPath.section);
    TableViewCell *cell = section ? section->cellForRowIndex(quint64(indexPath.row), tableView) : nullptr;
    if (!cell)
        return nullptr;
    UIBuilderOrPlain(this)->setupCell(cell, tableView, indexPath);
    if (section == m_searchSection)
        if (auto *searchCell = qobject_cast<KRSearchBarCell *>(cell); searchCell && searchCell->searchBar())
            // Only a touch opens the search: the row's field takes no focus when the window becomes
            // active or the focus moves on by itself.
            searchCell->searchBar()->textField()->lineEdit()->setFocusPolicy(Qt::ClickFocus);
    // Set for false as well as true: a reused cell could otherwise keep the mark of the message it
    // showed before. The comparison is by pointer, so it needs the same message object.
    if (MPUIBuilder::isTablet() && section == m_messagesSection)
        if (auto *styled = qobject_cast<KRTableViewCell *>(cell))
            styled->setForceSelected(
                m_emailMessage && m_messagesSection->emailMessageAtRow(quint64(indexPath.row)) == m_emailMessage);
    return cell;
}

std::optional<qreal> KREmailMessagesViewController::heightForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    const auto section = sectionAt(indexPath.section);
    if (!section)
        return std::nullopt;
    qreal height = section->cellHeightForRowIndex(quint64(indexPath.row), tableView);
    // Message rows grow by their separator insets: a cell of 60 with insets of 0 and 1 gives a row
    // of 61. Other rows keep the height their section reports.
    if (indexPath.section == kEmailMessagesSectionIndex) {
        const platform::ui::EdgeInsets insets
            = UIBuilderOrPlain(this)->separatorInsetsForRowAtIndexPath(indexPath, tableView);
        height += insets.top() + insets.bottom();
    }
    return height;
}

std::optional<IndexPath> KREmailMessagesViewController::willSelectRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    const auto section = sectionAt(indexPath.section);
    // The section decides whether its row can be picked; an empty result refuses the selection.
    if (section && section->canSelectCellatIndex(quint64(indexPath.row), tableView))
        return indexPath;
    return std::nullopt;
}

void KREmailMessagesViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    if (sectionAt(indexPath.section) != m_messagesSection)
        return;
    // A row past the end gives a null message, which selectEmailMessage() ignores. The table's own
    // selection is then removed; on tablets the open message stays marked through its cell.
    selectEmailMessage(m_messagesSection->emailMessageAtRow(quint64(indexPath.row)));
    tableView->deselectRowAtIndexPath(indexPath, true);
}

void KREmailMessagesViewController::scrollViewDidScroll(platform::ui::ScrollView *scrollView)
{
    const qreal y = scrollView->contentOffset().y();
    if (scrollView == tableView()) {
        // While the search row is partly scrolled away, the inset follows the offset: with a
        // section height of 45, an offset of 30 gives an inset of -30, so the row stays where the
        // user left it. At 0 or from 45 on, nothing changes.
        if (y > 0 && y < searchSectionHeight())
            tableView()->setContentInset(platform::ui::EdgeInsets(0, -y, 0, 0));
        else if (y < 0 && !isLoading())
            tableView()->setContentInset(platform::ui::EdgeInsets(0, topOffset(), 0, 0));
    }
    KRPullToRefreshTableViewController::scrollViewDidScroll(scrollView);
}
