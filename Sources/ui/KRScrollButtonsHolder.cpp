/*
 * Keeps a list of buttons and sets them in a row from the left at full height. The setters store
 * their values and request a layout; layoutSubviews then measures, places and adds the buttons.
 * buttonsWidth reads the last frame, so it reflects a change only after that layout pass.
 */
#include "KRScrollButtonsHolder.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <limits>

using platform::ui::Button;

KRScrollButtonsHolder::KRScrollButtonsHolder(const QList<Button *> &buttons)
{
    setButtons(buttons);
}

KRScrollButtonsHolder::~KRScrollButtonsHolder()
{
    m_buttons.clear();
}

QList<Button *> KRScrollButtonsHolder::buttons() const
{
    QList<Button *> list;
    // A button deleted elsewhere has turned into a null pointer and is left out.
    for (const auto &button : m_buttons)
        if (button)
            list.append(button.data());
    return list;
}

void KRScrollButtonsHolder::setButtons(const QList<Button *> &buttons)
{
    m_buttons.clear();
    for (Button *button : buttons)
        if (button)
            m_buttons.append(button);
    setNeedsLayout();
}

void KRScrollButtonsHolder::setMaxButtonWidth(qreal width)
{
    m_maxButtonWidth = width;
    setNeedsLayout();
}

void KRScrollButtonsHolder::setMinButtonWidth(qreal width)
{
    m_minButtonWidth = width;
    setNeedsLayout();
}

qreal KRScrollButtonsHolder::buttonsWidth() const
{
    const auto list = buttons();
    return list.isEmpty() ? 0 : list.last()->frame().right();
}

void KRScrollButtonsHolder::layoutSubviews()
{
    View::layoutSubviews();
    const qreal h = bounds().height();
    const qreal maximum = m_maxButtonWidth != 0 ? m_maxButtonWidth : 1.5 * h;
    qreal x = 0;
    for (Button *button : buttons()) {
        qreal width = button->sizeThatFits(QSizeF(std::numeric_limits<float>::max(), h)).width();
        // At height 40 the default maximum is 60; with a minimum of 44, titles needing 75, 50 and
        // 20 get 60, 50 and 44.
        if (width > maximum)
            width = maximum;
        else if (width < m_minButtonWidth)
            width = m_minButtonWidth;
        button->setFrame(QRectF(x, 0, width, h));
        // Only a button without a superview is set up and added, so later passes just move it.
        if (!button->superview()) {
            button->titleLabel()->setNumberOfLines(2);
            button->titleLabel()->setLineBreakMode(platform::ui::LineBreakMode::WordWrap);
            addSubview(button);
        }
        x += width;
    }
}
