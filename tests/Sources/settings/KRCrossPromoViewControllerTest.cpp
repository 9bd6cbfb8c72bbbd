/*
 * Exercises the cross-promotion panels: which panel class a monitor and the device lead to, what
 * the action button and the pending action do, and where the views land after layout. The fixture
 * puts store addresses into the shared user defaults and replaces the application's URL opener, so
 * nothing leaves the process. Addresses that would be opened collect in `opened`, while the
 * schemes a test puts in `installed` decide whether a promoted app counts as present. From that
 * answer a panel either opens the store page at once or holds the action until it is told to
 * perform it.
 */
#include "SettingsUIFixture.h"
#include "ui/DesktopSession.h"

#include "Sources/settings/KRMSVCrossPromoMonitor.h"
#include "Sources/settings/KRMSVCrossPromoViewController.h"
#include "Sources/settings/KRTonebridgeCrossPromoMonitor.h"
#include "Sources/settings/KRTonebridgeCrossPromoViewController.h"
#include "Sources/settings/KRVendloCrossPromoMonitor.h"
#include "Sources/settings/KRVendloCrossPromoViewController.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

namespace {

// A monitor class without a panel.
class UnpromotedCrossPromoMonitor : public KRCrossPromoMonitorBase
{
public:
    using KRCrossPromoMonitorBase::KRCrossPromoMonitorBase;
    QString monitorClassName() const override { return QStringLiteral("UnpromotedCrossPromoMonitor"); }
};

class KRCrossPromoViewControllerTest : public SettingsUITest
{
protected:
    void SetUp() override
    {
        SettingsUITest::SetUp();
        platform::UserDefaults::standard().setObject(
            QStringLiteral("https://orvio.example/store/printer-control"), KRTonebridgeCrossPromoViewController::AppStoreURLKey);
        platform::UserDefaults::standard().setObject(
            QStringLiteral("https://orvio.example/store/supplies-shop"), KRVendloCrossPromoViewController::AppStoreURLKey);
        // The first callback records the address and reports success; the second looks at the
        // scheme alone, so one entry in `installed` makes every address of that scheme openable.
        // Both capture the fixture, which is why TearDown has to take them out again.
        platform::ui::Application::shared().setUrlOpener(
            [this](const QUrl &url) {
                opened << url.toString();
                return true;
            },
            [this](const QUrl &url) { return installed.contains(url.scheme()); });
    }
    void TearDown() override
    {
        // The shared application outlives the test object, so the callbacks holding `this` are
        // dropped before anything of the fixture goes away.
        platform::ui::Application::shared().setUrlOpener(nullptr);
        SettingsUITest::TearDown();
    }
    // Returns null for a monitor that has no panel, so callers assert on the result before using
    // it. Otherwise the panel is framed, placed in the host view and laid out right away; only its
    // view is added here, so appearance calls are left to the test.
    KRCrossPromoViewControllerPtr showPanel(const KRCrossPromoMonitorPtr &monitor)
    {
        auto panel = KRCrossPromoViewController::controllerForMonitor(monitor);
        if (panel) {
            panel->view()->setFrame(QRectF(20, 60, 280, 320));
            host->view()->addSubview(panel->view());
            panel->layoutViews();
        }
        return panel;
    }
    GBPrinter::Ptr printer = GBPrinter::printerWithPrintService(
        std::make_shared<FakePrintService>(QStringLiteral("fake"), QStringLiteral("SN-PANEL-1")));
    QStringList opened;
    QStringList installed;
};

TEST_F(KRCrossPromoViewControllerTest, PanelsComeFromTheRegistryByMonitorAndDevice)
{
    EXPECT_EQ(KRCrossPromoViewController::controllerForMonitor(nullptr), nullptr);
    EXPECT_EQ(KRCrossPromoViewController::controllerForMonitor(std::make_shared<UnpromotedCrossPromoMonitor>(printer)),
        nullptr);
    const auto vendlo = std::make_shared<KRVendloCrossPromoMonitor>(printer);
    // Each factory also checks the kind of monitor it is given: a monitor of another promotion
    // yields null rather than a panel bound to the wrong data.
    EXPECT_EQ(KRTonebridgeCrossPromoViewController::create(vendlo), nullptr);
    EXPECT_EQ(KRVendloCrossPromoViewController::create(std::make_shared<KRMSVCrossPromoMonitor>(printer)), nullptr);

    struct Case
    {
        KRCrossPromoMonitorPtr monitor;
        bool tablet;
        const char *expected;
    };
    // The phone rows have to stay ahead of the tablet rows, because the loop switches to the
    // tablet and never switches back. A phone row placed after a tablet row would be handed a
    // KRiPad class.
    const Case cases[] = {
        {std::make_shared<KRMSVCrossPromoMonitor>(printer), false, "KRMSVCrossPromoViewController"},
        {std::make_shared<KRTonebridgeCrossPromoMonitor>(printer), false, "KRTonebridgeCrossPromoViewController"},
        {vendlo, false, "KRVendloCrossPromoViewController"},
        {std::make_shared<KRMSVCrossPromoMonitor>(printer), true, "KRiPadMSVCrossPromoViewController"},
        {std::make_shared<KRTonebridgeCrossPromoMonitor>(printer), true, "KRiPadTonebridgeCrossPromoViewController"},
        {vendlo, true, "KRiPadVendloCrossPromoViewController"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        if (c.tablet)
            useTablet();
        const auto panel = KRCrossPromoViewController::controllerForMonitor(c.monitor);
        ASSERT_NE(panel, nullptr);
        // Comparing the meta object's class name pins the exact class created; a cast to the phone
        // class would not tell a tablet subclass from its base.
        EXPECT_STREQ(panel->metaObject()->className(), c.expected);
        EXPECT_EQ(panel->monitor(), c.monitor);
    }
}

TEST_F(KRCrossPromoViewControllerTest, AnAppNotInstalledOpensItsStorePageAtOnce)
{
    const auto monitor = std::make_shared<KRTonebridgeCrossPromoMonitor>(printer);
    auto panel = showPanel(monitor);
    ASSERT_NE(panel, nullptr);
    // The appearance calls are driven by hand, since showPanel only inserts the view. The button
    // title is read after them.
    panel->beginAppearanceTransition(true, false);
    panel->endAppearanceTransition();
    EXPECT_EQ(panel->actionButton()->currentTitle(), platform::localizedString(QStringLiteral("cInstall")));
    EXPECT_FALSE(panel->shouldCloseAppForAction());

    // With `installed` left empty the press opens the store page directly: no message label is
    // made and nothing stays pending for the end of the print.
    panel->actionButton()->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://orvio.example/store/printer-control")});
    EXPECT_EQ(panel->pendingMessageLabel(), nullptr);
    EXPECT_TRUE(screens().contains(QStringLiteral("/promo/tonebridge/store")));
    // Handed to the browser, the page has been shown.
    EXPECT_FALSE(panel->isShowingStorePage());
    EXPECT_FALSE(panel->hasPendingAction());
}

// The page opens in the desktop's browser beside the application: the block runs once it is
// handed over, whatever the focus and the windows do afterwards.
TEST_F(KRCrossPromoViewControllerTest, TheStorePageIsDoneWithOnceHandedToTheBrowser)
{
    DesktopSession desktop;
    auto panel = showPanel(std::make_shared<KRVendloCrossPromoMonitor>(printer));
    ASSERT_NE(panel, nullptr);
    int completions = 0;
    // No button press comes first: performing the action on a fresh panel is enough to open the
    // page. The count is read straight after the call, so the block has to run before it returns.
    panel->performPendingActionWithCompletion([&completions] { ++completions; });
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://orvio.example/store/supplies-shop")});
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(panel->isShowingStorePage());
    // If the block were tied to the application regaining focus or its window being restored, one
    // of these steps would raise the count to 2.
    ASSERT_TRUE(desktop.moveFocusAwayAndBack());
    ASSERT_TRUE(desktop.minimize());
    ASSERT_TRUE(desktop.restore());
    EXPECT_EQ(completions, 1);
    // The next request opens the page again.
    panel->performPendingActionWithCompletion([&completions] { ++completions; });
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(completions, 2);
}

TEST_F(KRCrossPromoViewControllerTest, AnInstalledAppWaitsForThePrintToEnd)
{
    installed << QStringLiteral("devivivi");
    auto panel = showPanel(std::make_shared<KRTonebridgeCrossPromoMonitor>(printer));
    ASSERT_NE(panel, nullptr);
    // Here the press only records the wish to open the app: nothing is opened, the action is
    // pending and a message takes the place of the button.
    panel->actionButton()->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(panel->hasPendingAction());
    ASSERT_NE(panel->pendingMessageLabel(), nullptr);
    EXPECT_EQ(panel->pendingMessageLabel()->text(), platform::localizedString(QStringLiteral("cPrintOutDoneRedirect")));
    // The button's hidden state is read after a new layout pass, because the press has just
    // changed which views the panel shows.
    panel->layoutViews();
    EXPECT_TRUE(panel->actionButton()->isHidden());
    EXPECT_TRUE(panel->shouldCloseAppForAction());

    int completions = 0;
    // This stands for the end of the print. It opens the app's own address instead of the store
    // page, runs the block once and clears the pending state.
    panel->performPendingActionWithCompletion([&] { ++completions; });
    EXPECT_EQ(opened, QStringList{QStringLiteral("devivivi://source/scan")});
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(panel->hasPendingAction());
    EXPECT_TRUE(analytics->lines().contains(QStringLiteral("event Printing/Tonebridge/Open/0"))) << analytics->lines().join('\n').toStdString();
}

TEST_F(KRCrossPromoViewControllerTest, WithoutAStoreAddressTheBlockRunsAtOnce)
{
    // Replaces the address stored by SetUp, and does so before the panel is made.
    platform::UserDefaults::standard().setObject(QString(), KRVendloCrossPromoViewController::AppStoreURLKey);
    auto panel = showPanel(std::make_shared<KRVendloCrossPromoMonitor>(printer));
    int completions = 0;
    panel->performPendingActionWithCompletion([&] { ++completions; });
    // The block has to run even though there is nothing to open; a caller that continues in it
    // would otherwise be stuck.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(KRCrossPromoViewControllerTest, SuppliesAddressCarriesThePrinterIdentity)
{
    // The serial number and model contain a space, a slash and an ampersand on purpose. An
    // unescaped ampersand would cut the query inside "NQ Jet 5 & Co" and the model name would come
    // back shortened.
    auto service = std::make_shared<FakePrintService>(QStringLiteral("fake"), QStringLiteral("SN 7/8"));
    service->makeAndModel = QStringLiteral("NQ Jet 5 & Co");
    const auto withoutNumber = GBPrinter::printerWithPrintService(service);
    ASSERT_TRUE(withoutNumber->productNumber().isEmpty());
    auto panel = std::dynamic_pointer_cast<KRVendloCrossPromoViewController>(
        KRCrossPromoViewController::controllerForMonitor(std::make_shared<KRVendloCrossPromoMonitor>(withoutNumber)));
    ASSERT_NE(panel, nullptr);
    const QUrl url = panel->applicationURL();
    EXPECT_TRUE(url.toString().startsWith(QStringLiteral("vendlo://view_printer_supplies?")));
    const QUrlQuery query(url);
    // An empty product number leaves the whole item out instead of sending it without a value. The
    // last check of the test makes sure that no dangling separator is left behind either.
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("printer_model_number")));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("printer_model_name"), QUrl::FullyDecoded), "NQ Jet 5 & Co");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("printer_serial_number"), QUrl::FullyDecoded), "SN 7/8");
    EXPECT_FALSE(url.toString(QUrl::FullyEncoded).endsWith('&'));
}

