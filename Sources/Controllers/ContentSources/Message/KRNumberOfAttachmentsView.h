#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace platform::ui {
class ImageView;
class Label;
} // namespace platform::ui

// The paper-clip badge with the number of attachments of an item; it measures itself and takes
// no space while the count is 0. Made through numberOfAttachmentsView() for the device.
class KRNumberOfAttachmentsView : public platform::ui::View
{
    Q_OBJECT

public:
    // The tablet variant on tablets, else the phone variant.
    static KRNumberOfAttachmentsView *numberOfAttachmentsView();

    explicit KRNumberOfAttachmentsView(const QRectF &frame = QRectF());

    quint64 numberOfAttachments() const { return m_numberOfAttachments; }
    virtual void setNumberOfAttachments(quint64 count);

    platform::ui::Label *numberOfAttachmentsLabel() const { return m_numberOfAttachmentsLabel; }
    platform::ui::ImageView *attachmentImageView() const { return m_attachmentImageView; }
    platform::ui::ImageView *backgroundView() const { return m_backgroundView; }
    platform::ui::EdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(const platform::ui::EdgeInsets &insets);

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void layoutSubviews() override;

    // The number's text: decimal up to 10, "10+" above.
    static QString textForNumberOfAttachments(quint64 count);

protected:
    virtual void setupSubviews();

private:
    quint64 m_numberOfAttachments = 0;
    platform::ui::Label *m_numberOfAttachmentsLabel = nullptr;
    platform::ui::ImageView *m_attachmentImageView = nullptr;
    platform::ui::ImageView *m_backgroundView = nullptr;
    platform::ui::EdgeInsets m_contentInsets;
};

// Shows the number from 2 on; one attachment is the clip alone.
class KRiPhoneNumberOfAttachmentsView : public KRNumberOfAttachmentsView
{
    Q_OBJECT

public:
    explicit KRiPhoneNumberOfAttachmentsView(const QRectF &frame = QRectF());
    void setNumberOfAttachments(quint64 count) override;
    QSizeF sizeThatFits(const QSizeF &size) const override;

protected:
    void setupSubviews() override;
};

// Shows the number whenever there is one.
class KRiPadNumberOfAttachmentsView : public KRNumberOfAttachmentsView
{
    Q_OBJECT

public:
    explicit KRiPadNumberOfAttachmentsView(const QRectF &frame = QRectF());
    void setNumberOfAttachments(quint64 count) override;
    QSizeF sizeThatFits(const QSizeF &size) const override;

protected:
    void setupSubviews() override;
};
