#pragma once

#include "KRMessageAttachment.h"

#include "Sources/ui/KRTableViewCell.h"

// A row of the attachments list: the file name at the left and its size at the right.
class KRMessageAttachmentTableViewCell : public KRTableViewCell
{
    Q_OBJECT

public:
    explicit KRMessageAttachmentTableViewCell(Style style = Style::Value1, const QString &reuseIdentifier = QString());

    // The tablet or phone variant; every variant shares the base class's reuse identifier.
    static KRMessageAttachmentTableViewCell *tableViewCell();
    static QString reuseIdentifier();

    virtual void updateWithMessageAttachment(const KRMessageAttachment &attachment);
    void setup() override;
};

// Tablet: the document type's icon and a disclosure indicator.
class KRiPadMessageAttachmentTableViewCell : public KRMessageAttachmentTableViewCell
{
    Q_OBJECT

public:
    explicit KRiPadMessageAttachmentTableViewCell(
        Style style = Style::Value1, const QString &reuseIdentifier = QString());
    void updateWithMessageAttachment(const KRMessageAttachment &attachment) override;
    void setup() override;
    void layoutSubviews() override;
};

// Phone: a check box that tells whether the row is chosen for printing.
class KRiPhoneMessageAttachmentTableViewCell : public KRMessageAttachmentTableViewCell
{
    Q_OBJECT

public:
    explicit KRiPhoneMessageAttachmentTableViewCell(
        Style style = Style::Value1, const QString &reuseIdentifier = QString());
    void updateWithMessageAttachment(const KRMessageAttachment &attachment) override;
    void layoutSubviews() override;
};
