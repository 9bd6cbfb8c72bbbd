/*
 * Overlays a PIN view on a host's view and moves it in step with keyboard notifications.
 * Presenting adds the view and makes the PIN view first responder; the will-show notice then
 * computes the target frame and runs appear(). Dismissing gives up the key input, and the
 * will-hide notice runs disappear(), which takes the view out of the host. Two lock flags decide
 * whether a notice starts such a transition, and the delegate is told before and after each one.
 */
#include "KRPinViewController.h"

#include "KRTranslucentView.h"

#include "Sources/ui/MPUIBuilder.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"

#include <cmath>

using UIAnimation = platform::ui::Animation;

KRPinViewController::KRPinViewController()
    : m_animatedAppearance(initialAnimatedFlag())
    , m_animatedDismissal(initialAnimatedFlag())
{ }

KRPinViewController::~KRPinViewController()
{
    unsubsribeFromKeyboardNotifications();
}

bool KRPinViewController::initialAnimatedFlag()
{
    return MPUIBuilder::isTablet();
}

void KRPinViewController::loadView()
{
    auto *root = new KRTranslucentView(QRectF(QPointF(), platform::Device::current().mainScreenSize()));
    root->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    root->setDelegate(this);
    // Swallows touches; the background stays clear until setTranslucent() says otherwise.
    root->setTranslucent(false);
    setView(root);
}

void KRPinViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::transparent);
    // Applies a choice made before the view was loaded, when setTranslucent() could only store it.
    // Without such a choice the background stays clear.
    if (m_translucentSet)
        setTranslucent(m_translucent);
    setPinView(generatePinView());
    // Comes after setPinView(), because the keyboard handlers use m_pinView.
    subscribeForKeyboardNotifications();
}

KRPinView *KRPinViewController::generatePinView()
{
    auto *pinView = new KRPinView;
    pinView->setAutoresizingMask(platform::ui::FlexibleWidth);
    if (MPUIBuilder::isTablet()) {
        pinView->setContentInsets(platform::ui::EdgeInsets(100, 20, 100, 20));
        pinView->setHint(platform::localizedString(QStringLiteral("cNumbersOnlyWithParentheses")));
    } else {
        pinView->setContentInsets(platform::ui::EdgeInsets(22, 0, 22, 20));
    }
    pinView->setTextColor(normalTextColor());
    return pinView;
}

// Swaps the PIN view in place: the new one takes over the frame, the key input and the change
// listener of the old one.
void KRPinViewController::setPinView(KRPinView *pinView)
{
    if (pinView == m_pinView)
        return;
    KRPinView *old = m_pinView;
    m_pinView = pinView;
    if (!pinView)
        return;
    if (old)
        pinView->setFrame(old->frame());
    view()->addSubview(pinView);
    // Done while the old view still exists, so the input passes directly from one to the other and
    // the number pad stays up.
    if (old && old->isFirstResponder())
        pinView->becomeFirstResponder();
    // m_pinTarget still belongs to the old view here; it must be used before the new registration
    // overwrites it.
    if (old)
        old->removeTarget(m_pinTarget);
    // The listener lives in the PIN view and may outlast this controller, so it checks a guarded
    // pointer first.
    QPointer<KRPinViewController> guard(this);
    m_pinTarget = pinView->addTarget(
        [guard](platform::ui::Control *control) {
            if (guard)
                guard->onChangePin(static_cast<KRPinView *>(control)->pin());
        },
        platform::ui::Control::ValueChanged);
    if (old) {
        old->removeFromSuperview();
        // Deletion is deferred because the swap may be made from onChangePin(), which runs inside
        // the old view's own ValueChanged.
        old->deleteLater();
    }
}

void KRPinViewController::setTranslucent(bool translucent)
{
    m_translucent = translucent;
    m_translucentSet = true;
    if (!isViewLoaded())
        return;
    static_cast<KRTranslucentView *>(view())->setTranslucent(translucent);
    if (translucent) {
        view()->setBackgroundColor(Qt::transparent);
    } else if (auto builder = ViewControllerUIAdditions::UIBuilder(this)) {
        builder->setupHolderView(view());
    }
}

QColor KRPinViewController::normalTextColor()
{
    return UIBuilderOrPlain(this)->greyTextColor();
}

QColor KRPinViewController::errorTextColor()
{
    return UIBuilderOrPlain(this)->redTextColor();
}

bool KRPinViewController::isPresented() const
{
    // The loaded test comes first, so view() is not called before there is a view. Having a
    // superview is what counts as presented.
    return isViewLoaded() && const_cast<KRPinViewController *>(this)->view()->superview();
}

// Undoes what an earlier disappear() left behind: a fade ends with the PIN view at alpha 0, a
// slide with the whole view at 0. The typed digits are cleared without calling onChangePin().
void KRPinViewController::reset()
{
    view()->setAlpha(1);
    m_pinView->setAlpha(1);
    m_keyboardShowLock = false;
    m_keyboardDissmissLock = false;
    m_pinView->resetPin();
}

void KRPinViewController::presentInViewController(platform::ui::ViewController *host, bool animated)
{
    if (!host || isPresented())
        return;
    reset();
    m_keyboardShowLock = false;
    // Until dismissAnimated() lifts this lock, a hiding number pad does not take the overlay
    // along.
    m_keyboardDissmissLock = true;
    m_animatedAppearance = animated;
    view()->setFrame(host->view()->bounds());
    // The view must be in the host before becomeFirstResponder(), since keyboardWillShow() ignores
    // notices while not presented.
    host->view()->addSubview(view());
    m_pinView->setFrame(view()->bounds());
    // The full bounds give the width; this call then trims the height, from which
    // keyboardWillShow() works out the position.
    m_pinView->sizeToFit();
    m_pinView->becomeFirstResponder();
}

