/*
 * Shows a content controller's view in a box over the window, with an arrow towards an anchor
 * rectangle, and takes it away again. Presenting nests the content view in a background view and
 * that in an overlay filling the window, then place() works out side, size and frames from the
 * stored anchor and allowed directions. A tap on the overlay goes to tappedOutside(), which asks
 * the delegate and dismisses. The overlay pointer doubles as the visible flag, so it is cleared as
 * soon as a dismissal starts.
 */
#include "PopoverController.h"

#include "Animation.h"
#include "BarButtonItem.h"
#include "ViewController.h"
#include "Window.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace platform::ui {

namespace {
constexpr qreal ScreenMargin = 10;
}

// The box gives up the arrow's height on the arrow's side, and the triangle fills that strip with
// its tip on the edge. The offset shifts the arrow from the centre: in a rect 336 wide, offset -58
// puts the tip at x 110 and the base from 97 to 123. An unknown direction draws a plain box.
void PopoverBackgroundView::drawRect(QPainter &painter, const QRectF &rect)
{
    const qreal h = arrowHeight(), base = arrowBase();
    QRectF box = rect;
    switch (m_direction) {
    case PopoverArrowUp:
        box.setTop(box.top() + h);
        break;
    case PopoverArrowDown:
        box.setBottom(box.bottom() - h);
        break;
    case PopoverArrowLeft:
        box.setLeft(box.left() + h);
        break;
    case PopoverArrowRight:
        box.setRight(box.right() - h);
        break;
    default:
        break;
    }
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    QPolygonF arrow;
    const QPointF c = rect.center();
    switch (m_direction) {
    case PopoverArrowUp:
        arrow << QPointF(c.x() + m_offset - base / 2, box.top() + 1) << QPointF(c.x() + m_offset, rect.top())
              << QPointF(c.x() + m_offset + base / 2, box.top() + 1);
        break;
    case PopoverArrowDown:
        arrow << QPointF(c.x() + m_offset - base / 2, box.bottom() - 1) << QPointF(c.x() + m_offset, rect.bottom())
              << QPointF(c.x() + m_offset + base / 2, box.bottom() - 1);
        break;
    case PopoverArrowLeft:
        arrow << QPointF(box.left() + 1, c.y() + m_offset - base / 2) << QPointF(rect.left(), c.y() + m_offset)
              << QPointF(box.left() + 1, c.y() + m_offset + base / 2);
        break;
    case PopoverArrowRight:
        arrow << QPointF(box.right() - 1, c.y() + m_offset - base / 2) << QPointF(rect.right(), c.y() + m_offset)
              << QPointF(box.right() - 1, c.y() + m_offset + base / 2);
        break;
    default:
        break;
    }
    QPainterPath arrowPath;
    arrowPath.addPolygon(arrow);
    // The arrow's base lies one point inside the box, so the union is one shape and no outline
    // runs between them.
    path = path.united(arrowPath);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(Qt::white);
    painter.drawPath(path);
}

// Covers the window: takes taps outside the box, lets pass-through views have theirs.
class PopoverController::Overlay : public View
{
public:
    explicit Overlay(PopoverController *owner)
        : m_owner(owner)
    {
        setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    }

    // The box and its content win over a pass-through view beneath them, since those are looked at
    // only when the hit is the overlay itself. The overlay fills the window, so its point serves
    // as a window point. Views that were deleted or aren't in a window are skipped.
    View *hitTest(const QPointF &point) override
    {
        View *hit = View::hitTest(point);
        if (hit != this)
            return hit;
        for (const auto &v : m_owner->m_passthrough)
            if (v && v->window() && v->bounds().contains(v->convertPointFromView(point, nullptr)))
                return nullptr;
        return this;
    }
    void touchesBegan(const Touch &) override { }
    void touchesMoved(const Touch &) override { }
    void touchesEnded(const Touch &) override { m_owner->tappedOutside(); }

private:
    PopoverController *m_owner;
};

PopoverController::PopoverController(const std::shared_ptr<ViewController> &content)
    : m_content(content)
{ }

PopoverController::~PopoverController()
{
    // Still set only when no dismissal has started; after one, the finish callback holds what it
    // needs and cleans up by itself. The content's view is taken out before the overlay it sits in
    // is deleted.
    if (m_overlay) {
        if (m_content && m_content->isViewLoaded())
            m_content->view()->removeFromSuperview();
        delete m_overlay.data();
    }
}

