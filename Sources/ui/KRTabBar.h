#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <limits>

class KRTabBar;

// An item view of a tab bar; its background image shows the highlight.
class KRTabBarItem : public platform::ui::View
{
    Q_OBJECT
public:
    explicit KRTabBarItem(const QRectF &frame = QRectF());

    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isIgnoreTouches() const { return m_ignoreTouches; }
    void setIgnoreTouches(bool ignore) { m_ignoreTouches = ignore; }
    // It takes part in touches, is enabled and does not ignore touches.
    bool isCanBeHighlighted() const;
    platform::ui::ImageView *backgroundImageView() const { return m_backgroundImageView; }

    void layoutSubviews() override;

private:
    bool m_highlighted = false;
    bool m_enabled = true;
    bool m_ignoreTouches = false;
    platform::ui::ImageView *m_backgroundImageView = nullptr;
};

class KRTitleTabBarItem : public KRTabBarItem
{
    Q_OBJECT
public:
    explicit KRTitleTabBarItem(const QRectF &frame = QRectF());
    platform::ui::Label *titleLabel() const { return m_titleLabel; }
    void setHighlighted(bool highlighted) override;
    void layoutSubviews() override;
    QSizeF sizeThatFits(const QSizeF &size) const override;

private:
    platform::ui::Label *m_titleLabel = nullptr;
};

class KRImageTabBarItem : public KRTabBarItem
{
    Q_OBJECT
public:
    explicit KRImageTabBarItem(const QRectF &frame = QRectF());
    platform::ui::ImageView *imageView() const { return m_imageView; }
    void setHighlighted(bool highlighted) override;
    void layoutSubviews() override;
    QSizeF sizeThatFits(const QSizeF &size) const override;

private:
    platform::ui::ImageView *m_imageView = nullptr;
};

class KRTabBarDelegate
{
public:
    virtual ~KRTabBarDelegate() = default;
    virtual void tabBarDidSelectItem(KRTabBar *tabBar, KRTabBarItem *item)
    {
        (void)tabBar;
        (void)item;
    }
};

// Item views side by side in equal widths, one of them selected.
class KRTabBar : public platform::ui::Control
{
    Q_OBJECT
public:
    static constexpr quint64 NotFound = quint64(std::numeric_limits<qint64>::max());

    explicit KRTabBar(const QRectF &frame = QRectF());

    const std::vector<KRTabBarItem *> &items() const { return m_items; }
    // The bar takes the items as its subviews.
    void setItems(const std::vector<KRTabBarItem *> &items);
    KRTabBarItem *selectedItem() const { return m_selectedItem; }
    // Ignored for the selected item or one not among the items.
    virtual void setSelectedItem(KRTabBarItem *item);
    // An index at or beyond the count is ignored.
    void selectItemAtIndex(quint64 index);
    quint64 selectedItemIndex() const;
    bool canReselectItem() const { return m_canReselectItem; }
    void setCanReselectItem(bool can) { m_canReselectItem = can; }
    KRTabBarDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRTabBarDelegate *delegate) { m_delegate = delegate; }
    // Value-changed actions, then the delegate.
    void notifyDelegateDidSelectItem();

    void layoutSubviews() override;

protected:
    struct WithoutSetup
    {
    };
    // For controls that track touches themselves: no tap recogniser.
    KRTabBar(const QRectF &frame, WithoutSetup);
    void setup();
    void choose(KRTabBarItem *item);
    // An item left out of the new list: removed and deleted; a bar whose items are kept by their
    // owners only removes them.
    virtual void discardItem(KRTabBarItem *item);
    KRTabBarItem *itemAtPoint(const QPointF &point) const;

private:
    void tap(platform::ui::GestureRecognizer *recognizer);

    std::vector<KRTabBarItem *> m_items;
    KRTabBarItem *m_selectedItem = nullptr;
    bool m_canReselectItem = false;
    KRTabBarDelegate *m_delegate = nullptr;
};
