/*
 * Runs the tablet print settings by placing views for a tree of setting controllers and passing
 * messages between that tree and the preview. viewDidLoad creates the root of the tree and the two
 * nested holder views; until then the root is null, so the methods reached earlier check for it.
 * Changes of printer, print info or options lead to updateConfigurationAnimated, which shows or
 * hides the main bar. layoutViews then stacks main bar, details bar and holder from the top down,
 * and is called again whenever a bar comes or goes.
 */
#include "KRiPadPrintConfigurationViewController.h"

#include "KRPrintConfigurationTabBar.h"

#include "Sources/ui/MPUIManager.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "foundation/GBSystemVersion.h"
#include "platform/RunLoop.h"
#include "platform/ui/Animation.h"

using namespace platform::ui;

KRiPadPrintConfigurationViewController::KRiPadPrintConfigurationViewController(
    const std::shared_ptr<GBPrintInfo> &printInfo, GBPrintersManager *printersManager)
    : m_printersManager(printersManager ? *printersManager : GBPrintersManager::defaultManager())
    , m_printInfo(printInfo)
{ }

// The delegate is cleared before the tree is told to disappear, so closing it sends nothing back
// to this half-destroyed object. The appearance stays set until after that call, so that the tree
// can still take its bar and details view off the screen through it.
KRiPadPrintConfigurationViewController::~KRiPadPrintConfigurationViewController()
{
    m_printersManager.removeDelegate(this);
    if (m_rootController) {
        m_rootController->setDelegate(nullptr);
        m_rootController->disapearAnimated(false);
        m_rootController->setAppearance(nullptr);
        m_rootController->setDataSource(nullptr);
    }
}

KRiPadPrintConfigurationViewControllerDelegate *KRiPadPrintConfigurationViewController::iPadDelegate() const
{
    // Gives null for a delegate that only implements the general interface. The tablet messages
    // are then dropped, while start and finish still reach it through m_delegate.
    return dynamic_cast<KRiPadPrintConfigurationViewControllerDelegate *>(m_delegate);
}

GBPrinter::Ptr KRiPadPrintConfigurationViewController::printer() const
{
    // Also null when the print info holds a printer that is not a GBPrinter.
    return m_printInfo ? std::dynamic_pointer_cast<GBPrinter>(m_printInfo->printer()) : nullptr;
}

KRPrintConfigurationTabBar *KRiPadPrintConfigurationViewController::tabBar()
{
    return m_rootController ? m_rootController->toolbar() : nullptr;
}

bool KRiPadPrintConfigurationViewController::isTabBarPresented()
{
    KRPrintConfigurationTabBar *bar = tabBar();
    return bar && bar->superview();
}

void KRiPadPrintConfigurationViewController::setPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo)
{
    if (printInfo != m_printInfo) {
        m_printInfo = printInfo;
        if (m_rootController)
            m_rootController->setPrintInfo(printInfo);
    }
    // Runs even when the same print info is set again, since its contents or the current printer
    // may have changed.
    updateConfiguration();
}

void KRiPadPrintConfigurationViewController::setConfigurationOptions(quint64 options)
{
    m_configurationOptions = options;
    if (m_rootController)
        m_rootController->setConfigurationOptions(options);
}

void KRiPadPrintConfigurationViewController::updateAttributes()
{
    if (m_rootController)
        m_rootController->update();
}

void KRiPadPrintConfigurationViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    // The tree works on the same print info object as this controller, not on a copy. Options set
    // before the view was loaded have only been stored, so they are handed over here.
    m_rootController = KRPrintConfigurationController::create<KRPrintConfigurationRootController>(m_printInfo);
    m_rootController->setDelegate(this);
    m_rootController->setAppearance(this);
    m_rootController->setDataSource(this);
    m_rootController->setConfigurationOptions(m_configurationOptions);
    View *root = view();
    m_internalHolderView = new View(root->bounds());
    m_internalHolderView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    root->addSubview(m_internalHolderView);
    m_holderView = new View(m_internalHolderView->bounds());
    m_holderView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_internalHolderView->addSubview(m_holderView);
}

void KRiPadPrintConfigurationViewController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    // The manager is listened to only while the view is on screen. A printer change missed in the
    // meantime is caught up here, because the update reads the current printer anew.
    updateConfiguration();
    m_printersManager.addDelegate(this);
    layoutViews();
}

void KRiPadPrintConfigurationViewController::viewDidDisappear(bool animated)
{
    KRViewController::viewDidDisappear(animated);
    m_printersManager.removeDelegate(this);
}

void KRiPadPrintConfigurationViewController::didRotateFromInterfaceOrientation(int fromOrientation)
{
    KRViewController::didRotateFromInterfaceOrientation(fromOrientation);
    if (m_rootController)
        m_rootController->didRotateFromInterfaceOrientation(fromOrientation);
}

