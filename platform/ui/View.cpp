/*
 * Builds a view tree on top of QWidget, where each view keeps its own fractional frame, bounds
 * origin, alpha and ordered subview list and pushes the outcome into the widget. insertAt and
 * removeFromSuperview keep that list, the Qt parent and the move notifications in step. Layout is
 * requested by a flag and a posted event, then runs from superviews down to subviews. Hit testing
 * and coordinate conversion work from the stored frames, not from widget geometry, so a running
 * animation does not affect them. Frame and alpha setters report to the animation service while it
 * records and otherwise cancel a running animation of that value.
 */
#include "View.h"

#include "Animation.h"
#include "GestureRecognizer.h"
#include "TextField.h"
#include "ViewController.h"
#include "Window.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>

#include <algorithm>

namespace platform::ui {

namespace {

// Shares a flexible change among the flexible parts of one axis, in proportion to their sizes
// (equally when they are all zero).
void distribute(qreal delta, bool flexA, qreal &a, bool flexB, qreal &b, bool flexC, qreal &c)
{
    const int count = int(flexA) + int(flexB) + int(flexC);
    if (count == 0 || delta == 0)
        return;
    const qreal total = (flexA ? a : 0) + (flexB ? b : 0) + (flexC ? c : 0);
    // For a delta of 100 and flexible parts of 50 and 150, the shares are 25 and 75. A total of
    // zero or less cannot give proportions, so the flexible parts then get equal shares.
    auto share
        = [&](bool flex, qreal value) { return !flex ? 0 : (total > 0 ? delta * value / total : delta / count); };
    const qreal da = share(flexA, a), db = share(flexB, b), dc = share(flexC, c);
    a += da;
    b += db;
    c += dc;
}

} // namespace

QPointF Touch::locationInView(const View *view) const
{
    // The null argument to the conversion stands for window coordinates.
    return view ? view->convertPointFromView(windowLocation, nullptr) : windowLocation;
}

QPointF Touch::previousLocationInView(const View *view) const
{
    return view ? view->convertPointFromView(previousWindowLocation, nullptr) : previousWindowLocation;
}

View::View(const QRectF &frame)
    : QWidget(nullptr)
    , m_frame(frame)
{
    // Qt is kept from filling the background because paintEvent draws it, with rounded corners and
    // transparency where set.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    applyGeometry();
}

View::~View()
{
    for (const auto &recognizer : m_recognizers)
        recognizer->m_view = nullptr;
    // The QWidget destructor deletes child widgets after this body, when m_subviews no longer
    // exists. Clearing their back pointers stops the children's own destructors from editing that
    // list.
    for (View *sub : m_subviews)
        sub->m_superview = nullptr;
    m_subviews.clear();
    // A view deleted while still in a tree takes itself out, so the superview is not left with a
    // dangling pointer. No move or removal hooks run on this path.
    if (m_superview) {
        auto &list = m_superview->m_subviews;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        m_superview = nullptr;
    }
    if (m_controller)
        m_controller->viewWasDestroyed(this);
}

void View::setFrame(const QRectF &frame)
{
    // While recording, the old and new frames go to the animation service, and an unchanged frame
    // is ignored. Outside recording, a direct set drops a running frame animation, which would
    // otherwise go on overriding the new value.
    if (Animation::isRecording() && frame != m_frame)
        Animation::recordFrame(this, m_frame, frame);
    else if (isAnimatingFrame() && !Animation::isRecording())
        Animation::removeFrame(this);
    const QSizeF oldSize = m_frame.size();
    m_frame = frame;
    applyGeometry();
    // A pure move needs no new layout, since subviews are placed relative to this view. The old
    // size was saved above because autoresizing needs both sizes.
    if (oldSize != frame.size()) {
        if (m_autoresizesSubviews)
            autoresizeSubviews(oldSize);
        setNeedsLayout();
    }
    emit frameChanged(m_frame);
}

void View::setBounds(const QRectF &bounds)
{
    const QPointF origin = bounds.topLeft();
    // Moving the origin scrolls the content: the stored frames of the subviews stay the same and
    // only their widgets are placed anew.
    if (origin != m_boundsOrigin) {
        m_boundsOrigin = origin;
        placeSubviews();
        update();
    }
    if (bounds.size() != m_frame.size()) {
        // Resizing through the bounds keeps the centre: a frame of (0, 0, 100, 100) given a 60 by
        // 60 size becomes (20, 20, 60, 60).
        const QPointF c = center();
        setFrame(QRectF(c.x() - bounds.width() / 2, c.y() - bounds.height() / 2, bounds.width(), bounds.height()));
    }
}

void View::setCenter(const QPointF &c)
{
    setFrame(QRectF(c.x() - m_frame.width() / 2, c.y() - m_frame.height() / 2, m_frame.width(), m_frame.height()));
}

void View::setTransform(const QTransform &transform)
{
    m_transform = transform;
    update();
}

void View::setPresentationFrame(const std::optional<QRectF> &frame)
{
    // Only the displayed geometry follows this value; m_frame keeps the target, so layout and hit
    // testing already see the end of the animation.
    m_presentationFrame = frame;
    applyGeometry();
}

void View::setPresentationAlpha(const std::optional<qreal> &alpha)
{
    m_presentationAlpha = alpha;
    applyAlpha();
}

void View::setDrawingOutsets(const QMarginsF &outsets)
{
    if (outsets == m_drawingOutsets)
        return;
    m_drawingOutsets = outsets;
    applyGeometry();
    // The left and top outsets shift this widget's corner away from the frame's corner, so the
    // subview widgets must be moved by the same amount to stay put on screen.
    placeSubviews();
    update();
}

void View::applyGeometry()
{
    // The outsets enlarge the widget beyond the frame, giving paintEvent room to draw outside it.
    // Subtracting the superview's bounds origin applies its scrolling: a frame at y 120 under an
    // origin of 100 lands at 20.
    const QRectF f = presentationFrame().marginsAdded(m_drawingOutsets);
    const QPointF origin = m_superview ? f.topLeft() - m_superview->m_boundsOrigin
            + QPointF(m_superview->m_drawingOutsets.left(), m_superview->m_drawingOutsets.top())
                                       : f.topLeft();
    const int x = qRound(origin.x()), y = qRound(origin.y());
    // Both edges are rounded and the size is their difference, so neighbours meet without gap or
    // overlap. From x 10.4 with width 20.3 the edges are 10 and 31, giving width 21, and a view
    // starting at 30.7 also begins at 31.
    const int w = std::max(0, qRound(origin.x() + f.width()) - x), h = std::max(0, qRound(origin.y() + f.height()) - y);
    // A widget that is its own window is only resized; its position on the screen is left alone.
    if (isWindow())
        resize(w, h);
    else
        setGeometry(x, y, w, h);
}

void View::placeSubviews()
{
    for (View *sub : m_subviews)
        sub->applyGeometry();
}

void View::applyAlpha()
{
    const qreal a = presentationAlpha();
    // At full opacity the effect is removed, not set to 1, since Qt draws a widget with an effect
    // through an intermediate pixmap.
    if (a >= 1) {
        if (m_opacity) {
            setGraphicsEffect(nullptr); // deletes the effect
            m_opacity = nullptr;
        }
        return;
    }
    if (!m_opacity) {
        m_opacity = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(m_opacity);
    }
    m_opacity->setOpacity(std::max<qreal>(0, a));
}

void View::autoresizeSubviews(const QSizeF &oldSize)
{
    const QSizeF newSize = m_frame.size();
    for (View *sub : m_subviews) {
        const unsigned mask = sub->m_autoresizingMask;
        if (mask == AutoresizingNone)
            continue;
        QRectF f = sub->m_frame;
        // Each axis is split into leading margin, size and trailing margin measured against the
        // old size. When the superview grows from 100 to 200, a subview at 10 with width 80 and
        // only flexible width becomes 180 wide, with both margins still 10.
        qreal left = f.x(), width = f.width(), right = oldSize.width() - f.right();
        distribute(newSize.width() - oldSize.width(), mask & FlexibleLeftMargin, left, mask & FlexibleWidth, width,
            mask & FlexibleRightMargin, right);
        qreal top = f.y(), height = f.height(), bottom = oldSize.height() - f.bottom();
        distribute(newSize.height() - oldSize.height(), mask & FlexibleTopMargin, top, mask & FlexibleHeight, height,
            mask & FlexibleBottomMargin, bottom);
        // Going through setFrame carries the change on to deeper subviews and lets a recording
        // animation pick it up. Shrinking stops at zero size.
        sub->setFrame(QRectF(left, top, std::max<qreal>(0, width), std::max<qreal>(0, height)));
    }
}

void View::layoutSubviews() { }

void View::setNeedsLayout()
{
    m_needsLayout = true;
    // One posted event covers any number of requests. Without an application object only the flag
    // is set, and insertAt posts the event later.
    if (!m_layoutPosted && QCoreApplication::instance()) {
        m_layoutPosted = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
}

void View::layoutIfNeeded()
{
    if (m_needsLayout) {
        // Cleared before the callbacks, so a request made during layout is kept and leads to
        // another pass.
        m_needsLayout = false;
        QPointer<ViewController> controller = m_controller;
        if (controller)
            controller->viewWillLayoutSubviews();
        layoutSubviews();
        if (controller)
            controller->viewDidLayoutSubviews();
    }
    // Iterates over a copy because a subview's layout may change m_subviews. The descent happens
    // even if this view was clean, as a deeper view may be waiting.
    const std::vector<View *> subs = m_subviews;
    for (View *sub : subs) {
        QPointer<View> guard(sub);
        if (guard)
            guard->layoutIfNeeded();
    }
}

bool View::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // Reset before laying out, so that requests made during the pass can post a new event.
        m_layoutPosted = false;
        // Lay out from the topmost view that waits, so superviews place subviews first.
        View *top = this;
        for (View *v = m_superview; v; v = v->m_superview)
            if (v->m_needsLayout)
                top = v;
        // Waiting views further down are handled in this pass too; their own events still arrive
        // and find the flags cleared.
        top->layoutIfNeeded();
        return true;
    }
    return QWidget::event(event);
}

