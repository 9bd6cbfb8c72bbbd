/*
 * Runs a top-level window that is also the root view: it filters the application's events, turns
 * mouse, touch, wheel and touchpad input into touches, and moves the root controller through
 * appearance and rotation. Input enters through eventFilter() or wheelEvent(). sendTouch() then
 * splits fingers between a primary path, which owns the recognizer list and tap count, and a
 * secondary path kept in a map by finger. A recognizer that starts calls back into
 * recognizerStarted(), which settles its rivals and may take the touch from the view. Handlers can
 * change this state or destroy objects, so the delivery loops work on copies and weak pointers.
 */
#include "Window.h"

#include "Animation.h"
#include "Application.h"
#include "Control.h"
#include "ScrollView.h"
#include "TapGestureRecognizer.h"
#include "ViewController.h"
#include "platform/Device.h"
#include "platform/Scheduler.h"

#include <QtCore/QLineF>
#include <QtGui/QNativeGestureEvent>
#include <QtGui/QTouchEvent>
#include <QtGui/QWheelEvent>

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <cmath>
#include <utility>

namespace platform::ui {

namespace {
// A weak pointer, so destroying the key window leaves keyWindow() returning null instead of a
// dangling address.
QPointer<Window> g_keyWindow;
}

Window::Window()
    : Window(QRectF(QPointF(), Device::current().mainScreenSize()))
{ }

Window::Window(const QRectF &frame)
    : View(frame)
{
    setBackgroundColor(Qt::black);
    // Together these tell Qt not to erase the window before painting, as the window covers every
    // pixel itself. The opaque black background set above goes with that promise.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Fingers arrive as touch events with their own identities, not as a synthesised mouse.
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Mouse events go to the child widget under the pointer, so a filter on the window alone would
    // miss them. The application-wide filter sees events for every object, and eventFilter() must
    // therefore sort out those of this window.
    if (qApp)
        qApp->installEventFilter(this);
}

Window::~Window()
{
    // The scheduled callback uses this window, so it must not outlive it.
    if (m_wheelPinchTimer)
        Scheduler::current().cancel(m_wheelPinchTimer);
    if (qApp)
        qApp->removeEventFilter(this);
    // The root controller's view is a subview: let the controller go first so it is not
    // destroyed twice.
    if (m_root) {
        if (View *v = m_root->m_view)
            v->removeFromSuperview();
        m_root.reset();
    }
}

Window *Window::keyWindow()
{
    // Null until some window has been made key, and again once that window is destroyed.
    return g_keyWindow;
}

void Window::makeKeyWindow()
{
    g_keyWindow = this;
}

void Window::makeKeyAndVisible()
{
    makeKeyWindow();
    // A window already shown still becomes key above, but its controller must not hear a second
    // appearance.
    if (m_shown)
        return;
    m_shown = true;
    if (m_root) {
        // Layout happens between the two halves of the transition, so the controller's views have
        // their frames before the appearance is reported as finished and before the window is
        // shown.
        m_root->beginAppearanceTransition(true, false);
        layoutIfNeeded();
        m_root->endAppearanceTransition();
    }
    show();
}

void Window::setRootViewController(const std::shared_ptr<ViewController> &controller)
{
    // Setting the current controller again changes nothing, so it gets no false disappearance and
    // appearance.
    if (controller == m_root)
        return;
    // Holds a reference until the function returns: assigning m_root below could otherwise destroy
    // the old controller in the middle of the exchange.
    auto old = m_root;
    if (old && m_shown)
        old->beginAppearanceTransition(false, false);
    if (old && old->m_view)
        old->m_view->removeFromSuperview();
    if (old && m_shown)
        old->endAppearanceTransition();
    // A null controller is allowed and leaves the window without a root.
    m_root = controller;
    if (!controller)
        return;
    View *v = controller->view();
    // The view fills the window now, and the flexible width and height let it follow later size
    // changes such as a rotation.
    v->setFrame(bounds());
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    if (m_shown)
        controller->beginAppearanceTransition(true, false);
    // Index 0 puts the new root view beneath presentations and overlays that are already in the
    // window.
    insertSubview(v, 0);
    v->layoutIfNeeded();
    if (m_shown)
        controller->endAppearanceTransition();
}

// The controllers that are not some other controller's child, found through their views (the
// root, presented ones, and screens shown inside other views); each forwards to its children. A
// controller that forwards by hand answers for everything inside its view, so nothing there hears
// a turn twice.
std::vector<QPointer<ViewController>> Window::controllersOnScreen() const
{
    // Weak pointers, because the rotation callbacks run on this list later, and a controller may
    // be gone by then.
    std::vector<QPointer<ViewController>> found;
    std::vector<const View *> pending { this };
    while (!pending.empty()) {
        const View *v = pending.back();
        pending.pop_back();
        ViewController *c = v->viewController();
        // The search through found keeps a controller reached through more than one view from
        // being listed twice.
        if (c && !c->parentViewController() && std::find(found.begin(), found.end(), c) == found.end())
            found.emplace_back(c);
        if (c && !c->shouldAutomaticallyForwardRotationMethods())
            continue;
        const auto &subs = v->subviews();
        // The stack pops the last view pushed, so pushing in reverse visits subviews in their own
        // order: for A and B, B is pushed first and A is popped first.
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            pending.push_back(*it);
    }
    return found;
}

bool Window::rotateToInterfaceOrientation(int orientation)
{
    // Orientations are numbered 1 to 4; anything else is refused before it can reach the shift
    // that tests the mask.
    if (orientation < 1 || orientation > 4)
        return false;
    Application &application = Application::shared();
    const int from = application.statusBarOrientation();
    if (orientation == from)
        return false;
    if (!application.allowsInterfaceOrientation(this, orientation))
        return false;
    if (m_root) {
        // Just the topmost presented controller is asked, not those beneath it. The mask has one
        // bit per orientation number, so orientation 3 needs bit 1 << 3, which is 8. Without a
        // root the application alone decides.
        ViewController *top = m_root->topPresentedViewController();
        if (!top->shouldAutorotate() || !(top->supportedInterfaceOrientations() & (1u << orientation)))
            return false;
    }
    const bool landscape = orientation == 3 || orientation == 4;
    const bool wasLandscape = from == 3 || from == 4;
    // From 1 to 3 the shape changes, which is a quarter turn of 0.4 s. From 1 to 2, or 3 to 4, the
    // shape stays, which is a half turn of 0.8 s.
    const double duration = RotationDuration * (landscape == wasLandscape ? 2 : 1);
    // Ends a turn still in progress before the controllers hear of the new one, so the begin and
    // end calls of two turns never interleave.
    finishRotation();

    const auto controllers = controllersOnScreen();
    for (const auto &c : controllers)
        if (c)
            c->beginRotationTransition(orientation, duration);

    // Numbers this turn, so that the completion of an earlier animation can tell it has been
    // overtaken.
    const quint64 token = ++m_rotationToken;
    // Keeps the same list that heard the beginning, so those controllers, if still alive, also
    // hear the end, even if the views on screen have changed meanwhile. It is set before the
    // animation starts, so isRotating() is already true inside it.
    m_endRotation = [controllers, from] {
        for (const auto &c : controllers)
            if (c)
                c->endRotationTransition(from);
    };
    QPointer<Window> self(this);
    Animation::animate(
        duration,
        [&] {
            // The window jumps to its new shape (a top-level window cannot be moved by
            // frames); what its controllers change now moves with the turn.
            Animation::performWithoutAnimation([&] {
                const QSizeF size = bounds().size();
                const bool wide = size.width() > size.height();
                // Swaps the sides only when the shape is wrong for the orientation: 320 by 480
                // becomes 480 by 320 for orientation 3. A half turn keeps its size, and a square
                // window has nothing to swap.
                if (size.width() != size.height() && wide != landscape)
                    setFrame(QRectF(QPointF(), size.transposed()));
                application.setStatusBarOrientation(orientation);
            });
            // Runs outside the block without animation, so the frames that follow from the new
            // window size move with the turn.
            layoutIfNeeded();
            for (const auto &c : controllers)
                if (c)
                    c->animateRotationTransition(orientation, duration);
        },
        [self, token](bool) {
            // If a newer turn has started, finishRotation() already ended this one, and calling it
            // here would cut the newer turn short.
            if (self && self->m_rotationToken == token)
                self->finishRotation();
        });
    return true;
}

void Window::finishRotation()
{
    // Empties m_endRotation before running it, so isRotating() is false in the callbacks and a
    // nested call finds nothing to run twice.
    if (auto end = std::exchange(m_endRotation, nullptr))
        end();
}

void Window::addOverlay(View *view)
{
    if (!view)
        return;
    // Drops entries for overlays that were destroyed or taken out of their superview, since
    // nothing else removes them from the list.
    m_overlays.erase(std::remove_if(m_overlays.begin(), m_overlays.end(),
                         [](const QPointer<View> &v) { return !v || v->superview() == nullptr; }),
        m_overlays.end());
    addSubview(view);
    m_overlays.push_back(view);
}

void Window::insertPresentation(View *view)
{
    if (!view)
        return;
    View *firstOverlay = nullptr;
    // Looks for the overlay that comes first among the subviews, and the new view goes right below
    // it. With root, P1, A1 and A2, where the last two are overlays, P2 lands between P1 and A1:
    // above earlier presentations and under both overlays.
    for (View *sub : subviews()) {
        for (const auto &o : m_overlays)
            if (o == sub) {
                firstOverlay = sub;
                break;
            }
        if (firstOverlay)
            break;
    }
    if (firstOverlay)
        insertSubviewBelow(view, firstOverlay);
    else
        addSubview(view);
}

void Window::setFrame(const QRectF &frame)
{
    // The position is dropped, so the frame's origin stays at zero and the window's own
    // coordinates serve as the root coordinates for touches.
    View::setFrame(QRectF(QPointF(), frame.size()));
}

void Window::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSizeF size = event->size();
    // Takes over a size that came from the window system. When the frame already has that size, as
    // after setFrame(), there is nothing to apply and no second round begins.
    if (size != frame().size())
        setFrame(QRectF(QPointF(), size));
}

