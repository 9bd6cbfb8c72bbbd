/*
 * Builds the phone welcome flow, lays it out and keeps its pages, page dots and skip button in
 * step. The views are made in loadView and viewDidLoad, placed in viewWillAppear, and the
 * scrollable width follows in viewDidAppear. A tap on the dots goes through changePage, a swipe
 * through the scroll view callbacks; both end in m_currentPage, from which the skip button's title
 * is chosen. The filtered page list is shared by the dots, the content width and the last-page
 * test, so these agree on the number of pages.
 */
#include "KRiPhoneWelcomeScreenController.h"

#include "ApplicationAdditions.h"
#include "KRPageControl.h"
#include "KRWelcomeBaseViewController.h"
#include "MPUIManager.h"

#include "foundation/GBSystemVersion.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <cmath>

using platform::ui::Button;
using platform::ui::Label;
using platform::ui::roundHalfAway;
using platform::ui::View;

namespace {
// With both buttons shown the row takes 16 + 95 + 16 + 177 + 16 = 320 points, margins included.
constexpr double kPhoneWelcomePageHeight = 310;
constexpr double kPhoneWelcomeRowHeight = 43;
constexpr double kPhoneWelcomeRowBottomMargin = 19;
constexpr double kPhoneWelcomeSkipWidth = 95;
constexpr double kPhoneWelcomeSignInWidth = 177;
constexpr double kPhoneWelcomeButtonMargin = 16;
constexpr double kPhoneWelcomePageControlGap = 42;
} // namespace

KRiPhoneWelcomeScreenController::KRiPhoneWelcomeScreenController()
{
    setTitle(platform::localizedString(QStringLiteral("cWelcome")));
}

KRiPhoneWelcomeScreenController::~KRiPhoneWelcomeScreenController()
{
    // Pages are shared and the scroll view may outlive this object, so both must forget it here or
    // they would call a destroyed delegate. The scroll view may also be gone already, hence the
    // check.
    for (const auto &page : m_viewControllers)
        page->setDelegate(nullptr);
    if (m_scrollView)
        m_scrollView->setDelegate(nullptr);
}

void KRiPhoneWelcomeScreenController::loadView()
{
    // The screen's layout: a container of everything, the pager inside it.
    KRWelcomeScreenController::loadView();
    m_holderView = new View(view()->bounds());
    m_holderView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    view()->addSubview(m_holderView);
    m_scrollView = new platform::ui::ScrollView(QRectF(0, 0, view()->bounds().width(), kPhoneWelcomePageHeight));
    m_holderView->addSubview(m_scrollView);
}

void KRiPhoneWelcomeScreenController::viewDidLoad()
{
    KRWelcomeScreenController::viewDidLoad();
    const auto builder = UIBuilderOrPlain(this);
    const bool modernSystem = GBSystemVersion::version() >= 70000;
    view()->setBackgroundColor(Qt::white);
    m_holderView->setBackgroundColor(Qt::transparent);
    if (platform::ui::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true);

    if (modernSystem) {
        m_statusBarBackground = new View(platform::ui::Application::shared().statusBarFrame());
        m_statusBarBackground->setBackgroundColor(QColor(241, 241, 241));
        m_holderView->addSubview(m_statusBarBackground);
    }

    m_titleLabel = new Label;
    m_titleLabel->setText(platform::localizedString(QStringLiteral("cWelcomeNQOrvio")));
    m_titleLabel->setFont(builder->boldDefaultFontOfSize(25));
    m_titleLabel->setTextAlignment(platform::ui::TextAlignment::Center);
    m_titleLabel->setTextColor(QColor(49, 148, 212));
    m_holderView->addSubview(m_titleLabel);

    m_scrollView->setBounces(false);
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setScrollsToTop(false);
    m_scrollView->setClipsToBounds(true);
    m_scrollView->setDelegate(this);

    m_pageControl = new KRPageControl(KRPageControl::Blue);
    m_pageControl->addTarget([this](platform::ui::Control *) { changePage(); }, platform::ui::Control::ValueChanged);
    // Only the height of 8 lasts: viewWillAppear reads it back and sets the rest of the frame
    // anew.
    m_pageControl->setFrame(QRectF(0, 0, m_holderView->bounds().width(), 8));
    m_pageControl->setNumberOfPages(int(welcomeViewControllersClasses().size()));
    m_pageControl->setCurrentPage(0);
    m_holderView->addSubview(m_pageControl);

    // viewWillAppear uses skipButton() without a null check, so the buttons have to be added
    // before the first layout.
    addButtons(m_holderView, [this] { skipWelcomeScreens(); });
    loadScrollViews();
}

