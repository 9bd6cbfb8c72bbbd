#pragma once

#include "KREmailMessage.h"

#include "Sources/ui/KRTableViewCell.h"

class KREmailMessageHeaderView;
class KRNumberOfAttachmentsView;

namespace platform::ui {
class ImageView;
class Label;
} // namespace platform::ui

// A row of the messages lists. The class methods make and measure the device's cell: the tablet
// cell on tablets, the phone cell otherwise; all share one reuse identifier.
class KREmailMessageTableViewCell : public KRTableViewCell
{
    Q_OBJECT

public:
    explicit KREmailMessageTableViewCell(Style style = Style::Default, const QString &reuseIdentifier = QString());

    static QString reuseIdentifier();
    static KREmailMessageTableViewCell *tableViewCell();
    static qreal height();

    // Nothing here; the device cells fill themselves.
    virtual void updateWithEmailMessage(const KREmailMessage &message);

    platform::ui::EdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(const platform::ui::EdgeInsets &insets);

private:
    platform::ui::EdgeInsets m_contentInsets;
};

// The phone row: the shared header, two lines of preview text, the forward arrow and the unread mark.
class KRiPhoneEmailMessageTableViewCell : public KREmailMessageTableViewCell
{
    Q_OBJECT

public:
    static constexpr qreal Height = 94;

    explicit KRiPhoneEmailMessageTableViewCell(
        Style style = Style::Default, const QString &reuseIdentifier = QString());

    void setup() override;
    void updateWithEmailMessage(const KREmailMessage &message) override;
    void layoutSubviews() override;

    KREmailMessageHeaderView *headerView() const { return m_headerView; }
    platform::ui::ImageView *statusImageView() const { return m_statusImageView; }

private:
    KREmailMessageHeaderView *m_headerView = nullptr;
    platform::ui::ImageView *m_statusImageView = nullptr;
};

// The tablet row: sender, subject, preview, time and badge laid out on the sender's first baseline.
class KRiPadEmailMessageTableViewCell : public KREmailMessageTableViewCell
{
    Q_OBJECT

public:
    static constexpr qreal Height = 78;

    explicit KRiPadEmailMessageTableViewCell(Style style = Style::Default, const QString &reuseIdentifier = QString());

    void setup() override;
    void updateWithEmailMessage(const KREmailMessage &message) override;
    void layoutSubviews() override;

    platform::ui::Label *senderLabel() const { return m_senderLabel; }
    platform::ui::Label *subjectLabel() const { return m_subjectLabel; }
    platform::ui::Label *timeLabel() const { return m_timeLabel; }
    platform::ui::Label *previewLabel() const { return m_textLabel; }
    KRNumberOfAttachmentsView *attachmnetsView() const { return m_attachmnetsView; }
    platform::ui::ImageView *statusImageView() const { return m_statusImageView; }
    // The first baseline of the last layout, in content-view coordinates.
    qreal firstBaseline() const { return m_firstBaseline; }

private:
    platform::ui::Label *m_senderLabel = nullptr;
    platform::ui::Label *m_subjectLabel = nullptr;
    platform::ui::Label *m_timeLabel = nullptr;
    platform::ui::Label *m_textLabel = nullptr;
    KRNumberOfAttachmentsView *m_attachmnetsView = nullptr;
    platform::ui::ImageView *m_statusImageView = nullptr;
    qreal m_firstBaseline = 0;
};