void Window::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // A later makeKeyAndVisible() then counts as a first showing, with a new appearance transition
    // for the root.
    m_shown = false;
}

QImage Window::screenshot(qreal scale)
{
    layoutIfNeeded();
    // Delivers layout requests still waiting in Qt's queue, for all objects. They may mark views
    // for layout again, so layoutIfNeeded() runs once more before drawing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    layoutIfNeeded();
    return snapshotImage(scale);
}

bool Window::saveScreenshot(const QString &path, qreal scale)
{
    const QImage image = screenshot(scale);
    // A null image counts as failure, just like a file that cannot be written.
    return !image.isNull() && image.save(path, "PNG");
}

namespace {

// The innermost scroll view at the point that can zoom.
ScrollView *zoomableScrollViewAt(View *hit)
{
    // Starts at the view that was hit and climbs. A null hit, outside any view, gives null.
    for (View *v = hit; v; v = v->superview())
        if (auto *scroll = dynamic_cast<ScrollView *>(v); scroll && scroll->canZoom())
            return scroll;
    return nullptr;
}

} // namespace

void Window::wheelEvent(QWheelEvent *event)
{
    const QPointF p = event->position();
    if (event->modifiers() & Qt::ControlModifier) {
        if (ScrollView *scroll = zoomableScrollViewAt(hitTest(p))) {
            // Some devices report movement just in pixels, so that value stands in when the angle
            // is 0. A delta of 120 zooms by 1.2, 240 by 1.44, and -120 by about 0.83, so opposite
            // notches cancel out.
            const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->pixelDelta().y();
            scroll->zoomStep(std::pow(WheelZoomFactorPerNotch, delta / 120.0), scroll->convertPointFromView(p, this));
            event->accept();
            return;
        }
    }
    // Over a view that takes several fingers the wheel pinches.
    if (View *hit = hitTest(p); hit && hit->isMultipleTouchEnabled() && !m_tracking) {
        wheelPinch(p, event->angleDelta().y());
        event->accept();
        return;
    }
    // Otherwise it scrolls the innermost scroll view under the pointer.
    for (View *v = hitTest(p); v; v = v->superview()) {
        if (auto *scroll = dynamic_cast<ScrollView *>(v); scroll && scroll->isScrollEnabled()) {
            // Pixel movement is used as it is when there is any. Otherwise a notch of 120 becomes
            // 40 points. The sign turns below because a positive wheel delta means scrolling back,
            // towards smaller offsets.
            const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 3 : event->pixelDelta();
            scroll->scrollByWheel(QPointF(-delta.x(), -delta.y()));
            event->accept();
            return;
        }
    }
    // Leaves the event unaccepted, so Qt may offer it elsewhere.
    event->ignore();
}