QSizeF View::sizeThatFits(const QSizeF &) const
{
    return m_frame.size();
}

void View::sizeToFit()
{
    const QSizeF size = sizeThatFits(m_frame.size());
    setFrame(QRectF(m_frame.topLeft(), size));
}

void View::addSubview(View *view)
{
    insertAt(view, int(m_subviews.size()));
}

void View::insertSubview(View *view, int index)
{
    insertAt(view, index);
}

void View::insertSubviewAbove(View *view, View *sibling)
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    // An unknown sibling puts the view on top here, and at the bottom in insertSubviewBelow.
    insertAt(view, it == m_subviews.end() ? int(m_subviews.size()) : int(it - m_subviews.begin()) + 1);
}

void View::insertSubviewBelow(View *view, View *sibling)
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    insertAt(view, it == m_subviews.end() ? 0 : int(it - m_subviews.begin()));
}

void View::bringSubviewToFront(View *view)
{
    // back() is valid because a view whose superview is this one is in the list, so the list is
    // not empty.
    if (view && view->m_superview == this && m_subviews.back() != view)
        insertAt(view, int(m_subviews.size()));
}

void View::sendSubviewToBack(View *view)
{
    if (view && view->m_superview == this && m_subviews.front() != view)
        insertAt(view, 0);
}