void KRPinViewController::dismissAnimated(bool animated)
{
    if (!isPresented())
        return;
    m_animatedDismissal = animated;
    // The locks swap roles: a will-show now only moves the PIN view, while the next will-hide may
    // remove the overlay.
    m_keyboardShowLock = true;
    m_keyboardDissmissLock = false;
    // With the pad already hidden by other means no will-hide will come.
    if (m_pinView->isFirstResponder() && platform::ui::Keyboard::isVisible())
        m_pinView->resignFirstResponder();
    else {
        m_pinView->resignFirstResponder();
        // No notice supplies a duration here, so a fixed one is used.
        disappear(0.3);
    }
}

void KRPinViewController::keyboardWillShow(const QVariantMap &userInfo)
{
    if (!isPresented())
        return;
    // The reported frame is converted to this view's coordinates before it is compared with the
    // PIN view's.
    const QRectF keyboard
        = view()->convertRectFromView(userInfo.value(platform::ui::KeyboardFrameEndUserInfoKey).toRectF(), nullptr);
    const qreal height = m_pinView->frame().height();
    qreal y = 0;
    // With the pad's top at 400 and a PIN view 150 high, keyboard alignment gives y = 250 and
    // centre gives round(200 - 75) = 125. Top alignment keeps 0, and the offset is added in each
    // case.
    if (m_alignment == AlignmentKeyboard)
        y = keyboard.top() - height;
    else if (m_alignment == AlignmentCenter)
        y = std::round(keyboard.top() * 0.5 - height * 0.5);
    y += m_YOffset;
    QRectF target = m_pinView->frame();
    target.moveTop(y);
    // Once the pad is up, a further will-show, such as one for a new pad height, just moves the
    // PIN view without telling the delegate.
    if (m_keyboardShowLock) {
        m_pinView->setFrame(target);
        return;
    }
    appear(userInfo.value(platform::ui::KeyboardAnimationDurationUserInfoKey).toDouble(), target);
    m_pinView->setAutoresizingMask(m_alignment == AlignmentKeyboard || m_alignment == AlignmentCenter
            ? platform::ui::FlexibleWidth | platform::ui::FlexibleTopMargin
            : platform::ui::FlexibleWidth);
}

void KRPinViewController::keyboardDidShow(const QVariantMap &)
{
    m_keyboardShowLock = true;
}

void KRPinViewController::keyboardWillHide(const QVariantMap &userInfo)
{
    if (isPresented() && !m_keyboardDissmissLock)
        disappear(userInfo.value(platform::ui::KeyboardAnimationDurationUserInfoKey).toDouble());
}

void KRPinViewController::keyboardDidHide(const QVariantMap &)
{
    m_keyboardDissmissLock = true;
}

void KRPinViewController::appear(double duration, const QRectF &target)
{
    // Needs both the caller's wish and an animation kind; with AnimationNone the change is
    // immediate even if animation was asked for.
    const bool animated = m_animatedAppearance && m_animation != AnimationNone;
    if (m_delegate)
        m_delegate->pinViewControllerWillAppear(this, animated);
    if (!animated) {
        m_pinView->setFrame(target);
        if (m_delegate)
            m_delegate->pinViewControllerDidAppear(this, false);
        return;
    }
    KRPinView *pinView = m_pinView;
    if (m_animation == AnimationSlide) {
        QRectF below = target;
        below.moveTop(view()->bounds().height());
        // The start position just below the bottom edge is set without animation, so only the way
        // up is seen.
        UIAnimation::performWithoutAnimation([&] { pinView->setFrame(below); });
    } else {
        UIAnimation::performWithoutAnimation([&] {
            pinView->setFrame(target);
            pinView->setAlpha(0);
        });
    }
    QPointer<KRPinViewController> guard(this);
    UIAnimation::animate(
        duration,
        [&] {
            if (m_animation == AnimationSlide)
                pinView->setFrame(target);
            else
                pinView->setAlpha(1);
        },
        [guard](bool) {
            // The controller may have been deleted or the overlay removed while the animation ran;
            // then nobody is told that it appeared.
            if (!guard || !guard->isPresented())
                return;
            if (guard->m_delegate)
                guard->m_delegate->pinViewControllerDidAppear(guard, true);
            guard->m_animatedAppearance = initialAnimatedFlag();
        });
}

void KRPinViewController::disappear(double duration)
{
    const bool animated = m_animatedDismissal && m_animation != AnimationNone;
    if (m_delegate)
        m_delegate->pinViewControllerWillDisappear(this, animated);
    if (!animated) {
        // Removed before the delegate hears of it, so isPresented() is already false inside the
        // callback.
        view()->removeFromSuperview();
        if (m_delegate)
            m_delegate->pinViewControllerDidDisappear(this, false);
        return;
    }
    KRPinView *pinView = m_pinView;
    QPointer<KRPinViewController> guard(this);
    UIAnimation::animate(
        duration,
        [&] {
            if (m_animation == AnimationSlide) {
                QRectF below = pinView->frame();
                below.moveTop(view()->bounds().height());
                pinView->setFrame(below);
                // The whole view fades while the PIN view slides down; reset() restores the alpha
                // at the next presentation.
                view()->setAlpha(0);
            } else {
                pinView->setAlpha(0);
            }
        },
        [guard](bool) {
            if (!guard || !guard->isPresented())
                return;
            guard->view()->removeFromSuperview();
            if (guard->m_delegate)
                guard->m_delegate->pinViewControllerDidDisappear(guard, true);
            guard->m_animatedDismissal = initialAnimatedFlag();
        });
}
