/*
 * Shows the print job history as a table and follows the manager as one of its delegates. The rows
 * come from m_jobs, a copy of the manager's list that update() takes just before it reloads the
 * table; an empty history swaps the table for another screen. Selecting a row opens a detail
 * screen, whose requests to remove, cancel or restart a job come back here as delegate calls and
 * go on to the manager or the job. The home screen variant differs in its cell builder and its
 * fixed row height.
 */
#include "KRPrintJobHistoryViewController.h"

#include "KRPrintJobHistoryCell.h"
#include "KRiPadJobHistoryListUIBuilder.h"

#include "GBPrintersManager.h"
#include "KRJobHistoryPrintersManagerBrowsingHandler.h"

#include "Sources/shell/KRHomeScreenNotificationUIBuilder.h"
#include "Sources/ui/KRActivityViewController.h"
#include "Sources/ui/KRJobHistoryListUIBuilder.h"
#include "Sources/ui/KRNoNotificationsViewController.h"
#include "Sources/ui/MPUIManager.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace {

// Registered once per builder registry: a reset registry gets them again.
void registerJobHistoryListBuilders()
{
    auto &manager = MPUIManager::sharedManager();
    const QMetaObject *list = &KRPrintJobHistoryViewController::staticMetaObject;
    // The builder in place is checked by its type. One of another type, or none at all, fails the
    // cast and is replaced; a fitting one stays, so making further lists changes nothing.
    const auto current = manager.UIBuilderForClass(list);
    if (MPUIBuilder::isTablet()) {
        if (!qobject_cast<KRiPadJobHistoryListUIBuilder *>(current.get()))
            manager.setUIBuilder(std::make_shared<KRiPadJobHistoryListUIBuilder>(), list);
    } else if (!qobject_cast<KRJobHistoryListUIBuilder *>(current.get())) {
        manager.setUIBuilder(std::make_shared<KRJobHistoryListUIBuilder>(), list);
    }
}

} // namespace

KRPrintJobHistoryViewController::KRPrintJobHistoryViewController()
    : KRPrintJobHistoryViewController(KRPrintJobHistoryManager::defaultManager())
{ }

// The manager is held by reference and used again in the destructor, so it has to outlive this
// screen.
KRPrintJobHistoryViewController::KRPrintJobHistoryViewController(KRPrintJobHistoryManager &manager)
    : m_manager(manager)
{
    registerJobHistoryListBuilders();
    // Reports can arrive from here on, before the view is loaded, which is why update() and the
    // status handler check for the table first.
    m_manager.addDelegate(this);
    setTitle(historyTitle());
}

KRPrintJobHistoryViewController::~KRPrintJobHistoryViewController()
{
    m_manager.removeDelegate(this);
    // The table can outlive this object inside its view, so it must stop asking here for rows.
    if (m_tableView) {
        m_tableView->setDelegate(nullptr);
        m_tableView->setDataSource(nullptr);
        // Taken out of the view while the empty-list screen shows: still this list's.
        if (!m_tableView->superview())
            delete m_tableView.data();
    }
    detachInfoViewController();
    if (m_noNotificationsViewController)
        m_noNotificationsViewController->dismiss();
}

// A value that holds something other than a job gives null.
KRPrintJobHistoryJobPtr KRPrintJobHistoryViewController::jobFromValue(const QVariant &value)
{
    return value.canConvert<KRPrintJobHistoryJobPtr>() ? value.value<KRPrintJobHistoryJobPtr>() : nullptr;
}

// The %1 stays in the path for the caller to fill with the number of records.
QString KRPrintJobHistoryViewController::notificationsScreenPath()
{
    return MPUIBuilder::isTablet() ? QStringLiteral("/notifications?notifications=%1")
                                   : QStringLiteral("/job-queue?notifications=%1");
}

// Made at the first removal and kept, so later removals show the same overlay again.
std::shared_ptr<KRActivityViewController> KRPrintJobHistoryViewController::activityViewController()
{
    if (!m_activityViewController) {
        m_activityViewController = std::make_shared<KRActivityViewController>();
        m_activityViewController->setTitle(platform::localizedString(QStringLiteral("cNotificationRemoved")));
        m_activityViewController->setProcessing(false);
    }
    return m_activityViewController;
}

void KRPrintJobHistoryViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    platform::ui::View *holder = view();
    m_tableView = new TableView(holder->bounds(), TableView::Style::Plain);
    m_tableView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    m_tableView->setDelegate(this);
    m_tableView->setDataSource(this);
    holder->addSubview(m_tableView);
    // Sent when the view loads, not at each appearance: 3 records of which 2 are pending report 2,
    // and an empty history reports nothing.
    const auto records = m_manager.jobs();
    if (KRGATracker::isTrackingEnabled() && !records.isEmpty()) {
        int pending = 0;
        for (const auto &job : records)
            pending += job->isPending() ? 1 : 0;
        KRGATracker::trackEventWithCategory(
            QStringLiteral("Home"), QStringLiteral("Notification"), QStringLiteral("Pending jobs"), pending);
    }
    UIBuilderOrPlain(this)->setupTableView(m_tableView);
}

void KRPrintJobHistoryViewController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    if (MPUIBuilder::isTablet()) {
        platform::ui::NavigationItem *item = navigationItem();
        item->setLeftBarButtonItem(nullptr);
        // The button's action can be called after this screen is gone, so it holds a guarded
        // pointer instead of a plain one.
        QPointer<KRPrintJobHistoryViewController> guard(this);
        auto done = std::make_shared<platform::ui::BarButtonItem>(platform::localizedString(QStringLiteral("cDone")),
            platform::ui::BarButtonItem::Style::Done, [guard](platform::ui::BarButtonItem *) {
                if (guard)
                    guard->close();
            });
        item->setRightBarButtonItem(
            UIBuilderOrPlain(this)->setupNavigationBarButtonItem(done, MPUIBuilder::PositionRight));
    }
    // Does nothing when the manager is already running; otherwise the first appearance of the list
    // sets the history going.
    m_manager.start();
    // Jobs waiting at a print location may have been released since the list last showed.
    m_manager.refreshWaitingJobs();
    // Has to come before the lookup below, because the row found there is an index into m_jobs.
    update();
    if (m_selectedJob) {
        // By the job's identity: the history replaces a job's record as the job moves on.
        const qsizetype row = indexOfEqualJob(m_jobs, *m_selectedJob);
        if (row >= 0) {
            // Cleared before the row is opened, so that returning to the list does not open the
            // job again. A job that is not in the list yet stays selected and is looked for at the
            // next appearance.
            m_selectedJob.reset();
            if (m_tableView)
                m_tableView->selectRowAtIndexPath(IndexPath { 0, int(row) }, false, TableView::ScrollPosition::None);
            didSelectRowAtIndexPath(m_tableView, IndexPath { 0, int(row) });
        }
    }
    if (MPUIBuilder::isTablet())
        KRGATracker::trackScreen(QStringLiteral("/notifications?notifications=%1").arg(m_jobs.size()));
}

QString KRPrintJobHistoryViewController::historyTitle() const
{
    if (MPUIBuilder::isTablet())
        return platform::localizedString(QStringLiteral("cNotifications"));
    // Counts the manager's records rather than m_jobs, which is still empty when the constructor
    // asks for the title. None or one gives the plain title; from 2 on the number is shown.
    const qsizetype count = m_manager.jobs().size();
    if (count >= 2)
        return platform::localizedString(QStringLiteral("cHistoryNumber")).arg(count);
    return platform::localizedString(QStringLiteral("cHistory"));
}

// Renews m_jobs and reloads the table together, so that the row count and the cells are taken from
// the same list.
void KRPrintJobHistoryViewController::update()
{
    m_jobs = m_manager.jobs();
    setTitle(historyTitle());
    if (m_tableView)
        m_tableView->reloadData();
    // Changing between the table and the empty-list screen needs the view; before it is loaded,
    // only the list and the title are kept up to date.
    if (!isViewLoaded())
        return;
    if (m_jobs.isEmpty())
        showNoNotificationsViewController();
    else
        hideNoNotificationsViewController();
}

void KRPrintJobHistoryViewController::showNoNotificationsViewController()
{
    // Repeated updates of an empty history keep the screen that is already showing.
    if (m_noNotificationsViewController)
        return;
    m_noNotificationsViewController = std::make_shared<KRNoNotificationsViewController>();
    // Taken out but not deleted: hideNoNotificationsViewController() puts the same table back,
    // with its delegate and data source still set.
    if (m_tableView)
        m_tableView->removeFromSuperview();
    m_noNotificationsViewController->showInView(view());
}

void KRPrintJobHistoryViewController::hideNoNotificationsViewController()
{
    if (!m_noNotificationsViewController)
        return;
    m_noNotificationsViewController->dismiss();
    m_noNotificationsViewController.reset();
    if (m_tableView) {
        // The view may have changed its size while the table was outside it and could not follow,
        // so the frame is set again first.
        m_tableView->setFrame(view()->bounds());
        view()->addSubview(m_tableView);
    }
}

