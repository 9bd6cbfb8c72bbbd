/*
 * Declares a spinner view that starts out hidden and keeps its animation state, phase and pending
 * timer between steps.
 */
#pragma once

#include "View.h"
#include "platform/Scheduler.h"

namespace platform::ui {

// A spinner of twelve spokes turning on the scheduler's clock while animating.
class ActivityIndicatorView : public View
{
    Q_OBJECT

public:
    enum class Style { WhiteLarge, White, Gray };

    explicit ActivityIndicatorView(Style style = Style::White);
    ~ActivityIndicatorView() override;

    Style style() const { return m_style; }
    void setStyle(Style style);
    QColor color() const { return m_color; }
    void setColor(const QColor &color)
    {
        // Lasts until the next setStyle(), which puts the style's own colour back.
        m_color = color;
        update();
    }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool v);
    bool isAnimating() const { return m_animating; }
    void startAnimating();
    void stopAnimating();
    // The spoke drawn brightest (0-11).
    int phase() const { return m_phase; }

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void drawRect(QPainter &painter, const QRectF &rect) override;

    // Twelve steps of 83 ms make 996 ms, so a full turn takes about a second.
    static constexpr int StepMilliseconds = 83;

private:
    void step();

    Style m_style;
    QColor m_color;
    bool m_hidesWhenStopped = true;
    bool m_animating = false;
    int m_phase = 0;
    // Zero while no step is pending; otherwise the ID that stopAnimating() and the destructor need
    // to cancel it.
    Scheduler::TimerId m_timer = 0;
};

} // namespace platform::ui
