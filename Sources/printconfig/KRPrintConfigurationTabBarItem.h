#pragma once

#include "Sources/ui/KRTabBar.h"

#include "platform/ui/Geometry.h"

#include <cfloat>

// The base of the print-settings bar's items: a width applied at the next sizeToFit and content insets.
class KRPrintConfigurationTabBarItem : public KRTabBarItem
{
    Q_OBJECT

public:
    explicit KRPrintConfigurationTabBarItem(const QRectF &frame = QRectF());

    template <typename T = KRPrintConfigurationTabBarItem> static T *tabBarItem() { return new T(); }
    static KRPrintConfigurationTabBarItem *flexibleSpaceTabBarItem();
    static KRPrintConfigurationTabBarItem *fixedSpaceTabBarItem();
    static KRPrintConfigurationTabBarItem *separatorTabBarItem();

    double width() const { return m_width; }
    void setWidth(double width) { m_width = width; }
    platform::ui::EdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(const platform::ui::EdgeInsets &insets)
    {
        m_contentInsets = insets;
        setNeedsLayout();
    }
    virtual bool isFlexible() const { return false; }
    // Kept by a controller that shows it only while its setting is offered: a bar that leaves it out
    // removes it without deleting it.
    bool isKeptByOwner() const { return m_keptByOwner; }
    void setKeptByOwner(bool kept) { m_keptByOwner = kept; }
    // Sets the item's frame width; the base keeps its frame.
    virtual void sizeToFit() { }

private:
    double m_width = 0;
    platform::ui::EdgeInsets m_contentInsets;
    bool m_keptByOwner = false;
};

// Takes a share of the free width.
class KRPrintConfigurationFlexibleSpaceTabBarItem : public KRPrintConfigurationTabBarItem
{
    Q_OBJECT

public:
    explicit KRPrintConfigurationFlexibleSpaceTabBarItem(const QRectF &frame = QRectF());
    bool isFlexible() const override { return true; }
    void sizeToFit() override;
};

// Empty space of its width.
class KRPrintConfigurationFixedSpaceTabBarItem : public KRPrintConfigurationTabBarItem
{
    Q_OBJECT

public:
    explicit KRPrintConfigurationFixedSpaceTabBarItem(const QRectF &frame = QRectF());
    void sizeToFit() override;
};

class KRPrintConfigurationSeparatorTabBarItem : public KRPrintConfigurationTabBarItem
{
    Q_OBJECT

public:
    explicit KRPrintConfigurationSeparatorTabBarItem(const QRectF &frame = QRectF());
    platform::ui::ImageView *imageView() const { return m_imageView; }
    void sizeToFit() override;
    void layoutSubviews() override;

private:
    platform::ui::ImageView *m_imageView = nullptr;
};
