/*
 * Answers which window and which controller are in front, and reports the kind of connection to
 * analytics. The controller is found by starting at the key window's root and stepping to the
 * modal child until there is none; without a window or a root the answer is null.
 */
#include "ApplicationAdditions.h"

#include "ViewControllerUIAdditions.h"

#include "foundation/KRGATracker.h"
#include "foundation/MPReachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace ApplicationAdditions {

platform::ui::Window *keyNormalWindow()
{
    return platform::ui::Application::shared().keyWindow();
}

platform::ui::ViewController *topViewController()
{
    platform::ui::Window *window = keyNormalWindow();
    platform::ui::ViewController *top = window ? window->rootViewController() : nullptr;
    // A chain of presentations is finite, but a cycle made by mistake must not hang the caller.
    for (int depth = 0; top && depth < 64; ++depth) {
        platform::ui::ViewController *child = ViewControllerUIAdditions::modalChildViewController(top);
        if (!child)
            break;
        // A root that presents A, which presents B, ends at B after two steps. In a cycle the walk
        // stops after 64 steps at whichever controller it has reached.
        top = child;
    }
    return top;
}

void setupGANConnectionTypeCustomVariable()
{
    auto reachability = MPReachability::reachabilityForInternetConnection();
    QString type = QStringLiteral("NONE");
    // WiFi is asked about first, so "3G" stands for any other way of being reachable. A null
    // reachability object leaves "NONE".
    if (reachability && reachability->isReachableViaWiFi())
        type = QStringLiteral("WiFi");
    else if (reachability && reachability->isReachable())
        type = QStringLiteral("3G");
    KRGATracker::setCustomVariableAtIndex(1, type);
}

} // namespace ApplicationAdditions
