/*
 * Wraps, on phones, the preview screen that applies as an installed child filling the wrapper's
 * view: the sheet choice where one is needed, otherwise the print preview. Once a sheet choice
 * finishes, the print preview is pushed on the navigation stack instead. The wrapper mirrors the
 * child's title and right buttons, lends it the navigation controller, and forwards appearance
 * changes and rotation and swipe-back questions to it. Appearance calls to the child must come in
 * begin and end pairs, and a newly installed child first displaces the previous one.
 */
#include "KRiPhoneComplexContentPreviewController.h"

#include "KRiPhoneTabSelectionViewController.h"

#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/ViewControllerNavigationAdditions.h"
#include "Sources/ui/ViewControllerUIAdditions.h"
#include "foundation/GBSystemVersion.h"
#include "platform/Bundle.h"
#include "platform/RunLoop.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

#include <algorithm>

using platform::ui::BarButtonItem;

namespace {
// Runs during static initialisation, so that a preview asked for by this class name is made by the
// factory below.
const bool registeredKRiPhoneComplexContentPreviewController = [] {
    KRContentPreviewController::registerPreviewClass(KRContentPreviewController::iPhoneComplexClassName,
        [](const QList<KRDocumentInfoPtr> &documentInfos, int type,
            const GBPrintInfo::Ptr &printInfo) -> KRContentPreviewControllerPtr {
            // Like every preview, the wrapper refuses an empty list.
            if (documentInfos.isEmpty())
                return nullptr;
            return std::make_shared<KRiPhoneComplexContentPreviewController>(documentInfos, type, printInfo);
        });
    return true;
}();
} // namespace

KRiPhoneComplexContentPreviewController::~KRiPhoneComplexContentPreviewController()
{
    // The connected slot reads m_installedController. Qt's automatic disconnect comes only in the
    // QObject destructor, after this class's members are gone, so the connection is cut here.
    QObject::disconnect(m_navigationItemObservation);
}

std::shared_ptr<KRTabSelectionViewController> KRiPhoneComplexContentPreviewController::tabSelectionControllerForDocumentInfos(
    const QList<KRDocumentInfoPtr> &documentInfos)
{
    return std::make_shared<KRiPhoneTabSelectionViewController>(documentInfos);
}

std::shared_ptr<KRContentPreviewHolderController> KRiPhoneComplexContentPreviewController::printPreviewControllerForDocumentInfos(
    const QList<KRDocumentInfoPtr> &documentInfos)
{
    auto preview = KRComplexContentPreviewController::printPreviewControllerForDocumentInfos(documentInfos);
    // Each newly made preview gets its left button before anyone shows it; a null preview is
    // ignored by the setup.
    setupPrintPreviewLeftButton(preview.get());
    return preview;
}

bool KRiPhoneComplexContentPreviewController::isTopOfNavigation() const
{
    const auto *navigation = navigationController();
    return navigation && navigation->topViewController() == this;
}

bool KRiPhoneComplexContentPreviewController::isOnNavigationStack(const platform::ui::ViewController *controller) const
{
    const auto *navigation = navigationController();
    if (!navigation || !controller)
        return false;
    const auto stack = navigation->viewControllers();
    return std::any_of(stack.begin(), stack.end(), [controller](const auto &c) { return c.get() == controller; });
}

bool KRiPhoneComplexContentPreviewController::isRootOfNavigation() const
{
    const auto *navigation = navigationController();
    if (!navigation)
        return false;
    const auto stack = navigation->viewControllers();
    return !stack.empty() && stack.front().get() == this;
}

void KRiPhoneComplexContentPreviewController::handOverNavigationController()
{
    // A child of another class, or no child at all, makes the cast give null, and nothing is
    // handed over.
    if (auto *base = dynamic_cast<KRContentPreviewControllerBase *>(m_installedController.get()))
        base->setNavigationController(navigationController());
}