QSizeF PopoverController::popoverContentSize() const
{
    // The first size that isn't empty wins, and one side of zero is enough to be empty: 300 by 0
    // falls through to the content's own sizes.
    if (!m_contentSize.isEmpty())
        return m_contentSize;
    if (m_content && !m_content->preferredContentSize().isEmpty())
        return m_content->preferredContentSize();
    if (m_content && !m_content->contentSizeForViewInPopover().isEmpty())
        return m_content->contentSizeForViewInPopover();
    return QSizeF(320, 480);
}

void PopoverController::setPopoverContentSize(const QSizeF &size, bool animated)
{
    m_contentSize = size;
    if (!m_overlay)
        return;
    if (animated)
        Animation::animate(Animation::DefaultDuration, [this] { place(); });
    else
        place();
}

void PopoverController::setContentViewController(const std::shared_ptr<ViewController> &content, bool)
{
    if (content == m_content)
        return;
    const bool shown = isPopoverVisible();
    if (shown && m_content) {
        // Each view changes places between its controller's begin and end calls. place() comes
        // before the end of the new one, so its view has its frame by then.
        m_content->beginAppearanceTransition(false, false);
        m_content->view()->removeFromSuperview();
        m_content->endAppearanceTransition();
    }
    m_content = content;
    if (shown && m_content) {
        m_content->beginAppearanceTransition(true, false);
        m_background->addSubview(m_content->view());
        place();
        m_content->endAppearanceTransition();
    }
}

void PopoverController::setPassthroughViews(const std::vector<View *> &views)
{
    m_passthrough.clear();
    for (View *v : views)
        m_passthrough.emplace_back(v);
}

View *PopoverController::popoverView() const
{
    return m_background;
}

void PopoverController::presentPopoverFromBarButtonItem(BarButtonItem *item, unsigned arrowDirections, bool animated)
{
    View *view = item ? item->shownView() : nullptr;
    if (!view) {
        qWarning("platform::ui: a popover from a bar button item that is not shown");
        return;
    }
    presentPopoverFromRect(view->bounds(), view, arrowDirections, animated);
}

void PopoverController::presentPopoverFromRect(const QRectF &rect, View *view, unsigned arrowDirections, bool animated)
{
    Window *window = view ? view->window() : Window::keyWindow();
    if (!window || !m_content)
        return;
    // Kept in window coordinates because place() runs again later, without the view. With no view
    // given, the rectangle is taken to be in them already.
    m_anchor = view ? view->convertRectToView(rect, nullptr) : rect;
    // A mask with none of the four directions allows all of them, so place() always has a side to
    // choose.
    m_allowed = arrowDirections & PopoverArrowAny ? arrowDirections : PopoverArrowAny;
    const bool wasShown = isPopoverVisible();
    // Presenting again while visible builds nothing and repeats no appearance calls; the box just
    // moves to the new anchor.
    if (!wasShown) {
        auto *overlay = new Overlay(this);
        overlay->setFrame(window->bounds());
        m_background = m_backgroundFactory ? m_backgroundFactory() : nullptr;
        if (!m_background)
            m_background = new PopoverBackgroundView;
        overlay->addSubview(m_background);
        m_overlay = overlay;
        m_content->beginAppearanceTransition(true, animated);
        m_background->addSubview(m_content->view());
        window->addOverlay(overlay);
    }
    place();
    m_content->view()->layoutIfNeeded();
    if (wasShown)
        return;
    // The content that began appearing ends it, even when the controller is gone by then.
    auto done = [content = m_content](bool) { content->endAppearanceTransition(); };
    if (animated) {
        m_background->setAlpha(0);
        View *background = m_background;
        Animation::animate(
            Animation::DefaultDuration, [background] { background->setAlpha(1); }, done);
    } else {
        done(true);
    }
}