void View::insertAt(View *view, int index)
{
    // Refuses a null view, the view itself and any of its ancestors, which would close the tree
    // into a loop that the walks up m_superview never leave.
    if (!view || view == this || isDescendantOfView(view))
        return;
    // Both windows are looked up before the tree changes, since window() follows the superview
    // chain.
    Window *oldWindow = view->window();
    Window *newWindow = window();
    if (view->m_superview == this) {
        // Moving within the same superview keeps it in the window.
        auto &list = m_subviews;
        const int old = int(std::find(list.begin(), list.end(), view) - list.begin());
        list.erase(list.begin() + old);
        // Erasing shifts later positions down by one. Moving A to index 3 in A, B, C leaves B, C,
        // and the index becomes 2, the end.
        if (index > old)
            --index;
    } else {
        view->willMoveToSuperview(this);
        if (oldWindow != newWindow)
            view->notifyWindowChange(oldWindow, newWindow, false);
        // The old superview is updated directly instead of through removeFromSuperview, so the
        // view gets one move from window to window without passing through no window.
        if (view->m_superview) {
            view->m_superview->willRemoveSubview(view);
            auto &list = view->m_superview->m_subviews;
            list.erase(std::remove(list.begin(), list.end(), view), list.end());
        }
        view->m_superview = this;
        view->setParent(this);
    }
    // Also bounds the index that insertSubview passes on unchecked from its caller.
    index = std::clamp(index, 0, int(m_subviews.size()));
    m_subviews.insert(m_subviews.begin() + index, view);
    // Qt stacks later siblings above earlier ones.
    if (index + 1 < int(m_subviews.size()))
        view->stackUnder(m_subviews[index + 1]);
    else
        view->raise();
    // The widget position depends on the new superview's bounds origin and outsets, so it is
    // worked out again after linking.
    view->applyGeometry();
    // Qt hides a widget when its parent changes, so the view's own hidden flag is applied again
    // here.
    view->QWidget::setVisible(!view->m_hidden);
    if (view->isAnimatingFrame() || view->needsLayout())
        view->setNeedsLayout();
    if (!view->m_layoutPosted && view->m_needsLayout)
        view->setNeedsLayout();
    if (view->m_superview == this && oldWindow != newWindow) {
        view->didMoveToSuperview();
        view->notifyWindowChange(oldWindow, newWindow, true);
    } else {
        view->didMoveToSuperview();
    }
    didAddSubview(view);
}

