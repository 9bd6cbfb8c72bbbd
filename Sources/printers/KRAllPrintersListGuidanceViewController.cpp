/*
 * Builds a heading, a text and a swipeable row of advice pages, and keeps the page control and the
 * scroll view on the same page. setupViewControllers makes the pages and, in the same order, the
 * screen names used for tracking; it runs once before the views exist and again on each return to
 * the foreground or change of reachability. The scroll view pulls its pages from this object as
 * data source and reports page changes to it as delegate, while a change in the page control
 * scrolls the other way.
 */
#include "KRAllPrintersListGuidanceViewController.h"

#include "KRGuidanceAdviceViewController.h"
#include "KRGuidanceFinalAdviceViewController.h"

#include "Sources/ui/MPUIManager.h"
#include "foundation/KRGATracker.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal GuidancePagesHeight = 230;
constexpr qreal GuidancePageControlHeight = 26;
constexpr qreal GuidancePageControlBottom = 15;
// The heading never starts higher than this, even when the content is too tall to be centred.
constexpr qreal GuidanceMinimumTop = 22;

bool guidanceIsPhone()
{
    return platform::Device::current().userInterfaceIdiom() != platform::Device::UserInterfaceIdiom::Pad;
}

} // namespace

KRAllPrintersListGuidanceViewController::KRAllPrintersListGuidanceViewController() = default;

KRAllPrintersListGuidanceViewController::~KRAllPrintersListGuidanceViewController()
{
    // Dropped by hand because QObject would cut the connection only in its own destructor, after
    // the members here are gone.
    QObject::disconnect(m_foregroundConnection);
    // Still null if nothing ever asked for reachability; then there is no tracking to stop.
    if (m_reachability) {
        m_reachability->removeDelegate(this);
        m_reachability->stopTracking();
    }
    if (m_scrollView) {
        m_scrollView->setDataSource(nullptr);
        m_scrollView->setDelegate(nullptr);
    }
}

MPReachability *KRAllPrintersListGuidanceViewController::reachability()
{
    // The delegate is added before tracking starts, so a change reported right from the start
    // reaches this object.
    if (!m_reachability) {
        m_reachability = MPReachability::reachabilityForInternetConnection();
        m_reachability->addDelegate(this);
        m_reachability->startTracking();
    }
    return m_reachability.get();
}

void KRAllPrintersListGuidanceViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    // The pages come first: setup then gives the page control their number, and the scroll view
    // finds them as soon as it gets its data source.
    setupViewControllers();
    setup();
    m_foregroundConnection = QObject::connect(platform::Application::shared(),
        &platform::Application::willEnterForeground, this, [this] { applicationWillEnterForeground(); });
}

// Rebuilds all pages from the present connection state and returns to the first page. On the first
// call the page control and the scroll view are still null and are skipped.
void KRAllPrintersListGuidanceViewController::setupViewControllers()
{
    QList<std::shared_ptr<platform::ui::ViewController>> pages;
    QStringList screens;
    unsigned number = 1;
    // Appends a page and its screen name together, which keeps both lists the same length. Numbers
    // are handed out in order: without Wi-Fi the printer advice is number 2 and the router advice
    // 3, with Wi-Fi they are 1 and 2.
    auto advice = [&](const char *title, const char *text, const char *screen) {
        auto page = std::make_shared<KRGuidanceAdviceViewController>();
        page->setNumber(number++);
        page->setTitleText(platform::localizedString(QString::fromLatin1(title)));
        page->setDescriptionText(platform::localizedString(QString::fromLatin1(text)));
        pages << page;
        screens << QString::fromLatin1(screen);
    };
    if (!reachability()->isReachableViaWiFi())
        advice("cWifiTipOneTitle", "cWifiTipOneText", "/printers/all/empty/mobile-connection");
    advice("cWifiTipPrinterTitle", "cWifiTipPrinterText", "/printers/all/empty/printer-connection");
    advice("cWifiTipRouterTitle", "cWifiTipRouterText", "/printers/all/empty/check-router");
    // The closing page gets no number, but it does need its own screen name to keep the lists
    // parallel.
    pages << std::make_shared<KRGuidanceFinalAdviceViewController>();
    screens << QStringLiteral("/printers/all/empty/not-working-yet");

    m_viewControllers = pages;
    m_viewControllersGANStrings = screens;
    if (m_pageControl)
        m_pageControl->setNumberOfPages(int(m_viewControllers.size()));
    if (m_scrollView) {
        // Reloaded before scrolling, so that page 0 is the first of the new pages and not of the
        // old ones.
        m_scrollView->reloadData();
        m_scrollView->scrollToPageAtIndex(0, false);
    }
}

