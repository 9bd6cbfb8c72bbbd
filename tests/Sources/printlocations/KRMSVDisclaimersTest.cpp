#include "KRMSRPrintService.h"
#include "KRMSRPrintersListSuggestionViewController.h"
#include "KRMSVDisclaimer.h"
#include "KRMSVDisclaimerToPrintViewController.h"
#include "KRMSVDisclaimersViewController.h"
#include "KRMSVPrintLocationServices.h"
#include "KRMSVPrintServiceDirectoryManager.h"

#include "RecordingAnalytics.h"
#include "ui/RecordingInterface.h"

#include "Sources/preview/KRWebView.h"
#include "Sources/printers/KRPrintLocationServices.h"
#include "Sources/ui/KRLinkLabel.h"
#include "Spoolcraft/PrintService/core/GBPrinterMSVAdditions.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "foundation/MPNetworkTasksManager.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<OVDisclaimer> sdkDisclaimer(
    const QString &text, const QString &linkText = {}, const QString &link = {}, const QString &title = {})
{
    auto disclaimer = std::make_shared<OVDisclaimer>();
    disclaimer->setText(text);
    disclaimer->setLinkText(linkText);
    disclaimer->setLinkUrl(link);
    disclaimer->setTitle(title);
    return disclaimer;
}

GBPrinter::Ptr disclaimedLocation(
    const QString &directoryId, const QString &display, const QList<std::shared_ptr<OVDisclaimer>> &disclaimers)
{
    auto service = std::make_shared<OVService>();
    service->setServiceId(QStringLiteral("loc-") + directoryId);
    service->setName(QStringLiteral("Corner shop"));
    service->setDirectoryId(directoryId);
    auto directory = std::make_shared<OVDirectory>();
    directory->setDirectoryId(directoryId);
    directory->setName(QStringLiteral("Copy Corner"));
    directory->setDisclaimerDisplay(display);
    directory->setDisclaimers(disclaimers);
    return std::make_shared<GBPrinter>(KRMSVPrintService::create<KRMSRPrintService>(
        service, KRMSVPrintServiceDirectory::createWithOVDirectory(directory)));
}

// Answers the screen as the preview does: agreeing records the directory unless its disclaimers
// show at every print.
class DisclaimerAnswerRecorder : public KRDisclaimerToPrintViewControllerDelegate
{
public:
    void disclaimerToPrintViewControllerShouldCancel(KRDisclaimerToPrintViewController *) override
    {
        answers << QStringLiteral("cancel");
    }
    void disclaimerToPrintViewControllerWantsToPrint(KRDisclaimerToPrintViewController *screen) override
    {
        answers << QStringLiteral("print");
        GBPrinterMSVAdditions::setShowDisclaimer(
            *screen->printer(), GBPrinterMSVAdditions::hasPermanentDisclaimer(*screen->printer()));
    }
    QStringList answers;
};

class KRMSVDisclaimersTest : public ::testing::Test
{
protected:
    void SetUp() override { clearDismissed(); }
    void TearDown() override { clearDismissed(); }
    static void clearDismissed()
    {
        platform::UserDefaults::standard().removeObjectForKey(
            KRMSVPrintServiceDirectoryManager::DirectoriesWithoutDisclaimerKey);
    }
};

// Records the near searches the suggestion screen starts.
class NearSearchRecorder : public KRPrintLocationServices
{
public:
    bool searchForNearMSRServices(GBPrintersManager &) override
    {
        ++nearSearches;
        return true;
    }
    int nearSearches = 0;
};

} // namespace

