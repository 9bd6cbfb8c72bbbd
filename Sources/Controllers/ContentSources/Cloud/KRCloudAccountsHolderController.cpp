/*
 * Hosts one of two child screens: the list of accounts when there are any, otherwise the provider
 * picker. setupHolder makes the choice, first in viewDidLoad and again after an account is
 * configured or the last one is removed, and swaps the child only when the other kind is needed.
 * The holder is delegate and owner of the current picker and passes its news on to a delegate of
 * its own. After setupHolder one of the two picker members is set and the other is null.
 */
#include "KRCloudAccountsHolderController.h"

#include "Sources/ui/KRActivityViewController.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/ViewControllerFinderAdditions.h"
#include "Sources/ui/ViewControllerUIAdditions.h"

#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"

KRCloudAccountsHolderController::KRCloudAccountsHolderController(std::shared_ptr<KRCloudAccountsManager> manager)
    : m_cloudAccountsManager(std::move(manager))
{
    if (m_cloudAccountsManager)
        m_cloudAccountsManager->addDelegate(this);
}

KRCloudAccountsHolderController::~KRCloudAccountsHolderController()
{
    // The manager and the pickers are shared and can outlive the holder, so each has to drop its
    // pointer to it here.
    if (m_cloudAccountsManager)
        m_cloudAccountsManager->removeDelegate(this);
    if (m_favoriteAccountPicker) {
        m_favoriteAccountPicker->setDelegate(nullptr);
        m_favoriteAccountPicker->setOwner(nullptr);
    }
    if (m_accountProviderPicker) {
        m_accountProviderPicker->setDelegate(nullptr);
        m_accountProviderPicker->setOwner(nullptr);
    }
}

platform::ui::ViewController *KRCloudAccountsHolderController::viewController() const
{
    // Null until setupHolder has run for the first time.
    if (m_favoriteAccountPicker)
        return m_favoriteAccountPicker.get();
    return m_accountProviderPicker.get();
}

void KRCloudAccountsHolderController::selectLastConfiguredAccount()
{
    // While the provider picker is showing there is no account to select.
    if (!m_favoriteAccountPicker)
        return;
    m_favoriteAccountPicker->setAutoselectAccountOnFirstLaunch(true);
    m_favoriteAccountPicker->selectLastConfiguredAccount();
}

void KRCloudAccountsHolderController::close()
{
    // Abandons a sign-in in progress before the screen goes.
    if (m_accountProviderPicker)
        m_accountProviderPicker->invalidate();
    if (platform::ui::ViewController *parent = ViewControllerUIAdditions::modalParentViewController(this))
        parent->dismissViewControllerAnimated(true);
}

void KRCloudAccountsHolderController::viewDidLoad()
{
    KRContainerViewController::viewDidLoad();
    // The child's view is inserted into view(), so the first choice waits until that has loaded.
    setupHolder();
}

void KRCloudAccountsHolderController::viewDidAppear(bool animated)
{
    KRContainerViewController::viewDidAppear(animated);
    KRGATracker::trackScreen(KRCloudAccountsManager::favouriteAccounts().isEmpty()
            ? QStringLiteral("/settings/cloud/add")
            : QStringLiteral("/settings/cloud"));
}

void KRCloudAccountsHolderController::layoutViews()
{
    KRContainerViewController::layoutViews();
    // The test keeps a layout pass from loading the child's view too early.
    if (platform::ui::ViewController *child = viewController(); child && child->isViewLoaded())
        child->view()->setFrame(view()->bounds());
}

