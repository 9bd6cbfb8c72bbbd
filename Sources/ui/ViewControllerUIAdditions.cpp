/*
 * Installs back and close buttons on a screen's navigation items, finds its modal relatives and
 * derives the status bar's rotation. Back buttons depend on the screen's position in its
 * navigation stack and carry a tag, by which later calls tell their own buttons from those a
 * screen set itself. Setup reads the current stack, so it has to run again when the position
 * changes. The close button relies on the modal parent lookup, which puts the full-screen
 * presentation ahead of the platform's own.
 */
#include "ViewControllerUIAdditions.h"

#include "KRBarButtonItem.h"
#include "KRFullScreenPresentation.h"
#include "KRNavigationItem.h"
#include "KRViewController.h"
#include "MPUIManager.h"
#include "ViewControllerNavigationAdditions.h"

#include "platform/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <numbers>

using platform::ui::BarButtonItem;
using platform::ui::NavigationController;
using platform::ui::ViewController;

namespace ViewControllerUIAdditions {

namespace {

// Position of the controller in its navigation stack, -1 when it is not there.
int stackPosition(ViewController *controller, NavigationController *navigation)
{
    const auto stack = navigation->viewControllers();
    const auto it
        = std::find_if(stack.begin(), stack.end(), [controller](const auto &c) { return c.get() == controller; });
    return it == stack.end() ? -1 : int(it - stack.begin());
}

std::shared_ptr<BarButtonItem> backItem(ViewController *controller, MPUIBuilder *builder)
{
    if (!builder)
        return nullptr;
    // The weak pointer turns null when the controller is destroyed, so a button that outlives its
    // screen does nothing when tapped, and the handler does not keep the screen alive.
    QPointer<ViewController> guard(controller);
    return builder->backNavigationBarButtonItemWithTarget([guard](BarButtonItem *) {
        if (guard)
            back(guard);
    });
}

} // namespace

std::shared_ptr<MPUIBuilder> UIBuilder(const ViewController *controller)
{
    // The leading :: selects the global function; without it this function would call itself
    // endlessly.
    return ::UIBuilder(controller);
}

KRNavigationItem *customNavigationItem(ViewController *controller)
{
    auto *holder = dynamic_cast<KRCustomNavigationItemHolder *>(controller);
    return holder ? holder->customNavigationItem() : nullptr;
}

void setupBackButtonItemWithUIBuilder(ViewController *controller, MPUIBuilder *builder)
{
    NavigationController *navigation = controller ? controller->navigationController() : nullptr;
    if (!navigation)
        return;
    platform::ui::NavigationItem *item = controller->navigationItem();
    // A left item with another tag belongs to the screen and stays. One installed here earlier is
    // rebuilt or removed, which makes repeated calls harmless to the screen's own buttons.
    if (auto left = item->leftBarButtonItem(); left && left->tag() != BackButtonTag)
        return;
    // Covers the root at 0 and a controller missing from the stack at -1. In a stack A, B only B
    // gets a back button.
    if (stackPosition(controller, navigation) <= 0) {
        item->setLeftBarButtonItem(nullptr);
        return;
    }
    if (auto back = backItem(controller, builder)) {
        back->setTag(BackButtonTag);
        item->setLeftBarButtonItem(back);
    }
}

void setupBackButtonItem(ViewController *controller)
{
    // The temporary shared pointer lives until the end of the full expression, so the raw builder
    // pointer stays valid throughout the call.
    setupBackButtonItemWithUIBuilder(controller, UIBuilder(controller).get());
    setupCustomNavigationItemBackButtonItem(controller);
}

void setupCustomNavigationItemBackButtonItem(ViewController *controller)
{
    NavigationController *navigation = controller ? controller->navigationController() : nullptr;
    KRNavigationItem *item = navigation ? customNavigationItem(controller) : nullptr;
    if (!item)
        return;
    if (auto left = item->leftBarButtonItem(); left && left->tag() != CustomBackButtonTag)
        return;
    // The first two screens of a stack under a custom bar show no back button.
    if (stackPosition(controller, navigation) < 2) {
        // In a stack A, B, C the positions are 0, 1 and 2, so only C keeps a button. A controller
        // missing from the stack, at -1, also ends up here.
        item->setLeftBarButtonItem(nullptr);
        return;
    }
    if (auto back = backItem(controller, UIBuilder(controller).get())) {
        back->setTag(CustomBackButtonTag);
        item->setLeftBarButtonItem(back);
    }
}

bool shouldCloseButtonAppear(ViewController *controller)
{
    NavigationController *navigation = controller ? controller->navigationController() : nullptr;
    // The navigation test comes first because it also proves the controller non-null. Any left
    // item rules the close button out, a back button included, even if the close button would go
    // on the right.
    return navigation && navigation->viewControllers().size() == 1 && !controller->navigationItem()->leftBarButtonItem()
        && modalParentViewController(controller);
}

void setupCloseButtonWithSelector(ViewController *controller, std::function<void()> action, int validate, int side)
{
    if (!controller)
        return;
    // Zero stands for the default in both arguments: side becomes right and validate becomes when
    // appropriate. These mappings must precede the checks below, which reject unmapped values.
    if (side == CloseButtonSideDefault)
        side = CloseButtonSideRight;
    if (validate == CloseButtonAsk)
        validate = CloseButtonWhenAppropriate;
    if (side != CloseButtonSideLeft && side != CloseButtonSideRight)
        return;
    if (validate == CloseButtonWhenAppropriate) {
        if (!shouldCloseButtonAppear(controller))
            return;
    } else if (validate != CloseButtonAlways) {
        // CloseButtonNever and unknown values stop here.
        return;
    }

    platform::ui::NavigationItem *navigationItem = controller->navigationItem();
    const bool left = side == CloseButtonSideLeft;
    // An occupied slot is never overwritten, even with CloseButtonAlways. That mode looks at the
    // chosen side only, so a left item does not prevent a close button on the right.
    if (left ? navigationItem->leftBarButtonItem() : navigationItem->rightBarButtonItem())
        return;

    QString title;
    if (auto *base = qobject_cast<KRViewController *>(controller))
        title = base->closeButtonTitle();
    if (title.isEmpty())
        title = platform::localizedString(MPUIBuilder::isTablet() ? QStringLiteral("cDone") : QStringLiteral("cClose"));

    // The handler owns the moved action for as long as the item lives. Its null check matters
    // because calling an empty std::function throws.
    auto item = std::make_shared<BarButtonItem>(
        title, BarButtonItem::Style::Bordered, [action = std::move(action)](BarButtonItem *) {
            if (action)
                action();
        });
    std::shared_ptr<BarButtonItem> installed = item;
    // A controller without any builder keeps the plain item, so that it can still be closed.
    if (auto builder = UIBuilder(controller))
        if (auto styled = builder->setupNavigationBarButtonItem(
                item, left ? MPUIBuilder::PositionLeft : MPUIBuilder::PositionRight))
            installed = styled;
    if (left)
        navigationItem->setLeftBarButtonItem(installed);
    else
        navigationItem->setRightBarButtonItem(installed);
}

void updateBarButtonItemsForUIOrientation(ViewController *controller, int)
{
    // Metrics come from the builder's current state; the orientation argument is ignored.
    auto builder = UIBuilder(controller);
    if (!controller || !builder)
        return;
    platform::ui::NavigationItem *item = controller->navigationItem();
    // Empty slots and items that are not a KRBarButtonItem fail the cast and are skipped.
    for (const auto &barItem : { item->leftBarButtonItem(), item->rightBarButtonItem() })
        if (auto *own = qobject_cast<KRBarButtonItem *>(barItem.get()))
            own->setBarMetrics(builder->barMetrics());
}

void back(ViewController *controller)
{
    NavigationController *navigation = controller ? controller->navigationController() : nullptr;
    // Only the top screen may go back, so a late tap on a covered or already removed screen cannot
    // pop someone else's.
    if (!navigation || navigation->topViewController() != controller)
        return;
    if (auto *hooks = dynamic_cast<KRNavigationAdditionsHooks *>(controller))
        hooks->viewControllerWillGoBack(controller);
    // Pops from the navigation controller directly, without the column lookup that
    // popViewControllerAnimated in ViewControllerNavigationAdditions makes.
    navigation->popViewControllerAnimated(true);
}

ViewController *modalParentViewController(ViewController *controller)
{
    if (!controller)
        return nullptr;
    if (auto *child = dynamic_cast<KRFullScreenPresentationChild *>(controller))
        if (ViewController *parent = child->fullScreenParentController())
            return parent;
    // For a screen inside a navigation controller, that controller is the one asked for its
    // presenter; a screen without one is asked itself.
    ViewController *holder = controller->navigationController();
    return (holder ? holder : controller)->presentingViewController();
}

ViewController *modalChildViewController(ViewController *controller)
{
    if (!controller)
        return nullptr;
    // Mirrors modalParentViewController: a full-screen child wins, and the platform's presentation
    // is consulted only when there is none.
    if (auto *parent = dynamic_cast<KRFullScreenPresentationParent *>(controller))
        if (ViewController *child = parent->fullScreenController())
            return child;
    ViewController *holder = controller->navigationController();
    return (holder ? holder : controller)->presentedViewController();
}

void presentViewController(
    ViewController *controller, const std::shared_ptr<ViewController> &presented, ViewController *, bool)
{
    if (controller && presented)
        controller->presentViewController(presented, true);
}

QTransform transformForStatusBarOrientation()
{
    QTransform turn;
    // 2 gives a half turn, 3 and 4 give quarter turns in opposite directions, and every other
    // value leaves the identity.
    switch (platform::ui::Application::shared().statusBarOrientation()) {
    case 2:
        turn.rotateRadians(std::numbers::pi);
        break;
    case 3:
        turn.rotateRadians(std::numbers::pi / 2);
        break;
    case 4:
        turn.rotateRadians(-std::numbers::pi / 2);
        break;
    default:
        break;
    }
    return turn;
}

bool shouldChangeModalPresentationStyleAfterPresentingController(ViewController *controller, ViewController *presented)
{
    using Style = ViewController::ModalPresentationStyle;
    if (!controller || !presented || !MPUIBuilder::isTablet()
        || presented->modalPresentationStyle() == Style::FullScreen)
        return false;
    const Style style = presented->modalPresentationStyle();
    // The style counts only if the controller is itself presented, since it can be read from an
    // unpresented one too. So on a tablet, a presented controller showing another of its own
    // style, other than FullScreen, answers true.
    if (controller->presentingViewController() && controller->modalPresentationStyle() == style)
        return true;
    NavigationController *navigation = controller->navigationController();
    // A screen inside a presented navigation controller is judged by that controller's style as
    // well.
    return navigation && navigation->presentingViewController() && navigation->modalPresentationStyle() == style;
}

} // namespace ViewControllerUIAdditions