void View::removeFromSuperview()
{
    View *parent = m_superview;
    if (!parent)
        return;
    Window *oldWindow = window();
    // The "will" hooks run while the view is still linked and the "did" hooks after it is
    // detached, so overrides can look at the tree before and after.
    willMoveToSuperview(nullptr);
    if (oldWindow)
        notifyWindowChange(oldWindow, nullptr, false);
    parent->willRemoveSubview(this);
    auto &list = parent->m_subviews;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_superview = nullptr;
    QWidget::setVisible(false);
    // The view now has no Qt parent, so from here on nothing in the tree deletes it; the caller
    // must keep or delete it. m_hidden is untouched, and insertAt restores the visibility from it.
    setParent(nullptr);
    didMoveToSuperview();
    if (oldWindow)
        notifyWindowChange(oldWindow, nullptr, true);
}

void View::notifyWindowChange(Window *from, Window *to, bool did)
{
    if (from == to)
        return;
    if (did)
        didMoveToWindow();
    else
        willMoveToWindow(to);
    // A hook may add or remove subviews, so the loop runs over a copy. Each view is told before
    // its subviews.
    const std::vector<View *> subs = m_subviews;
    for (View *sub : subs)
        sub->notifyWindowChange(from, to, did);
}

Window *View::window() const
{
    const View *v = this;
    while (v->m_superview)
        v = v->m_superview;
    // Only a root that is a Window counts; a detached tree gives null.
    return const_cast<Window *>(dynamic_cast<const Window *>(v));
}

bool View::isDescendantOfView(const View *view) const
{
    // A view counts as its own descendant.
    for (const View *v = this; v; v = v->m_superview)
        if (v == view)
            return true;
    return false;
}

View *View::viewWithTag(int tag)
{
    // Searches depth first, this view before its subviews, and returns the first match when tags
    // repeat.
    if (m_tag == tag)
        return this;
    for (View *sub : m_subviews)
        if (View *found = sub->viewWithTag(tag))
            return found;
    return nullptr;
}

// These hooks do nothing by default; insertAt and removeFromSuperview call them around each
// change.
void View::willMoveToSuperview(View *) { }
void View::didMoveToSuperview() { }
void View::willMoveToWindow(Window *) { }
void View::didMoveToWindow() { }
void View::didAddSubview(View *) { }
void View::willRemoveSubview(View *) { }

void View::setHidden(bool hidden)
{
    m_hidden = hidden;
    // Without a parent, showing the widget would open it as a separate window, so only the flag is
    // stored until the view is inserted.
    if (parentWidget())
        QWidget::setVisible(!hidden);
}

void View::setAlpha(qreal alpha)
{
    alpha = std::clamp<qreal>(alpha, 0, 1);
    if (Animation::isRecording() && alpha != m_alpha)
        Animation::recordAlpha(this, m_alpha, alpha);
    else if (isAnimatingAlpha() && !Animation::isRecording())
        Animation::removeAlpha(this);
    m_alpha = alpha;
    applyAlpha();
}

void View::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void View::setContentMode(ContentMode mode)
{
    m_contentMode = mode;
    update();
}

