/*
 * Tests the paged guidance shown when there are no printers: which pages it has, how they are laid
 * out, which screens it reports and where its last link leads. The fixture replaces the source of
 * the reachability flags, and show() puts a fresh guidance controller into the window, so flags
 * set before show() decide its first set of pages. Later changes of the flags reach the guidance
 * through the main queue, which a test has to flush before it reads the pages again. Scroll view,
 * page control and reported screens are then compared for the same page index.
 */
#include "tests/Sources/ui/UIFixture.h"

#include "Sources/printers/KRAllPrintersListGuidanceViewController.h"
#include "Sources/printers/KRGuidanceAdviceViewController.h"
#include "Sources/printers/KRGuidanceFinalAdviceViewController.h"
#include "Sources/ui/KRLinkLabel.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/Reachability.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Label.h"

#include "MainQueue.h"
#include "RecordingAnalytics.h"
#include "ui/InputSynthesis.h"
#include "ui/RecordingInterface.h"

namespace {

using platform::ReachabilityFlag::IsWWAN;
using platform::ReachabilityFlag::Reachable;

class KRAllPrintersListGuidanceTest : public KRUITest
{
protected:
    // The window owns the controller and the caller gets a plain pointer. Another show() replaces
    // the root controller, so a pointer from an earlier call must not be used after it.
    KRAllPrintersListGuidanceViewController *show(QSizeF size = QSizeF(375, 667))
    {
        window->setFrame(QRectF(QPointF(0, 0), size));
        auto made = std::make_shared<KRAllPrintersListGuidanceViewController>();
        window->setRootViewController(made);
        settle();
        return made.get();
    }
    // Number and title of each advice page, "final" for the last page.
    static QStringList pages(KRAllPrintersListGuidanceViewController *guidance)
    {
        QStringList shown;
        for (const auto &page : guidance->viewControllers()) {
            // The number and title come from the page itself, so a list such as "1 …", "2 …",
            // "final" checks the order and the numbering together. A page of another type would be
            // left out and make the list too short.
            if (auto *advice = dynamic_cast<KRGuidanceAdviceViewController *>(page.get()))
                shown << QStringLiteral("%1 %2").arg(advice->number()).arg(advice->titleText());
            else if (dynamic_cast<KRGuidanceFinalAdviceViewController *>(page.get()))
                shown << QStringLiteral("final");
        }
        return shown;
    }
    static QString tr(const char *key) { return platform::localizedString(QString::fromLatin1(key)); }

