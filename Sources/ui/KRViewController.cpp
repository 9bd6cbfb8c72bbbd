/*
 * Serves as the base for screens: it builds a root view that reports back to it, styles that view
 * and the bars through the builder, and records how far the screen has appeared. Placement of
 * subviews goes through layoutViews(), reached both before each appearance and on every layout
 * pass of the root view. Keyboard and orientation notifications are optional subscriptions, each
 * with its own observer object, and the destructor ends both.
 */
#include "KRViewController.h"

#include "MPUIManager.h"

#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"

#include <QtCore/QPointer>

using platform::NotificationCenter;

namespace {
// Masks with one bit per orientation code: 30 is 2 + 4 + 8 + 16, codes 1 to 4, and 2 is code 1
// alone.
constexpr unsigned kAllOrientations = 30;
constexpr unsigned kPortrait = 2;
} // namespace

namespace KRBaseControllerAppearance {

void setupCloseButton(platform::ui::ViewController *controller, int shouldSetupCloseButton, int closeButtonSide,
    std::function<void()> close)
{
    if (shouldSetupCloseButton == KRCloseButtonNever)
        return;
    const int validate = shouldSetupCloseButton == KRCloseButtonAlways ? ViewControllerUIAdditions::CloseButtonAlways
                                                                       : ViewControllerUIAdditions::CloseButtonAsk;
    ViewControllerUIAdditions::setupCloseButtonWithSelector(controller, std::move(close), validate, closeButtonSide);
}

void setupNavigationBar(platform::ui::ViewController *controller)
{
    if (auto builder = UIBuilder(controller))
        if (platform::ui::NavigationController *navigation = controller->navigationController())
            builder->setupNavigationBar(navigation->navigationBar());
}

} // namespace KRBaseControllerAppearance

KRViewController::KRViewController()
    : KRFullScreenPresentationHost(this)
{
    setContentSizeForViewInPopover(QSizeF(320, 420));
}

KRViewController::~KRViewController()
{
    NotificationCenter::defaultCenter().removeObserver(&m_orientationObserver);
    NotificationCenter::defaultCenter().removeObserver(&m_keyboardObserver);
    // Tested first so that view() is not called on a screen whose view was never loaded.
    if (isViewLoaded())
        if (auto *root = qobject_cast<KRView *>(view()))
            if (root->delegate() == this)
                root->setDelegate(nullptr);
}

void KRViewController::loadView()
{
    auto *root = new KRView(QRectF(QPointF(), platform::Device::current().mainScreenSize()));
    root->setBackgroundColor(Qt::white);
    root->setDelegate(this);
    setView(root);
}

void KRViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (auto builder = UIBuilder(this))
        builder->setupHolderView(view());
}

void KRViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    ViewControllerUIAdditions::setupBackButtonItem(this);
    KRBaseControllerAppearance::setupNavigationBar(this);
    if (!MPUIBuilder::isTablet())
        ViewControllerUIAdditions::updateBarButtonItemsForUIOrientation(
            this, platform::ui::Application::shared().statusBarOrientation());
    // The close handler is stored outside this object, so it tracks the controller weakly and does
    // nothing once the controller is gone.
    QPointer<KRViewController> guard(this);
    KRBaseControllerAppearance::setupCloseButton(this, shouldSetupCloseButton(), closeButtonSide(), [guard] {
        if (guard)
            guard->close();
    });
    layoutViews();
    // The flags work in pairs, will-appear with will-disappear and did-appear with did-disappear.
    // While a screen is leaving, KRViewWillDisappear and KRViewDidAppear are both true until
    // viewDidDisappear() runs. They change last, so layoutViews() above still sees the earlier
    // state.
    m_viewAppearanceState[KRViewWillAppear] = true;
    m_viewAppearanceState[KRViewWillDisappear] = false;
}

void KRViewController::viewDidAppear(bool animated)
{
    KRBaseControllerAppearance::setupNavigationBar(this);
    // Runs once: the handler is cleared before it runs, so it may set a new one.
    if (auto handler = std::exchange(m_completionBlockOnDidAppear, nullptr))
        handler();
    ViewController::viewDidAppear(animated);
    m_viewAppearanceState[KRViewDidAppear] = true;
    m_viewAppearanceState[KRViewDidDisappear] = false;
}

void KRViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    m_viewAppearanceState[KRViewWillDisappear] = true;
    m_viewAppearanceState[KRViewWillAppear] = false;
}

