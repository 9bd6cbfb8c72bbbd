/*
 * Two table sections work from one mail client: the first flattens its mailbox tree into rows, the
 * second offers a load row while there are no mailboxes. Both join the client as delegates when
 * made and leave it when destroyed, and they turn its calls into reload requests to their own
 * delegate. The flat list is a cache: it is built at first use and stays the same until a fetch
 * drops it or setEmailBoxes replaces it.
 */
#include "KREmailBoxesTableViewSection.h"

#include "KREmailBoxTableViewCell.h"
#include "KRErrorEmailClientError.h"
#include "KREmailClientOperation.h"
#include "KRErrorEmailClientErrorUIAdditions.h"

#include "Sources/printers/KRRefreshCell.h"
#include "Sources/ui/KRAlertController.h"
#include "Sources/ui/MPActivityView.h"
#include "Sources/ui/MPUIManager.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

using platform::ui::TableView;
using platform::ui::TableViewCell;

KREmailBoxesTableViewSection::KREmailBoxesTableViewSection(const KREmailClientPtr &emailClient)
    : m_emailClient(emailClient)
{
    if (m_emailClient)
        m_emailClient->addDelegate(this);
}

KREmailBoxesTableViewSection::~KREmailBoxesTableViewSection()
{
    if (m_emailClient)
        m_emailClient->removeDelegate(this);
}

const QList<KREmailBoxBasePtr> &KREmailBoxesTableViewSection::emailBoxes() const
{
    // An unset optional means "not built yet". An empty list is a result too and is kept, so the
    // client is not asked again for each row query.
    if (!m_emailBoxes) {
        QList<KREmailBoxBasePtr> flat;
        if (m_emailClient) {
            for (const KREmailBoxBasePtr &top : m_emailClient->emailBoxes()) {
                if (!top)
                    continue;
                // A parent comes right before its children.
                for (const KREmailBoxPtr &box : top->successors())
                    if (auto listed = std::dynamic_pointer_cast<KREmailBoxBase>(box))
                        flat.append(listed);
            }
        }
        m_emailBoxes = flat;
    }
    return *m_emailBoxes;
}

KREmailBoxBasePtr KREmailBoxesTableViewSection::emailBoxForRow(quint64 row) const
{
    const auto &boxes = emailBoxes();
    // With 3 boxes, rows 0 to 2 give a box and row 3 gives null.
    return row < quint64(boxes.size()) ? boxes.at(qsizetype(row)) : nullptr;
}

KREmailBoxBasePtr KREmailBoxesTableViewSection::emailBoxWithID(const QString &ID) const
{
    // When IDs differ only in case, the first in row order wins.
    for (const KREmailBoxBasePtr &box : emailBoxes())
        if (box->emailBoxID().compare(ID, Qt::CaseInsensitive) == 0)
            return box;
    return nullptr;
}

qint64 KREmailBoxesTableViewSection::rowForEmailBox(const KREmailBoxBasePtr &box) const
{
    // indexOf compares the pointers, so another object with the same ID is not found and gives -1.
    return box ? qint64(emailBoxes().indexOf(box)) : -1;
}

quint64 KREmailBoxesTableViewSection::numberOfRows() const
{
    return quint64(emailBoxes().size());
}

TableViewCell *KREmailBoxesTableViewSection::cellForRowIndex(quint64 row, TableView *tableView)
{
    const KREmailBoxBasePtr box = emailBoxForRow(row);
    if (!box)
        return nullptr;
    KREmailBoxTableViewCell *cell = nullptr;
    // Without a table, or with nothing to recycle, a new cell is made. It carries the same reuse
    // identifier, so the table can hand it out again later.
    if (tableView)
        cell = qobject_cast<KREmailBoxTableViewCell *>(tableView->dequeueReusableCellWithIdentifier(
            KRTableViewCell::reuseIdentifierForClass<KREmailBoxTableViewCell>()));
    if (!cell)
        cell = KREmailBoxTableViewCell::tableViewCell();
    cell->updateWithEmailBox(*box);
    return cell;
}

bool KREmailBoxesTableViewSection::canSelectCellatIndex(quint64 row, TableView *)
{
    const KREmailBoxBasePtr box = emailBoxForRow(row);
    return box && box->isCanBeSelected();
}