    // Starts on Wi-Fi: reachable and without the IsWWAN flag. Tests that need another state set
    // the flags before they call show().
    platform::ScopedReachabilitySource reachability { Reachable };
};

TEST_F(KRAllPrintersListGuidanceTest, PagesFollowWiFiAndAreRebuiltWhenItChanges)
{
    // Off Wi-Fi one more tip comes first, so the printer tip moves from number 1 to 2 and the
    // router tip from 2 to 3.
    const QStringList onWiFi { "1 " + tr("cWifiTipPrinterTitle"), "2 " + tr("cWifiTipRouterTitle"), "final" };
    const QStringList offWiFi { "1 " + tr("cWifiTipOneTitle"), "2 " + tr("cWifiTipPrinterTitle"),
        "3 " + tr("cWifiTipRouterTitle"), "final" };
    struct Case
    {
        quint32 flags;
        QStringList pages;
        QString firstScreen;
    };
    const Case cases[] = {
        { Reachable, onWiFi, "/printers/all/empty/printer-connection" },
        { Reachable | IsWWAN, offWiFi, "/printers/all/empty/mobile-connection" },
        { 0, offWiFi, "/printers/all/empty/mobile-connection" },
    };
    for (const Case &check : cases) {
        SCOPED_TRACE(check.flags);
        // Set before show(), so that the new controller builds its pages from these flags and
        // needs no rebuild.
        reachability.setFlags(check.flags);
        auto *guidance = show();
        EXPECT_EQ(pages(guidance), check.pages);
        EXPECT_EQ(guidance->pageControl()->numberOfPages(), check.pages.size());
        EXPECT_EQ(guidance->scrollView()->numberOfPages(), unsigned(check.pages.size()));
        EXPECT_EQ(guidance->viewControllersGANStrings().first(), check.firstScreen);
        EXPECT_EQ(guidance->viewControllersGANStrings().last(), "/printers/all/empty/not-working-yet");
    }

    // Leaving Wi-Fi while the guidance is shown, on a later page, rebuilds it from the first page.
    reachability.setFlags(Reachable);
    auto *guidance = show();
    // On Wi-Fi there are three pages, so index 2 is the last one. Starting there shows that the
    // rebuild goes back to index 0, which a start on the first page could not show.
    guidance->scrollView()->scrollToPageAtIndex(2, false);
    settle();
    EXPECT_EQ(guidance->pageControl()->currentPage(), 2);
    reachability.setFlags(Reachable | IsWWAN);
    // The new flags are delivered on the main queue. Without the flush the old pages would still
    // be there.
    ASSERT_TRUE(testsupport::flushMainQueue());
    settle();
    EXPECT_EQ(pages(guidance), offWiFi);
    EXPECT_EQ(guidance->scrollView()->currentPageIndex(), 0u);
    EXPECT_EQ(guidance->pageControl()->currentPage(), 0);
    reachability.setFlags(Reachable);
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_EQ(pages(guidance), onWiFi);

    // Coming back to the foreground rebuilds them too.
    guidance->scrollView()->scrollToPageAtIndex(1, false);
    settle();
    // This copy keeps the old page alive, so a new page cannot get the same address and the
    // comparison below really tells a rebuilt page from the old one.
    const auto before = guidance->viewControllers().first();
    emit platform::Application::shared()->willEnterForeground();
    settle();
    // The flags have not changed, so the titles would be the same before and after. Only the
    // identity of the page shows that it was made again.
    EXPECT_NE(guidance->viewControllers().first(), before);
    EXPECT_EQ(guidance->pageControl()->currentPage(), 0);
}

TEST_F(KRAllPrintersListGuidanceTest, HeadingStaysBelowTheTopAndPagesClearThePageControl)
{
    for (bool tablet : { false, true }) {
        platform::Device::current().setUserInterfaceIdiom(
            tablet ? platform::Device::UserInterfaceIdiom::Pad : platform::Device::UserInterfaceIdiom::Phone);
        // The lowest height is the tight one: at 300 the page control ends at 285, so pages 230
        // high have to start at 55 or above to end over it.
        for (qreal height : { 667.0, 480.0, 380.0, 300.0 }) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(tablet).arg(height).toStdString());
            auto *guidance = show(QSizeF(tablet ? 768 : 320, height));
            const QRectF title = guidance->titleLabel()->frame();
            const QRectF pages = guidance->scrollView()->frame();
            const QRectF dots = guidance->pageControl()->frame();
            EXPECT_GE(title.top(), 22);
            // The small allowance takes up rounding when the pages end exactly where the page
            // control starts.
            EXPECT_LE(pages.bottom(), dots.top() + 0.001);
            EXPECT_DOUBLE_EQ(pages.height(), 230);
            EXPECT_DOUBLE_EQ(dots.bottom(), height - 15);
            EXPECT_DOUBLE_EQ(title.width(), tablet ? 320 : 270);
            // The middle of the window: 160 on the phone and 384 on the tablet.
            EXPECT_DOUBLE_EQ(title.center().x(), (tablet ? 768 : 320) / 2.0);
            // One page is as wide as the title, not as wide as the window, so page indexes and
            // scroll offsets follow the 270 or 320 points.
            EXPECT_DOUBLE_EQ(guidance->scrollView()->pageWidth(), title.width());
            if (height >= 667) { // room enough: centred, the pages right under the explanation
                EXPECT_DOUBLE_EQ(pages.top(), guidance->textLabel()->frame().bottom() + 30);
            }
        }
    }
}