void Window::wheelPinch(const QPointF &point, int angleDelta)
{
    // One notch (120) spreads the fingers by a fifth.
    pinchBy(point, std::pow(1.2, angleDelta / 120.0));
}

void Window::pinchBy(const QPointF &point, qreal factor)
{
    if (!m_wheelPinching) {
        m_wheelPinching = true;
        // The centre stays where the pinch began, even if the pointer moves during later steps;
        // the point of those steps is not used.
        m_wheelPinchCenter = point;
        m_wheelPinchRadius = 50;
        // These fingers go straight to the secondary path and bypass sendTouch(), so they never
        // become the primary touch or change the tap count. Their negative identifiers keep them
        // apart from the mouse, which is finger 0.
        sendSecondaryTouch(Touch::Phase::Began, point - QPointF(m_wheelPinchRadius, 0), WheelPinchFirstFinger);
        sendSecondaryTouch(Touch::Phase::Began, point + QPointF(m_wheelPinchRadius, 0), WheelPinchSecondFinger);
    }
    // From 50, one notch of 1.2 gives 60, so the fingers move from 100 to 120 points apart. The
    // lower limit of 1 keeps them from meeting or crossing, and the upper one stops endless
    // growth.
    m_wheelPinchRadius = std::clamp(m_wheelPinchRadius * factor, 1.0, 5000.0);
    sendSecondaryTouch(Touch::Phase::Moved, m_wheelPinchCenter - QPointF(m_wheelPinchRadius, 0), WheelPinchFirstFinger);
    sendSecondaryTouch(
        Touch::Phase::Moved, m_wheelPinchCenter + QPointF(m_wheelPinchRadius, 0), WheelPinchSecondFinger);
    // The fingers lift after a pause too, for a touchpad may never say that its pinch ended.
    if (m_wheelPinchTimer)
        Scheduler::current().cancel(m_wheelPinchTimer);
    // Each step cancels the previous timer and starts a new one, so the pause is counted from the
    // last step. The identifier is zeroed before the end, as 0 means that no timer is waiting.
    m_wheelPinchTimer = Scheduler::current().schedule(std::chrono::milliseconds(WheelPinchEndDelayMs), this, [this] {
        m_wheelPinchTimer = 0;
        endWheelPinch();
    });
}

