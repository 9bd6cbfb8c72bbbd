/*
 * Presents the clients of a clients manager as table rows, followed by one row for adding an
 * account. The rows are built on the first call of elements() and kept until the manager reports
 * an added, removed or updated client; they are then dropped, all delegates are left, and a reload
 * is requested. The reload asks for rows again, which rebuilds them and joins the delegates
 * afresh. Changes of a client's idle state only refresh the existing rows.
 */
#include "KREmailClientsTableViewSection.h"

#include "KREmailAccountUIAdditions.h"
#include "KREmailClientTableViewCell.h"

#include "Sources/ui/KRTableViewCellRegistry.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/ui/Label.h"

using platform::ui::TableView;
using platform::ui::TableViewCell;

KREmailClientSectionElement::KREmailClientSectionElement(const KREmailClientPtr &emailClient)
    : m_emailClient(emailClient)
{
}

TableViewCell *KREmailClientSectionElement::cell()
{
    // The base class holds the cell. The call is qualified because a plain cell() would be
    // dispatched back to this method and recurse without end.
    if (!KRTableViewSectionElement::cell()) {
        auto *made = KRTableViewCell::tableViewCell<KREmailClientTableViewCell>();
        made->setEditingAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        made->setAccessoryView(nullptr);
        setCell(made);
    }
    return KRTableViewSectionElement::cell();
}

KREmailClientTableViewCell *KREmailClientSectionElement::emailClientCell()
{
    return qobject_cast<KREmailClientTableViewCell *>(cell());
}

// Collects the values the row is drawn from, so that updateAnimated can tell whether anything
// changed. A value newly used by the cell has to be added here too, or its changes won't appear.
// Without a client or account there is no snapshot.
std::optional<KREmailClientSectionElement::Shown> KREmailClientSectionElement::shownNow() const
{
    const KREmailAccountBasePtr account = m_emailClient ? m_emailClient->emailAccount() : nullptr;
    if (!account)
        return std::nullopt;
    Shown shown;
    shown.description = account->accountDescription();
    shown.address = account->address();
    shown.failed = m_emailClient->lastError() != nullptr;
    shown.thumbnail = EmailAccountUIAdditions::thumbnailNameForEmailAccount(*account, !shown.failed);
    shown.allowBrowsing = m_allowBrowsing;
    shown.idle = m_emailClient->isIdle();
    shown.numberOfMessages = m_emailClient->numberOfMessages();
    return shown;
}

void KREmailClientSectionElement::updateAnimated(bool)
{
    KREmailClientTableViewCell *shown = emailClientCell();
    if (!shown || !m_emailClient)
        return;
    std::optional<Shown> now = shownNow();
    // A full update makes new views and would restart a running spinner, so it is skipped when the
    // same cell already shows the same values. A count going from 12 to 13 redraws, and so does a
    // new cell with unchanged values.
    if (now && m_shown == now && m_shownIn == shown)
        return;
    // Comes before updateWithEmailClient, which with browsing on may take the disclosure mark away
    // again for a failed client.
    shown->setAccessoryType(
        m_allowBrowsing ? TableViewCell::AccessoryType::DisclosureIndicator : TableViewCell::AccessoryType::None);
    // Must precede the update, which reads this flag to decide whether to show the client's state
    // at all.
    shown->setAllowBrowsing(m_allowBrowsing);
    shown->updateWithEmailClient(*m_emailClient);
    m_shown = std::move(now);
    m_shownIn = shown;
}

bool KREmailClientSectionElement::canSelectCellInTableView(TableView *tableView)
{
    // A client with an error can't be opened, but its row can still be selected while the table is
    // being edited.
    if (m_allowBrowsing && m_emailClient && !m_emailClient->lastError())
        return true;
    return tableView && tableView->isEditing();
}

TableViewCell *KRAddEmailClientSectionElement::cell()
{
    if (!KRTableViewSectionElement::cell()) {
        TableViewCell *made = KRTableViewCellRegistry::makeCell(QStringLiteral("KRAddAcountTableViewCell"));
        // Without a registered cell of this name, a plain one with the localised title is built
        // instead.
        if (!made) {
            made = new KRTableViewCell(TableViewCell::Style::Default, QStringLiteral("KRAddAcountTableViewCell"));
            made->textLabel()->setText(platform::localizedString(QStringLiteral("cAddAccountEllipsis")));
        }
        setCell(made);
    }
    return KRTableViewSectionElement::cell();
}

