/*
 * Answers column questions about a controller whatever its class. The per-controller answers cast
 * to KRColumnAdditionsHooks and fall back to a fixed default, or to no action, when the cast
 * fails; a null controller takes the same path. The container lookups walk the parent chain afresh
 * on each call, so they follow the controller's current place in the hierarchy.
 */
#include "ViewControllerFinderAdditions.h"

#include "KRColumnHolderViewController.h"
#include "KRColumnViewController.h"
#include "MPUIManager.h"

using platform::ui::ViewController;

namespace ViewControllerFinderAdditions {

double controllerWidthInColumn(ViewController *controller)
{
    if (auto *hooks = dynamic_cast<KRColumnAdditionsHooks *>(controller))
        return hooks->controllerWidthInColumn();
    return 320.0;
}

QColor prefferedColumnBackgroundColor(ViewController *controller)
{
    // An invalid colour counts as no answer, so adopting the hooks just for the width still yields
    // the grey below.
    if (auto *hooks = dynamic_cast<KRColumnAdditionsHooks *>(controller))
        if (QColor color = hooks->prefferedColumnBackgroundColor(); color.isValid())
            return color;
    // The builders' blurred white: grey 250 on tablets, 237 on phones.
    return MPUIBuilder::isTablet() ? QColor(250, 250, 250) : QColor(237, 237, 237);
}

void columnViewControllerDidChangeOffset(ViewController *controller)
{
    if (auto *hooks = dynamic_cast<KRColumnAdditionsHooks *>(controller))
        hooks->columnViewControllerDidChangeOffset();
}

ViewController *columnChildViewController(ViewController *controller)
{
    // The walk tests the controller itself first: for container > A > B, asking about B rejects B,
    // whose parent is A, and returns A. With nested containers the innermost one wins.
    for (ViewController *c = controller; c; c = c->parentViewController())
        if (qobject_cast<KRColumnViewController *>(c->parentViewController()))
            return c;
    return nullptr;
}

KRColumnViewController *columnViewController(ViewController *controller)
{
    ViewController *child = columnChildViewController(controller);
    return child ? qobject_cast<KRColumnViewController *>(child->parentViewController()) : nullptr;
}

} // namespace ViewControllerFinderAdditions

namespace ViewControllerColumnHolderAdditions {

KRColumnHolderViewController *columnHolderViewController(ViewController *controller)
{
    // Looks at the direct parent alone; a controller nested deeper in a holder gets null, unlike
    // in the column lookup.
    return controller ? qobject_cast<KRColumnHolderViewController *>(controller->parentViewController()) : nullptr;
}

KRNavigationItem *customTopNavigationItem(ViewController *controller)
{
    auto *hooks = dynamic_cast<KRColumnAdditionsHooks *>(controller);
    return hooks ? hooks->customTopNavigationItem() : nullptr;
}

double barItemsOffset(ViewController *controller)
{
    auto *hooks = dynamic_cast<KRColumnAdditionsHooks *>(controller);
    return hooks ? hooks->barItemsOffset() : 8.0;
}

} // namespace ViewControllerColumnHolderAdditions