QColor View::tintColor() const
{
    // The nearest valid colour up the tree wins, so setting one on a container reaches subviews
    // without their own; blue is the fallback.
    for (const View *v = this; v; v = v->m_superview)
        if (v->m_tintColor.isValid())
            return v->m_tintColor;
    return QColor(0, 122, 255);
}

void View::setTintColor(const QColor &color)
{
    m_tintColor = color;
    update();
}

void View::setCornerRadius(qreal radius)
{
    m_cornerRadius = std::max<qreal>(0, radius);
    update();
}

void View::setBorderWidth(qreal width)
{
    m_borderWidth = std::max<qreal>(0, width);
    update();
}

void View::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    update();
}

void View::drawRect(QPainter &, const QRectF &) { }

void View::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Moves the origin past the outsets, so (0, 0) is the frame's corner in all drawing below.
    painter.translate(m_drawingOutsets.left(), m_drawingOutsets.top());
    painter.setRenderHint(QPainter::Antialiasing, m_cornerRadius > 0);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF r(QPointF(0, 0), m_frame.size());
    // The shadow is the view's shape shifted by the offset, without blur, and painted first so the
    // background covers it. The part beyond the frame shows only where drawing outsets leave room.
    if (m_shadowColor.isValid() && m_shadowColor.alpha() > 0 && !m_shadowOffset.isNull()) {
        QPainterPath shadow;
        shadow.addRoundedRect(
            r.translated(m_shadowOffset.width(), m_shadowOffset.height()), m_cornerRadius, m_cornerRadius);
        painter.fillPath(shadow, m_shadowColor);
    }
    if (m_backgroundColor.isValid() && m_backgroundColor.alpha() > 0) {
        if (m_cornerRadius > 0) {
            QPainterPath path;
            path.addRoundedRect(r, m_cornerRadius, m_cornerRadius);
            painter.fillPath(path, m_backgroundColor);
        } else {
            painter.fillRect(r, m_backgroundColor);
        }
    }
    painter.save();
    // drawRect works in bounds coordinates, so scrolled content is shifted here. Save and restore
    // keep this shift and any painter changes made in drawRect away from the border.
    painter.translate(-m_boundsOrigin);
    drawRect(painter, bounds());
    painter.restore();
    if (m_borderWidth > 0) {
        QPen pen(m_borderColor, m_borderWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the outline moves in by half the width: a border of 2
        // covers the outer 2 units and stays inside the frame.
        const qreal h = m_borderWidth / 2;
        painter.drawRoundedRect(r.adjusted(h, h, -h, -h), m_cornerRadius, m_cornerRadius);
    }
}

View *View::hitTest(const QPointF &point)
{
    // A point outside this view ends the search before its subviews are asked, so parts of a
    // subview that stick out cannot be hit.
    if (m_hidden || !m_userInteractionEnabled || m_alpha < 0.01 || !pointInside(point))
        return nullptr;
    // Runs from the last subview back because later ones are stacked on top.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        View *sub = *it;
        // Converts into the subview's own coordinates: (25, 40) with a frame at (20, 30) and a
        // bounds origin of (0, 100) becomes (5, 110).
        const QPointF p = point - sub->m_frame.topLeft() + sub->m_boundsOrigin;
        if (View *hit = sub->hitTest(p))
            return hit;
    }
    return this;
}

bool View::pointInside(const QPointF &point) const
{
    return bounds().contains(point);
}

View *View::nextResponderView() const
{
    return m_superview;
}

void View::touchesBegan(const Touch &touch)
{
    // An unhandled touch climbs from view to view until an override keeps it or the root is
    // reached. The three handlers below work the same way.
    if (View *next = nextResponderView())
        next->touchesBegan(touch);
}

void View::touchesMoved(const Touch &touch)
{
    if (View *next = nextResponderView())
        next->touchesMoved(touch);
}

void View::touchesEnded(const Touch &touch)
{
    if (View *next = nextResponderView())
        next->touchesEnded(touch);
}

void View::touchesCancelled(const Touch &touch)
{
    if (View *next = nextResponderView())
        next->touchesCancelled(touch);
}

