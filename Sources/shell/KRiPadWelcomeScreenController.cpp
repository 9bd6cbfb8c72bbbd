/*
 * Runs the tablet welcome flow as a pager with dots and buttons beneath it. viewDidLoad builds the
 * views, and viewWillAppear connects the pager to this controller, loads the pages and places the
 * dots that the buttons are centred on. A tap on the dots only asks the pager to scroll; the
 * pager's page-change callback then updates the dots, the skip title and the current page.
 * Skipping, a page's own request and the closing of sign-in all end in dismiss.
 */
#include "KRiPadWelcomeScreenController.h"

#include "KRPageControl.h"
#include "KRiPadWelcomeBaseViewController.h"
#include "MPUIManager.h"

#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

using platform::ui::Button;
using platform::ui::roundHalfAway;

namespace {
constexpr double kPadWelcomePagerTop = 64;
constexpr double kPadWelcomePagerHeight = 525;
constexpr double kPadWelcomePageControlGap = 10;
constexpr double kPadWelcomePageControlHeight = 26;
constexpr double kPadWelcomeRowGap = 76;
constexpr double kPadWelcomeButtonHeight = 42;
constexpr double kPadWelcomeSkipWidth = 95;
constexpr double kPadWelcomeSignInWidth = 178;
constexpr double kPadWelcomeButtonGap = 16;
constexpr unsigned kPadWelcomeAllOrientations = 30;
} // namespace

KRiPadWelcomeScreenController::KRiPadWelcomeScreenController() = default;

KRiPadWelcomeScreenController::~KRiPadWelcomeScreenController()
{
    // The pager was given a raw pointer to this object, so it is taken back here. The QPointer
    // reads null if the pager was destroyed first.
    if (m_scrollView) {
        m_scrollView->setDelegate(nullptr);
        m_scrollView->setDataSource(nullptr);
    }
    // The target's lambda captures this, so it must not stay behind in the page control. A
    // negative handle means that no target was added.
    if (m_pageControl && m_pageControlTarget >= 0)
        m_pageControl->removeTarget(m_pageControlTarget);
    // The page is shared and may live on, so it must not keep this object as its delegate.
    if (m_currentController)
        m_currentController->setDelegate(nullptr);
}

unsigned KRiPadWelcomeScreenController::supportedInterfaceOrientations() const
{
    return kPadWelcomeAllOrientations;
}

void KRiPadWelcomeScreenController::viewDidLoad()
{
    KRWelcomeScreenController::viewDidLoad();
    setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    // Made at its size so that its page width starts as the view's.
    m_scrollView = new KRViewControllersScrollView(scrollViewFrame());
    m_scrollView->setAutoresizePageWidth(true);
    m_scrollView->setClipsToPage(false);
    m_scrollView->setAutoresizingMask(platform::ui::FlexibleWidth);
    view()->addSubview(m_scrollView);

    m_pageControl = new KRPageControl;
    m_pageControl->setAutoresizingMask(
        platform::ui::FlexibleLeftMargin | platform::ui::FlexibleRightMargin | platform::ui::FlexibleBottomMargin);
    // Has to agree with the number of names in welcomeViewControllersClasses, which gives the
    // pager its page count. Adding a page means changing both, and also the index list in
    // updateForScrollViewContentOffset.
    m_pageControl->setNumberOfPages(2);
    view()->addSubview(m_pageControl);

    addButtons(view(), [this] { skipButtonTapped(); });
    const auto builder = UIBuilderOrPlain(this);
    for (Button *button : { skipButton(), activationButton() }) {
        // The flow can run without a sign-in button, and layoutViews allows for that too.
        if (!button)
            continue;
        button->titleLabel()->setFont(builder->boldDefaultFontOfSize(16));
        button->setAutoresizingMask(
            platform::ui::FlexibleLeftMargin | platform::ui::FlexibleRightMargin | platform::ui::FlexibleBottomMargin);
    }
    view()->setClipsToBounds(true);
}

QRectF KRiPadWelcomeScreenController::scrollViewFrame()
{
    // The pager spans 64 to 64 + 525 = 589 at any view size; only its width follows the view.
    return QRectF(0, kPadWelcomePagerTop, view()->bounds().width(), kPadWelcomePagerHeight);
}

void KRiPadWelcomeScreenController::viewWillAppear(bool animated)
{
    KRWelcomeScreenController::viewWillAppear(animated);
    m_scrollView->setFrame(scrollViewFrame());
    // Frame, page width, delegate and data source are all set before reloadData, so that pages are
    // requested at the current width and the callbacks reach this object.
    m_scrollView->setPageWidth(view()->bounds().width());
    m_scrollView->setDelegate(this);
    m_scrollView->setDataSource(this);
    m_scrollView->reloadData();
    // With the pager ending at 589, the dots take 599 to 625.
    m_pageControl->setFrame(QRectF(0, m_scrollView->frame().bottom() + kPadWelcomePageControlGap,
        view()->bounds().width(), kPadWelcomePageControlHeight));
    // Appearing again does not add a second target.
    if (m_pageControlTarget < 0)
        m_pageControlTarget = m_pageControl->addTarget(
            [this](platform::ui::Control *) { pageControllDidChangePage(); }, platform::ui::Control::ValueChanged);
    // Hands the pages the present offset without waiting for a scroll to report it.
    updateForScrollViewContentOffset();
    // The buttons follow the page control placed just now.
    layoutViews();
}

