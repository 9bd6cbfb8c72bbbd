/*
 * Holds the attachments that a table section shows and lets a row be checked through its index
 * path.
 */
#pragma once

#include "KRMessageAttachment.h"

#include "Sources/ui/KRTableViewSection.h"

// One row per attachment of a message.
class KRMessageAttachmentsTableViewSection : public KRTableViewSection
{
    Q_OBJECT

public:
    explicit KRMessageAttachmentsTableViewSection(const KRMessageAttachmentList &attachments = {});

    KRMessageAttachmentList attachments() const { return m_attachments; }
    // Does not notify the delegate; call updateAnimated() afterwards to have the table show the
    // new rows.
    void setAttachments(const KRMessageAttachmentList &attachments) { m_attachments = attachments; }
    KRMessageAttachmentPtr attachmentAtIndex(quint64 row) const;

    quint64 numberOfRows() const override;
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    // Flips the row's selection and asks for a reload.
    void checkAttachmentAtIndexPath(const platform::ui::IndexPath &indexPath);
    void updateAnimated(bool animated) override;

private:
    // The list shares its row objects with whoever passed them in, so a flipped selection is seen
    // there too.
    KRMessageAttachmentList m_attachments;
};
