#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace platform::ui {
class BarButtonItem;
}

// One bar button item shown on KRNavigationBar.
class KRNavigationBarCell : public platform::ui::View
{
    Q_OBJECT

public:
    // A cell for an item with a custom view; items without one are not shown on this bar.
    static KRNavigationBarCell *navigationBarCellForItem(const std::shared_ptr<platform::ui::BarButtonItem> &item);

    explicit KRNavigationBarCell(std::shared_ptr<platform::ui::BarButtonItem> item);
    std::shared_ptr<platform::ui::BarButtonItem> barButtonItem() const { return m_barButtonItem; }
    virtual void setup() {}

private:
    std::shared_ptr<platform::ui::BarButtonItem> m_barButtonItem;
};

// Shows the item's custom view at its own size.
class KRNavigationBarCustomViewCell : public KRNavigationBarCell
{
    Q_OBJECT

public:
    using KRNavigationBarCell::KRNavigationBarCell;
    // Hands the custom view back to the item: the item keeps it for the next cell.
    ~KRNavigationBarCustomViewCell() override;

    void setup() override;
    void sizeToFit();
    void setFrame(const QRectF &frame) override;
};