void KRCloudAccountsHolderController::setupHolder()
{
    std::shared_ptr<platform::ui::ViewController> toDismiss;
    std::shared_ptr<platform::ui::ViewController> toInstall;
    if (!KRCloudAccountsManager::favouriteAccounts().isEmpty()) {
        if (m_favoriteAccountPicker) {
            // The list is already showing, so nothing is swapped and only the selection moves.
            m_favoriteAccountPicker->setAutoselectAccountOnFirstLaunch(m_autoselectAccountOnFirstLaunch);
            m_favoriteAccountPicker->selectLastConfiguredAccount();
        } else {
            // Taken before the setter clears the member; otherwise the old picker could be
            // destroyed before it is dismissed below.
            toDismiss = m_accountProviderPicker;
            setAccountProviderPicker(nullptr);
            const int style = ViewControllerFinderAdditions::columnViewController(this) ? 0 : 1;
            auto picker = KRFavouriteAccountsPickerViewController::favouriteAccountsPickerViewControllerWithManager(
                m_cloudAccountsManager, style);
            picker->setAllowBrowsing(m_allowBrowsing);
            picker->setAutoselectAccountOnFirstLaunch(m_autoselectAccountOnFirstLaunch);
            setFavoriteAccountPicker(picker);
            toInstall = picker;
        }
        // Good for one pass: if the first call handed true to the list, the next hands it false.
        m_autoselectAccountOnFirstLaunch = false;
    } else if (!m_accountProviderPicker) {
        toDismiss = m_favoriteAccountPicker;
        setFavoriteAccountPicker(nullptr);
        auto picker = std::make_shared<KRAccountProviderPickerViewController>(m_cloudAccountsManager);
        setAccountProviderPicker(picker);
        toInstall = picker;
    }
    // Null when the right kind of picker is already showing; then only the bar buttons are set up
    // again.
    if (toInstall) {
        // The child's class takes over the holder's builder. This has to follow the creation of
        // the picker, whose constructor registers a builder of its own, and precede the loading of
        // its view.
        if (const auto builder = MPUIManager::sharedManager().UIBuilderForClass(metaObject()))
            MPUIManager::sharedManager().setUIBuilder(builder, toInstall->metaObject());
        dismissSlaveViewController(toDismiss);
        installSlaveController(toInstall);
        // The old picker may be in the middle of a call from the accounts manager: it goes once
        // that call has returned.
        if (toDismiss)
            platform::Scheduler::current().schedule(std::chrono::milliseconds(0), nullptr, [toDismiss] {});
    }
    ViewControllerUIAdditions::setupBackButtonItem(this);
    // The button's closure can outlive the holder; the guard is null by then and a tap does
    // nothing.
    QPointer<KRCloudAccountsHolderController> guard(this);
    ViewControllerUIAdditions::setupCloseButtonWithSelector(
        this,
        [guard] {
            if (guard)
                guard->close();
        },
        ViewControllerUIAdditions::CloseButtonAsk, ViewControllerUIAdditions::CloseButtonSideDefault);
}

void KRCloudAccountsHolderController::setFavoriteAccountPicker(
    const std::shared_ptr<KRFavouriteAccountsPickerViewController> &picker)
{
    if (picker == m_favoriteAccountPicker)
        return;
    if (m_favoriteAccountPicker) {
        // The old picker may live on in another shared pointer, so it is cut off from this holder
        // before the member lets go of it.
        m_favoriteAccountPicker->setDelegate(nullptr);
        m_favoriteAccountPicker->setOwner(nullptr);
    }
    m_favoriteAccountPicker = picker;
    if (picker) {
        picker->setDelegate(this);
        picker->setOwner(this);
    }
}

void KRCloudAccountsHolderController::setAccountProviderPicker(
    const std::shared_ptr<KRAccountProviderPickerViewController> &picker)
{
    if (picker == m_accountProviderPicker)
        return;
    if (m_accountProviderPicker) {
        // Cut off first for the same reason: setupHolder still holds the old picker after this
        // call.
        m_accountProviderPicker->setDelegate(nullptr);
        m_accountProviderPicker->setOwner(nullptr);
    }
    m_accountProviderPicker = picker;
    if (picker) {
        picker->setDelegate(this);
        picker->setOwner(this);
    }
}

