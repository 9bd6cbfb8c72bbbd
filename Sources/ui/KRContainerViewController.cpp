/*
 * Passes appearance and rotation calls on to the children by hand and wraps the parent
 * notifications that go with adding and removing a child. Each appearance change is a pair: the
 * will-call begins a transition on the children and the matching did-call ends it. The children
 * come from the virtual viewControllers(), so a subclass that overrides it decides who is told.
 */
#include "KRContainerViewController.h"

using platform::ui::ViewController;

KRContainerViewController::KRContainerViewController() = default;
KRContainerViewController::~KRContainerViewController() = default;

// Announces the coming parent before the child is attached; null is ignored, as in the three
// helpers below.
void KRContainerViewController::willAddChildViewController(ViewController *child)
{
    if (child)
        child->willMoveToParentViewController(this);
}

void KRContainerViewController::didAddChildViewController(ViewController *child)
{
    if (child)
        child->didMoveToParentViewController(this);
}

// A null parent is how a child learns that it is leaving.
void KRContainerViewController::willRemoveChildViewController(ViewController *child)
{
    if (child)
        child->willMoveToParentViewController(nullptr);
}

void KRContainerViewController::didRemoveChildViewController(ViewController *child)
{
    if (child)
        child->didMoveToParentViewController(nullptr);
}

// Touches only the controller relationship. The caller still has to take the child's view out, as
// setDetailViewController() does.
void KRContainerViewController::detachChildViewController(ViewController *child)
{
    if (child)
        child->removeFromParentViewController();
}

// The children hear the calls through their appearance transitions, so that each keeps its
// own state and a call it already had is not repeated.
void KRContainerViewController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    for (const auto &child : viewControllers())
        child->beginAppearanceTransition(true, animated);
}

void KRContainerViewController::viewDidAppear(bool animated)
{
    // Ends the transition begun in viewWillAppear(). The children finish before this controller's
    // own did-call, the reverse of the will-calls, where the container goes first.
    for (const auto &child : viewControllers())
        child->endAppearanceTransition();
    KRViewController::viewDidAppear(animated);
}

void KRContainerViewController::viewWillDisappear(bool animated)
{
    KRViewController::viewWillDisappear(animated);
    for (const auto &child : viewControllers())
        child->beginAppearanceTransition(false, animated);
}

void KRContainerViewController::viewDidDisappear(bool animated)
{
    // Closes what viewWillDisappear() began, again children first.
    for (const auto &child : viewControllers())
        child->endAppearanceTransition();
    KRViewController::viewDidDisappear(animated);
}

// Rotation reaches every child, each with its own subtree; will-animate as well, since with the
// automatic forwarding off nothing else would bring it.
void KRContainerViewController::willRotateToInterfaceOrientation(int orientation, double duration)
{
    KRViewController::willRotateToInterfaceOrientation(orientation, duration);
    for (const auto &child : viewControllers())
        child->beginRotationTransition(orientation, duration);
}

void KRContainerViewController::willAnimateRotationToInterfaceOrientation(int orientation, double duration)
{
    KRViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    for (const auto &child : viewControllers())
        child->animateRotationTransition(orientation, duration);
}

// Here the container goes first even in the did-call, unlike the appearance pair. Each child's
// rotation begun in willRotateToInterfaceOrientation() ends here.
void KRContainerViewController::didRotateFromInterfaceOrientation(int fromOrientation)
{
    KRViewController::didRotateFromInterfaceOrientation(fromOrientation);
    for (const auto &child : viewControllers())
        child->endRotationTransition(fromOrientation);
}
