/*
 * Shows a client's mailboxes in two sections and opens the messages of the chosen one.
 * Appearances, reload requests and finished fetches lead to selectLastVisitedBoxIfNeeded, which
 * chooses a box by itself once there are rows and then reloads the table. A tap goes through the
 * same selectMailBox but is also saved for a later visit. m_emailBox holds the current choice,
 * which the row marks and the message screen are both taken from.
 */
#include "KREmailBoxesViewController.h"

#include "KREmailBoxesUIBuilder.h"
#include "KREmailClientsStateSaver.h"
#include "KREmailMessagesScreenFactory.h"

#include "Sources/ui/KRTableViewCell.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/ViewControllerNavigationAdditions.h"
#include "foundation/KRGATracker.h"
#include "platform/Scheduler.h"
#include "platform/ui/TableView.h"

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

KREmailBoxesViewController::KREmailBoxesViewController(const KREmailClientPtr &emailClient)
    : m_emailClient(emailClient)
{
    KREmailBoxesUIBuilder::install();
    if (m_emailClient)
        if (const KREmailAccountBasePtr account = m_emailClient->emailAccount())
            setTitle(account->accountDescription());
}

KREmailBoxesViewController::~KREmailBoxesViewController()
{
    // A controller destroyed before viewDidDisappear is still a delegate of the client and has to
    // leave it here.
    if (m_joinedClient && m_emailClient)
        m_emailClient->removeDelegate(this);
    // The sections are shared and may outlive the controller, so their pointer back to it is
    // cleared. The member is read directly because sections() would build them if they were never
    // needed.
    if (m_sections)
        for (const auto &section : std::as_const(*m_sections))
            section->setDelegate(nullptr);
}

QList<std::shared_ptr<KRTableViewSection>> KREmailBoxesViewController::sections() const
{
    // Built at first use. The order matters: emailBoxesSection takes index 0, refreshSection index
    // 1, and the cell and selection methods treat section 0 as the mailboxes. Without a client the
    // list is empty, and both getters return null.
    if (!m_sections) {
        QList<std::shared_ptr<KRTableViewSection>> made;
        auto *self = const_cast<KREmailBoxesViewController *>(this);
        if (m_emailClient) {
            auto boxes = std::make_shared<KREmailBoxesTableViewSection>(m_emailClient);
            boxes->setDelegate(self);
            made.append(boxes);
        }
        if (auto refresh = KREmailBoxesRefreshTableViewSection::create(m_emailClient)) {
            refresh->setDelegate(self);
            made.append(refresh);
        }
        m_sections = made;
    }
    return *m_sections;
}

std::shared_ptr<KREmailBoxesTableViewSection> KREmailBoxesViewController::emailBoxesSection() const
{
    const auto all = sections();
    return all.isEmpty() ? nullptr : std::dynamic_pointer_cast<KREmailBoxesTableViewSection>(all.constFirst());
}

std::shared_ptr<KREmailBoxesRefreshTableViewSection> KREmailBoxesViewController::refreshSection() const
{
    const auto all = sections();
    return all.size() < 2 ? nullptr : std::dynamic_pointer_cast<KREmailBoxesRefreshTableViewSection>(all.at(1));
}

void KREmailBoxesViewController::reloadTable()
{
    // A request before the view is loaded is dropped; viewWillAppear reloads the table anyway.
    if (isViewLoaded())
        tableView()->reloadData();
}

void KREmailBoxesViewController::viewWillAppear(bool animated)
{
    KRSectionsTableViewController::viewWillAppear(animated);
    KRGATracker::trackScreen(AnalyticsScreen);
    ViewControllerUIAdditions::setupBackButtonItem(this);
    // The flag pairs each addDelegate with one removeDelegate, even if the view is told twice that
    // it will appear without having disappeared in between.
    if (m_emailClient && !m_joinedClient) {
        m_emailClient->addDelegate(this);
        m_joinedClient = true;
    }
    reloadTable();
    if (MPUIBuilder::isTablet()) {
        // After the appearance has finished.
        QPointer<KREmailBoxesViewController> guard(this);
        // The controller may be gone when the deferred call runs; the QPointer is null by then and
        // nothing happens.
        platform::Scheduler::current().schedule(std::chrono::milliseconds(0), &m_deferredContext, [guard] {
            if (guard)
                guard->selectLastVisitedBoxIfNeeded();
        });
    } else {
        selectLastVisitedBoxIfNeeded();
    }
}