void KRCloudAccountsHolderController::installSlaveController(const std::shared_ptr<platform::ui::ViewController> &child)
{
    if (!child)
        return;
    // The child is attached before its view is inserted, and the appearance calls enclose the
    // insertion, so that it can tell the time before it is visible from the time after.
    addChildViewController(child);
    platform::ui::View *childView = child->view();
    // Only the size is taken from the bounds: the child starts at 0, 0 even if the bounds have
    // another origin.
    childView->setFrame(QRectF(QPointF(0, 0), view()->bounds().size()));
    childView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    child->beginAppearanceTransition(true, false);
    view()->addSubview(childView);
    child->endAppearanceTransition();
    didAddChildViewController(child.get());
    // Read last, because the provider picker sets its title in viewDidLoad, which runs when its
    // view is loaded above.
    setTitle(child->title());
}

void KRCloudAccountsHolderController::dismissSlaveViewController(
    const std::shared_ptr<platform::ui::ViewController> &child)
{
    if (!child)
        return;
    // Mirrors the installation: the removal happens between the two appearance calls, and the
    // child is detached only after both.
    child->beginAppearanceTransition(false, false);
    willRemoveChildViewController(child.get());
    if (child->isViewLoaded())
        child->view()->removeFromSuperview();
    child->endAppearanceTransition();
    detachChildViewController(child.get());
}

void KRCloudAccountsHolderController::accountProviderPickerViewControllerDidConfigureAccount(
    KRAccountProviderPickerViewController *, const std::shared_ptr<MPAccount> &account)
{
    // Keeps the holder alive to the end of the method, since its delegate may release it during
    // the call.
    const auto keep = weak_from_this().lock();
    // The provider picker that makes this call is swapped for the accounts list before the
    // delegate hears of the account.
    setupHolder();
    if (m_delegate)
        m_delegate->cloudAccountsHolderControllerDidConfigureAccount(this, account);
}

void KRCloudAccountsHolderController::favouriteAccountsPickerViewControllerDidConfigureAccount(
    KRFavouriteAccountsPickerViewController *, const std::shared_ptr<MPAccount> &account)
{
    const auto keep = weak_from_this().lock();
    // Here the delegate is told first. The list is already showing, so if accounts remain, the
    // setupHolder that follows just renews the selection.
    if (m_delegate)
        m_delegate->cloudAccountsHolderControllerDidConfigureAccount(this, account);
    setupHolder();
}

std::optional<bool>
KRCloudAccountsHolderController::favouriteAccountsPickerViewControllerWantToPresentStorageController(
    KRFavouriteAccountsPickerViewController *, const std::shared_ptr<platform::ui::ViewController> &controller)
{
    // No value means that nobody answered, which the caller can tell apart from a delegate's
    // false.
    if (!m_delegate)
        return std::nullopt;
    return m_delegate->cloudAccountsHolderControllerWantToPresentStorageController(this, controller);
}

void KRCloudAccountsHolderController::cloudAccountsManagerDidConfigureAccount(
    KRCloudAccountsManager *, const std::shared_ptr<MPAccount> &account)
{
    // A missing account or a null name fills the placeholder with an empty string.
    KRActivityViewController::showCompletitionViewWithMessage(
        platform::localizedString(QStringLiteral("cEmailAddedSuccesfully"))
            .arg(account && !account->displayName().isNull() ? account->displayName() : QString()));
}

void KRCloudAccountsHolderController::cloudAccountsManagerDidInvalidateAccount(
    KRCloudAccountsManager *, const std::shared_ptr<MPAccount> &)
{
    // With two accounts and one removed, the list stays; only the loss of the last one calls for
    // the provider picker.
    if (!KRCloudAccountsManager::favouriteAccounts().isEmpty())
        return;
    // With browsing on, the tablet accounts list handles the removal itself.
    if (!MPUIBuilder::isTablet() || !m_allowBrowsing)
        setupHolder();
}