void KRiPadWelcomeScreenController::layoutViews()
{
    KRWelcomeScreenController::layoutViews();
    if (!m_scrollView)
        return;
    m_scrollView->setFrame(scrollViewFrame());
    // The gap is measured from the pager and not from the dots: 589 + 76 = 665, which leaves 40
    // below the dots' bottom at 625.
    const double rowTop = m_scrollView->frame().bottom() + kPadWelcomeRowGap;
    const double centre = m_pageControl->frame().center().x();
    QRectF skip(0, rowTop, kPadWelcomeSkipWidth, kPadWelcomeButtonHeight);
    if (activationButton()) {
        // The two buttons are centred as one block of 95 + 178 + 16 = 289. With the centre at 512,
        // skip starts at 512 - 144.5 = 367.5, rounded to 368, and sign-in at 368 + 95 + 16 = 479.
        skip.moveLeft(
            roundHalfAway(centre - (kPadWelcomeSkipWidth + kPadWelcomeSignInWidth + kPadWelcomeButtonGap) / 2));
        activationButton()->setFrame(
            QRectF(skip.right() + kPadWelcomeButtonGap, rowTop, kPadWelcomeSignInWidth, kPadWelcomeButtonHeight));
    } else {
        // Alone, skip is centred by itself: 48 is half of its width of 95, rounded up, so a centre
        // of 512 puts its left edge at 464.
        skip.moveLeft(roundHalfAway(centre - 48));
    }
    skipButton()->setFrame(skip);
}

void KRiPadWelcomeScreenController::setCurrentController(
    const std::shared_ptr<KRiPadWelcomeBaseViewController> &controller)
{
    if (controller == m_currentController)
        return;
    // The old page lets go of this object first, so a page no longer in front cannot lock the
    // pager or end the flow through it.
    if (m_currentController)
        m_currentController->setDelegate(nullptr);
    m_currentController = controller;
    if (m_currentController)
        m_currentController->setDelegate(this);
}

void KRiPadWelcomeScreenController::dismiss()
{
    endFlow();
}

QStringList KRiPadWelcomeScreenController::welcomeViewControllersClasses()
{
    // The order of the names is the order of the pages, and each must be a name that
    // pageWithClassName can turn into a page.
    return { QStringLiteral("KRiPadGeneralWelcomeViewController"), QStringLiteral("KRiPadMSRWelcomeViewController") };
}

void KRiPadWelcomeScreenController::pageControllDidChangePage()
{
    m_scrollView->scrollToPageAtIndex(unsigned(m_pageControl->currentPage()), true);
}

void KRiPadWelcomeScreenController::updateForScrollViewContentOffset()
{
    if (!m_scrollView)
        return;
    const QPointF offset = m_scrollView->contentOffset();
    // Both pages get the pager's whole offset, not one relative to themselves. An index without a
    // page gives null, which qobject_cast passes on as null, and is skipped.
    for (unsigned index : { 0u, 1u })
        if (auto *page = qobject_cast<KRWelcomeBaseViewController *>(m_scrollView->viewControllerAtIndex(index)))
            page->updateWithContentOffset(offset);
}

void KRiPadWelcomeScreenController::skipButtonTapped()
{
    dismiss();
}

unsigned KRiPadWelcomeScreenController::numberOfPagesInViewControllersScrollView(KRViewControllersScrollView *)
{
    return unsigned(welcomeViewControllersClasses().size());
}

std::shared_ptr<platform::ui::ViewController> KRiPadWelcomeScreenController::viewControllerForPageAtIndex(
    unsigned index, KRViewControllersScrollView *)
{
    const QStringList classes = welcomeViewControllersClasses();
    if (index >= unsigned(classes.size()))
        return nullptr;
    return KRWelcomeBaseViewController::pageWithClassName(classes[int(index)]);
}

void KRiPadWelcomeScreenController::viewControllersScrollViewDidChangeCurrentPageIndex(
    KRViewControllersScrollView *view)
{
    const unsigned current = view->currentPageIndex();
    // Adding one to the index avoids subtracting from an unsigned count, which would wrap round at
    // zero. With two pages, index 1 is the last.
    const bool lastPage = numberOfPagesInViewControllersScrollView(view) == current + 1;
    skipButton()->setTitle(skipButtonTitle(lastPage));
    m_pageControl->setCurrentPage(int(current));
    const auto &loaded = view->visibleViewControllers();
    // The page may not be among the loaded ones. The current controller is then cleared, as it
    // also is when the page is of another class.
    const auto page = loaded.find(current);
    setCurrentController(
        page == loaded.end() ? nullptr : std::dynamic_pointer_cast<KRiPadWelcomeBaseViewController>(page->second));
}

void KRiPadWelcomeScreenController::viewControllersScrollViewDidChangeContentOffset(
    KRViewControllersScrollView *, const QPointF &)
{
    updateForScrollViewContentOffset();
}

void KRiPadWelcomeScreenController::welcomeViewControllerRequiresToLockScreen(platform::ui::ViewController *)
{
    // A plain switch and not a count: one unlock undoes any number of locks. The dots and buttons
    // are not part of the pager and are not switched here.
    m_scrollView->setUserInteractionEnabled(false);
}

void KRiPadWelcomeScreenController::welcomeViewControllerRequiresToUnLockScreen(platform::ui::ViewController *)
{
    m_scrollView->setUserInteractionEnabled(true);
}

void KRiPadWelcomeScreenController::welcomeViewControllerRequiresWelcomeScreenDismissal(platform::ui::ViewController *)
{
    dismiss();
}

void KRiPadWelcomeScreenController::endWhenSignInCloses(KRActivationManagerViewController *controller)
{
    // The sign-in controller keeps the block and may run it after this object is gone; the guard
    // is null by then and the call is dropped.
    QPointer<KRiPadWelcomeScreenController> guard(this);
    controller->setCompletionBlockOnDidDisappear([guard] {
        if (guard)
            guard->dismiss();
    });
}