void KREmailBoxesViewController::viewDidAppear(bool animated)
{
    KRSectionsTableViewController::viewDidAppear(animated);
    // Reports the boxes known at this moment; those that arrive later are reported by
    // emailBoxesTableViewSectionDidFetchEmailBoxes.
    if (const auto boxes = emailBoxesSection())
        notifyDelegateWillDisplayEmailBoxes(boxes->emailBoxes());
}

void KREmailBoxesViewController::viewDidDisappear(bool animated)
{
    if (m_joinedClient && m_emailClient) {
        m_emailClient->removeDelegate(this);
        m_joinedClient = false;
    }
    KRSectionsTableViewController::viewDidDisappear(animated);
}

void KREmailBoxesViewController::viewControllerWillGoBack(platform::ui::ViewController *controller)
{
    KRSectionsTableViewController::viewControllerWillGoBack(controller);
    // Null removes the account's saved entry, so after going back a later visit starts from the
    // inbox instead of the last box.
    saveEmailBox(nullptr);
}

std::shared_ptr<platform::ui::ViewController> KREmailBoxesViewController::emailMessagesViewController()
{
    // The cached screen serves only the very box object it was made for; another object, even with
    // the same ID, gets a new screen. With no box chosen the factory is asked on each call.
    if (m_emailMessagesViewController && m_emailBox && m_emailMessagesBox == m_emailBox)
        return m_emailMessagesViewController;
    m_emailMessagesViewController = KREmailMessagesScreenFactory::emailMessagesViewController(m_emailClient, m_emailBox);
    m_emailMessagesBox = m_emailBox;
    return m_emailMessagesViewController;
}

KREmailBoxBasePtr KREmailBoxesViewController::savedEmailBox() const
{
    const auto boxes = emailBoxesSection();
    if (!boxes || !m_emailClient)
        return nullptr;
    const QString ID = KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(m_emailClient->emailAccount());
    if (ID.isEmpty())
        return nullptr;
    // The saved ID has to match exactly, unlike in emailBoxWithID, which ignores case. A saved box
    // that is no longer listed gives null, and the caller falls back to the inbox.
    for (const KREmailBoxBasePtr &box : boxes->emailBoxes())
        if (box->emailBoxID() == ID)
            return box;
    return nullptr;
}

void KREmailBoxesViewController::saveEmailBox(const KREmailBoxBasePtr &box)
{
    if (!m_emailClient)
        return;
    const KREmailAccountBasePtr account = m_emailClient->emailAccount();
    if (box)
        KREmailClientsStateSaver::saveEmailBoxID(box->emailBoxID(), account);
    else
        KREmailClientsStateSaver::removeEmailAccount(account);
}

void KREmailBoxesViewController::selectLastVisitedBoxIfNeeded()
{
    const auto boxes = emailBoxesSection();
    // Without rows the flag stays unset, so the choice waits for a later call, when mailboxes have
    // arrived. It is set before the selection, so a call that comes back here while the box is
    // being opened does not choose a second time.
    if (boxes && boxes->numberOfRows() > 0 && !m_didSelectEmailBox) {
        m_didSelectEmailBox = true;
        // The automatic choice is not remembered: only the user's is.
        if (m_shouldSelectLastBox) {
            if (const KREmailBoxBasePtr saved = savedEmailBox())
                selectMailBox(saved);
            else
                selectInboxIfPossible();
        } else {
            selectInboxIfPossible();
        }
    }
    // Also what a shown screen's sections rely on when they ask for a reload.
    reloadTable();
}

void KREmailBoxesViewController::selectInboxIfPossible()
{
    const auto boxes = emailBoxesSection();
    if (!boxes || boxes->emailBoxes().isEmpty())
        return;
    // "Inbox" is found as well, since the lookup ignores case. If there is none, the first row is
    // taken.
    KREmailBoxBasePtr inbox = boxes->emailBoxWithID(QStringLiteral("INBOX"));
    selectMailBox(inbox ? inbox : boxes->emailBoxes().constFirst());
}

