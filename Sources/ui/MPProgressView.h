#pragma once

#include "platform/ui/View.h"

#include <QtCore/QMarginsF>

namespace platform::ui {
class Button;
class Label;
}
class KRActivityIndicatorView;

// A spinner, a title and a message centred as one block, and below them, when it has one, a cancel
// button. With user interaction off it takes every touch of its window but its button's, so
// nothing beside or beneath it can be used while it is shown.
class MPProgressView : public platform::ui::View
{
    Q_OBJECT

public:
    explicit MPProgressView(const QRectF &frame = QRectF());
    // A style of 0 is stored as 1; the spinner is the same whatever the style.
    static MPProgressView *createWithActivityIndicatorViewStyle(int style);

    platform::ui::Label *titleLabel() const { return m_titleLabel; }
    platform::ui::Label *messageLabel() const { return m_messageLabel; }
    KRActivityIndicatorView *activityIndicator() const { return m_activityIndicator; }
    // Null until setCancelTitle() made it.
    platform::ui::Button *cancelButton() const { return m_cancelButton; }
    platform::ui::View *cancelPanel() const { return m_cancelPanel; }
    void setCancelTitle(const QString &title);
    QMarginsF contentInsets() const { return m_contentInsets; }
    void setContentInsets(const QMarginsF &insets);
    int activityStyle() const { return m_activityStyle; }
    void setActivityStyle(int style) { m_activityStyle = style == 0 ? 1 : style; }

    void setFrame(const QRectF &frame) override;
    void layoutSubviews() override;
    platform::ui::View *hitTest(const QPointF &point) override;

private:
    platform::ui::Label *m_titleLabel;
    platform::ui::Label *m_messageLabel;
    KRActivityIndicatorView *m_activityIndicator;
    platform::ui::Button *m_cancelButton = nullptr;
    platform::ui::View *m_cancelPanel = nullptr;
    QMarginsF m_contentInsets { 20, 20, 20, 20 };
    int m_activityStyle = 1;
};
