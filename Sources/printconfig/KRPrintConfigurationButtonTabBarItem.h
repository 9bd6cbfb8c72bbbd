#pragma once

#include "KRPrintConfigurationTabBarItem.h"

#include "platform/ui/Button.h"

#include <QtCore/QPointer>

// An item holding one button, which takes the touches itself (the bar does not select the item).
class KRPrintConfigurationButtonTabBarItem : public KRPrintConfigurationTabBarItem
{
    Q_OBJECT

public:
    explicit KRPrintConfigurationButtonTabBarItem(const QRectF &frame = QRectF());

    platform::ui::Button *button() const { return m_button; }
    // The item shows and owns the new button; the old one is removed.
    void setButton(platform::ui::Button *button);
    // Zero: the button's own size.
    virtual QSizeF buttonSize() const { return {}; }
    // Zero: no maximum.
    virtual QSizeF maxButtonSize() const { return {}; }
    virtual QSizeF buttonSizeForButton(platform::ui::Button *button) const;

    void sizeToFit() override;
    void layoutSubviews() override;

private:
    QPointer<platform::ui::Button> m_button;
};

class KRPrintConfigurationDoneTabBarItem : public KRPrintConfigurationButtonTabBarItem
{
    Q_OBJECT

public:
    explicit KRPrintConfigurationDoneTabBarItem(const QRectF &frame = QRectF());
    QSizeF buttonSize() const override { return { 67, 31 }; }
    QSizeF maxButtonSize() const override { return { 90, 31 }; }
    // The title's width within 67 to 90 points, 31 high.
    QSizeF buttonSizeForButton(platform::ui::Button *button) const override;
};

class KRPrintConfigurationInfoTabBarItem : public KRPrintConfigurationButtonTabBarItem
{
    Q_OBJECT

public:
    explicit KRPrintConfigurationInfoTabBarItem(const QRectF &frame = QRectF());
};