TEST_F(KRMSVDisclaimersTest, LinkOfADisclaimerGetsAScheme)
{
    const struct
    {
        const char *link;
        const char *url; // empty: none
    } cases[] = {
        { "", "" },
        { "example.org/terms", "http://example.org/terms" },
        { "https://example.org/terms?x=1", "https://example.org/terms?x=1" },
        { "mailto:terms@example.org", "http://mailto:terms@example.org" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        const KRMSVDisclaimer disclaimer(sdkDisclaimer(QStringLiteral("t"), {}, QString::fromLatin1(c.link)));
        EXPECT_EQ(disclaimer.linkURL(), QUrl(QString::fromLatin1(c.url)));
    }
}

TEST_F(KRMSVDisclaimersTest, PageRunsNoScriptsLoadsNothingAndEscapesTheFontFamily)
{
    const QList<KRMSVDisclaimer::Ptr> disclaimers {
        std::make_shared<KRMSVDisclaimer>(sdkDisclaimer(QStringLiteral("<b>First</b>"))),
        std::make_shared<KRMSVDisclaimer>(sdkDisclaimer(QString())),
        std::make_shared<KRMSVDisclaimer>(sdkDisclaimer(QStringLiteral("Third"))),
    };
    const QString html = KRMSVDisclaimersViewController::pageHTML(
        disclaimers, QStringLiteral("Evil'; background:url(http://x)\"><script>"), 15);
    EXPECT_TRUE(html.contains(QStringLiteral("Content-Security-Policy")));
    EXPECT_TRUE(html.contains(QStringLiteral("default-src 'none'")));
    EXPECT_TRUE(html.contains(QStringLiteral("font-size:15\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>First</b>\n\nThird</body>")));
    // The family cannot leave its CSS string, the style or the attribute.
    const QString style = html.section(QStringLiteral("font-family:'"), 1).section(QLatin1Char('\''), 0, 0);
    EXPECT_FALSE(style.contains(QLatin1Char('"')));
    EXPECT_FALSE(style.contains(QLatin1Char(';')));
    EXPECT_FALSE(style.contains(QLatin1Char('<')));
    EXPECT_EQ(html.count(QStringLiteral("<script")), 0);
}

TEST_F(KRMSVDisclaimersTest, TermsOfUseLabelOnlyWhenTheDecidingDisclaimerHasALink)
{
    testsupport::RecordingInterface interface;
    const struct
    {
        const char *name;
        QList<std::shared_ptr<OVDisclaimer>> disclaimers;
        bool label;
        const char *opened; // empty: nothing
    } cases[] = {
        { "link text without link", { sdkDisclaimer("a", "Terms") }, false, "" },
        { "first with link text decides",
            { sdkDisclaimer("a", "", "ignored.example"), sdkDisclaimer("b", "Terms", "terms.example/use") }, true,
            "http://ignored.example" },
        { "no link text", { sdkDisclaimer("a", "", "terms.example") }, false, "http://terms.example" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        interface.openedUrls.clear();
        QList<KRMSVDisclaimer::Ptr> wrapped;
        for (const auto &d : c.disclaimers)
            wrapped << std::make_shared<KRMSVDisclaimer>(d);
        auto screen = KRMSVDisclaimersViewController::create(wrapped);
        ASSERT_TRUE(screen);
        screen->view();
        EXPECT_EQ(screen->linkLabel() != nullptr, c.label);
        ASSERT_TRUE(screen->webView());
        if (c.label) {
            EXPECT_EQ(screen->linkLabel()->frame().bottom(), 100);
            EXPECT_EQ(screen->webView()->frame().height(), 100 - screen->linkLabel()->frame().height() - 6);
            screen->linkLabel()->onClick();
        } else {
            EXPECT_EQ(screen->webView()->frame().height(), 100);
            screen->termsOfUse();
        }
        // termsOfUse opens the first link of any disclaimer.
        if (*c.opened) {
            ASSERT_EQ(interface.openedUrls.size(), 1u);
            EXPECT_EQ(interface.openedUrls.front(), QUrl(QString::fromLatin1(c.opened)));
        } else {
            EXPECT_TRUE(interface.openedUrls.empty());
        }
        // Links in the page itself are not followed.
        auto *guard = screen->webView()->delegate();
        ASSERT_TRUE(guard);
        EXPECT_EQ(guard->webViewShouldStartLoadWithRequest(screen->webView(), QUrl(QStringLiteral("https://x.example")),
                      platform::WebViewNavigationType::LinkClicked),
            false);
    }
    EXPECT_EQ(KRMSVDisclaimersViewController::create({}), nullptr);
}

TEST_F(KRMSVDisclaimersTest, AgreeingRecordsTheDirectoryUnlessShownAtEveryPrintAndCancelRecordsNothing)
{
    const struct
    {
        const char *display;
        bool notice;
        bool shownAfterAgreeing;
    } cases[] = {
        { "ALWAYS", false, true },
        { "ONCE", true, false },
        { "", true, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.display);
        clearDismissed();
        const auto printer = disclaimedLocation(QStringLiteral("dir-") + QString::fromLatin1(c.display),
            QString::fromLatin1(c.display), { sdkDisclaimer("Be nice", {}, {}, "House rules") });
        ASSERT_TRUE(GBPrinterMSVAdditions::showDisclaimer(*printer));

        DisclaimerAnswerRecorder answers;
        auto screen = KRDisclaimerToPrintViewController::disclaimerWithMSVPrinter(printer);
        auto *disclaimer = dynamic_cast<KRMSVDisclaimerToPrintViewController *>(screen.get());
        ASSERT_TRUE(disclaimer);
        disclaimer->setDelegate(&answers);
        disclaimer->view()->setFrame(QRectF(0, 0, 320, 480));
        EXPECT_EQ(disclaimer->title(), QStringLiteral("Corner shop"));
        EXPECT_EQ(disclaimer->noticeLabel() != nullptr, c.notice);
        if (c.notice) {
            EXPECT_TRUE(disclaimer->noticeLabel()->text().contains(QStringLiteral("Copy Corner")));
        }
        ASSERT_TRUE(disclaimer->disclaimersViewController());
        EXPECT_EQ(disclaimer->disclaimersViewController()->title(), QStringLiteral("House rules"));

        disclaimer->cancel();
        EXPECT_TRUE(GBPrinterMSVAdditions::showDisclaimer(*printer));
        disclaimer->agreeAndPrint();
        EXPECT_EQ(answers.answers, QStringList({ "cancel", "print" }));
        EXPECT_EQ(GBPrinterMSVAdditions::showDisclaimer(*printer), c.shownAfterAgreeing);
        // What was recorded is read back after a restart.
        platform::UserDefaults reread(platform::UserDefaults::standard().filePath());
        EXPECT_EQ(reread.arrayForKey(KRMSVPrintServiceDirectoryManager::DirectoriesWithoutDisclaimerKey).size(),
            c.shownAfterAgreeing ? 0 : 1);
    }
}

TEST_F(KRMSVDisclaimersTest, PrintButtonFollowsTheCurrentPrintersAvailability)
{
    const auto printer = disclaimedLocation(QStringLiteral("dir-x"), QStringLiteral("ONCE"), {});
    auto &manager = GBPrintersManager::defaultManager();
    manager.setCurrentPrinter(printer);
    KRMSVDisclaimerToPrintViewController screen(printer);
    screen.view();
    // No disclaimers: the button and the notice without a page.
    EXPECT_EQ(screen.disclaimersViewController(), nullptr);
    ASSERT_TRUE(screen.printButton());
    ASSERT_TRUE(screen.noticeLabel());
    EXPECT_EQ(screen.noticeLabel()->frame().bottom(), screen.printButton()->frame().top() - 9);

    screen.printersManagerPrinterAvailabilityDidChange(&manager, printer, 0);
    EXPECT_EQ(screen.printButton()->isEnabled(), printer->isAvailable());
    // The button follows the location going off line and coming back.
    const std::shared_ptr<OVService> location = GBPrinterMSVAdditions::MSVPrintService(*printer)->service();
    for (const auto &[status, enabled] : { std::pair { KRMSVPrintService::OnlineStatus, true },
             std::pair { QStringLiteral("offline"), false }, std::pair { KRMSVPrintService::OnlineStatus, true } }) {
        location->setStatus(status);
        screen.printersManagerPrinterAvailabilityDidChange(&manager, printer, 0);
        EXPECT_EQ(screen.printButton()->isEnabled(), enabled) << status.toStdString();
    }
    const auto other = disclaimedLocation(QStringLiteral("dir-y"), QStringLiteral("ONCE"), {});
    screen.printButton()->setEnabled(true);
    screen.printersManagerPrinterAvailabilityDidChange(&manager, other, 0);
    EXPECT_TRUE(screen.printButton()->isEnabled());
    manager.setCurrentPrinter(nullptr);
}

TEST_F(KRMSVDisclaimersTest, SuggestionRefreshForcesTheConnectionAndSearchesNearTheUser)
{
    testsupport::ScopedRecordingAnalytics analytics;
    auto recorder = std::make_shared<NearSearchRecorder>();
    KRPrintLocationServices::registerServices(recorder);
    auto &tasks = MPNetworkTasksManager::sharedInternetTasksManager();
    tasks.setForceConnectionRequired(false);

    KRMSRPrintersListSuggestionViewController screen;
    screen.view()->setFrame(QRectF(0, 0, 320, 480));
    screen.viewWillAppear(false);
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("screen /printers/locations/activated/empty")));
    EXPECT_FALSE(screen.header().isEmpty());
    ASSERT_TRUE(screen.refreshButton());
    EXPECT_EQ(screen.actionView(), screen.refreshButton());
    screen.refreshButton()->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    EXPECT_TRUE(tasks.forceConnectionRequired());
    EXPECT_EQ(recorder->nearSearches, 1);

    // A change of the print-location user builds the screen again.
    analytics->clear();
    screen.printServicesAccountManagerDidChangeMSRUser(nullptr);
    EXPECT_EQ(analytics.lines(), QStringList({ "screen /printers/locations/activated/empty" }));
    screen.viewDidDisappear(false);

    // Tablets keep the labels' sizes in the list fonts.
    const auto savedIdiom = platform::Device::current().userInterfaceIdiom();
    for (const auto idiom :
        { platform::Device::UserInterfaceIdiom::Phone, platform::Device::UserInterfaceIdiom::Pad }) {
        platform::Device::current().setUserInterfaceIdiom(idiom);
        KRMSRPrintersListSuggestionViewController shown;
        shown.view()->setFrame(QRectF(0, 0, 320, 480));
        shown.viewWillAppear(false);
        EXPECT_GT(platform::ui::Font::pointSize(shown.headerLabel()->font()), 0);
        EXPECT_GT(platform::ui::Font::pointSize(shown.textLabel()->font()), 0);
        EXPECT_GT(shown.headerLabel()->frame().height(), 0);
        shown.viewDidDisappear(false);
    }
    platform::Device::current().setUserInterfaceIdiom(savedIdiom);

    tasks.setForceConnectionRequired(false);
    KRPrintLocationServices::registerServices(std::make_shared<KRMSVPrintLocationServices>());
}
