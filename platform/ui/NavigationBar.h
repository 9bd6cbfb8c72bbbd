#pragma once

#include "View.h"
#include "platform/ResizableImage.h"

#include <QtCore/QPointer>
#include <QtGui/QFont>

#include <functional>
#include <map>
#include <vector>

namespace platform::ui {

class BarButtonItem;
class Button;
class Label;
class NavigationItem;

// How a bar draws its title.
struct TitleTextAttributes
{
    QFont font;
    QColor textColor;
    QColor shadowColor;
    QSizeF shadowOffset;
};

// The bar above a navigation stack: a back button for the item below the top, the top item's
// left and right bar button items and its title (or title view) centred. It rebuilds whenever
// the top item changes.
class NavigationBar : public View
{
    Q_OBJECT

public:
    enum BarMetrics { Default = 0, LandscapePhone = 1 };

    explicit NavigationBar(const QRectF &frame = QRectF());
    ~NavigationBar() override;

    // The height every bar answers from sizeThatFits (44 unless set).
    static qreal defaultHeight();
    static void setDefaultHeight(qreal height);

    const std::vector<NavigationItem *> &items() const { return m_items; }
    void setItems(const std::vector<NavigationItem *> &items, bool animated = false);
    NavigationItem *topItem() const { return m_items.empty() ? nullptr : m_items.back(); }
    NavigationItem *backItem() const { return m_items.size() < 2 ? nullptr : m_items[m_items.size() - 2]; }
    void pushNavigationItem(NavigationItem *item, bool animated);
    NavigationItem *popNavigationItem(bool animated);

    QColor barTintColor() const { return m_barTintColor; }
    void setBarTintColor(const QColor &color);
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool v) { m_translucent = v; }
    void setBackgroundImage(const ResizableImage &image, int metrics = Default);
    ResizableImage backgroundImage(int metrics = Default) const;
    // Once set, the image replaces the hairline under the bar (an empty image: none).
    void setShadowImage(const QImage &image)
    {
        m_shadowImage = image;
        m_shadowImageSet = true;
        update();
    }
    QImage shadowImage() const { return m_shadowImage; }
    TitleTextAttributes titleTextAttributes() const { return m_titleAttributes; }
    void setTitleTextAttributes(const TitleTextAttributes &attributes);
    qreal titleVerticalPositionAdjustment(int metrics = Default) const;
    void setTitleVerticalPositionAdjustment(qreal adjustment, int metrics = Default);
    int barMetrics() const { return m_metrics; }
    void setBarMetrics(int metrics);

    // Called when the back button is tapped (the navigation controller pops).
    std::function<void()> onBack;

    // The views now shown, for tests.
    View *backButtonView() const { return m_backView; }
    const std::vector<View *> &leftItemViews() const { return m_leftViews; }
    const std::vector<View *> &rightItemViews() const { return m_rightViews; }
    View *titleView() const { return m_titleView; }

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void layoutSubviews() override;
    void drawRect(QPainter &painter, const QRectF &rect) override;

private:
    void rebuild();
    View *viewForItem(BarButtonItem *item);
    void clearItemViews();

    std::vector<NavigationItem *> m_items;
    std::vector<QPointer<NavigationItem>> m_watched;
    QColor m_barTintColor = QColor(247, 247, 247);
    bool m_translucent = true;
    std::map<int, ResizableImage> m_backgrounds;
    QImage m_shadowImage;
    bool m_shadowImageSet = false;
    TitleTextAttributes m_titleAttributes;
    std::map<int, qreal> m_titleAdjustments;
    int m_metrics = Default;
    View *m_backView = nullptr;
    std::vector<View *> m_leftViews, m_rightViews;
    std::vector<QPointer<View>> m_borrowed; // custom views of items, not ours to delete
    View *m_titleView = nullptr;
    bool m_titleViewBorrowed = false;
};

} // namespace platform::ui
