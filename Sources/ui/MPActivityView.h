/*
 * Declares a row view whose content size depends on its text, its spinner, the gap between them
 * and the insets around them.
 */
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Label;
}

class KRActivityIndicatorView;

// An inline row: a spinner on the left and one line of text beside it, sized to its content.
class MPActivityView : public platform::ui::View
{
    Q_OBJECT

public:
    explicit MPActivityView(const QRectF &frame = QRectF());

    KRActivityIndicatorView *indicator() const { return m_indicator; }
    platform::ui::Label *textLabel() const { return m_textLabel; }
    qreal textXOffset() const { return m_textXOffset; }
    void setTextXOffset(qreal offset);
    platform::ui::EdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(const platform::ui::EdgeInsets &insets);

    void startActivity();
    void stopActivity();

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void layoutSubviews() override;

private:
    // Both subviews are made in the constructor and used without null checks afterwards.
    KRActivityIndicatorView *m_indicator;
    platform::ui::Label *m_textLabel;
    // The gap between the spinner's right edge and the text.
    qreal m_textXOffset = 10;
    // Left, top, right, bottom: 10 at each side, none above or below.
    platform::ui::EdgeInsets m_contentInsets { 10, 0, 10, 0 };
};