void KRViewController::viewDidDisappear(bool animated)
{
    // Runs once, like the handler in viewDidAppear(), and before the flags below change.
    if (auto handler = std::exchange(m_completionBlockOnDidDisappear, nullptr))
        handler();
    ViewController::viewDidDisappear(animated);
    m_viewAppearanceState[KRViewDidDisappear] = true;
    m_viewAppearanceState[KRViewDidAppear] = false;
}

unsigned KRViewController::supportedInterfaceOrientations() const
{
    return MPUIBuilder::isTablet() ? kAllOrientations : kPortrait;
}

bool KRViewController::shouldAutorotate() const
{
    return MPUIBuilder::isTablet();
}

bool KRViewController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    return orientation == 1 || MPUIBuilder::isTablet();
}

void KRViewController::willAnimateRotationToInterfaceOrientation(int orientation, double)
{
    if (!MPUIBuilder::isTablet())
        ViewControllerUIAdditions::updateBarButtonItemsForUIOrientation(this, orientation);
}

void KRViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    // The completion is not moved here, because the ordinary dismissal below still needs it when
    // this call returns false.
    if (dismissThroughFullScreen(animated, completion))
        return;
    ViewController::dismissViewControllerAnimated(animated, std::move(completion));
}

void KRViewController::close()
{
    // The dismissal is asked of the modal parent, not of this controller; without such a parent
    // nothing happens.
    if (platform::ui::ViewController *parent = ViewControllerUIAdditions::modalParentViewController(this))
        parent->dismissViewControllerAnimated(true);
}

KRNavigationItem *KRViewController::customNavigationItem()
{
    // Created on first use with the title of that moment. The controller keeps ownership, so the
    // returned pointer is valid only as long as the controller lives.
    if (!m_customNavigationItem)
        m_customNavigationItem = std::make_unique<KRNavigationItem>(title());
    return m_customNavigationItem.get();
}

void KRViewController::setForceInterfaceOrientationRotation(bool force)
{
    // Setting the same value again must not register the observer a second time.
    if (force == m_forceInterfaceOrientationRotation)
        return;
    m_forceInterfaceOrientationRotation = force;
    if (force) {
        QPointer<KRViewController> guard(this);
        NotificationCenter::defaultCenter().addObserver(&m_orientationObserver,
            platform::ui::StatusBarOrientationDidChangeNotification, [guard](const platform::Notification &) {
                if (guard)
                    guard->deviceOrientationDidChange(true);
            });
        // Applies the present orientation at once, without animation, since the notification
        // reports only later changes.
        deviceOrientationDidChange(false);
    } else {
        NotificationCenter::defaultCenter().removeObserver(&m_orientationObserver);
    }
}

void KRViewController::deviceOrientationDidChange(bool fromNotification)
{
    const QTransform turn = ViewControllerUIAdditions::transformForStatusBarOrientation();
    platform::ui::View *root = view();
    // Skips the work, and an animation without effect, when the view is already turned the right
    // way.
    if (root->transform() == turn)
        return;
    if (fromNotification)
        platform::ui::Animation::animate(0.2, [root, turn] { root->setTransform(turn); });
    else
        root->setTransform(turn);
}

void KRViewController::subscribeForKeyboardNotifications()
{
    // Drops earlier registrations first, so subscribing twice does not deliver each notification
    // twice.
    unsubsribeFromKeyboardNotifications();
    QPointer<KRViewController> guard(this);
    // All four registrations share one observer object, which lets a single removeObserver() call
    // end them together. The handler is passed as a member pointer and called only while the
    // controller exists.
    auto observe = [&](const QString &name, void (KRViewController::*handler)(const QVariantMap &)) {
        NotificationCenter::defaultCenter().addObserver(
            &m_keyboardObserver, name, [guard, handler](const platform::Notification &n) {
                if (guard)
                    (guard.data()->*handler)(n.userInfo);
            });
    };
    observe(platform::ui::KeyboardWillHideNotification, &KRViewController::keyboardWillHide);
    observe(platform::ui::KeyboardDidHideNotification, &KRViewController::keyboardDidHide);
    observe(platform::ui::KeyboardWillShowNotification, &KRViewController::keyboardWillShow);
    observe(platform::ui::KeyboardDidShowNotification, &KRViewController::keyboardDidShow);
}

void KRViewController::unsubsribeFromKeyboardNotifications()
{
    NotificationCenter::defaultCenter().removeObserver(&m_keyboardObserver);
}

void KRViewController::layoutSubviews(KRView *)
{
    layoutViews();
}
