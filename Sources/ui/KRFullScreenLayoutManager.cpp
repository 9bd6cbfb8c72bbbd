/*
 * Puts one controller's view straight into the key window and takes it out again, sliding or at
 * once. Showing registers for status-bar orientation changes and turns the view before inserting
 * it. Hiding unregisters first, then moves the view out and ends in finishHiding(), which the
 * animated and the immediate path share. Both directions bracket the change between
 * beginAppearanceTransition() and endAppearanceTransition(), and the animation callbacks go
 * through QPointer guards because the objects they serve may be gone by then.
 */
#include "KRFullScreenLayoutManager.h"

#include "ApplicationAdditions.h"
#include "ViewControllerUIAdditions.h"

#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QtCore/QPointer>

using platform::ui::Animation;

namespace {

QRectF screenBounds()
{
    return QRectF(QPointF(), platform::Device::current().mainScreenSize());
}

} // namespace

KRFullScreenLayoutManager::KRFullScreenLayoutManager(std::shared_ptr<platform::ui::ViewController> controller)
    : m_controller(std::move(controller))
{ }

KRFullScreenLayoutManager::~KRFullScreenLayoutManager()
{
    stopObserving();
}

bool KRFullScreenLayoutManager::isControllerShown() const
{
    // The loaded check comes before view(), so asking the question does not reach for a view that
    // was never loaded.
    return m_controller && m_controller->isViewLoaded() && m_controller->view()->superview();
}

QRectF KRFullScreenLayoutManager::offScreenFrame() const
{
    // The shift is done in the interface's coordinates, where down is plain y, and the result is
    // mapped back to the screen. Unturned, a 320 x 480 screen gives (0, 480, 320, 480); with a
    // quarter turn the same step moves the frame 320 sideways on the screen.
    const QTransform turn = ViewControllerUIAdditions::transformForStatusBarOrientation();
    QRectF frame = turn.inverted().mapRect(screenBounds());
    frame.moveTop(frame.bottom());
    return turn.mapRect(frame);
}

void KRFullScreenLayoutManager::startObserving()
{
    if (m_observing)
        return;
    m_observing = true;
    platform::NotificationCenter::defaultCenter().addObserver(this,
        platform::ui::StatusBarOrientationDidChangeNotification,
        [guard = QPointer<KRFullScreenLayoutManager>(this)](const platform::Notification &) {
            if (guard)
                guard->deviceOrientationDidChange();
        });
}

void KRFullScreenLayoutManager::stopObserving()
{
    if (!m_observing)
        return;
    m_observing = false;
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void KRFullScreenLayoutManager::showControllerAnimated(bool animated)
{
    if (!m_controller || isControllerShown())
        return;
    platform::ui::Window *window = ApplicationAdditions::keyNormalWindow();
    // Nothing to show into: the controller stays hidden and hears nothing.
    if (!window)
        return;
    startObserving();
    deviceOrientationDidChange();

    platform::ui::View *view = m_controller->view();
    if (!animated) {
        view->setFrame(screenBounds());
        m_controller->beginAppearanceTransition(true, false);
        window->insertPresentation(view);
        m_controller->endAppearanceTransition();
        return;
    }
    // Set after deviceOrientationDidChange(), which gives the view the full screen bounds whenever
    // the turn has changed.
    view->setFrame(offScreenFrame());
    m_controller->beginAppearanceTransition(true, true);
    window->insertPresentation(view);
    QPointer<platform::ui::ViewController> controller(m_controller.get());
    Animation::animate(
        Animation::DefaultDuration, [view] { view->setFrame(screenBounds()); },
        [controller](bool) {
            // A hide that starts during the slide begins a transition of its own, and
            // finishHiding() ends that one; this callback ends only a transition that is still the
            // appearing one.
            if (controller && controller->appearanceState() == platform::ui::ViewController::AppearanceState::Appearing)
                controller->endAppearanceTransition();
        });
}

void KRFullScreenLayoutManager::hideControllerAnimated(bool animated, std::function<void()> completion)
{
    if (!isControllerShown()) {
        if (completion)
            completion();
        return;
    }
    // Comes first so that a rotation during the slide cannot put the view back at the screen
    // bounds.
    stopObserving();
    m_controller->beginAppearanceTransition(false, animated);
    if (!animated) {
        finishHiding(false, std::move(completion));
        return;
    }
    platform::ui::View *view = m_controller->view();
    const QRectF target = offScreenFrame();
    QPointer<KRFullScreenLayoutManager> guard(this);
    Animation::animate(
        Animation::DefaultDuration, [view, target] { view->setFrame(target); },
        [guard, completion = std::move(completion)](bool) mutable {
            if (guard)
                guard->finishHiding(true, std::move(completion));
            else if (completion)
                completion();
        });
}

void KRFullScreenLayoutManager::finishHiding(bool, std::function<void()> completion)
{
    // The delegate usually drops this manager; keep the controller alive and touch no member
    // after telling it.
    std::shared_ptr<platform::ui::ViewController> controller = m_controller;
    // The view is out and the transition ended before the delegate hears of it. The completion is
    // a parameter, not a member, so it survives the manager's destruction by the delegate.
    controller->view()->removeFromSuperview();
    controller->endAppearanceTransition();
    if (KRFullScreenLayoutManagerDelegate *delegate = m_delegate)
        delegate->fullScreenLayoutManagerDidDismissController(this);
    if (completion)
        completion();
}

void KRFullScreenLayoutManager::deviceOrientationDidChange()
{
    if (!m_controller)
        return;
    const QTransform turn = ViewControllerUIAdditions::transformForStatusBarOrientation();
    platform::ui::View *view = m_controller->view();
    // With an unchanged turn the frame is left alone too, so callers that need a certain frame set
    // it themselves afterwards.
    if (view->transform() == turn)
        return;
    view->setTransform(turn);
    view->setFrame(screenBounds());
}