void KREmailBoxesViewController::selectMailBox(const KREmailBoxBasePtr &box)
{
    // Choosing the current box again still opens its messages on a phone, where the user has come
    // back to the list; on a tablet it does nothing.
    const bool changed = box != m_emailBox;
    if (changed) {
        // Set before the reload and the push, because the row marks and
        // emailMessagesViewController both read it.
        m_emailBox = box;
        reloadTable();
    }
    if (!MPUIBuilder::isTablet()) {
        // In a split container nothing is pushed: detailedViewControllerForMasterViewController
        // supplies the message screen, and hiding the master brings it into view.
        if (KRCompactSplitViewController *split = ViewControllerSplitContainerAdditions::compactSplitViewController(this)) {
            split->reloadData();
            split->setMasterViewControllerHidden(true, true);
        } else {
            ViewControllerNavigationAdditions::pushViewController(this, emailMessagesViewController(), true);
        }
        return;
    }
    if (changed)
        ViewControllerNavigationAdditions::pushViewController(this, emailMessagesViewController(), true);
}

TableViewCell *KREmailBoxesViewController::cellForRowAtIndexPath(TableView *table, const IndexPath &indexPath)
{
    TableViewCell *cell = KRSectionsTableViewController::cellForRowAtIndexPath(table, indexPath);
    if (!cell)
        return cell;
    if (const auto builder = UIBuilder(this))
        builder->setupCell(cell, table, indexPath);
    const auto boxes = emailBoxesSection();
    if (indexPath.section == 0 && boxes) {
        const KREmailBoxBasePtr box = boxes->emailBoxForRow(quint64(qMax(0, indexPath.row)));
        // A fetch can replace the box objects, so an equal ID also counts as chosen and the mark
        // survives the new list.
        const bool chosen = box && m_emailBox
            && (box == m_emailBox || box->emailBoxID().compare(m_emailBox->emailBoxID()) == 0);
        // Set for unchosen rows too, as a reused cell may still carry the mark of another row.
        if (auto *marked = qobject_cast<KRTableViewCell *>(cell))
            marked->setForceSelected(chosen);
    }
    return cell;
}

void KREmailBoxesViewController::didSelectRowAtIndexPath(TableView *table, const IndexPath &indexPath)
{
    const auto boxes = emailBoxesSection();
    // The load row in section 1 is not a mailbox, so a tap on it selects nothing here.
    if (indexPath.section != 0 || !boxes)
        return;
    const KREmailBoxBasePtr box = boxes->emailBoxForRow(quint64(qMax(0, indexPath.row)));
    if (!box)
        return;
    Q_UNUSED(table);
    selectMailBox(box);
    saveEmailBox(box);
}

void KREmailBoxesViewController::tableViewSectionNeedsReload(KRTableViewSection *section)
{
    Q_UNUSED(section);
    // A screen that is not shown reloads when it appears again.
    const bool shown = viewAppearanceState().value(KRViewDidAppear) && !viewAppearanceState().value(KRViewWillDisappear);
    if (shown)
        selectLastVisitedBoxIfNeeded();
}

void KREmailBoxesViewController::emailBoxesTableViewSectionDidFetchEmailBoxes(
    KREmailBoxesTableViewSection *section, const QList<KREmailBoxBasePtr> &boxes)
{
    // This asks for an earlier stage than tableViewSectionNeedsReload, which waits for
    // KRViewDidAppear, so mailboxes that arrive during the transition are chosen from here.
    if (viewAppearanceState().value(KRViewWillAppear))
        selectLastVisitedBoxIfNeeded();
    const bool shown = viewAppearanceState().value(KRViewDidAppear) || MPUIBuilder::isTablet();
    const auto refresh = refreshSection();
    // The notice is given only while the refresh section still counts as loading, and only for
    // this controller's own mailbox section. Tablets count as shown even before KRViewDidAppear.
    if (shown && refresh && refresh->isEnabled() && refresh->isRefreshing() && section == emailBoxesSection().get())
        notifyDelegateWillDisplayEmailBoxes(boxes);
}

std::optional<std::shared_ptr<platform::ui::ViewController>>
KREmailBoxesViewController::detailedViewControllerForMasterViewController(platform::ui::ViewController *master)
{
    if (master == this)
        return emailMessagesViewController();
    // For another master the optional is filled with a null pointer, which a caller can tell apart
    // from an empty optional.
    return std::shared_ptr<platform::ui::ViewController>();
}

void KREmailBoxesViewController::notifyDelegateWillDisplayEmailBoxes(const QList<KREmailBoxBasePtr> &boxes)
{
    if (m_delegate)
        m_delegate->emailBoxesViewControllerWillDisplayEmailBoxes(this, boxes);
}
