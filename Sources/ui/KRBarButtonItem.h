#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Geometry.h"

#include <QtGui/QFont>

#include <map>

class KRBarButton;

// A bar button item whose custom view is the application's own button, so that its look follows
// the builders in both bar metrics, on the system bar and on KRNavigationBar alike.
class KRBarButtonItem : public platform::ui::BarButtonItem
{
    Q_OBJECT

public:
    // Without a view the item shows a KRBarButton; with one, a KRButtonWithCustomView hosting it.
    explicit KRBarButtonItem(platform::ui::View *customView = nullptr);

    // Items are built and then set up: call this right after construction (the set-up is virtual).
    template <typename T = KRBarButtonItem> static T *barButtonItem()
    {
        auto *item = new T(nullptr);
        item->setupButton();
        return item;
    }
    template <typename T = KRBarButtonItem> static T *barButtonItemWithCustomView(platform::ui::View *view)
    {
        auto *item = new T(view);
        item->setupButton();
        return item;
    }

    KRBarButton *button() const { return m_button; }

    virtual void setupButton();
    virtual qreal height() const;

    int barMetrics() const { return m_barMetrics; }
    void setBarMetrics(int metrics);
    QPointF positionAdjustment() const { return m_positionAdjustment; }
    void setPositionAdjustment(const QPointF &offset);

    void setTitleFont(const QFont &font, unsigned state = 0);
    QFont titleFont(unsigned state = 0) const;
    void setTitleTextColor(const QColor &color, unsigned state = 0);
    QColor titleTextColorForState(unsigned state) const;
    void setTitleShadowColor(const QColor &color, unsigned state = 0);
    QColor titleShadowColorForState(unsigned state) const;
    void setTitleShadowOffset(const QSizeF &offset, unsigned state = 0);
    QSizeF titleShadowOffsetForState(unsigned state) const;

    void setBackgroundImage(const QImage &image, unsigned state, int barMetrics);
    QImage backgroundImageForState(unsigned state, int barMetrics) const;

    void setTitle(const QString &title);
    QString title() const;
    void setImage(const QImage &image);
    QImage image() const;
    void setEnabled(bool enabled);
    bool isEnabled() const;

    void sizeToFit() { setupButtonFrame(); }

protected:
    void buttonTap();
    void setupButtonFrame();
    void setupButtonBackgroundImages();

private:
    std::map<unsigned, QImage> &backgroundImages(int barMetrics);
    const std::map<unsigned, QImage> &backgroundImages(int barMetrics) const;

    KRBarButton *m_button = nullptr;
    std::map<unsigned, QImage> m_backgroundImagesForDefaultBarMetrics;
    std::map<unsigned, QImage> m_backgroundImagesForLandscapeBarMetrics;
    int m_barMetrics = 0;
    QPointF m_positionAdjustment;
};

// A back button.
class KRBackBarButtonItem : public KRBarButtonItem
{
    Q_OBJECT

public:
    using KRBarButtonItem::KRBarButtonItem;
    void setupButton() override;
};

// The tablet's bar button: 30 high in default metrics.
class KRiPadBarButtonItem : public KRBarButtonItem
{
    Q_OBJECT

public:
    using KRBarButtonItem::KRBarButtonItem;
    void setupButton() override;
    qreal height() const override;
};

// The tablet's back button.
class KRiPadBackBarButtonItem : public KRBackBarButtonItem
{
    Q_OBJECT

public:
    using KRBackBarButtonItem::KRBackBarButtonItem;
    void setupButton() override;
    qreal height() const override;
};
