/*
 * Shows print-settings popovers and closes them on outside touches. While a popover is shown, a
 * helper view in its window receives touches as an application-wide filter, collects the popover's
 * and the passthrough views' rectangles, and calls autoDismiss() when the touch hits none of them.
 * The helper is created after the hint is on screen and removed before it is dismissed. The tab
 * bar variant wraps a bar in a plain view controller and measures it anew each time it is
 * presented.
 */
#include "KRPrintConfigurationPopoverController.h"

#include "KRPrintConfigurationPopoverBackgroundView.h"
#include "KRPrintConfigurationPopoverDismissal.h"
#include "KRPrintConfigurationTabBar.h"
#include "KRPrintConfigurationTabBarPopoverSize.h"

#include "Sources/ui/MPUIBuilder.h"

#include "platform/Device.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <cfloat>

using namespace platform::ui;

KRPrintConfigurationPopoverView::KRPrintConfigurationPopoverView(const QRectF &frame)
    : View(frame)
{
    Application::shared().addTouchFilter(this);
}

KRPrintConfigurationPopoverView::~KRPrintConfigurationPopoverView()
{
    // The filter registration lasts as long as the view; leaving it in place would have the
    // application call a destroyed object.
    Application::shared().removeTouchFilter(this);
}

void KRPrintConfigurationPopoverView::touchWillBegin(Window *touched, const QPointF &windowPoint)
{
    // The controller is null once it is destroyed or has detached this view. A touch in another
    // window is skipped because its coordinates cannot be compared with the popover's.
    if (!m_controller || touched != window() || !m_controller->isViewLoaded())
        return;
    const auto inWindow = [](View *view) { return view->convertRectToView(view->bounds(), nullptr); };
    QList<QRectF> passthrough;
    for (View *view : m_controller->passthroughViews()) {
        // Views in another window are left out, since their rectangles would be in a different
        // coordinate space.
        if (view && view->window() == touched)
            passthrough << inWindow(view);
    }
    // Must stay the last step: autoDismiss() can lead to removeDismissView(), which deletes this
    // view before the call returns.
    if (KRPrintConfigurationPopoverDismissal::shouldAutoDismiss(
            windowPoint, inWindow(m_controller->view()), passthrough, m_controller->ignoresTouches()))
        m_controller->autoDismiss();
}

KRPrintConfigurationPopoverController::KRPrintConfigurationPopoverController(std::shared_ptr<ViewController> content)
    : KRHintController(std::move(content))
{
    view()->setAutoresizingMask(FlexibleRightMargin | FlexibleBottomMargin);
    // Only the background and the content draw.
    view()->setBackgroundColor(Qt::transparent);
    view()->setOpaque(false);
    // An owner that wants outside touches to close the popover has to turn this off.
    setIgnoresTouches(true);
}

KRPrintConfigurationPopoverController::~KRPrintConfigurationPopoverController()
{
    // The helper is a child of the window and not of this controller, so it would otherwise stay
    // behind there.
    removeDismissView();
}

std::vector<View *> KRPrintConfigurationPopoverController::passthroughViews() const
{
    std::vector<View *> views;
    for (const auto &view : KRHintController::passthroughViews()) {
        if (view)
            views.push_back(view);
    }
    // The delegate is asked on every call, so its answer can follow what is on screen at that
    // moment. One that implements just the general hint delegate is skipped.
    if (auto *listener = dynamic_cast<KRPrintConfigurationPopoverControllerDelegate *>(delegate())) {
        if (const auto more = listener->popoverControllerRequiresPassthroughViews(
                const_cast<KRPrintConfigurationPopoverController *>(this)))
            views.insert(views.end(), more->begin(), more->end());
    }
    return views;
}