void KRiPhoneWelcomeScreenController::viewWillAppear(bool animated)
{
    KRWelcomeScreenController::viewWillAppear(animated);
    const QRectF holder = m_holderView->bounds();
    const double width = holder.width();

    m_titleLabel->sizeToFit();
    const double titleHeight = m_titleLabel->frame().height();
    double titleTop = 50;
    if (GBSystemVersion::version() < 70000)
        titleTop -= platform::ui::Application::shared().statusBarFrame().bottom();

    // Layout goes from the bottom up. In a holder 667 high the row starts at 667 - 43 - 19 = 605,
    // and dots 8 high start at 605 - 42 - 8 = 555.
    const double rowTop = holder.height() - kPhoneWelcomeRowHeight - kPhoneWelcomeRowBottomMargin;
    QRectF skipFrame(0, rowTop, kPhoneWelcomeSkipWidth, kPhoneWelcomeRowHeight);
    if (activationButton()) {
        skipFrame.moveLeft(kPhoneWelcomeButtonMargin);
        activationButton()->setFrame(QRectF(kPhoneWelcomeButtonMargin * 2 + kPhoneWelcomeSkipWidth, rowTop,
            kPhoneWelcomeSignInWidth, kPhoneWelcomeRowHeight));
    } else {
        // Without a sign-in button the skip button is centered: 48 is half its width of 95,
        // rounded up. A width of 375 gives 139.5, rounded to 140.
        skipFrame.moveLeft(roundHalfAway(width / 2 - 48));
    }

    const double pageControlHeight = m_pageControl->frame().height();
    double pageControlTop = rowTop - kPhoneWelcomePageControlGap - pageControlHeight;

    // A short screen moves the title and the dots toward the edges so that the pages fit between.
    double gap = pageControlTop - (titleTop + titleHeight);
    double extraSpace = 7;
    // The limit 337 is 330 plus the 7 points of extra space. In a holder 480 high, with the title
    // from 50 to 80, the dots start at 368 and the gap is 288. The shift is 21, the title moves to
    // 29 and the dots to 389, and the new gap is 330.
    if (gap < 337) {
        const double shift = roundHalfAway((330 - gap) / 2);
        titleTop -= shift;
        pageControlTop += shift;
        extraSpace = 0;
        gap = pageControlTop - (titleTop + titleHeight);
    }
    // Centers the pages in the gap, a little lower on a tall screen. For the gap of 330 above, the
    // pages start at 59 + 0 + 10 = 69 and end at 379, 10 points above the dots.
    const double scrollTop = titleTop + titleHeight + extraSpace + roundHalfAway((gap - kPhoneWelcomePageHeight) / 2);

    m_titleLabel->setFrame(QRectF(0, titleTop, width, titleHeight));
    skipButton()->setFrame(skipFrame);
    m_pageControl->setFrame(QRectF(0, pageControlTop, width, pageControlHeight));
    m_scrollView->setFrame(QRectF(0, scrollTop, width, kPhoneWelcomePageHeight));

    // The pages get the current offset once the frames are set, before the fade-in starts.
    updateForScrollViewContentOffset();
    m_holderView->setAlpha(0);
    // The animation captures a QPointer instead of this, so a holder destroyed before the block
    // runs is skipped.
    QPointer<View> holderView = m_holderView;
    platform::ui::Animation::animate(0.5, [holderView] {
        if (holderView)
            holderView->setAlpha(1);
    });
}

void KRiPhoneWelcomeScreenController::viewDidAppear(bool animated)
{
    KRWelcomeScreenController::viewDidAppear(animated);
    const QRectF frame = m_scrollView->frame();
    // Needs the frame set in viewWillAppear. Four pages at a width of 375 make 1500 points to
    // scroll.
    m_scrollView->setContentSize(
        QSizeF(frame.width() * double(welcomeViewControllersClasses().size()), frame.height()));
}

QVariant KRiPhoneWelcomeScreenController::welcomeScreenData() const
{
    // A resource that can't be read gives an invalid QVariant, whose toList() is empty: the flow
    // then has no pages, not an error.
    return platform::Bundle::main().propertyListForResource(QStringLiteral("WelcomeScreenData")).value_or(QVariant());
}

QStringList KRiPhoneWelcomeScreenController::welcomeViewControllersClasses()
{
    // The optional also remembers an empty result. The list stays fixed for this object's life,
    // even if skipWelcomeScreen() would answer differently later.
    if (m_welcomeViewControllersClasses)
        return *m_welcomeViewControllersClasses;
    QStringList classes;
    const bool finishedOnce = skipWelcomeScreen();
    for (const QVariant &entry : welcomeScreenData().toList()) {
        const QVariantMap page = entry.toMap();
        // The key's presence alone counts: an entry that carries it with the value false is still
        // left out after a finished flow.
        if (page.contains(QStringLiteral("welcomeViewControllerFirstLaunchOnly")) && finishedOnce)
            continue;
        const QString className = page.value(QStringLiteral("welcomeViewControllerClass")).toString();
        if (KRWelcomeBaseViewController::hasPageClass(className))
            classes << className;
    }
    m_welcomeViewControllersClasses = classes;
    return classes;
}