TEST_F(KRCrossPromoViewControllerTest, SwitchedOffPanelsDisableTheirButton)
{
    auto panel = showPanel(std::make_shared<KRTonebridgeCrossPromoMonitor>(printer));
    // A panel starts out available, so the disabled button below is the effect of
    // setAvailable(false) and not of the initial state.
    ASSERT_TRUE(panel->isAvailable());
    panel->setAvailable(false);
    EXPECT_FALSE(panel->actionButton()->isEnabled());
    panel->setAvailable(true);
    EXPECT_TRUE(panel->actionButton()->isEnabled());
}

TEST_F(KRCrossPromoViewControllerTest, PhoneLayoutShrinksTheImageOfAShortPanel)
{
    auto panel = KRCrossPromoViewController::controllerForMonitor(std::make_shared<KRMSVCrossPromoMonitor>(printer));
    ASSERT_NE(panel, nullptr);
    // The frame is set here instead of through showPanel, whose 320-point height would leave no
    // overflow. The expected picture ends at 2 + 318 = 320 in a panel 322 high, and the title is
    // expected at 2 + 34 - 1 = 35.
    panel->view()->setFrame(QRectF(0, 0, 280, 322));
    panel->layoutViews();
    // The picture is 320 high: 2 points of overflow shrink it and move it down by 1.
    EXPECT_EQ(panel->imageView()->frame(), QRectF(0, 2, 280, 318));
    EXPECT_EQ(panel->titleLabel()->frame().top(), 2 + 34 - 1);
    EXPECT_TRUE(panel->actionButton()->isHidden());
}