bool KRAddEmailClientSectionElement::canSelectCellInTableView(TableView *tableView)
{
    // The reverse of the client rows: adding is off during editing. Without a table it is allowed.
    return !tableView || !tableView->isEditing();
}

KREmailClientsTableViewSection::KREmailClientsTableViewSection(
    std::shared_ptr<KREmailClientsManager> emailClientsManager, bool allowBrowsing)
    : m_emailClientsManager(std::move(emailClientsManager))
    , m_allowBrowsing(allowBrowsing)
{
    // Joins at once, so client changes are heard even before any row is built.
    joinDelegates();
}

KREmailClientsTableViewSection::~KREmailClientsTableViewSection()
{
    leaveDelegates();
}

void KREmailClientsTableViewSection::joinDelegates()
{
    if (m_joined || !m_emailClientsManager)
        return;
    m_joined = true;
    m_emailClientsManager->addDelegate(this);
    // The joined clients are remembered because the manager's list may have changed by the time
    // they are left; a client removed from it would otherwise keep this section as its delegate.
    m_joinedClients = m_emailClientsManager->emailClients();
    for (const KREmailClientPtr &client : std::as_const(m_joinedClients))
        client->addDelegate(this);
}

void KREmailClientsTableViewSection::leaveDelegates()
{
    if (!m_joined)
        return;
    m_joined = false;
    if (m_emailClientsManager)
        m_emailClientsManager->removeDelegate(this);
    for (const KREmailClientPtr &client : std::as_const(m_joinedClients))
        client->removeDelegate(this);
    m_joinedClients.clear();
}

const QList<std::shared_ptr<KRTableViewSectionElement>> &KREmailClientsTableViewSection::elements()
{
    // An absent list means not built yet, which is different from an empty one put in by
    // setElements.
    if (!m_elements) {
        // Needed after a drop, which left the delegates; if already joined, this does nothing.
        joinDelegates();
        QList<std::shared_ptr<KRTableViewSectionElement>> built;
        if (m_emailClientsManager) {
            for (const KREmailClientPtr &client : m_emailClientsManager->emailClients()) {
                auto element = std::make_shared<KREmailClientSectionElement>(client);
                element->setAllowBrowsing(m_allowBrowsing);
                built.append(element);
            }
        }
        // Goes last, and the row methods below count on it. Three clients give four elements, with
        // the add row at index 3.
        built.append(std::make_shared<KRAddEmailClientSectionElement>());
        m_elements = built;
    }
    return *m_elements;
}

void KREmailClientsTableViewSection::setElements(std::optional<QList<std::shared_ptr<KRTableViewSectionElement>>> elements)
{
    // Clearing the rows also stops listening; putting in a list leaves the delegates as they are.
    if (!elements)
        leaveDelegates();
    m_elements = std::move(elements);
}

void KREmailClientsTableViewSection::dropElements()
{
    // The rows' cells may be in the middle of a touch (the delete button of the removed row): they
    // go on the next turn of the loop.
    if (m_elements && !m_elements->isEmpty()) {
        // The copy shares ownership of the rows, so they outlive setElements below and are
        // released when the scheduled call clears it.
        auto retired = std::make_shared<QList<std::shared_ptr<KRTableViewSectionElement>>>(*m_elements);
        platform::Scheduler::current().schedule(std::chrono::milliseconds(0), nullptr, [retired] { retired->clear(); });
    }
    // The clients may have changed: join them afresh on the next build.
    setElements(std::nullopt);
}

QList<std::shared_ptr<KREmailClientSectionElement>> KREmailClientsTableViewSection::emailClientElements()
{
    QList<std::shared_ptr<KREmailClientSectionElement>> out;
    const auto &all = elements();
    // Stops one short of the end to leave out the add row. With an empty list, 0 + 1 < 0 is false
    // and nothing is read.
    for (qsizetype i = 0; i + 1 < all.size(); ++i)
        if (auto element = std::dynamic_pointer_cast<KREmailClientSectionElement>(all.at(i)))
            out.append(element);
    return out;
}