TEST_F(KRAllPrintersListGuidanceTest, EachPageShownReportsItsScreen)
{
    testsupport::ScopedRecordingAnalytics analytics;
    // Off Wi-Fi there are four pages, so indexes 1, 2 and 3 are the printer tip, the router tip
    // and the final page.
    reachability.setFlags(Reachable | IsWWAN);
    auto *guidance = show();
    for (unsigned page : { 1u, 2u, 3u }) {
        guidance->scrollView()->scrollToPageAtIndex(page, false);
        settle();
    }
    // The page control moves the pages too.
    guidance->pageControl()->setCurrentPage(2);
    // Setting the page in code is followed by calling the handler by hand, in place of the event
    // that a user's touch would send.
    guidance->pageControllDidChangePage();
    settle();
    EXPECT_EQ(guidance->scrollView()->currentPageIndex(), 2u);
    const QStringList screens = analytics.lines().filter(QStringLiteral("screen /printers/all/empty/"));
    // Showing the guidance may report screens of its own first, so only the last four are
    // compared: three from the scrolling and one from the page control, which goes back from index
    // 3 to 2.
    ASSERT_GE(screens.size(), 4);
    EXPECT_EQ(screens.mid(screens.size() - 4).join(", ").toStdString(),
        "screen /printers/all/empty/printer-connection, screen /printers/all/empty/check-router, "
        "screen /printers/all/empty/not-working-yet, screen /printers/all/empty/check-router")
        << screens.join(", ").toStdString();
}

TEST_F(KRAllPrintersListGuidanceTest, TheLinkOpensTheTroubleshootingPage)
{
    testsupport::RecordingInterface interface;
    auto *guidance = show();
    guidance->scrollView()->scrollToPageAtIndex(2, false);
    settle();
    // The fixture starts on Wi-Fi, where the final page has index 2. Off Wi-Fi that index would be
    // the router tip and the cast would give null.
    auto *final = dynamic_cast<KRGuidanceFinalAdviceViewController *>(guidance->scrollView()->viewControllerAtIndex(2));
    ASSERT_TRUE(final);
    KRLinkLabel *link = final->linkLabel();
    EXPECT_EQ(link->linkText(), tr("cWirelessTroubleshootingLink"));
    EXPECT_FALSE(link->frame().isEmpty());
    // A null target view gives window coordinates, which the tap needs. The touch goes through the
    // window and so also proves that the link can be reached there.
    testsupport::tap(*window, link->convertRectToView(link->bounds(), nullptr).center());
    ASSERT_EQ(interface.openedUrls.size(), 1u);
    EXPECT_EQ(
        interface.openedUrls.front(), QUrl("https://support.orvio.example/global/us/en/wireless/troubleshooting.html"));

    // The host is a setting; one that is no plain host name keeps the default.
    auto &defaults = platform::UserDefaults::standard();
    // The first setting is a plain host and is used. Others carry more than a host, such as a path
    // with a query or a user part, and those expect the default host. The path after the host is
    // the same in each expected address.
    const struct
    {
        const char *setting;
        const char *url;
    } hosts[] = {
        { "help.example.net", "https://help.example.net/global/us/en/wireless/troubleshooting.html" },
        { "evil.example/path?x=", "https://support.orvio.example/global/us/en/wireless/troubleshooting.html" },
        { "user@evil.example", "https://support.orvio.example/global/us/en/wireless/troubleshooting.html" },
        { "", "https://support.orvio.example/global/us/en/wireless/troubleshooting.html" },
    };
    for (const auto &host : hosts) {
        defaults.setObject(
            QString::fromLatin1(host.setting), KRGuidanceFinalAdviceViewController::TroubleshootingHostKey);
        // The address is worked out from the setting at each call, so no new controller is needed
        // between the cases.
        EXPECT_EQ(KRGuidanceFinalAdviceViewController::linkURL(), QUrl(QString::fromLatin1(host.url))) << host.setting;
    }
    // The standard defaults are shared by the process, so the setting is removed for the tests
    // that follow. The checks in the loop do not end the test, so this line is reached even when
    // one fails.
    defaults.removeObjectForKey(KRGuidanceFinalAdviceViewController::TroubleshootingHostKey);
}

} // namespace
