/*
 * Puts the legal and privacy screen, the companion-app list and the paged news screen into a
 * window and checks what they open, report and lay out. SetUp gives the shared application two
 * callbacks: one records a URL and claims success, the other answers from `installed` whether a
 * scheme can be opened. The companion test fills `installed`, selects a row, then compares
 * `opened` with the screen and event lines collected by the analytics recorder. Store addresses
 * are written to the user defaults before a controller needs them, and TearDown removes the
 * callbacks.
 */
#include "SettingsUIFixture.h"

#include "Sources/settings/KRAppServicesBinding.h"
#include "Sources/settings/KRInformationViewControllerBase.h"
#include "Sources/settings/KRTuneYourAppController.h"
#include "Sources/settings/KRWhatsNewPagesViewController.h"
#include "Sources/ui/KRLinkLabel.h"
#include "foundation/GBInfoDictionaryExtension.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include "ui/InputSynthesis.h"

#include <QtCore/QUrlQuery>

namespace {

class KRInformationScreensTest : public SettingsUITest
{
protected:
    void SetUp() override
    {
        SettingsUITest::SetUp();
        // Both callbacks capture the fixture, while the application object is shared and outlives
        // it. Returning true makes the code under test carry on as after a successful hand-over.
        platform::ui::Application::shared().setUrlOpener(
            [this](const QUrl &url) {
                opened << url.toString();
                return true;
            },
            [this](const QUrl &url) { return installed.contains(url.scheme()); });
        platform::UserDefaults::standard().setObject(
            QStringLiteral("https://orvio.example/store/printer-control"), KRTonebridgeTuneYourAppItem::appStoreURLKey);
        platform::UserDefaults::standard().setObject(
            QStringLiteral("https://orvio.example/store/supplies"), KRRefillaTuneYourAppItem::appStoreURLKey);
    }
    void TearDown() override
    {
        // Without this the shared application would keep callbacks into a destroyed fixture.
        platform::ui::Application::shared().setUrlOpener(nullptr);
        window->setRootViewController(host);
        SettingsUITest::TearDown();
    }
    // The filter keeps lines that contain the text anywhere, not just at the start.
    QStringList events() const { return analytics->lines().filter(QStringLiteral("event ")); }

    QStringList opened;
    // Schemes without the colon, compared with QUrl::scheme(), which is in lower case.
    QStringList installed;
};

} // namespace

TEST_F(KRInformationScreensTest, CompanionRowsOpenTheApplicationElseTheStore)
{
    const struct
    {
        int row;
        const char *installedScheme;
        const char *opens;
        const char *screen;
        // A null pointer means that no event line is expected, as for row 1, which reports a
        // screen but no event.
        const char *event;
    } cases[] = {
        { 0, "devivivi", "devivivi://source/scan", "/promo/tonebridge/app", "event Printing/Tonebridge/Open" },
        { 0, "", "https://orvio.example/store/printer-control", "/promo/tonebridge/store",
            "event Printing/Tonebridge/Install" },
        { 1, "vendlo", "vendlo://", "/promo/supplies/app", nullptr },
        { 1, "", "https://orvio.example/store/supplies", "/promo/supplies/store", nullptr },
    };
    for (const auto &c : cases) {
        // An empty scheme gives a list holding one empty string. That matches no URL with a
        // scheme, so the companion counts as not installed and the store address is expected.
        installed = QStringList { QString::fromLatin1(c.installedScheme) };
        opened.clear();
        // Cleared before the list is shown, so the exact comparison below would also fail if
        // showing the list itself reported a screen.
        analytics->clear();
        auto list = std::make_shared<KRTuneYourAppController>();
        window->setRootViewController(list);
        window->layoutIfNeeded();
        list->didSelectRowAtIndexPath(list->tableView(), platform::ui::IndexPath::forRow(c.row, 0));
        EXPECT_EQ(opened, QStringList { QString::fromLatin1(c.opens) }) << c.opens;
        EXPECT_EQ(screens(), QStringList { QString::fromLatin1(c.screen) }) << c.opens;
        EXPECT_EQ(events(), c.event ? QStringList { QString::fromLatin1(c.event) } : QStringList()) << c.opens;
    }
}

TEST_F(KRInformationScreensTest, CompanionRowsAreAtLeast101High)
{
    auto list = std::make_shared<KRTuneYourAppController>();
    window->setRootViewController(list);
    window->layoutIfNeeded();
    // The loop below asks for rows 0 and 1, so the count has to be right before it runs.
    ASSERT_EQ(list->numberOfRowsInSection(list->tableView(), 0), 2);
    for (int row = 0; row < 2; ++row)
        EXPECT_GE(*list->heightForRowAtIndexPath(list->tableView(), platform::ui::IndexPath::forRow(row, 0)), 101);
}

