#pragma once

#include "KREmailMessage.h"

#include "platform/ui/View.h"

class KRNumberOfAttachmentsView;

namespace platform::ui {
class Label;
}

// Sender, attachments badge and right-aligned date on one line, the subject below. The sender is
// cut so that it, the badge and the date fit the line.
class KREmailMessageHeaderView : public platform::ui::View
{
    Q_OBJECT

public:
    explicit KREmailMessageHeaderView(const QRectF &frame = QRectF());

    void updateWithEmailMessage(const KREmailMessage &message);

    platform::ui::Label *senderLabel() const { return m_senderLabel; }
    platform::ui::Label *subjectLabel() const { return m_subjectLabel; }
    platform::ui::Label *dateLabel() const { return m_dateLabel; }
    KRNumberOfAttachmentsView *numberOfAttachmentsView() const { return m_numberOfAttachmentsView; }
    double subjectRightOffset() const { return m_subjectRightOffset; }
    void setSubjectRightOffset(double offset);

    void layoutSubviews() override;
    // The width given; the height reaches the subject's bottom.
    QSizeF sizeThatFits(const QSizeF &size) const override;

private:
    void setupSubviews();

    platform::ui::Label *m_senderLabel = nullptr;
    platform::ui::Label *m_subjectLabel = nullptr;
    platform::ui::Label *m_dateLabel = nullptr;
    KRNumberOfAttachmentsView *m_numberOfAttachmentsView = nullptr;
    double m_subjectRightOffset = 0;
};