void KRAllPrintersListGuidanceViewController::setup()
{
    using platform::ui::Label;
    const auto builder = UIBuilderOrPlain(this);
    const QColor grey = QColor::fromRgbF(0.45f, 0.45f, 0.45f, 1);

    m_titleLabel = new Label;
    m_titleLabel->setFont(builder->boldListFontOfSize(19));
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    m_titleLabel->setMinimumScaleFactor(0.5);
    m_titleLabel->setTextColor(grey);
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setShadowColor(Qt::white);
    m_titleLabel->setShadowOffset(QSizeF(0, 1));
    m_titleLabel->setTextAlignment(platform::ui::TextAlignment::Center);
    m_titleLabel->setText(platform::localizedString(QStringLiteral("cPrintersNotFound")));
    view()->addSubview(m_titleLabel);

    m_textLabel = new Label;
    m_textLabel->setFont(builder->listFontOfSize(17));
    m_textLabel->setTextColor(grey);
    m_textLabel->setBackgroundColor(Qt::transparent);
    m_textLabel->setShadowColor(Qt::white);
    m_textLabel->setShadowOffset(QSizeF(0, 1));
    m_textLabel->setTextAlignment(platform::ui::TextAlignment::Center);
    m_textLabel->setNumberOfLines(0);
    m_textLabel->setText(platform::localizedString(QStringLiteral("cPrintersNotFoundDescription")));
    view()->addSubview(m_textLabel);

    m_pageControl = new KRPageControl(KRPageControl::Blue);
    m_pageControl->setPagesGap(20);
    m_pageControl->setAutoresizingMask(
        platform::ui::FlexibleLeftMargin | platform::ui::FlexibleRightMargin | platform::ui::FlexibleBottomMargin);
    m_pageControl->setNumberOfPages(int(m_viewControllers.size()));
    // The handler holds a guarded pointer, so a change reported after this controller is gone does
    // nothing.
    QPointer<KRAllPrintersListGuidanceViewController> guard(this);
    m_pageControl->addTarget(
        [guard](platform::ui::Control *) {
            if (guard)
                guard->pageControllDidChangePage();
        },
        platform::ui::Control::ValueChanged);
    view()->addSubview(m_pageControl);

    m_scrollView = new KRViewControllersScrollView;
    m_scrollView->setClipsToPage(true);
    m_scrollView->setAutoresizePageWidth(false);
    m_scrollView->setDelegate(this);
    m_scrollView->setDataSource(this);
    view()->addSubview(m_scrollView);

    if (guidanceIsPhone())
        view()->setBackgroundColor(Qt::white);
}

void KRAllPrintersListGuidanceViewController::layoutViews()
{
    // A layout pass before setup has run has no views to place.
    if (!m_scrollView)
        return;
    // Laid out in the view's own coordinates: where the list puts the view does not move its content.
    const QRectF bounds = view()->bounds();
    // On a phone the column leaves 25 points at each side: a view 320 wide gives a width of 270
    // and a left edge of 25.
    const qreal width = guidanceIsPhone() ? bounds.width() - 50 : 320;
    const qreal titleHeight = m_titleLabel->sizeThatFits(QSizeF(width, 1e6)).height();
    const qreal textHeight = m_textLabel->sizeThatFits(QSizeF(width, 1e6)).height();
    const qreal contentHeight = titleHeight + 2 + textHeight + 30 + GuidancePagesHeight;
    const qreal left = std::round(bounds.center().x() - width / 2);
    // Centres the content in the height left above the page control. With a title of 23 and a text
    // of 63 the content is 348 high; in a view 480 high, top is (480 - 348 - 15 - 26) / 2 = 45.5,
    // rounded to 46. In one 380 high it is -5.
    const qreal top
        = std::round((bounds.height() - contentHeight - GuidancePageControlBottom - GuidancePageControlHeight) / 2);

    m_titleLabel->setFrame(QRectF(left, std::max(top, GuidanceMinimumTop), width, titleHeight));
    m_textLabel->setFrame(QRectF(left, m_titleLabel->frame().bottom() + 2, width, textHeight));
    m_pageControl->setFrame(
        QRectF(left, bounds.top() + bounds.height() - GuidancePageControlBottom - GuidancePageControlHeight, width,
            GuidancePageControlHeight));

    qreal pagesTop = m_textLabel->frame().bottom() + 30;
    // When the heading was held down at the minimum, the pages still go where the unclamped top
    // would put them, so the gap below the text shrinks. With the heights above and top at -5,
    // pagesTop goes from 140 to 113.
    if (top < GuidanceMinimumTop)
        pagesTop -= GuidanceMinimumTop - top;
    // The pages must end above the page control. In the same 380 high view they would end at 343
    // while the control starts at 339, so they move up by 4 to 109.
    const qreal overlap = pagesTop + GuidancePagesHeight - m_pageControl->frame().top();
    if (overlap > 0)
        pagesTop -= overlap;
    m_scrollView->setPageWidth(width);
    m_scrollView->setFrame(QRectF(left, pagesTop, width, GuidancePagesHeight));
    // The page width may have changed, so the pages are loaded again for the new size.
    m_scrollView->reloadData();
}

unsigned KRAllPrintersListGuidanceViewController::numberOfPagesInViewControllersScrollView(
    KRViewControllersScrollView *)
{
    return unsigned(m_viewControllers.size());
}

std::shared_ptr<platform::ui::ViewController> KRAllPrintersListGuidanceViewController::viewControllerForPageAtIndex(
    unsigned index, KRViewControllersScrollView *)
{
    return index < unsigned(m_viewControllers.size()) ? m_viewControllers.at(int(index)) : nullptr;
}

void KRAllPrintersListGuidanceViewController::viewControllersScrollViewDidChangeCurrentPageIndex(
    KRViewControllersScrollView *view)
{
    const unsigned index = view->currentPageIndex();
    // Tracking relies on the names being in page order; an index past their end is not tracked.
    if (index < unsigned(m_viewControllersGANStrings.size()))
        KRGATracker::trackScreen(m_viewControllersGANStrings.at(int(index)));
    // NoPage is no position the page control could show, so its current dot stays.
    if (index != KRViewControllersScrollView::NoPage)
        m_pageControl->setCurrentPage(int(index));
}

void KRAllPrintersListGuidanceViewController::pageControllDidChangePage()
{
    m_scrollView->scrollToPageAtIndex(unsigned(m_pageControl->currentPage()), true);
}

void KRAllPrintersListGuidanceViewController::applicationWillEnterForeground()
{
    // The connection may have changed while the application was in the background, and with it the
    // need for the Wi-Fi advice.
    setupViewControllers();
}

void KRAllPrintersListGuidanceViewController::reachabilityDidChange(MPReachability *)
{
    setupViewControllers();
}
