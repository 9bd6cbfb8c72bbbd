#pragma once

#include "Sources/Controllers/ContentSources/Message/KRMessageDescriptionView.h"
#include "platform/ui/Geometry.h"

class MPEvernote;

namespace platform::ui {
class Button;
class Label;
} // namespace platform::ui

// The header of a note above its body: its title and modification time. Made for the device by
// descriptionView(): the tablet view on tablets, the phone view otherwise.
class KREvernoteMessageDescriptionView : public KRMessageDescriptionView
{
    Q_OBJECT

public:
    static KREvernoteMessageDescriptionView *descriptionView();

    // Fills the labels from the note; nothing here.
    virtual void updateWithEvernote(const MPEvernote &) { }
    virtual platform::ui::Label *titleLabel() const = 0;
    virtual platform::ui::Label *timeLabel() const = 0;

protected:
    KREvernoteMessageDescriptionView() = default;
    virtual void setupSubviews() { }
};

// The phone header: title and time beside an optional print button, a separator below.
class KRiPhoneEvernoteMessageDescriptionView : public KREvernoteMessageDescriptionView
{
    Q_OBJECT

public:
    KRiPhoneEvernoteMessageDescriptionView();

    void updateWithEvernote(const MPEvernote &note) override;
    platform::ui::Label *titleLabel() const override { return m_titleLabel; }
    platform::ui::Label *timeLabel() const override { return m_dateLabel; }
    platform::ui::Button *printButton() const { return m_printButton; }
    platform::ui::View *separatorView() const { return m_separatorView; }

    void layoutSubviews() override;
    QSizeF sizeThatFits(const QSizeF &size) const override;

protected:
    void setupSubviews() override;

private:
    // Places the subviews for the width; answers the separator's bottom.
    qreal layoutForWidth(qreal width, qreal height) const;

    platform::ui::Label *m_titleLabel = nullptr;
    platform::ui::Label *m_dateLabel = nullptr;
    platform::ui::Button *m_printButton = nullptr;
    platform::ui::View *m_separatorView = nullptr;
};

// The tablet header: title and time on the first baseline, a separator at the bottom edge.
class KRiPadEvernoteMessageDescriptionView : public KREvernoteMessageDescriptionView
{
    Q_OBJECT

public:
    KRiPadEvernoteMessageDescriptionView();

    void updateWithEvernote(const MPEvernote &note) override;
    platform::ui::Label *titleLabel() const override { return m_titleLabel; }
    platform::ui::Label *timeLabel() const override { return m_timeLabel; }
    platform::ui::View *separatorView() const { return m_separatorView; }
    platform::ui::EdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(const platform::ui::EdgeInsets &insets);

    void layoutSubviews() override;
    QSizeF sizeThatFits(const QSizeF &size) const override;

protected:
    void setupSubviews() override;

private:
    // Places the labels for the width; answers the bottom of the lowest shown label.
    qreal layoutLabels(qreal width) const;

    platform::ui::Label *m_titleLabel = nullptr;
    platform::ui::Label *m_timeLabel = nullptr;
    platform::ui::View *m_separatorView = nullptr;
    platform::ui::EdgeInsets m_contentInsets;
};
