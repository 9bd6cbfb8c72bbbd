#pragma once

#include "View.h"
#include "platform/ResizableImage.h"

#include <memory>
#include <vector>

namespace platform::ui {

class BarButtonItem;

// A bar of bar button items laid out left to right; flexible spaces share what is left.
class Toolbar : public View
{
    Q_OBJECT

public:
    explicit Toolbar(const QRectF &frame = QRectF());
    ~Toolbar() override;

    static constexpr qreal Height = 44;

    const std::vector<std::shared_ptr<BarButtonItem>> &items() const { return m_items; }
    void setItems(const std::vector<std::shared_ptr<BarButtonItem>> &items, bool animated = false);
    QColor barTintColor() const { return m_barTintColor; }
    void setBarTintColor(const QColor &c)
    {
        m_barTintColor = c;
        update();
    }
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool v) { m_translucent = v; }
    void setBackgroundImage(const ResizableImage &image)
    {
        m_background = image;
        update();
    }
    ResizableImage backgroundImage() const { return m_background; }
    // The views shown for the items, in order (null for spaces).
    const std::vector<View *> &itemViews() const { return m_views; }

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void layoutSubviews() override;
    void drawRect(QPainter &painter, const QRectF &rect) override;

private:
    void rebuild();

    std::vector<std::shared_ptr<BarButtonItem>> m_items;
    std::vector<View *> m_views;
    QColor m_barTintColor = QColor(247, 247, 247);
    bool m_translucent = true;
    ResizableImage m_background;
};

} // namespace platform::ui
