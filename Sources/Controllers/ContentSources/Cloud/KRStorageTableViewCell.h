/*
 * Declares a list row whose contents come from three sources: the item passed to
 * updateWithTableViewItem(), the checked flag and the attachment count. The update and layout
 * entry points each hand over to a phone or a tablet method, which subclasses can override one by
 * one.
 */
#pragma once

#include "Sources/ui/KRTableViewCell.h"

#include <QtCore/QPointer>

class KRDocumentStorageTableViewItem;
#include "Sources/Controllers/ContentSources/Message/KRNumberOfAttachmentsView.h"

// One storage item in a folder browser: thumbnail, name (a folder with its document count),
// size on phones, the check mark while choosing files, and an attachment-count badge.
class KRStorageTableViewCell : public KRTableViewCell
{
    Q_OBJECT

public:
    explicit KRStorageTableViewCell(Style style = Style::Subtitle, const QString &reuseIdentifier = QString());
    ~KRStorageTableViewCell() override;

    void setup() override;

    bool isChecked() const { return m_checked; }
    // Stores the flag only; the picture follows at the next updateWithTableViewItem().
    void setChecked(bool checked) { m_checked = checked; }
    quint64 numberOfAttachments() const { return m_numberOfAttachments; }
    void setNumberOfAttachments(quint64 count);
    // Null while the count is 0.
    KRNumberOfAttachmentsView *numberOfAttachmentsView() const { return m_numberOfAttachmentsView; }
    qreal imageTopOffset() const { return m_imageTopOffset; }
    void setImageTopOffset(qreal offset) { m_imageTopOffset = offset; }

    virtual void updateWithTableViewItem(const KRDocumentStorageTableViewItem &item);
    void layoutSubviews() override;

protected:
    virtual void updateWithTableViewItemiPhone(const KRDocumentStorageTableViewItem &item);
    virtual void updateWithTableViewItemiPad(const KRDocumentStorageTableViewItem &item);
    virtual void layoutSubviewsiPhone();
    virtual void layoutSubviewsiPad();

private:
    bool m_checked = false;
    quint64 m_numberOfAttachments = 0;
    // A QPointer, because the view also sits in the content view and may be destroyed there; it
    // then reads as null.
    QPointer<KRNumberOfAttachmentsView> m_numberOfAttachmentsView;
    qreal m_imageTopOffset = 0;
};