void KRiPhoneComplexContentPreviewController::installViewController(
    const std::shared_ptr<KRContentPreviewHolderController> &controller)
{
    // Installing the current child again does nothing, so setupControllerForce() can call this
    // repeatedly without tearing the view down.
    if (!controller || controller == m_installedController)
        return;
    uninstallViewController();
    m_installedController = controller;
    platform::ui::View *childView = controller->view();
    childView->setFrame(view()->bounds());
    childView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    // Pushed screens of the child go on the wrapper's navigation stack.
    handOverNavigationController();
    // A child added while the wrapper is visible needs its own begin and end pair around
    // addSubview(). Otherwise the wrapper's viewWillAppear() and viewDidAppear() supply the pair.
    if (isVisible())
        controller->beginAppearanceTransition(true, false);
    view()->addSubview(childView);
    if (isVisible())
        controller->endAppearanceTransition();
    updateNavigationAnimated(false);
    // Keeps the mirrored title and buttons current when the child changes its item later. The
    // previous connection was cut by uninstallViewController() above, so one is active at a time.
    m_navigationItemObservation = connect(
        controller->navigationItem(), &platform::ui::NavigationItem::changed, this, [this] { updateNavigationAnimated(false); });
}

void KRiPhoneComplexContentPreviewController::updateNavigationAnimated(bool animated)
{
    if (!m_installedController)
        return;
    auto *own = navigationItem();
    auto *child = m_installedController->navigationItem();
    own->setTitle(child->title());
    own->setTitleView(child->titleView());
    own->setRightBarButtonItems(child->rightBarButtonItems(), animated);
}

// Undoes an installation: the mirrored items are cleared and the observation is cut before the
// child is touched, then its view and navigation controller are taken away, and the stored
// reference goes last. Without a child only the wrapper's navigation item is reset.
void KRiPhoneComplexContentPreviewController::uninstallViewController()
{
    auto *own = navigationItem();
    own->setTitle(QString());
    own->setTitleView(nullptr);
    own->setRightBarButtonItem(nullptr);
    QObject::disconnect(m_navigationItemObservation);
    // This local copy keeps the child alive while the calls below drop the other references to it.
    const auto controller = m_installedController;
    if (!controller)
        return;
    // Decided once, so that the begin and end calls stay paired even though the state changes
    // between them.
    const bool shown = controller->appearanceState() != platform::ui::ViewController::AppearanceState::Disappeared;
    if (shown)
        controller->beginAppearanceTransition(false, false);
    if (controller->isViewLoaded())
        controller->view()->removeFromSuperview();
    if (auto *base = dynamic_cast<KRContentPreviewControllerBase *>(controller.get()))
        base->setNavigationController(nullptr);
    if (shown)
        controller->endAppearanceTransition();
    // The child may be inside one of its own calls (showing its holder): it goes after it.
    platform::RunLoop::main()->perform([controller] { });
    // The slot that holds the child is emptied too, so that a removed preview is not reused. If
    // the caller has already put a new sheet choice in the slot, the old one matches neither test
    // and the new one stays. A removed sheet choice also loses its delegate, so it no longer calls
    // back here during its short remaining life.
    if (controller == printPreviewController()) {
        setPrintPreviewController(nullptr);
    } else if (controller == contentPreviewController()) {
        controller->setDelegate(nullptr);
        setContentPreviewController(nullptr);
    }
    m_installedController.reset();
}

void KRiPhoneComplexContentPreviewController::setupControllerForce(bool force)
{
    // Brings the child in line with the documents' present state. Without force this happens only
    // while the wrapper is the top screen, so a child is not exchanged under another screen.
    if (isTopOfNavigation() || force) {
        if (tabSelectionApplies()) {
            // A sheet choice is kept only if it exists and a tab has been selected; in any other
            // case a new one takes its place.
            if (!(contentPreviewController() && didSelectTab())) {
                auto tab = contentPreviewControllerForDocumentInfos(documentInfos());
                setContentPreviewController(tab);
                installViewController(tab);
            }
        } else {
            if (!printPreviewController())
                setPrintPreviewController(printPreviewControllerForDocumentInfos(documentInfos()));
            // A preview pushed after the sheet choice stays a screen of its own: its view cannot
            // fill the wrapper as well.
            if (!isOnNavigationStack(printPreviewController().get()))
                installViewController(printPreviewController());
        }
    }
    setupPrintPreviewLeftButton();
}