void Window::endWheelPinch()
{
    // Both the timer and the end of a native gesture may call this, so a pinch that has already
    // ended is left alone.
    if (!m_wheelPinching)
        return;
    m_wheelPinching = false;
    sendSecondaryTouch(Touch::Phase::Ended, m_wheelPinchCenter - QPointF(m_wheelPinchRadius, 0), WheelPinchFirstFinger);
    sendSecondaryTouch(
        Touch::Phase::Ended, m_wheelPinchCenter + QPointF(m_wheelPinchRadius, 0), WheelPinchSecondFinger);
}

bool Window::handleTouchEvent(QEvent *event)
{
    auto *touch = static_cast<QTouchEvent *>(event);
    if (event->type() == QEvent::TouchCancel) {
        // Every finger ends as cancelled, the first last.
        const auto secondary = m_secondaryTouches;
        for (const auto &[id, t] : secondary)
            sendSecondaryTouch(Touch::Phase::Cancelled, t.touch.windowLocation, id);
        if (m_tracking)
            sendPrimaryTouch(Touch::Phase::Cancelled, m_touch.windowLocation, m_touch.identifier);
        return true;
    }
    // One event can carry several fingers, each with its own state. A finger that has not moved
    // falls to the default and sends nothing.
    for (const QEventPoint &point : touch->points()) {
        const QPointF p = point.position();
        switch (point.state()) {
        case QEventPoint::Pressed:
            sendTouch(Touch::Phase::Began, p, point.id());
            break;
        case QEventPoint::Updated:
            sendTouch(Touch::Phase::Moved, p, point.id());
            break;
        case QEventPoint::Released:
            sendTouch(Touch::Phase::Ended, p, point.id());
            break;
        default:
            break;
        }
    }
    return true;
}