std::shared_ptr<KRTableViewSectionElement> KREmailClientsTableViewSection::addAccountElement()
{
    const auto &all = elements();
    return all.isEmpty() ? nullptr : all.constLast();
}

QList<KREmailClientPtr> KREmailClientsTableViewSection::emailClients()
{
    QList<KREmailClientPtr> out;
    for (const auto &element : emailClientElements())
        out.append(element->emailClient());
    return out;
}

KREmailClientPtr KREmailClientsTableViewSection::emailClientForRow(qint64 row)
{
    const auto clientElements = emailClientElements();
    // The add row is out of range here: with three clients, rows 0 to 2 give a client and row 3
    // gives null.
    if (row < 0 || row >= clientElements.size())
        return nullptr;
    return clientElements.at(row)->emailClient();
}

qint64 KREmailClientsTableViewSection::rowForEmailClient(const KREmailClientPtr &client)
{
    if (!client)
        return -1;
    const auto clientElements = emailClientElements();
    for (qsizetype i = 0; i < clientElements.size(); ++i)
        if (clientElements.at(i)->emailClient() == client)
            return i;
    return -1;
}

qint64 KREmailClientsTableViewSection::addAccountRow()
{
    // Gives -1 if an empty list was put in by setElements.
    return qint64(elements().size()) - 1;
}

quint64 KREmailClientsTableViewSection::numberOfRows() const
{
    // Counting may build the rows and join the delegates, hence the cast from a const method.
    return quint64(const_cast<KREmailClientsTableViewSection *>(this)->elements().size());
}

TableViewCell *KREmailClientsTableViewSection::cellForRowIndex(quint64 row, TableView *tableView)
{
    const auto &all = elements();
    // Compared as unsigned before the index is narrowed to qsizetype, so a huge row number can't
    // turn negative and slip through.
    if (row >= quint64(all.size()))
        return nullptr;
    return all.at(qsizetype(row))->cellInTableView(tableView);
}

bool KREmailClientsTableViewSection::canSelectCellatIndex(quint64 row, TableView *tableView)
{
    const auto &all = elements();
    return row < quint64(all.size()) && all.at(qsizetype(row))->canSelectCellInTableView(tableView);
}

TableViewCell::EditingStyle KREmailClientsTableViewSection::editingStyleForCellAtIndex(quint64 row, TableView *tableView)
{
    const auto &all = elements();
    if (row >= quint64(all.size()))
        return TableViewCell::EditingStyle::None;
    return all.at(qsizetype(row))->editingStyleForCellInTableView(tableView);
}

void KREmailClientsTableViewSection::emailClientsManagerDidAddEmailClient(
    KREmailClientsManager *, const KREmailClientPtr &)
{
    // The reload request has to follow the drop: no delegate is joined until the table asks for
    // rows again and elements() rebuilds them. The other two manager callbacks follow the same
    // order.
    dropElements();
    notifyDelegateNeedsReload();
}

void KREmailClientsTableViewSection::emailClientsManagerDidRemoveEmailClient(
    KREmailClientsManager *, const KREmailClientPtr &)
{
    dropElements();
    notifyDelegateNeedsReload();
}

void KREmailClientsTableViewSection::emailClientsManagerDidUpdateEmailClient(
    KREmailClientsManager *, const KREmailClientPtr &)
{
    dropElements();
    notifyDelegateNeedsReload();
}

void KREmailClientsTableViewSection::emailClientIdleStateDidChange(KREmailClient *)
{
    // Rows not built yet will read the current state when they are, so nothing is built just for
    // this.
    if (!m_elements)
        return;
    // Goes through all rows, not just the sender's; updateAnimated skips a client row whose
    // snapshot is unchanged.
    for (const auto &element : std::as_const(*m_elements))
        element->update();
}

void KREmailClientsTableViewSection::emailClientDidFailWithError(KREmailClient *, const KRErrorPtr &)
{
    // The rows are kept here, as the set of clients is the same; only the table is asked to load
    // them again.
    notifyDelegateNeedsReload();
}
