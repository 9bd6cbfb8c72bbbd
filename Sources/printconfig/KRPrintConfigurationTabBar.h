#pragma once

#include "Sources/ui/KRTabBar.h"

#include "platform/ui/Geometry.h"

// The bar of the print settings: setting items centred between flexible spaces, a Done item on the
// right balanced by a fixed space on the left, each setting as wide as its icon and title need and
// the width shared out when they do not fit.
class KRPrintConfigurationTabBar : public KRTabBar
{
    Q_OBJECT

public:
    explicit KRPrintConfigurationTabBar(const QRectF &frame = QRectF());

    platform::ui::EdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(const platform::ui::EdgeInsets &insets)
    {
        m_contentInsets = insets;
        setNeedsLayout();
    }
    // When set, no item is wider than the content width divided by the number of real items.
    bool shouldConstrainMaxItemWidth() const { return m_shouldConstrainMaxItemWidth; }
    void setShouldConstrainMaxItemWidth(bool constrain)
    {
        m_shouldConstrainMaxItemWidth = constrain;
        setNeedsLayout();
    }
    void setItems(const std::vector<KRTabBarItem *> &items, bool /*animated*/) { KRTabBar::setItems(items); }
    using KRTabBar::setItems;

    void layoutSubviews() override;

protected:
    void discardItem(KRTabBarItem *item) override;

private:
    platform::ui::EdgeInsets m_contentInsets;
    bool m_shouldConstrainMaxItemWidth = true;
};
