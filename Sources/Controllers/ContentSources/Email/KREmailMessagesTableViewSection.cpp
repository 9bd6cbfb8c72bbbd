/*
 * Turns the messages of a mailbox into table rows and keeps them in step with the client. The rows
 * are wrapped once by elements() and kept until updateAnimated() drops them; count, cell, height
 * and lookup by row read that one cache. A finished fetch drops the rows, asks the delegate to
 * reload and then requests details for the fetched messages. Those details come back one by one
 * and are gathered into a single deferred reload.
 */
#include "KREmailMessagesTableViewSection.h"

#include "KREmailBoxBase.h"
#include "KREmailMessageBase.h"
#include "KREmailMessageTableViewCell.h"

#include "platform/Scheduler.h"
#include "platform/ui/TableView.h"

using platform::ui::TableView;
using platform::ui::TableViewCell;

KREmailMessageSectionsElement::KREmailMessageSectionsElement(const KREmailMessageBasePtr &message)
    : m_emailMessage(message)
{
}

TableViewCell *KREmailMessageSectionsElement::cellInTableView(TableView *tableView)
{
    auto *cell = tableView ? qobject_cast<KREmailMessageTableViewCell *>(
                                 tableView->dequeueReusableCellWithIdentifier(KREmailMessageTableViewCell::reuseIdentifier()))
                           : nullptr;
    // Without a table there is no pool to ask, so a new cell is made. The accessory is set on new
    // cells alone, since a reused one already carries it.
    if (!cell) {
        cell = KREmailMessageTableViewCell::tableViewCell();
        cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    }
    if (m_emailMessage)
        cell->updateWithEmailMessage(*m_emailMessage);
    return cell;
}

qreal KREmailMessageSectionsElement::cellHeightInTableView(TableView *)
{
    return KREmailMessageTableViewCell::height();
}

KREmailMessagesTableViewSection::KREmailMessagesTableViewSection(
    const KREmailClientPtr &emailClient, const KREmailBoxBasePtr &emailBox)
    : m_emailClient(emailClient)
    , m_emailBox(emailBox)
{
    // The client is given a plain pointer to this section, so the destructor has to take it back.
    if (m_emailClient)
        m_emailClient->addDelegate(this);
}

KREmailMessagesTableViewSection::~KREmailMessagesTableViewSection()
{
    if (m_emailClient)
        m_emailClient->removeDelegate(this);
}

QList<KREmailMessageBasePtr> KREmailMessagesTableViewSection::emailMessages() const
{
    return m_emailBox ? m_emailBox->sortedMessages() : QList<KREmailMessageBasePtr>();
}

const QList<std::shared_ptr<KREmailMessageSectionsElement>> &KREmailMessagesTableViewSection::elements() const
{
    // An empty mailbox is cached too, as a set but empty list, so it is not asked again for each
    // row query.
    if (!m_elements) {
        QList<std::shared_ptr<KREmailMessageSectionsElement>> made;
        for (const KREmailMessageBasePtr &message : emailMessages())
            made.append(std::make_shared<KREmailMessageSectionsElement>(message));
        m_elements = made;
    }
    return *m_elements;
}

void KREmailMessagesTableViewSection::updateAnimated(bool animated)
{
    // The rows go before the base runs, so whatever asks for them from there gets new ones.
    m_elements.reset();
    KRTableViewSection::updateAnimated(animated);
}

KREmailMessageBasePtr KREmailMessagesTableViewSection::emailMessageAtRow(quint64 row) const
{
    const auto &all = elements();
    // A row past the end gives null; with 3 rows, row 3 is already outside. The table's index may
    // be older than the rows.
    return row < quint64(all.size()) ? all.at(qsizetype(row))->emailMessage() : nullptr;
}

quint64 KREmailMessagesTableViewSection::numberOfRows() const
{
    return quint64(elements().size());
}

TableViewCell *KREmailMessagesTableViewSection::cellForRowIndex(quint64 row, TableView *tableView)
{
    const auto &all = elements();
    return row < quint64(all.size()) ? all.at(qsizetype(row))->cellInTableView(tableView) : nullptr;
}

qreal KREmailMessagesTableViewSection::cellHeightForRowIndex(quint64 row, TableView *tableView)
{
    const auto &all = elements();
    // A row past the end still gets the standard message height.
    return row < quint64(all.size()) ? all.at(qsizetype(row))->cellHeightInTableView(tableView)
                                     : KREmailMessageTableViewCell::height();
}

void KREmailMessagesTableViewSection::emailClientDidFetchMessages(
    KREmailClient *client, const QList<KREmailMessageBasePtr> &messages, const KREmailMessagesRange &,
    const KREmailBoxBasePtr &)
{
    update();
    notifyDelegateNeedsReload();
    if (!client)
        return;
    // The requests follow the reload, so the new rows can show before their details arrive.
    for (const KREmailMessageBasePtr &message : messages)
        client->fetchEmailMessageAdditionalInfo(message);
}

void KREmailMessagesTableViewSection::emailClientDidFetchEmailMessageBody(KREmailClient *, const KREmailMessageBasePtr &)
{
    scheduleReload();
}

void KREmailMessagesTableViewSection::emailClientDidFetchEmailMessageAdditionalInfo(
    KREmailClient *, const KREmailMessageBasePtr &)
{
    scheduleReload();
}

void KREmailMessagesTableViewSection::scheduleReload()
{
    // The client hands over the reports that came in meanwhile in one pass: each reloading every
    // row would hold the interface for all of them.
    if (m_reloadScheduled)
        return;
    // If 20 details arrive before the next pass, the first sets the flag and the other 19 return
    // early, giving one reload. The flag is cleared before the delegate is told, so a detail that
    // arrives during the reload can schedule another.
    m_reloadScheduled = true;
    platform::Scheduler::current().schedule(std::chrono::milliseconds(0), &m_reloadContext, [this] {
        m_reloadScheduled = false;
        notifyDelegateNeedsReload();
    });
}