int KRPrintJobHistoryViewController::numberOfRowsInSection(TableView *, int section)
{
    return section == 0 ? int(m_jobs.size()) : 0;
}

TableViewCell *KRPrintJobHistoryViewController::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Guards m_jobs.at(), which must not be called with an index outside the list.
    if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= m_jobs.size())
        return nullptr;
    auto *cell = qobject_cast<KRPrintJobHistoryCell *>(
        tableView ? tableView->dequeueReusableCellWithIdentifier(KRPrintJobHistoryCell::reuseIdentifier()) : nullptr);
    // With no cell to reuse, or one of another type, the cast gives null and a new cell is made.
    // The accessory is set only then, since a reused cell already has it; the job's contents are
    // filled in every time.
    if (!cell) {
        cell = KRPrintJobHistoryCell::tableViewCell();
        cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    }
    cell->updateWithPrintJob(m_jobs.at(indexPath.row));
    // The builder comes last, so that its changes apply to a cell already filled for this job.
    UIBuilderOrPlain(this)->setupCell(cell, tableView, indexPath);
    return cell;
}

std::optional<qreal> KRPrintJobHistoryViewController::heightForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    return UIBuilderOrPlain(this)->heightForRowAtIndexPath(indexPath, tableView);
}

// Also called from viewWillAppear() for a job selected beforehand, possibly without a table, so
// the table may be null.
void KRPrintJobHistoryViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= m_jobs.size())
        return;
    if (tableView)
        tableView->deselectRowAtIndexPath(indexPath, true);
    // Held as its own pointer, because the delegate called next may cause an update() that
    // replaces m_jobs before the job is opened.
    const KRPrintJobHistoryJobPtr job = m_jobs.at(indexPath.row);
    if (m_delegate)
        m_delegate->printJobHistoryViewControllerDidSelectJob(this, valueForJob(job));
    openJob(job, true);
}