void KRiPhoneComplexContentPreviewController::setupPrintPreviewLeftButton(KRContentPreviewHolderController *printPreview)
{
    if (!printPreview)
        return;
    const auto builder = ViewControllerUIAdditions::UIBuilder(this);
    std::shared_ptr<BarButtonItem> item;
    // Close is for a wrapper at the bottom of the stack with no sheet choice involved; other cases
    // get Back. Back can only be made by a builder, so without one the item stays null and that
    // null is set.
    if (isRootOfNavigation() && !tabSelectionApplies()) {
        item = std::make_shared<BarButtonItem>(platform::localizedString(QStringLiteral("cClose")),
            BarButtonItem::Style::Bordered, [this](BarButtonItem *) { close(); });
        if (builder)
            item = builder->setupNavigationBarButtonItem(item, MPUIBuilder::PositionLeft);
    } else if (builder) {
        item = builder->backNavigationBarButtonItemWithTarget([this](BarButtonItem *) { backPrintPreview(); });
    }
    printPreview->navigationItem()->setLeftBarButtonItem(item);
}

void KRiPhoneComplexContentPreviewController::backPrintPreview()
{
    // Kept: popping may release the preview.
    const auto preview = printPreviewController();
    auto *navigation = navigationController();
    if (navigation) {
        // With a sheet choice, the preview is a pushed screen of its own, and popping the top one
        // returns to the choice. Otherwise the preview fills the wrapper, so the pop is asked for
        // on behalf of the wrapper itself.
        if (tabSelectionApplies())
            navigation->popViewControllerAnimated(true);
        else
            ViewControllerNavigationAdditions::popViewController(this, this, true);
    }
    // Done outside the navigation check, so the preview is told that it has left its parent even
    // when nothing was popped.
    if (preview)
        preview->didMoveToParentViewController(nullptr);
}

