/*
 * Runs a navigation stack with its own back swipe from the left edge. Pushes and pops set
 * m_active, and the delegate call for a shown screen or a cancelled swipe clears it; the swipe may
 * not begin while it is set. viewDidLoad() creates the recognizer, and viewDidAppear() makes the
 * controller its delegate and the stack's own, but only if the stack has no delegate yet. Rotation
 * and full-screen questions are passed to the top screen.
 */
#include "KRNavigationController.h"
#include "KRInterfaceConditions.h"

#include "ViewControllerNavigationAdditions.h"

#include "foundation/GBSystemVersion.h"

namespace {

// A pan that only starts at the left edge of its view.
class EdgePanGestureRecognizer : public platform::ui::PanGestureRecognizer
{
public:
    using PanGestureRecognizer::PanGestureRecognizer;
    static constexpr qreal EdgeWidth = 20;

    void touchesBegan(const platform::ui::Touch &touch) override
    {
        PanGestureRecognizer::touchesBegan(touch);
        // The base class goes first, so that Failed is the state that remains. A touch at x = 20
        // still counts as the edge, one at 21 does not.
        if (view() && touch.locationInView(view()).x() > EdgeWidth)
            setState(State::Failed);
    }
};

} // namespace

KRNavigationController::KRNavigationController() = default;
KRNavigationController::KRNavigationController(const Ptr &rootViewController)
    : NavigationController(rootViewController)
{ }
KRNavigationController::~KRNavigationController() = default;

void KRNavigationController::viewDidLoad()
{
    NavigationController::viewDidLoad();
    m_popGesture = new EdgePanGestureRecognizer([this](platform::ui::GestureRecognizer *) { handlePopGesture(); });
    // With a lone root screen there is nothing to go back to;
    // navigationControllerDidShowViewController() updates this as the stack changes.
    m_popGesture->setEnabled(viewControllers().size() > 1);
    view()->addGestureRecognizer(m_popGesture);
}

void KRNavigationController::handlePopGesture()
{
    // Movement in between is ignored; only the lifted finger decides. In a 360 wide view a swipe
    // of 121 goes back, while one of exactly 120 is cancelled.
    if (m_popGesture->state() != platform::ui::GestureRecognizer::State::Ended)
        return;
    // Far enough right: go back; otherwise the swipe is cancelled and nothing moved.
    if (m_popGesture->translationInView(view()).x() > view()->bounds().width() / 3)
        popViewControllerAnimated(true);
    else
        interactiveTransitionDidEnd(true);
}

void KRNavigationController::viewDidAppear(bool animated)
{
    // Moved out and cleared before the call, so the block runs once and may set a new one for the
    // next appearance. The explicit null is needed because a moved-from std::function has an
    // unspecified state.
    if (auto block = std::move(m_completionBlockOnDidAppear)) {
        m_completionBlockOnDidAppear = nullptr;
        block();
    }
    if (modernSystem() && !delegate()) {
        // The recognizer is created in viewDidLoad(), so the view is asked for first.
        view();
        if (m_popGesture)
            m_popGesture->setDelegate(this);
        setDelegate(this);
    }
    NavigationController::viewDidAppear(animated);
}

void KRNavigationController::viewDidDisappear(bool animated)
{
    if (auto block = std::move(m_completionBlockOnDidDisappear)) {
        m_completionBlockOnDidDisappear = nullptr;
        block();
    }
    NavigationController::viewDidDisappear(animated);
}

void KRNavigationController::pushViewController(const Ptr &controller, bool animated)
{
    // Set before the base call, so that if the shown screen is reported from within it, the flag
    // ends up cleared and not stuck.
    m_active = true;
    NavigationController::pushViewController(controller, animated);
}

KRNavigationController::Ptr KRNavigationController::popViewControllerAnimated(bool animated)
{
    m_active = true;
    return NavigationController::popViewControllerAnimated(animated);
}

std::vector<KRNavigationController::Ptr> KRNavigationController::popToViewController(
    platform::ui::ViewController *controller, bool animated)
{
    m_active = true;
    return NavigationController::popToViewController(controller, animated);
}

std::vector<KRNavigationController::Ptr> KRNavigationController::popToRootViewControllerAnimated(bool animated)
{
    m_active = true;
    return NavigationController::popToRootViewControllerAnimated(animated);
}

void KRNavigationController::navigationControllerWillShowViewController(
    platform::ui::NavigationController *, platform::ui::ViewController *, bool)
{ }

void KRNavigationController::navigationControllerDidShowViewController(
    platform::ui::NavigationController *, platform::ui::ViewController *shown, bool)
{
    if (!modernSystem())
        return;
    const auto stack = viewControllers();
    // Off on the root screen, which is the front of the stack.
    if (m_popGesture)
        m_popGesture->setEnabled(!stack.empty() && stack.front().get() != shown);
    m_active = false;
}

void KRNavigationController::interactiveTransitionDidEnd(bool cancelled)
{
    // A completed transition is not handled here; the flag is then cleared when the new screen is
    // reported as shown.
    if (modernSystem() && cancelled)
        m_active = false;
}

std::optional<bool> KRNavigationController::gestureRecognizerShouldBegin(platform::ui::GestureRecognizer *recognizer)
{
    // Other recognizers that ask this delegate are not restricted.
    if (!modernSystem() || recognizer != m_popGesture)
        return true;
    if (m_active)
        return false;
    return ViewControllerNavigationAdditions::canSwipeBack(topViewController());
}

bool KRNavigationController::shouldAutorotate() const
{
    // With an empty stack the base class answers.
    return topViewController() ? topViewController()->shouldAutorotate() : NavigationController::shouldAutorotate();
}

unsigned KRNavigationController::supportedInterfaceOrientations() const
{
    return topViewController() ? topViewController()->supportedInterfaceOrientations()
                               : NavigationController::supportedInterfaceOrientations();
}

platform::ui::ViewController *KRNavigationController::fullScreenController() const
{
    // Gives null for an empty stack as well as for a top screen that cannot present full screen.
    auto *parent = dynamic_cast<KRFullScreenPresentationParent *>(topViewController());
    return parent ? parent->fullScreenController() : nullptr;
}