// Lets go of the previous detail screen before making the next, so that only one at a time reports
// here. Without a navigation controller the new screen is made and kept but not pushed.
void KRPrintJobHistoryViewController::openJob(const KRPrintJobHistoryJobPtr &job, bool animated)
{
    detachInfoViewController();
    m_infoViewController = KRPrintJobHistoryInfoViewController::screenForJob(job);
    // A record no screen shows (or none at all) leaves the list as it is.
    if (!m_infoViewController)
        return;
    m_infoViewController->setDelegate(this);
    if (platform::ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(m_infoViewController, animated);
}

void KRPrintJobHistoryViewController::detachInfoViewController()
{
    // Clears the delegate only while it is still this list; one set by someone else is left alone.
    if (m_infoViewController && m_infoViewController->delegate() == this)
        m_infoViewController->setDelegate(nullptr);
    m_infoViewController.reset();
}

void KRPrintJobHistoryViewController::popInfoViewController(bool animated)
{
    if (platform::ui::NavigationController *navigation = navigationController())
        navigation->popViewControllerAnimated(animated);
}

void KRPrintJobHistoryViewController::printJobHistoryManagerDidAddJob(
    KRPrintJobHistoryManager *manager, const KRPrintJobHistoryJobPtr &)
{
    update();
    // The manager inserts the record before it reports it, so the count already includes it.
    KRGATracker::trackScreen(notificationsScreenPath().arg(manager->jobs().size()));
}

void KRPrintJobHistoryViewController::printJobHistoryManagerDidRemoveJob(
    KRPrintJobHistoryManager *manager, const KRPrintJobHistoryJobPtr &)
{
    update();
    // A removal that leaves the history empty is not counted as a view of the list.
    if (!manager->jobs().isEmpty())
        KRGATracker::trackScreen(notificationsScreenPath().arg(manager->jobs().size()));
}

// The records are the same ones in the same order, so m_jobs is kept and the table only draws its
// cells again from the changed jobs.
void KRPrintJobHistoryViewController::printJobHistoryManagerJobStatusDidChange(
    KRPrintJobHistoryManager *, const KRPrintJobHistoryJobPtr &job)
{
    // Compared with isEqual() and not by pointer, since the detail screen may hold an earlier
    // instance of the record the manager now reports.
    if (m_infoViewController && job && m_infoViewController->job() && m_infoViewController->job()->isEqual(*job))
        m_infoViewController->update();
    if (m_tableView)
        m_tableView->reloadData();
}

void KRPrintJobHistoryViewController::printJobHistoryInfoViewControllerRequiresJobRemoving(
    KRPrintJobHistoryInfoViewController *, const KRPrintJobHistoryJobPtr &job)
{
    popInfoViewController(true);
    // The printer's request for the job is dealt with first, while the record is still in the
    // history.
    GBPrintersManagerJobHistoryAdditions::cancelPrinterRequestForHistoryJob(GBPrintersManager::defaultManager(), job);
    m_manager.removeJob(job);
    // The manager reports a removal only for a record that was on show, so the list is brought up
    // to date here in either case.
    update();
    const auto overlay = activityViewController();
    overlay->show();
    overlay->dismissAfterTimeInterval(KRActivityViewController::CompletionDisplaySeconds);
}

void KRPrintJobHistoryViewController::printJobHistoryInfoViewControllerRequiresJobCanceling(
    KRPrintJobHistoryInfoViewController *, const KRPrintJobHistoryJobPtr &job)
{
    KRGATracker::trackScreen(QStringLiteral("/printing/canceled"));
    popInfoViewController(true);
    // The record stays in the history. The manager ignores the call when the job has finished or
    // is not on show.
    m_manager.cancelJob(job);
    update();
}

void KRPrintJobHistoryViewController::printJobHistoryInfoViewControllerRequiresJobRestarting(
    KRPrintJobHistoryInfoViewController *, const KRPrintJobHistoryJobPtr &job)
{
    // The detail screen goes at once; the new job's screen follows once the job is made (a photo
    // is made again off the main thread first).
    popInfoViewController(false);
    detachInfoViewController();
    // A second request while the same job is still being restarted is dropped, so one job is not
    // restarted twice at the same time.
    if (!job || isRestarting(job))
        return;
    // Entered before the restart is asked for, so that the callback finds the entry to take out
    // even if it runs at once.
    m_restartingJobs.append(job);
    const QPointer<KRPrintJobHistoryViewController> list(this);
    // The callback holds its own pointer to the job, which keeps the job alive until the restart
    // answers even if the history drops the record.
    job->restartWhenPrepared([list, job](const std::shared_ptr<GBPrintJob> &restarted) {
        // A list closed meanwhile is left alone; the job is queued all the same.
        if (!list)
            return;
        list->m_restartingJobs.removeAll(job);
        list->openRestartedJob(restarted);
    });
}

bool KRPrintJobHistoryViewController::isRestarting(const KRPrintJobHistoryJobPtr &job) const
{
    // The equality test also catches a newer instance of a job whose restart began with an older
    // one. The job must not be null; the caller checks that first.
    return std::any_of(m_restartingJobs.cbegin(), m_restartingJobs.cend(),
        [&](const KRPrintJobHistoryJobPtr &pending) { return pending == job || pending->isEqual(*job); });
}

void KRPrintJobHistoryViewController::openRestartedJob(const std::shared_ptr<GBPrintJob> &restarted)
{
    // Without a new job, or before the history reports its record, the list stays on view.
    if (!restarted)
        return;
    // Another screen opened over the list meanwhile keeps its place.
    const platform::ui::NavigationController *navigation = navigationController();
    // With no navigation controller there is no other screen to respect, and the search goes on.
    if (navigation && navigation->topViewController() != this)
        return;
    // The new job is matched to its record by ID in m_jobs, which update() fills from the manager.
    // When no record has that ID, nothing is opened.
    const QString historyJobID = restarted->historyJobID();
    for (const auto &record : m_jobs) {
        if (record->jobID() == historyJobID) {
            // Pushed without animation, just as the previous detail screen was popped without one.
            openJob(record, false);
            return;
        }
    }
}

KRHomeScreenPrintJobHistoryViewController::KRHomeScreenPrintJobHistoryViewController()
    : KRHomeScreenPrintJobHistoryViewController(KRPrintJobHistoryManager::defaultManager())
{ }

KRHomeScreenPrintJobHistoryViewController::KRHomeScreenPrintJobHistoryViewController(KRPrintJobHistoryManager &manager)
    : KRPrintJobHistoryViewController(manager)
{
    auto &builders = MPUIManager::sharedManager();
    // A missing builder or one of another type fails the cast and is replaced; a fitting one
    // stays, so further home screens do not register it again.
    if (!qobject_cast<KRHomeScreenNotificationUIBuilder *>(builders.UIBuilderForClass(&staticMetaObject).get()))
        builders.setUIBuilder(std::make_shared<KRHomeScreenNotificationUIBuilder>(), &staticMetaObject);
}

// Gives every row the same height and leaves the UI builder out, which the base class asks for
// each row.
std::optional<qreal> KRHomeScreenPrintJobHistoryViewController::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return RowHeight;
}