void KRiPhoneComplexContentPreviewController::backSettings()
{
    // The child is put in order before the pop, so that the wrapper already has the right one when
    // it is uncovered. Force is needed because another screen is still on top at this point.
    setupControllerForce(true);
    if (auto *navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void KRiPhoneComplexContentPreviewController::viewDidLoad()
{
    KRComplexContentPreviewController::viewDidLoad();
    // A null sheet choice sends the documents straight to the print preview. Either way the slot
    // is filled before the child is installed, which later lets uninstallViewController()
    // recognise it.
    auto tab = contentPreviewControllerForDocumentInfos(documentInfos());
    setContentPreviewController(tab);
    if (!tab)
        setPrintPreviewController(printPreviewControllerForDocumentInfos(documentInfos()));
    installViewController(tab ? std::static_pointer_cast<KRContentPreviewHolderController>(tab) : printPreviewController());
}

void KRiPhoneComplexContentPreviewController::viewWillAppear(bool animated)
{
    KRComplexContentPreviewController::viewWillAppear(animated);
    setupPrintPreviewLeftButton();
    if (m_installedController) {
        // The navigation controller and the bounds may have changed while the wrapper was off
        // screen, so both are passed on before the child's transition begins. viewDidAppear() ends
        // that transition.
        handOverNavigationController();
        m_installedController->view()->setFrame(view()->bounds());
        m_installedController->beginAppearanceTransition(true, animated);
    }
}

void KRiPhoneComplexContentPreviewController::viewDidAppear(bool animated)
{
    // Turning the bar's translucency over and back makes it lay the content out again.
    if (GBSystemVersion::version() >= 70000) {
        if (auto *navigation = navigationController()) {
            auto *bar = navigation->navigationBar();
            // Each call inverts the current value, so the pair restores it: true becomes false and
            // then true again.
            bar->setTranslucent(!bar->isTranslucent());
            bar->setTranslucent(!bar->isTranslucent());
        }
    }
    KRComplexContentPreviewController::viewDidAppear(animated);
    if (m_installedController)
        m_installedController->endAppearanceTransition();
}

void KRiPhoneComplexContentPreviewController::viewWillDisappear(bool animated)
{
    KRComplexContentPreviewController::viewWillDisappear(animated);
    // Opens the transition that viewDidDisappear() ends; the child must not be left with only one
    // half.
    if (m_installedController)
        m_installedController->beginAppearanceTransition(false, animated);
}

void KRiPhoneComplexContentPreviewController::viewDidDisappear(bool animated)
{
    KRComplexContentPreviewController::viewDidDisappear(animated);
    if (m_installedController) {
        m_installedController->endAppearanceTransition();
        // After a pop the wrapper may have no navigation controller any more; handing over the
        // current value, even null, keeps the child from holding on to the old one.
        handOverNavigationController();
    }
}

void KRiPhoneComplexContentPreviewController::layoutViews()
{
    // Checking isViewLoaded() first avoids loading the child's view merely to set its frame.
    if (m_installedController && m_installedController->isViewLoaded())
        m_installedController->view()->setFrame(view()->bounds());
}

bool KRiPhoneComplexContentPreviewController::canSwipeBack() const
{
    // A child without these hooks, like no child at all, leaves swiping back allowed.
    if (auto *hooks = dynamic_cast<KRNavigationAdditionsHooks *>(m_installedController.get()))
        return hooks->canSwipeBack();
    return true;
}

void KRiPhoneComplexContentPreviewController::willBeDismissed()
{
    if (m_installedController)
        m_installedController->willBeDismissed();
}

bool KRiPhoneComplexContentPreviewController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    // The child decides, since its view fills the wrapper; the base class answers only while
    // nothing is installed. The next two methods follow the same rule.
    return m_installedController ? m_installedController->shouldAutorotateToInterfaceOrientation(orientation)
                                 : KRComplexContentPreviewController::shouldAutorotateToInterfaceOrientation(orientation);
}

bool KRiPhoneComplexContentPreviewController::shouldAutorotate() const
{
    return m_installedController ? m_installedController->shouldAutorotate()
                                 : KRComplexContentPreviewController::shouldAutorotate();
}

unsigned KRiPhoneComplexContentPreviewController::supportedInterfaceOrientations() const
{
    return m_installedController ? m_installedController->supportedInterfaceOrientations()
                                 : KRComplexContentPreviewController::supportedInterfaceOrientations();
}

void KRiPhoneComplexContentPreviewController::contentPreviewControllerWillShowController(
    KRContentPreviewController *, const std::shared_ptr<platform::ui::ViewController> &controller)
{
    if (!controller)
        return;
    // Back on a screen that the child is about to show runs backSettings(), which rechecks the
    // installed child before popping. Without a builder the screen keeps its own left button.
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(this))
        controller->navigationItem()->setLeftBarButtonItem(
            builder->backNavigationBarButtonItemWithTarget([this](BarButtonItem *) { backSettings(); }));
}

std::optional<KRPreviewHolderControllerPtr> KRiPhoneComplexContentPreviewController::contentPreviewControllerWillShowHolderController(
    KRContentPreviewHolderController *, const KRPreviewHolderControllerPtr &holder)
{
    // The check is limited to a wrapper on top without a sheet choice yet. When one has become
    // possible, the result is an optional containing a null holder, which is not the same as an
    // empty optional; in all other cases the given holder is returned unchanged.
    if (isTopOfNavigation() && !contentPreviewController()) {
        if (auto tab = contentPreviewControllerForDocumentInfos(documentInfos())) {
            // A workbook whose sheet choice became possible (a download ended, a printer came):
            // the sheet choice comes first.
            setContentPreviewController(tab);
            // This removes the print preview whose call may still be running, which is why
            // uninstallViewController() puts off its release to the run loop.
            installViewController(tab);
            return KRPreviewHolderControllerPtr();
        }
    }
    return holder;
}

void KRiPhoneComplexContentPreviewController::tabSelectionViewControllerDidFinish(KRTabSelectionViewController *controller)
{
    KRComplexContentPreviewController::tabSelectionViewControllerDidFinish(controller);
    // A new print preview is made for each finished choice, once the base class has handled it. It
    // is pushed rather than installed, so the sheet choice stays in the wrapper underneath and
    // Back returns to it. Without a navigation controller it is made but not shown here.
    setPrintPreviewController(printPreviewControllerForDocumentInfos(documentInfos()));
    if (auto *navigation = navigationController(); navigation && printPreviewController())
        navigation->pushViewController(printPreviewController(), true);
}
