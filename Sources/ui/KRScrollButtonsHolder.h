#pragma once

#include "platform/ui/View.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

namespace platform::ui {
class Button;
}

// Buttons side by side from the left, each as wide as its title needs within the bounds set.
class KRScrollButtonsHolder : public platform::ui::View
{
    Q_OBJECT

public:
    explicit KRScrollButtonsHolder(const QList<platform::ui::Button *> &buttons = {});
    ~KRScrollButtonsHolder() override;

    QList<platform::ui::Button *> buttons() const;
    // The holder owns the buttons it shows.
    void setButtons(const QList<platform::ui::Button *> &buttons);
    // 0: one and a half times the holder's height.
    qreal maxButtonWidth() const { return m_maxButtonWidth; }
    void setMaxButtonWidth(qreal width);
    qreal minButtonWidth() const { return m_minButtonWidth; }
    void setMinButtonWidth(qreal width);
    // The right edge of the last button.
    qreal buttonsWidth() const;

    void layoutSubviews() override;

private:
    QList<QPointer<platform::ui::Button>> m_buttons;
    qreal m_maxButtonWidth = 0;
    qreal m_minButtonWidth = 0;
};
