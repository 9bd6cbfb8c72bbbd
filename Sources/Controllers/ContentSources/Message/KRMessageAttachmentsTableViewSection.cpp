/*
 * Feeds a table from a list of shared attachment rows. A cell is reused or created, then filled
 * from its row object; checking a row flips the flag in that object and asks the delegate for a
 * reload, which shows the change.
 */
#include "KRMessageAttachmentsTableViewSection.h"

#include "KRMessageAttachmentTableViewCell.h"

KRMessageAttachmentsTableViewSection::KRMessageAttachmentsTableViewSection(const KRMessageAttachmentList &attachments)
    : m_attachments(attachments)
{ }

KRMessageAttachmentPtr KRMessageAttachmentsTableViewSection::attachmentAtIndex(quint64 row) const
{
    // Any row past the end, and so any row of an empty list, gives null.
    return row < quint64(m_attachments.size()) ? m_attachments.at(qsizetype(row)) : nullptr;
}

quint64 KRMessageAttachmentsTableViewSection::numberOfRows() const
{
    return quint64(m_attachments.size());
}

platform::ui::TableViewCell *KRMessageAttachmentsTableViewSection::cellForRowIndex(
    quint64 row, platform::ui::TableView *tableView)
{
    const KRMessageAttachmentPtr attachment = attachmentAtIndex(row);
    if (!attachment)
        return nullptr;
    // Without a table, or when it has no cell of this class to reuse, a new cell is made.
    auto *cell = tableView ? qobject_cast<KRMessageAttachmentTableViewCell *>(
                     tableView->dequeueReusableCellWithIdentifier(KRMessageAttachmentTableViewCell::reuseIdentifier()))
                           : nullptr;
    if (!cell) {
        cell = KRMessageAttachmentTableViewCell::tableViewCell();
        cell->setAccessoryType(platform::ui::TableViewCell::AccessoryType::None);
    }
    cell->updateWithMessageAttachment(*attachment);
    return cell;
}

void KRMessageAttachmentsTableViewSection::checkAttachmentAtIndexPath(const platform::ui::IndexPath &indexPath)
{
    if (indexPath.row < 0)
        return;
    if (const KRMessageAttachmentPtr attachment = attachmentAtIndex(quint64(indexPath.row)))
        attachment->setSelected(!attachment->isSelected());
    notifyDelegateNeedsReload();
}

// The animation flag is ignored: the delegate is asked for a plain reload.
void KRMessageAttachmentsTableViewSection::updateAnimated(bool)
{
    notifyDelegateNeedsReload();
}
