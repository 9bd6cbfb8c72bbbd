#pragma once

#include <QtGui/QTransform>

#include <functional>
#include <memory>

namespace platform::ui {
class BarButtonItem;
class ViewController;
} // namespace platform::ui

class KRNavigationItem;
class MPUIBuilder;

// Answered by the base controllers: the navigation item they show under a custom bar.
class KRCustomNavigationItemHolder
{
public:
    virtual ~KRCustomNavigationItemHolder() = default;
    virtual KRNavigationItem *customNavigationItem() = 0;
};

// What every screen's controller shares: its UI builder, the back and close bar buttons, its
// modal parent and child (aware of full-screen presentation) and the status bar's rotation.
namespace ViewControllerUIAdditions {

// Tags that mark the back buttons these operations installed themselves.
constexpr int BackButtonTag = -1;
constexpr int CustomBackButtonTag = 999;

// Close-button sides and validation modes.
enum { CloseButtonSideDefault = 0, CloseButtonSideLeft = 1, CloseButtonSideRight = 2 };
enum { CloseButtonAsk = 0, CloseButtonWhenAppropriate = 1, CloseButtonAlways = 2, CloseButtonNever = 3 };

std::shared_ptr<MPUIBuilder> UIBuilder(const platform::ui::ViewController *controller);

// The navigation item shown under a custom bar; null for a plain controller.
KRNavigationItem *customNavigationItem(platform::ui::ViewController *controller);

void setupBackButtonItemWithUIBuilder(platform::ui::ViewController *controller, MPUIBuilder *builder);
void setupBackButtonItem(platform::ui::ViewController *controller);
void setupCustomNavigationItemBackButtonItem(platform::ui::ViewController *controller);

void setupCloseButtonWithSelector(
    platform::ui::ViewController *controller, std::function<void()> action, int validate, int side);
bool shouldCloseButtonAppear(platform::ui::ViewController *controller);

// Gives the navigation item's side items the builder's bar metrics.
void updateBarButtonItemsForUIOrientation(platform::ui::ViewController *controller, int orientation);

// Pops the controller when it is the top of its navigation stack.
void back(platform::ui::ViewController *controller);

platform::ui::ViewController *modalParentViewController(platform::ui::ViewController *controller);
platform::ui::ViewController *modalChildViewController(platform::ui::ViewController *controller);

// Always animated, without completion; `from` and `animated` are not used.
void presentViewController(platform::ui::ViewController *controller,
    const std::shared_ptr<platform::ui::ViewController> &presented, platform::ui::ViewController *from, bool animated);

// The rotation matching the application's status-bar orientation.
QTransform transformForStatusBarOrientation();

bool shouldChangeModalPresentationStyleAfterPresentingController(
    platform::ui::ViewController *controller, platform::ui::ViewController *presented);

} // namespace ViewControllerUIAdditions