void KRiPhoneWelcomeScreenController::changePage()
{
    m_currentPage = m_pageControl->currentPage();
    const QRectF frame = m_scrollView->frame();
    m_scrollView->scrollRectToVisible(QRectF(m_currentPage * frame.width(), 0, frame.width(), frame.height()), true);
    // While this is set, scrollViewDidScroll leaves the dots alone; otherwise the animated scroll
    // would set them back to the pages it passes. A drag or the end of a deceleration clears it.
    m_pageControlUsed = true;
    setupSkipButtonTitle();
}

void KRiPhoneWelcomeScreenController::skipWelcomeScreens()
{
    endFlow();
}

void KRiPhoneWelcomeScreenController::closeFlow()
{
    platform::ui::ViewController *presenter = presentingViewController();
    // A flow that was not presented itself is closed through its parent. With neither, nothing
    // happens.
    if (!presenter)
        presenter = parentViewController();
    if (presenter)
        presenter->dismissViewControllerAnimated(true);
}

void KRiPhoneWelcomeScreenController::updateForScrollViewContentOffset()
{
    const QPointF offset = m_scrollView->contentOffset();
    for (const auto &page : m_viewControllers)
        page->updateWithContentOffset(offset);
}

void KRiPhoneWelcomeScreenController::loadScrollViews()
{
    const QStringList classes = welcomeViewControllersClasses();
    for (int index = 0; index < classes.size(); ++index) {
        auto page = KRWelcomeBaseViewController::pageWithClassName(classes[index]);
        if (!page)
            continue;
        // Pages are appended without clearing the list, so a second call would add each of them
        // again.
        m_viewControllers.push_back(page);
        page->setDelegate(this);
        if (!page->view()->superview()) {
            const QRectF bounds = m_scrollView->frame();
            // The page's place follows its index: at a width of 375, index 2 starts at 750.
            page->view()->setFrame(QRectF(index * bounds.width(), 0, bounds.width(), bounds.height()));
            // The appearance methods are called by hand around addSubview, and at load time for
            // every page added here, not when a page scrolls into sight.
            page->viewWillAppear(false);
            m_scrollView->addSubview(page->view());
            page->viewDidAppear(false);
        }
    }
}

void KRiPhoneWelcomeScreenController::scrollViewDidScroll(platform::ui::ScrollView *)
{
    const double width = m_scrollView->frame().width();
    if (!m_pageControlUsed && width > 0) {
        // The page changes at the halfway point. At a width of 375, offset 187 gives floor(-0.5 /
        // 375) + 1 = 0 and offset 188 gives 1. The width check above prevents a division by zero.
        const int page = int(std::floor((m_scrollView->contentOffset().x() - width / 2) / width)) + 1;
        if (page != m_pageControl->currentPage()) {
            m_pageControl->setCurrentPage(page);
            m_currentPage = page;
        }
    }
    // Runs even while the dots are left alone, so the pages follow a scroll started from the dots
    // too.
    updateForScrollViewContentOffset();
}

void KRiPhoneWelcomeScreenController::scrollViewWillBeginDragging(platform::ui::ScrollView *)
{
    m_pageControlUsed = false;
}

void KRiPhoneWelcomeScreenController::scrollViewDidEndDecelerating(platform::ui::ScrollView *)
{
    m_pageControlUsed = false;
    setupSkipButtonTitle();
}

void KRiPhoneWelcomeScreenController::setupSkipButtonTitle()
{
    // m_currentPage counts from 0: with four pages, 3 is the last. An empty list never counts as
    // being on the last page.
    const bool lastPage = int(welcomeViewControllersClasses().size()) == m_currentPage + 1;
    skipButton()->setTitle(skipButtonTitle(lastPage));
}

void KRiPhoneWelcomeScreenController::welcomeViewControllerRequiresToLockScreen(platform::ui::ViewController *)
{
    // Blocks everything inside the holder, the dots and buttons included. Locks are not counted:
    // one unlock ends any number of them.
    m_holderView->setUserInteractionEnabled(false);
}

void KRiPhoneWelcomeScreenController::welcomeViewControllerRequiresToUnLockScreen(platform::ui::ViewController *)
{
    m_holderView->setUserInteractionEnabled(true);
}

void KRiPhoneWelcomeScreenController::welcomeViewControllerRequiresWelcomeScreenDismissal(
    platform::ui::ViewController *)
{
    skipWelcomeScreens();
}

void KRiPhoneWelcomeScreenController::endWhenSignInCloses(KRActivationManagerViewController *)
{
    // The top screen goes without animation, and the flow's own ending follows at once.
    if (platform::ui::ViewController *top = ApplicationAdditions::topViewController())
        top->dismissViewControllerAnimated(false);
    skipWelcomeScreens();
}
