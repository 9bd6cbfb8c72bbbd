#pragma once

#include "KREmailMessageBase.h"

#include "Sources/Controllers/ContentSources/Message/KRMessageDescriptionView.h"
#include "platform/ui/Geometry.h"

class KREmailMessageHeaderView;

namespace platform::ui {
class Button;
class Label;
} // namespace platform::ui

// The header of an e-mail message above its body. Made for the device by
// descriptionViewWithEmailMessage(): the tablet view on tablets, the phone view otherwise.
class KREmailMessageDescriptionView : public KRMessageDescriptionView
{
    Q_OBJECT

public:
    // A new view for the device, set up and filled from the message.
    static KREmailMessageDescriptionView *descriptionViewWithEmailMessage(const KREmailMessageBasePtr &message);

    const KREmailMessageBasePtr &emailMessage() const { return m_emailMessage; }
    platform::ui::EdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(const platform::ui::EdgeInsets &insets);

    // Fills the subviews from the message; nothing here.
    virtual void update() { }

protected:
    explicit KREmailMessageDescriptionView(const KREmailMessageBasePtr &message);
    // Builds the subviews once, before the first update(); nothing here.
    virtual void setupSubviews() { }

private:
    KREmailMessageBasePtr m_emailMessage;
    platform::ui::EdgeInsets m_contentInsets;
};

// The phone header: the shared header block, an optional print button and a separator below.
class KRiPhoneEmailMessageDescriptionView : public KREmailMessageDescriptionView
{
    Q_OBJECT

public:
    explicit KRiPhoneEmailMessageDescriptionView(const KREmailMessageBasePtr &message);

    void update() override;

    KREmailMessageHeaderView *headerView() const { return m_headerView; }
    platform::ui::Button *printButton() const { return m_printButton; }
    platform::ui::View *separatorView() const { return m_separatorView; }

    void layoutSubviews() override;
    QSizeF sizeThatFits(const QSizeF &size) const override;

protected:
    void setupSubviews() override;

private:
    // The header's width and the button's frame for a view of the given width.
    std::pair<qreal, QRectF> placeHeader(qreal width) const;

    KREmailMessageHeaderView *m_headerView = nullptr;
    platform::ui::Button *m_printButton = nullptr;
    platform::ui::View *m_separatorView = nullptr;
};

// The tablet header: subject and time on the first baseline, the sender below.
class KRiPadEmailMessageDescriptionView : public KREmailMessageDescriptionView
{
    Q_OBJECT

public:
    explicit KRiPadEmailMessageDescriptionView(const KREmailMessageBasePtr &message);

    void update() override;
    platform::ui::Label *senderLabel() const { return m_senderLabel; }
    platform::ui::Label *subjectLabel() const { return m_subjectLabel; }
    platform::ui::Label *timeLabel() const { return m_timeLabel; }
    platform::ui::View *separatorView() const { return m_separatorView; }

    void layoutSubviews() override;
    QSizeF sizeThatFits(const QSizeF &size) const override;

protected:
    void setupSubviews() override;

private:
    // Places the labels for the bounds' width; answers the bottom of the lowest shown label.
    qreal layoutLabels(qreal width) const;

    platform::ui::Label *m_senderLabel = nullptr;
    platform::ui::Label *m_subjectLabel = nullptr;
    platform::ui::Label *m_timeLabel = nullptr;
    platform::ui::View *m_separatorView = nullptr;
};