bool Window::handleNativeGesture(QWidget *widget, QEvent *event)
{
    auto *gesture = static_cast<QNativeGestureEvent *>(event);
    // The gesture's position is relative to the widget that received it, while hit testing needs
    // window coordinates.
    const QPointF p = gesture->position() + QPointF(widget->mapTo(this, QPoint(0, 0)));
    // A view that takes several fingers and is no zoomable scroll view (a map) is pinched with
    // two fingers, as the wheel pinches it.
    const auto pinchesFingers = [this](const QPointF &at) {
        View *hit = hitTest(at);
        return hit && hit->isMultipleTouchEnabled() && !m_tracking;
    };
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
        // The target is chosen once and kept for the whole gesture, so a pinch stays with its
        // scroll view even when the pointer drifts off it. A zoomable scroll view wins over a
        // pinch with two fingers.
        m_nativeZoomTarget = zoomableScrollViewAt(hitTest(p));
        m_nativePinching = !m_nativeZoomTarget && pinchesFingers(p);
        return false;
    case Qt::ZoomNativeGesture: {
        // Some systems send no begin.
        if (!m_nativeZoomTarget && !m_nativePinching) {
            m_nativeZoomTarget = zoomableScrollViewAt(hitTest(p));
            m_nativePinching = !m_nativeZoomTarget && pinchesFingers(p);
        }
        // The value is a relative change: 0.1 gives 1.1 and -0.2 gives 0.8. The floor keeps the
        // factor positive when a step is -1 or less.
        const qreal factor = std::max<qreal>(0.01, 1 + gesture->value());
        if (m_nativePinching) {
            pinchBy(p, factor);
            event->accept();
            return true;
        }
        if (!m_nativeZoomTarget)
            return false;
        m_nativeZoomTarget->zoomStep(factor, m_nativeZoomTarget->convertPointFromView(p, this));
        event->accept();
        return true;
    }
    case Qt::EndNativeGesture:
        // Lifts the fingers at once instead of waiting for the pause, and drops the timer that
        // would have done it.
        if (std::exchange(m_nativePinching, false)) {
            if (m_wheelPinchTimer)
                Scheduler::current().cancel(std::exchange(m_wheelPinchTimer, 0));
            endWheelPinch();
        }
        if (ScrollView *scroll = m_nativeZoomTarget.data()) {
            // Cleared first, so the gesture is over for the window before the scroll view reacts.
            m_nativeZoomTarget = nullptr;
            scroll->endZoomSteps();
        }
        return false;
    default:
        return false;
    }
}