TEST_F(KRCrossPromoViewControllerTest, TabletPanelsGetAPictureForTheirStrip)
{
    // The device has to be switched before the panels are requested, since controllerForMonitor
    // picks the class at that moment.
    useTablet();
    const KRCrossPromoMonitorPtr monitors[] = { std::make_shared<KRMSVCrossPromoMonitor>(printer),
        std::make_shared<KRTonebridgeCrossPromoMonitor>(printer), std::make_shared<KRVendloCrossPromoMonitor>(printer) };
    for (const auto &monitor : monitors) {
        SCOPED_TRACE(monitor->monitorClassName().toStdString());
        auto panel = KRCrossPromoViewController::controllerForMonitor(monitor);
        ASSERT_NE(panel, nullptr);
        // With a spare of 2 on each side, the expected picture is 480 + 4 = 484 wide and 260 + 4 =
        // 264 high, starting at -2, -2.
        panel->view()->setFrame(QRectF(0, 0, 480, 260));
        panel->layoutViews();
        // The picture covers the container with 2 points to spare on each side, not a phone card.
        EXPECT_EQ(panel->imageView()->frame(), QRectF(-2, -2, 484, 264));
        // Panels that hide their button have nothing to place. For the others the button must
        // start at or below the end of the subtitle and stay within the left half, so its right
        // edge is at most 240.
        if (!panel->actionButton()->isHidden()) {
            const QRectF button = panel->actionButton()->frame();
            EXPECT_LE(panel->subTitleLabel()->frame().bottom(), button.top());
            EXPECT_LE(button.right(), 480 * 0.5);
        }
    }
}

} // namespace