// Takes content size plus insets as the box, picks a side, then sets the frames. Example: window
// 1024 by 768, anchor 40 by 30 at (100, 50), content 320 by 480, default background. The box is
// 336 by 496 and the room below is 758 - 80 - 13 = 665, so the arrow points up. The frame starts
// at x -48, slides to 10, and is 509 high with the arrow.
void PopoverController::place()
{
    if (!m_overlay || !m_background)
        return;
    const QRectF area = m_overlay->bounds().adjusted(ScreenMargin, ScreenMargin, -ScreenMargin, -ScreenMargin);
    const EdgeInsets insets = m_background->contentViewInsets();
    const qreal arrow = m_background->arrowHeight();
    const QSizeF content = popoverContentSize();
    const QSizeF box(
        content.width() + insets.left() + insets.right(), content.height() + insets.top() + insets.bottom());
    struct Option
    {
        PopoverArrowDirection direction;
        qreal room;
    };
    const Option options[] = {
        { PopoverArrowUp, area.bottom() - m_anchor.bottom() - arrow },
        { PopoverArrowDown, m_anchor.top() - area.top() - arrow },
        { PopoverArrowLeft, area.right() - m_anchor.right() - arrow },
        { PopoverArrowRight, m_anchor.left() - area.left() - arrow },
    };
    // The first allowed side with room, else the allowed side with the most room.
    const Option *chosen = nullptr;
    for (const Option &o : options) {
        if (!(m_allowed & o.direction))
            continue;
        const bool vertical = o.direction == PopoverArrowUp || o.direction == PopoverArrowDown;
        if (o.room >= (vertical ? box.height() : box.width())) {
            chosen = &o;
            break;
        }
        if (!chosen || o.room > chosen->room)
            chosen = &o;
    }
    m_direction = chosen->direction;
    const bool vertical = m_direction == PopoverArrowUp || m_direction == PopoverArrowDown;
    // A box too big for the chosen side shrinks to the room there: 496 high with 300 of room
    // becomes 300.
    QSizeF size = box;
    if (vertical)
        size.setHeight(std::min(box.height(), std::max<qreal>(0, chosen->room)));
    else
        size.setWidth(std::min(box.width(), std::max<qreal>(0, chosen->room)));
    size = size.boundedTo(area.size());
    QRectF frame;
    const QPointF c = m_anchor.center();
    switch (m_direction) {
    case PopoverArrowUp:
        frame = QRectF(c.x() - size.width() / 2, m_anchor.bottom(), size.width(), size.height() + arrow);
        break;
    case PopoverArrowDown:
        frame = QRectF(
            c.x() - size.width() / 2, m_anchor.top() - size.height() - arrow, size.width(), size.height() + arrow);
        break;
    case PopoverArrowLeft:
        frame = QRectF(m_anchor.right(), c.y() - size.height() / 2, size.width() + arrow, size.height());
        break;
    default:
        frame = QRectF(
            m_anchor.left() - size.width() - arrow, c.y() - size.height() / 2, size.width() + arrow, size.height());
        break;
    }
    // Slide along the side to stay on screen; the arrow keeps pointing at the anchor.
    if (vertical)
        frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
    else
        frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
    m_background->setArrowDirection(m_direction);
    // Makes up for the slide: the anchor's centre at 120 less the frame's centre at 178 gives -58.
    m_background->setArrowOffset(vertical ? c.x() - frame.center().x() : c.y() - frame.center().y());
    m_background->setFrame(frame);
    // The insets apply to the box alone, so the arrow's strip comes off too: 509 - 16 - 13 gives
    // the content its 480 back.
    QRectF inner = QRectF(QPointF(), frame.size()).marginsRemoved(insets);
    switch (m_direction) {
    case PopoverArrowUp:
        inner.translate(0, arrow);
        inner.setHeight(inner.height() - arrow);
        break;
    case PopoverArrowDown:
        inner.setHeight(inner.height() - arrow);
        break;
    case PopoverArrowLeft:
        inner.translate(arrow, 0);
        inner.setWidth(inner.width() - arrow);
        break;
    default:
        inner.setWidth(inner.width() - arrow);
        break;
    }
    m_content->view()->setFrame(inner);
}

void PopoverController::tappedOutside()
{
    // Only an explicit false keeps the popover open; an unset answer compares unequal to false and
    // lets it close.
    if (m_delegate && m_delegate->popoverControllerShouldDismissPopover(this) == false)
        return;
    // The appearance calls made while dismissing may destroy this controller, so it is checked
    // before the delegate is told.
    QPointer<PopoverController> self(this);
    dismissPopoverAnimated(false);
    if (self && m_delegate)
        m_delegate->popoverControllerDidDismissPopover(this);
}

void PopoverController::dismissPopoverAnimated(bool animated)
{
    if (!m_overlay)
        return;
    QPointer<View> overlay = m_overlay;
    // Cleared first, so the popover counts as hidden during the fade and a second dismissal
    // returns early.
    m_overlay = nullptr;
    auto content = m_content;
    content->beginAppearanceTransition(false, animated);
    // Captures the overlay and content rather than this controller, which may be gone when the
    // fade ends.
    auto finish = [overlay, content](bool) {
        if (content->isViewLoaded())
            content->view()->removeFromSuperview();
        content->endAppearanceTransition();
        if (overlay) {
            overlay->removeFromSuperview();
            // A tap gets here from the overlay's own touch handler, so the overlay must outlive
            // the call.
            overlay->deleteLater();
        }
    };
    if (animated && m_background) {
        View *background = m_background;
        Animation::animate(
            Animation::DefaultDuration, [background] { background->setAlpha(0); }, finish);
    } else {
        if (overlay)
            overlay->removeFromSuperview();
        finish(true);
    }
}

} // namespace platform::ui