bool Window::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::NativeGesture) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Every window's filter sees the gesture, so it is handled just when the widget belongs to
        // this one.
        return widget && widget->window() == this && handleNativeGesture(widget, event);
    }
    if (watched == this
        && (type == QEvent::TouchBegin || type == QEvent::TouchUpdate || type == QEvent::TouchEnd
            || type == QEvent::TouchCancel)) {
        // A touchpad's fingers are in pad coordinates and arrive as mouse events as well.
        const QInputDevice *device = static_cast<QTouchEvent *>(event)->device();
        // Returning false lets the event go on to Qt's own handling, and the fingers reach the
        // window as mouse events further down.
        if (device && device->type() != QInputDevice::DeviceType::TouchScreen) {
            event->ignore();
            return false;
        }
        // Native controls underneath (text input) take the mouse events Qt makes of a refused touch.
        if (type == QEvent::TouchBegin) {
            const auto &points = static_cast<QTouchEvent *>(event)->points();
            // The first finger alone decides. No child at that point means the window itself was
            // touched, and the touch is kept.
            QWidget *under = points.isEmpty() ? nullptr : childAt(points.first().position().toPoint());
            if (under && !qobject_cast<View *>(under)) {
                event->ignore();
                return false;
            }
        }
        event->accept();
        return handleTouchEvent(event);
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove
        && type != QEvent::MouseButtonRelease)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this)
        return false;
    // Native controls underneath (text input) take their own mouse events.
    if (!qobject_cast<View *>(widget))
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    // Mouse positions are relative to the watched widget, so they are moved into window
    // coordinates.
    const QPointF p = mouse->position() + QPointF(widget->mapTo(this, QPoint(0, 0)));
    switch (type) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so without this case the second tap
    // would have no beginning.
    case QEvent::MouseButtonDblClick:
        if (mouse->button() == Qt::LeftButton)
            sendTouch(Touch::Phase::Began, p);
        break;
    case QEvent::MouseMove:
        // Movement with no finger down is mere hovering and makes no touch.
        if (m_tracking)
            sendTouch(Touch::Phase::Moved, p);
        break;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton && m_tracking)
            sendTouch(Touch::Phase::Ended, p);
        break;
    default:
        break;
    }
    // Mouse events of these types over the window's own views stop here, so the views receive them
    // as touches alone.
    return true;
}

void Window::sendTouch(Touch::Phase phase, const QPointF &p, int identifier)
{
    // Before hit testing, so that what a filter closes is no longer in the way of the touch.
    if (phase == Touch::Phase::Began) {
        // The notified code may destroy this window, in which case nothing here can be touched any
        // more.
        QPointer<Window> self(this);
        Application::shared().notifyTouchWillBegin(this, p);
        if (!self)
            return;
    }
    // Fingers 1 and 2 go down: 1 is primary, 2 secondary. If 1 lifts first, 2 stays secondary,
    // because its later events are not a beginning. A finger 3 that then goes down finds nothing
    // tracked and becomes the new primary.
    const bool primary = m_tracking ? m_touch.identifier == identifier
                                    : phase == Touch::Phase::Began && !m_secondaryTouches.count(identifier);
    if (primary)
        sendPrimaryTouch(phase, p, identifier);
    else
        sendSecondaryTouch(phase, p, identifier);
}