void KRiPadPrintConfigurationViewController::updateConfigurationAnimated(bool animated)
{
    // The manager's current printer replaces the one in the print info, even when the view is not
    // loaded yet. This and the options come before isAvailable so that the answer is based on
    // current values.
    if (m_printInfo)
        m_printInfo->setPrinter(m_printersManager.currentPrinter());
    if (!m_rootController)
        return;
    m_rootController->setConfigurationOptions(m_configurationOptions);
    if (m_rootController->isAvailable()) {
        showTabBarAnimated(animated);
        m_rootController->update();
    } else {
        hideTabBarAnimated(animated);
    }
}

void KRiPadPrintConfigurationViewController::showTabBarAnimated(bool)
{
    KRPrintConfigurationTabBar *bar = tabBar();
    // A bar that already has a superview is left alone, so repeated updates neither add it twice
    // nor report a change to the delegate.
    if (!bar || bar->superview())
        return;
    bar->setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
    view()->addSubview(bar);
    layoutViews();
    if (auto *listener = iPadDelegate())
        listener->iPadPrintConfigurationViewControllerDidUpdateTabBar(this);
}

void KRiPadPrintConfigurationViewController::hideTabBarAnimated(bool)
{
    KRPrintConfigurationTabBar *bar = tabBar();
    if (!bar || !bar->superview())
        return;
    // The details bar, and whatever the open group shows, go before the main bar they belong to.
    // Clearing the selected item means the bar comes back later with no group marked as open.
    hideDetailsTabBarAnimated(false);
    m_rootController->disapearAnimated(false);
    bar->setSelectedItem(nullptr);
    bar->removeFromSuperview();
    layoutViews();
    if (auto *listener = iPadDelegate())
        listener->iPadPrintConfigurationViewControllerDidUpdateTabBar(this);
}

// Each bar on screen takes its height off the top of what remains. With a view 1024 high on system
// version 7, the main bar runs from 20 to 80, an open details bar from 80 to 140, and the holder
// gets the other 884. With neither bar it starts at 20 and is 1004 high.
void KRiPadPrintConfigurationViewController::layoutViews()
{
    KRViewController::layoutViews();
    if (!isViewLoaded() || !m_internalHolderView)
        return;
    QRectF rest = view()->bounds();
    // From system version 7 the bars sit under the status bar.
    if (GBSystemVersion::version() >= 70000)
        rest.setTop(rest.top() + 20);
    KRPrintConfigurationTabBar *bar = tabBar();
    if (bar && bar->superview() == view()) {
        view()->setBackgroundColor(QColor::fromRgbF(236 / 255.0f, 236 / 255.0f, 236 / 255.0f, 1));
        bar->setFrame(QRectF(rest.left(), rest.top(), rest.width(), TabBarHeight));
        rest.setTop(rest.top() + TabBarHeight);
    } else {
        view()->setBackgroundColor(UIBuilderOrPlain(this)->lightGreyBackgroundColor());
    }
    if (m_detailsTabBar && m_detailsTabBar->superview() == view()) {
        m_detailsTabBar->setFrame(QRectF(rest.left(), rest.top(), rest.width(), TabBarHeight));
        rest.setTop(rest.top() + TabBarHeight);
    }
    m_internalHolderView->setFrame(rest);
    if (m_holderView)
        m_holderView->setFrame(m_internalHolderView->bounds());
}

void KRiPadPrintConfigurationViewController::showDetailsTabBar(KRPrintConfigurationTabBar *tabBar, bool animated)
{
    if (!tabBar || tabBar == m_detailsTabBar)
        return;
    // Only one details bar exists at a time, and the old one goes without animation so that the
    // two never slide together.
    hideDetailsTabBarAnimated(false);
    m_detailsTabBar = tabBar;
    tabBar->setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
    // Hidden behind the main bar, ready to slide out from under it.
    const QRectF main = this->tabBar() ? this->tabBar()->frame() : QRectF();
    // With the main bar at 20 to 80, the new bar starts at 80 - 60 = 20, exactly behind it, and
    // layoutViews moves it down to 80. Without a main bar it starts at -60, above the view.
    tabBar->setFrame(QRectF(0, main.bottom() - TabBarHeight, view()->bounds().width(), TabBarHeight));
    view()->addSubview(tabBar);
    view()->sendSubviewToBack(tabBar);
    if (animated)
        Animation::animate(Animation::DefaultDuration, [this] { layoutViews(); });
    else
        layoutViews();
}