void KRPrintConfigurationPopoverController::presentHintFromRect(const QRectF &rect, View *host, bool animated)
{
    if (isVisible())
        return;
    // Presented first because the view has a window to hold the helper only once it is on screen.
    // If the hint did not appear, no helper is made.
    KRHintController::presentHintFromRect(rect, host, animated);
    Window *window = view()->window();
    if (!isVisible() || !window)
        return;
    removeDismissView();
    // An empty frame is enough: touches arrive through the filter, and hitTest() returns null so
    // the helper takes none itself.
    auto *dismiss = new KRPrintConfigurationPopoverView(QRectF());
    dismiss->setController(this);
    window->addSubview(dismiss);
    m_dismissView = dismiss;
}

void KRPrintConfigurationPopoverController::removeDismissView()
{
    // The QPointer is also null if the window has already deleted the helper, which prevents a
    // second delete.
    if (!m_dismissView)
        return;
    m_dismissView->setController(nullptr);
    m_dismissView->removeFromSuperview();
    delete m_dismissView.data();
    m_dismissView = nullptr;
}

void KRPrintConfigurationPopoverController::dismissHintAnimated(bool animated)
{
    if (!isVisible())
        return;
    // Removed before the hint closes, so a touch that begins during the animation does not ask for
    // another dismissal.
    removeDismissView();
    KRHintController::dismissHintAnimated(animated);
}

void KRPrintConfigurationPopoverController::autoDismiss()
{
    if (!ignoresTouches())
        dismissHintAnimated(true);
}

// The holder is built in a lambda because the base needs its content before m_tabBar is
// initialised. A null bar gives an empty transparent holder.
KRPrintConfigurationTabBarPopoverController::KRPrintConfigurationTabBarPopoverController(
    KRPrintConfigurationTabBar *tabBar)
    : KRPrintConfigurationPopoverController([tabBar] {
        auto holder = std::make_shared<ViewController>();
        View *view = holder->view();
        view->setBackgroundColor(Qt::transparent);
        view->setOpaque(false);
        if (tabBar) {
            tabBar->setFrame(view->bounds());
            tabBar->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
            view->addSubview(tabBar);
        }
        return holder;
    }())
    , m_tabBar(tabBar)
{
    if (MPUIBuilder::isTablet())
        setHintBackgrountViewClass(KRHintBackgroundViewClass::of<KRPrintConfigurationTabBarPopoverBackgroundView>());
    else
        setHintBackgrountViewClass(
            KRHintBackgroundViewClass::of<KRiPhonePrintConfigurationTabBarPopoverBackgroundView>());
}

double KRPrintConfigurationTabBarPopoverController::layoutMargin() const
{
    return MPUIBuilder::isTablet() ? 0 : 4;
}

QSizeF KRPrintConfigurationTabBarPopoverController::hintContentSize() const
{
    if (!m_tabBar)
        return {};
    qreal needed = 0;
    // An unlimited width lets each item report its natural width at a height of 40.
    for (KRTabBarItem *item : m_tabBar->items())
        needed += item->sizeThatFits(QSizeF(DBL_MAX, 40)).width();
    m_tabBar->setNeedsLayout();
    m_tabBar->layoutIfNeeded();
    const QMarginsF insets = m_tabBar->contentInsets();
    const QMarginsF background = hintBackgrountViewClass().contentViewInsets;
    // On a phone 375 wide with no bar insets, the margins of 4 and background insets of 5 leave
    // 375 - 8 - 10 = 357.
    const qreal available = platform::Device::current().mainScreenSize().width() - insets.left() - insets.right()
        - 2 * layoutMargin() - background.left() - background.right();
    return KRPrintConfigurationTabBarPopoverSize::hintContentSize(needed, available, MPUIBuilder::isTablet());
}

void KRPrintConfigurationTabBarPopoverController::presentHintFromRect(const QRectF &rect, View *host, bool animated)
{
    if (isVisible())
        return;
    // The size is set before the base presents the hint, and after the visibility check so that an
    // open popover is not resized.
    setHintContentSize(hintContentSize());
    KRPrintConfigurationPopoverController::presentHintFromRect(rect, host, animated);
}