void Window::sendSecondaryTouch(Touch::Phase phase, const QPointF &p, int identifier)
{
    const qint64 now = Scheduler::current().monotonicMilliseconds();
    const auto it = m_secondaryTouches.find(identifier);
    if (phase == Touch::Phase::Began) {
        // A finger that is already down cannot begin again, so its record is not overwritten.
        if (it != m_secondaryTouches.end())
            return;
        View *target = hitTest(p);
        if (!target)
            return;
        bool toView = true;
        // A view that takes one finger refuses this one if it already has the primary or a
        // delivered secondary finger. A finger kept from the view may still be followed by
        // recognizers.
        if (!target->isMultipleTouchEnabled()) {
            bool taken = m_tracking && m_touch.view == target;
            for (const auto &[id, t] : m_secondaryTouches)
                taken = taken || (t.toView && t.touch.view == target);
            toView = !taken;
        }
        SecondaryTouch secondary;
        if (m_tracking) {
            // Candidates come from the primary touch's list, so a secondary finger that lands when
            // nothing is tracked gets no recognizers. Those that have finished or failed are
            // passed over.
            for (const auto &r : m_recognizers) {
                if (r && r->takesAdditionalTouches() && r->view() && r->isEnabled()
                    && (r->state() == GestureRecognizer::State::Possible || r->isActive())
                    && (target == r->view() || target->isDescendantOfView(r->view())))
                    secondary.recognizers.push_back(r);
            }
        }
        // Nobody wants the finger, so it is not recorded, and its later moves and end are dropped
        // by the lookup below.
        if (!toView && secondary.recognizers.empty())
            return;
        Touch &touch = secondary.touch;
        touch.phase = phase;
        touch.identifier = identifier;
        touch.windowLocation = touch.previousWindowLocation = p;
        touch.timestamp = now;
        touch.view = target;
        secondary.toView = toView;
        // Stored before any handler runs, so secondaryTouchCount() already includes this finger
        // when they are called.
        m_secondaryTouches[identifier] = secondary;
        const Touch copy = touch;
        const auto recognizers = secondary.recognizers;
        QPointer<View> guard(target);
        if (toView)
            target->touchesBegan(copy);
        for (const auto &r : recognizers)
            if (r)
                r->touchesBegan(copy);
        return;
    }
    if (it == m_secondaryTouches.end())
        return;
    Touch &touch = it->second.touch;
    touch.previousWindowLocation = touch.windowLocation;
    touch.windowLocation = p;
    touch.timestamp = now;
    touch.phase = phase;
    const Touch copy = touch;
    const bool toView = it->second.toView;
    const auto recognizers = it->second.recognizers;
    // An ended or cancelled finger leaves the map before the handlers hear of it. That is why the
    // touch, the flag and the recognizers were copied first: the iterator is no longer valid.
    if (phase != Touch::Phase::Moved)
        m_secondaryTouches.erase(it);
    for (const auto &r : recognizers) {
        if (!r || !(r->state() == GestureRecognizer::State::Possible || r->isActive()))
            continue;
        if (phase == Touch::Phase::Moved)
            r->touchesMoved(copy);
        else if (phase == Touch::Phase::Ended)
            r->touchesEnded(copy);
        else if (phase == Touch::Phase::Cancelled)
            r->touchesCancelled(copy);
    }
    if (!toView || !copy.view)
        return;
    if (phase == Touch::Phase::Moved)
        copy.view->touchesMoved(copy);
    else if (phase == Touch::Phase::Ended)
        copy.view->touchesEnded(copy);
    else if (phase == Touch::Phase::Cancelled)
        copy.view->touchesCancelled(copy);
}