TEST_F(KRInformationScreensTest, SuppliesURLLeavesOutEmptyValuesAndEncodesUTF8)
{
    // Three values are filled and the last is empty. The empty one must lose its key as well,
    // which leaves three pairs joined by two ampersands.
    const QUrl url = KRRefillaTuneYourAppItem::suppliesURL(
        QStringLiteral("CZ993A"), QStringLiteral("Orvio Jet 5000 & Co"), QStringLiteral("Büro Drucker"), QString());
    ASSERT_TRUE(url.isValid());
    const QString text = url.toString(QUrl::FullyEncoded);
    EXPECT_TRUE(text.startsWith("vendlo://view_printer_supplies?")) << text.toStdString();
    EXPECT_FALSE(text.contains("printer_serial_number"));
    EXPECT_FALSE(text.endsWith('&'));
    // The ampersand inside the name has to become %26. Left bare, it would end the value early and
    // add a third separator to the query.
    EXPECT_TRUE(text.contains("printer_model_name=Orvio%20Jet%205000%20%26%20Co")) << text.toStdString();
    // The letter ü is the two bytes C3 BC in UTF-8, hence %C3%BC.
    EXPECT_TRUE(text.contains("printer_bonjour_service_ID=B%C3%BCro%20Drucker")) << text.toStdString();
    EXPECT_TRUE(text.contains("printer_model_number=CZ993A"));
    EXPECT_EQ(text.count('&'), 2);
    // With no values at all the question mark stays, because QUrl prints it for a query that is
    // empty but not null.
    EXPECT_EQ(KRRefillaTuneYourAppItem::suppliesURL({}, {}, {}, {}).toString(), "vendlo://view_printer_supplies?");
}

TEST_F(KRInformationScreensTest, PageDotsAndSwipesStayInStep)
{
    auto pages = std::make_shared<KRWhatsNewPagesViewController>();
    window->setRootViewController(pages);
    window->layoutIfNeeded();
    settle();
    ASSERT_EQ(pages->pageControl()->numberOfPages(), 2);
    EXPECT_EQ(pages->scrollView()->numberOfPages(), 2u);

    // Setting the page from code is followed by sending ValueChanged by hand, as a user's tap on
    // the dots would. The scroll view is expected to follow.
    pages->pageControl()->setCurrentPage(1);
    pages->pageControl()->sendActionsForControlEvents(platform::ui::Control::ValueChanged);
    settle();
    EXPECT_EQ(pages->scrollView()->currentPageIndex(), 1u);

    // A swipe back to the first page moves the dot.
    testsupport::drag(*window, QPointF(60, 300), QPointF(340, 300));
    // The drag ran 280 to the right at a constant height, which pulls the previous page in. The
    // index is read after the movement has settled.
    settle();
    EXPECT_EQ(pages->scrollView()->currentPageIndex(), 0u);
    EXPECT_EQ(pages->pageControl()->currentPage(), 0);
}

TEST_F(KRInformationScreensTest, InformationScreenVariantsAndLinks)
{
    // The factory picks the class by the current device kind, so the phone half has to come before
    // useTablet() and the tablet half after it.
    auto phone = GBInformationViewController::create();
    ASSERT_NE(dynamic_cast<KRiPhoneInformationViewController *>(phone.get()), nullptr);
    window->setRootViewController(phone);
    window->layoutIfNeeded();
    // The dynamic_cast above has already confirmed the class, so this static_cast is sound.
    auto *info = static_cast<KRInformationViewControllerBase *>(phone.get());
    EXPECT_EQ(info->title(), platform::localizedString("cLegalAndPrivacy"));
    EXPECT_TRUE(info->applicationNameLabel()->text().contains(GBInfoDictionaryExtension::gb_version()));
    EXPECT_EQ(info->applicationImageView()->frame().topLeft(), QPointF(14, 14));
    EXPECT_EQ(screens(), QStringList { "/settings/legal-privacy" });
    info->privacy();
    info->moreInfo();
    // Compared as a whole list, so the order of the two calls matters and an extra opened URL
    // would fail.
    EXPECT_EQ(opened, (QStringList { "https://orvio.example/privacy", "https://orvio.example/about" }));

    useTablet();
    auto pad = GBInformationViewController::create();
    ASSERT_NE(dynamic_cast<KRiPadInformationViewController *>(pad.get()), nullptr);
    window->setRootViewController(pad);
    window->layoutIfNeeded();
    auto *tablet = static_cast<KRInformationViewControllerBase *>(pad.get());
    // A tall view puts the logo 30 above the bottom.
    EXPECT_EQ(tablet->logoImageView()->frame().bottom(), tablet->view()->bounds().height() - 30);
    EXPECT_EQ(tablet->applicationImageView()->frame().topLeft(), QPointF(35, 16));
}

TEST_F(KRInformationScreensTest, TabletGadgetsComeFromTheBinding)
{
    // A dynamic_cast of a null pointer gives null, so this also fails if the binding hands back
    // nothing.
    EXPECT_NE(dynamic_cast<KRWhatsNewPagesViewController *>(KRAppServicesBinding::whatsNewPagesViewController().get()),
        nullptr);
    EXPECT_NE(
        dynamic_cast<KRTuneYourAppController *>(KRAppServicesBinding::tuneYourAppViewController().get()), nullptr);
}