void KREmailBoxesTableViewSection::emailClientDidFetchEmailBoxes(KREmailClient *, const QList<KREmailBoxBasePtr> &boxes)
{
    // The cache has to go first: the reload reads its rows through emailBoxes, which would
    // otherwise return the old list. The fetch notice follows once the delegate has been asked to
    // reload.
    m_emailBoxes.reset();
    notifyDelegateNeedsReload();
    notifyDelegateDidFetchBoxes(boxes);
}

void KREmailBoxesTableViewSection::notifyDelegateDidFetchBoxes(const QList<KREmailBoxBasePtr> &boxes)
{
    // The extra interface is optional: for a delegate that does not implement it the cast gives
    // null and the notice is skipped.
    if (auto *target = dynamic_cast<KREmailBoxesTableViewSectionDelegate *>(delegate()))
        target->emailBoxesTableViewSectionDidFetchEmailBoxes(this, boxes);
}

std::shared_ptr<KREmailBoxesRefreshTableViewSection> KREmailBoxesRefreshTableViewSection::create(
    const KREmailClientPtr &emailClient)
{
    if (!emailClient)
        return nullptr;
    return std::make_shared<KREmailBoxesRefreshTableViewSection>(emailClient);
}

KREmailBoxesRefreshTableViewSection::KREmailBoxesRefreshTableViewSection(const KREmailClientPtr &emailClient)
    : m_emailClient(emailClient)
{
    setStringForActiveState(platform::localizedString(QStringLiteral("cLoadingEllipsis")));
    setStringForInactiveState(platform::localizedString(QStringLiteral("cLoadTooltip")));
    if (m_emailClient) {
        m_emailClient->addDelegate(this);
        // The client may already be working when the section is made, so the starting state is
        // read here instead of waiting for the next idle call.
        setRefreshing(!m_emailClient->isIdle());
    }
}

KREmailBoxesRefreshTableViewSection::~KREmailBoxesRefreshTableViewSection()
{
    if (m_emailClient)
        m_emailClient->removeDelegate(this);
}

quint64 KREmailBoxesRefreshTableViewSection::numberOfRows() const
{
    return m_emailClient && m_emailClient->emailBoxes().isEmpty() ? 1 : 0;
}

void KREmailBoxesRefreshTableViewSection::updateAnimated(bool animated)
{
    // The base update runs first, so the tablet font, colour and offset below win over whatever it
    // sets.
    KRRefreshTableViewSection::updateAnimated(animated);
    KRRefreshCell *cell = refreshCell();
    if (MPUIBuilder::isTablet()) {
        platform::ui::Label *label = cell->activityView()->textLabel();
        const auto builder = UIBuilderOrPlain(this);
        label->setFont(builder->defaultFontOfSize(14));
        label->setTextColor(builder->greyTextColor());
        cell->activityView()->setTextXOffset(2);
    }
}

void KREmailBoxesRefreshTableViewSection::refresh()
{
    // Set before the fetch starts; the idle and error calls below end it.
    setRefreshing(true);
    if (m_emailClient)
        m_emailClient->fetchEmailBoxes();
}

void KREmailBoxesRefreshTableViewSection::emailClientIdleStateDidChange(KREmailClient *client)
{
    setRefreshing(!client->isIdle());
    // The client tells after each of its operations: without the row before and after, the list
    // would show the same again (the row shows its state in place).
    const quint64 rows = numberOfRows();
    // Only a step from 0 rows to 0 is skipped. For the row counts 1, 0, 0 the first two calls ask
    // for a reload and the third does not. The first call asks in any case, as m_rowsAsked is
    // still unset.
    const bool same = rows == 0 && m_rowsAsked == rows;
    m_rowsAsked = rows;
    if (!same)
        notifyDelegateNeedsReload();
}

void KREmailBoxesRefreshTableViewSection::emailClientDidInterruptWithError(KREmailClient *, const KRErrorPtr &)
{
    // An interruption ends the spinner without tracking or an alert, unlike a failed fetch.
    setRefreshing(false);
    notifyDelegateNeedsReload();
}

void KREmailBoxesRefreshTableViewSection::emailClientDidFailWithError(KREmailClient *, const KRErrorPtr &error)
{
    setRefreshing(false);
    notifyDelegateNeedsReload();
    // A failure of another operation, or one without an error object, has ended the spinner above
    // but is neither tracked nor shown.
    if (!error || EmailClientError::emailClientOperationName(*error) != KREmailClientOperation::FetchEmailBoxesName)
        return;
    KRGATracker::trackScreen(FetchFailureScreen);
    if (KRDismissableAlertView *alert = EmailClientErrorUIAdditions::alertViewForEmailClientError(*error))
        alert->show();
}
