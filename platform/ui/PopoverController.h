#pragma once

#include "View.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

class BarButtonItem;
class PopoverController;
class ViewController;

enum PopoverArrowDirection : unsigned {
    PopoverArrowUp = 1 << 0,
    PopoverArrowDown = 1 << 1,
    PopoverArrowLeft = 1 << 2,
    PopoverArrowRight = 1 << 3,
    PopoverArrowAny = 0xF,
    PopoverArrowUnknown = 0xFFFFFFFF,
};

// The frame around a popover's content: an arrow on one side pointing at the anchor. Subclasses
// draw their own; the popover asks them for the arrow's size and the content insets.
class PopoverBackgroundView : public View
{
    Q_OBJECT

public:
    PopoverBackgroundView() = default;

    virtual qreal arrowHeight() const { return 13; }
    virtual qreal arrowBase() const { return 26; }
    virtual EdgeInsets contentViewInsets() const { return EdgeInsets(8, 8, 8, 8); }

    PopoverArrowDirection arrowDirection() const { return m_direction; }
    virtual void setArrowDirection(PopoverArrowDirection direction)
    {
        m_direction = direction;
        setNeedsLayout();
        update();
    }
    // The arrow's distance from the middle of its side.
    qreal arrowOffset() const { return m_offset; }
    virtual void setArrowOffset(qreal offset)
    {
        m_offset = offset;
        setNeedsLayout();
        update();
    }

    void drawRect(QPainter &painter, const QRectF &rect) override;

private:
    PopoverArrowDirection m_direction = PopoverArrowUp;
    qreal m_offset = 0;
};

class PopoverControllerDelegate
{
public:
    virtual ~PopoverControllerDelegate() = default;
    virtual std::optional<bool> popoverControllerShouldDismissPopover(PopoverController *) { return std::nullopt; }
    // Only a dismissal by a tap outside is told.
    virtual void popoverControllerDidDismissPopover(PopoverController *) { }
};

// A controller's view in a box with an arrow pointing at a rectangle, over the window. A tap outside
// the box dismisses it, unless it lands on one of the pass-through views, which get the touch.
class PopoverController : public QObject
{
    Q_OBJECT

public:
    using BackgroundFactory = std::function<PopoverBackgroundView *()>;

    explicit PopoverController(const std::shared_ptr<ViewController> &content);
    ~PopoverController() override;

    ViewController *contentViewController() const { return m_content.get(); }
    void setContentViewController(const std::shared_ptr<ViewController> &content, bool animated = false);
    QSizeF popoverContentSize() const;
    void setPopoverContentSize(const QSizeF &size, bool animated = false);
    const std::vector<QPointer<View>> &passthroughViews() const { return m_passthrough; }
    void setPassthroughViews(const std::vector<View *> &views);
    // Makes the background views (the default draws a white rounded box).
    void setPopoverBackgroundViewFactory(BackgroundFactory factory) { m_backgroundFactory = std::move(factory); }
    PopoverControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(PopoverControllerDelegate *delegate) { m_delegate = delegate; }

    void presentPopoverFromRect(const QRectF &rect, View *view, unsigned arrowDirections, bool animated);
    void presentPopoverFromBarButtonItem(BarButtonItem *item, unsigned arrowDirections, bool animated);
    void dismissPopoverAnimated(bool animated);
    bool isPopoverVisible() const { return m_overlay != nullptr; }
    PopoverArrowDirection popoverArrowDirection() const { return m_direction; }
    // The box on screen, for tests.
    View *popoverView() const;

    // A tap outside the box (called by the overlay).
    void tappedOutside();

private:
    class Overlay;
    void place();

    std::shared_ptr<ViewController> m_content;
    QSizeF m_contentSize;
    std::vector<QPointer<View>> m_passthrough;
    BackgroundFactory m_backgroundFactory;
    PopoverControllerDelegate *m_delegate = nullptr;
    QPointer<View> m_overlay;
    QPointer<PopoverBackgroundView> m_background;
    QRectF m_anchor; // window coordinates
    unsigned m_allowed = PopoverArrowAny;
    PopoverArrowDirection m_direction = PopoverArrowUnknown;
};

} // namespace platform::ui