void Window::sendPrimaryTouch(Touch::Phase phase, const QPointF &p, int identifier)
{
    const qint64 now = Scheduler::current().monotonicMilliseconds();
    if (phase == Touch::Phase::Began) {
        if (m_tracking)
            return;
        View *target = hitTest(p);
        if (!target)
            return;
        // A tap counts on when it starts soon after the last touch ended and within 40 points of
        // it. After an end at (100, 100), a start at (130, 120) is 36 away and counts; (130, 130)
        // is 42 away and starts again at 1. A time of -1 means no touch has ended yet.
        if (m_lastTapTime >= 0 && now - m_lastTapTime <= TapGestureRecognizer::MaximumTapIntervalMs
            && QLineF(m_lastTapPoint, p).length() <= 40)
            ++m_tapCount;
        else
            m_tapCount = 1;
        m_tracking = true;
        m_touchCancelled = false;
        m_touch = Touch();
        m_touch.identifier = identifier;
        m_touch.phase = phase;
        m_touch.windowLocation = m_touch.previousWindowLocation = p;
        m_touch.timestamp = now;
        m_touch.tapCount = m_tapCount;
        m_touch.view = target;
        m_recognizers.clear();
        // Climbs from the touched view to the window, so recognizers of inner views come first in
        // the list and hear each event first.
        for (View *v = target; v; v = v->superview()) {
            for (GestureRecognizer *r : v->gestureRecognizers()) {
                if (!r->isEnabled())
                    continue;
                // A recognizer left in another state by earlier input must start afresh, or it
                // would be skipped when the touch is delivered.
                if (r->state() != GestureRecognizer::State::Possible)
                    r->reset();
                // Controls keep their own taps from the taps of views around them.
                if (qobject_cast<TapGestureRecognizer *>(r) && v != target) {
                    bool control = false;
                    // Stops before v, so a control's own tap recognizer still works when a label
                    // inside it is touched; a tap recognizer on a view around the control is left
                    // out.
                    for (View *c = target; c && c != v; c = c->superview())
                        control = control || dynamic_cast<Control *>(c) != nullptr;
                    if (control)
                        continue;
                }
                if (r->delegate() && r->delegate()->gestureRecognizerShouldReceiveTouch(r, m_touch) == false)
                    continue;
                m_recognizers.emplace_back(r);
            }
        }
        // Connected before the first delivery, because a recognizer may start as early as
        // touchesBegan().
        for (const auto &r : m_recognizers)
            r->onRecognized = [this](GestureRecognizer *g) { recognizerStarted(g); };
        QPointer<View> guard(target);
        target->touchesBegan(m_touch);
        // The state is checked for each one, as a recognizer earlier in the list may just have
        // made this one fail.
        for (const auto &r : std::vector<QPointer<GestureRecognizer>>(m_recognizers))
            if (r && r->state() == GestureRecognizer::State::Possible)
                r->touchesBegan(m_touch);
        return;
    }
    if (!m_tracking)
        return;
    m_touch.previousWindowLocation = m_touch.windowLocation;
    m_touch.windowLocation = p;
    m_touch.timestamp = now;
    m_touch.phase = phase;
    const auto recognizers = m_recognizers;
    if (phase == Touch::Phase::Moved) {
        if (!m_touchCancelled && m_touch.view)
            m_touch.view->touchesMoved(m_touch);
        for (const auto &r : recognizers)
            if (r && (r->state() == GestureRecognizer::State::Possible || r->isActive()))
                r->touchesMoved(m_touch);
        return;
    }
    if (phase == Touch::Phase::Ended) {
        // Recognizers come before the view here, unlike in a move. One that recognizes at the
        // lift, such as a tap, can thus cancel the view's touch first, and the view does not also
        // act on touchesEnded().
        for (const auto &r : recognizers)
            if (r && (r->state() == GestureRecognizer::State::Possible || r->isActive()))
                r->touchesEnded(m_touch);
        if (!m_touchCancelled && m_touch.view)
            m_touch.view->touchesEnded(m_touch);
        // Recorded for ended touches but not for cancelled ones, so a cancelled touch does not
        // serve as the first half of a double tap.
        m_lastTapTime = now;
        m_lastTapPoint = p;
    } else {
        for (const auto &r : recognizers)
            if (r)
                r->touchesCancelled(m_touch);
        if (!m_touchCancelled && m_touch.view)
            m_touch.view->touchesCancelled(m_touch);
    }
    endTracking();
}

void Window::endTracking()
{
    m_tracking = false;
    for (const auto &r : m_recognizers) {
        if (!r)
            continue;
        // Disconnected before the reset, so a state change made there cannot come back to
        // recognizerStarted(), and the recognizer no longer holds a pointer to this window.
        r->onRecognized = nullptr;
        if (r->state() != GestureRecognizer::State::Possible)
            r->reset();
    }
    m_recognizers.clear();
}

void Window::recognizerStarted(GestureRecognizer *recognizer)
{
    for (const auto &other : std::vector<QPointer<GestureRecognizer>>(m_recognizers)) {
        if (!other || other == recognizer)
            continue;
        // One yes is enough, whether from the scroll views' own rule or from either recognizer's
        // delegate.
        const bool together = ScrollView::recognizeTogether(recognizer, other)
            || (recognizer->delegate()
                  && recognizer->delegate()->gestureRecognizerShouldRecognizeSimultaneously(recognizer, other) == true)
            || (other->delegate()
                && other->delegate()->gestureRecognizerShouldRecognizeSimultaneously(other, recognizer) == true);
        if (together)
            continue;
        // A recognizer already under way is cancelled, while one still waiting fails. Those in any
        // other state have finished and are left as they are.
        if (other->isActive())
            other->setState(GestureRecognizer::State::Cancelled);
        else if (other->state() == GestureRecognizer::State::Possible)
            other->setState(GestureRecognizer::State::Failed);
    }
    if (recognizer->cancelsTouchesInView() && !m_touchCancelled && m_touch.view) {
        // Set before the call, so the view hears the cancellation once, and the later moves and
        // end of this touch no longer reach it.
        m_touchCancelled = true;
        m_touch.view->touchesCancelled(m_touch);
    }
}

} // namespace platform::ui