void KRiPadPrintConfigurationViewController::hideDetailsTabBarAnimated(bool animated)
{
    if (!m_detailsTabBar)
        return;
    QPointer<KRPrintConfigurationTabBar> old = m_detailsTabBar;
    // Cleared before any layout, so that layoutViews no longer reserves room for the bar while the
    // local pointer still reaches it. From here on the bar counts as not presented, even if it is
    // still sliding away.
    m_detailsTabBar = nullptr;
    if (animated) {
        const QRectF main = tabBar() ? tabBar()->frame() : QRectF();
        Animation::animate(
            0.3,
            [this, old, main] {
                // Slides the bar back behind the main bar while the holder grows into the freed
                // space in the same animation.
                old->setFrame(main);
                layoutViews();
            },
            [old](bool) {
                if (old) {
                    old->removeFromSuperview();
                    old->deleteLater();
                }
            });
        return;
    }
    old->removeFromSuperview();
    // The bar is deleted here once hidden, so a caller must not show the same one again. Deletion
    // waits for the event loop, as the call may come from the bar's own handling of a tap.
    old->deleteLater();
    QPointer<KRiPadPrintConfigurationViewController> self(this);
    // The layout is left to the main run loop, which may get to it after this controller is gone,
    // hence the check. When showDetailsTabBar replaces a bar, its new one is already in place by
    // then.
    platform::RunLoop::main()->perform([self] {
        if (self)
            self->layoutViews();
    });
}

void KRiPadPrintConfigurationViewController::showDetailsViewController(
    const std::shared_ptr<ViewController> &controller, bool animated)
{
    // The open details view is closed first in every case, so passing null simply closes it.
    hideDetailsViewControllerAnimated(animated);
    if (!controller || !m_internalHolderView)
        return;
    m_detailsViewController = controller;
    View *details = controller->view();
    details->setFrame(m_internalHolderView->bounds());
    details->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    controller->viewWillAppear(animated);
    // Added after the preview's holder, so it lies on top and covers it without removing it.
    m_internalHolderView->addSubview(details);
    controller->viewDidAppear(animated);
}

void KRiPadPrintConfigurationViewController::hideDetailsViewControllerAnimated(bool animated)
{
    if (!m_detailsViewController)
        return;
    // This copy keeps the controller alive through the callbacks, even if one of them changes the
    // member.
    const auto controller = m_detailsViewController;
    if (controller->isViewLoaded() && controller->view()->superview()) {
        controller->viewWillDisappear(animated);
        controller->view()->removeFromSuperview();
        controller->viewDidDisappear(animated);
    }
    m_detailsViewController = nullptr;
}

std::optional<QList<std::shared_ptr<KRDocumentInfo>>> KRiPadPrintConfigurationViewController::documentInfos()
{
    return m_dataSource ? m_dataSource->documentInfos() : std::nullopt;
}

std::optional<QImage> KRiPadPrintConfigurationViewController::previewImage()
{
    return m_dataSource ? m_dataSource->previewImage() : std::nullopt;
}

std::optional<QTransform> KRiPadPrintConfigurationViewController::previewTransform()
{
    const auto transform = m_dataSource ? m_dataSource->previewTransform() : std::nullopt;
    // The tree gets the identity transform when the preview has no answer, so the result is never
    // empty.
    return transform.value_or(QTransform());
}

std::optional<bool> KRiPadPrintConfigurationViewController::isContentValid()
{
    const auto valid = m_dataSource ? m_dataSource->isContentValid() : std::nullopt;
    // Content counts as valid unless the data source explicitly says otherwise.
    return valid.value_or(true);
}

void KRiPadPrintConfigurationViewController::printConfigurationRootControllerWillStart(
    KRPrintConfigurationRootController *)
{
    if (m_delegate)
        m_delegate->printConfigurationViewControllerWillStart(this);
}

void KRiPadPrintConfigurationViewController::printConfigurationRootControllerDidFinish(
    KRPrintConfigurationRootController *, bool apply)
{
    if (m_delegate)
        m_delegate->printConfigurationViewControllerDidFinish(this, apply);
}

void KRiPadPrintConfigurationViewController::printConfigurationControllerRequiresPreviewForPrintInfo(
    KRPrintConfigurationController *, const std::shared_ptr<GBPrintInfo> &printInfo)
{
    if (auto *listener = iPadDelegate())
        listener->iPadPrintConfigurationViewControllerRequiresPreviewForPrintInfo(this, printInfo);
}

void KRiPadPrintConfigurationViewController::printConfigurationControllerRequiresEditMode(
    KRPrintConfigurationController *, qint64 mode)
{
    if (auto *listener = iPadDelegate())
        listener->iPadPrintConfigurationViewControllerRequiresEditMode(this, mode);
}

void KRiPadPrintConfigurationViewController::printersManagerCurrentPrinterDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &, const GBPrinter::Ptr &, qint32)
{
    updateConfiguration();
}

void KRiPadPrintConfigurationViewController::printersManagerPrinterAvailabilityDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &changed, qint32)
{
    const GBPrinter::Ptr current = printer();
    // Compared by value, since the manager may report the printer through another object than the
    // one in the print info. Changes to other printers are ignored.
    if (changed && current && changed->isEqual(*current))
        updateConfiguration();
}
