#pragma once

#include "platform/ui/BarButtonItem.h"

#include <QtCore/QMarginsF>

#include <memory>
#include <vector>

// A bar item that shows several bar items side by side, a gap apart, centred on one row.
class KRBarButtonItemsHolder : public platform::ui::BarButtonItem
{
    Q_OBJECT

public:
    using Items = std::vector<std::shared_ptr<platform::ui::BarButtonItem>>;

    // Made and sized to fit.
    static std::shared_ptr<KRBarButtonItemsHolder> holderWithButtonItems(const Items &items);
    explicit KRBarButtonItemsHolder(const Items &items);

    const Items &barButtonItems() const { return m_items; }
    double gapWidth() const { return m_gapWidth; }
    void setGapWidth(double width) { m_gapWidth = width; }
    QMarginsF contentInsets() const { return m_contentInsets; }
    void setContentInsets(const QMarginsF &insets) { m_contentInsets = insets; }

    // The row the items take when each is given the content frame and sized to fit; origin (0, 0).
    QRectF holderFrameForContentFrame(const QRectF &contentFrame);
    void sizeToFit();
    void layoutViews();

private:
    void setup();

    Items m_items;
    double m_gapWidth = 19;
    QMarginsF m_contentInsets;
};