void View::addGestureRecognizer(GestureRecognizer *recognizer)
{
    if (!recognizer)
        return;
    if (recognizer->m_view && recognizer->m_view != this) {
        recognizer->m_view->removeGestureRecognizer(recognizer);
    }
    // Adding the same recognizer twice must do nothing, or two owning entries would delete it
    // twice.
    for (const auto &r : m_recognizers)
        if (r.get() == recognizer)
            return;
    recognizer->m_view = this;
    m_recognizers.emplace_back(recognizer);
}

void View::removeGestureRecognizer(GestureRecognizer *recognizer)
{
    auto it = std::find_if(
        m_recognizers.begin(), m_recognizers.end(), [&](const auto &r) { return r.get() == recognizer; });
    if (it == m_recognizers.end())
        return;
    // Ownership is given up before the entry is erased, which would otherwise delete the
    // recognizer at once. deleteLater allows removal from within the recognizer's own callback.
    it->release();
    m_recognizers.erase(it);
    recognizer->m_view = nullptr;
    recognizer->deleteLater();
}

std::vector<GestureRecognizer *> View::gestureRecognizers() const
{
    std::vector<GestureRecognizer *> list;
    for (const auto &r : m_recognizers)
        list.push_back(r.get());
    return list;
}

bool View::endEditing(bool force)
{
    // Text fields are asked to give up the focus (force: told, whatever their delegate says).
    bool ended = true;
    // An explicit stack walks this view and its whole subtree, so several editing fields are each
    // asked.
    std::vector<View *> pending { this };
    while (!pending.empty()) {
        View *v = pending.back();
        pending.pop_back();
        if (auto *field = dynamic_cast<TextField *>(v); field && field->isEditing()) {
            if (!field->resignFirstResponder()) {
                if (force) {
                    TextFieldDelegate *delegate = field->delegate();
                    // With the delegate taken away it cannot refuse the second attempt; it is put
                    // back afterwards.
                    field->setDelegate(nullptr);
                    field->resignFirstResponder();
                    field->setDelegate(delegate);
                } else {
                    ended = false;
                }
            }
        }
        for (View *sub : v->m_subviews)
            pending.push_back(sub);
    }
    QWidget *focus = QApplication::focusWidget();
    // Qt's focus is cleared only if no field refused and the focused widget lies in this subtree.
    if (ended && focus && (focus == this || isAncestorOf(focus)))
        focus->clearFocus();
    return ended;
}

QPointF View::toWindow(const QPointF &point) const
{
    QPointF p = point;
    // Stops before the root, whose coordinates are the window's. With no scrolling, (5, 5) in a
    // view at (10, 20) under the root gives (15, 25).
    for (const View *v = this; v->m_superview; v = v->m_superview)
        p = p - v->m_boundsOrigin + v->m_frame.topLeft();
    return p;
}

QPointF View::fromWindow(const QPointF &point) const
{
    std::vector<const View *> chain;
    for (const View *v = this; v->m_superview; v = v->m_superview)
        chain.push_back(v);
    QPointF p = point;
    // Undoes toWindow step by step, from the outermost view inwards.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = p - (*it)->m_frame.topLeft() + (*it)->m_boundsOrigin;
    return p;
}

QPointF View::convertPointToView(const QPointF &point, const View *view) const
{
    const QPointF w = toWindow(point);
    return view ? view->fromWindow(w) : w;
}

QPointF View::convertPointFromView(const QPointF &point, const View *view) const
{
    const QPointF w = view ? view->toWindow(point) : point;
    return fromWindow(w);
}

QRectF View::convertRectToView(const QRectF &rect, const View *view) const
{
    // Conversion only shifts points, so the size carries over unchanged.
    return QRectF(convertPointToView(rect.topLeft(), view), rect.size());
}

QRectF View::convertRectFromView(const QRectF &rect, const View *view) const
{
    return QRectF(convertPointFromView(rect.topLeft(), view), rect.size());
}

QImage View::snapshotImage(qreal scale) const
{
    View *self = const_cast<View *>(this);
    // Pending layout is settled first, or the picture would show outdated subview frames; this is
    // why a const method casts.
    self->layoutIfNeeded();
    // At scale 2 a 100 by 44 view gives 200 by 88 pixels. The minimum of 1 keeps the image valid
    // for an empty view.
    const QSize size(qMax(1, qRound(m_frame.width() * scale)), qMax(1, qRound(m_frame.height() * scale)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Without the flag for the window background, areas the views leave unpainted stay
    // transparent.
    self->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace platform::ui
