#include "HtmlForm.h"
#include "../CloudRoadTestSupport.h"
#include "tests/documents/Loaders/DocumentFixtures.h"

#include "GoogleDocsStorageTestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/KRAccountProviderPickerViewController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudAccountsHolderController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageController.h"
#include "Sources/shell/KRContentSourceGadget.h"
#include "Sources/shell/KRContentSourcesGadgetsHolder.h"
#include "Sources/shell/KRHomeScreenGadgetsHolder.h"
#include "Sources/shell/KRMainGadgetsHolder.h"
#include "Sources/shell/KRiPadHomeScreenController.h"
#include "Sources/shell/KRiPhoneHomeScreenController.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "documents/Manager/KRDocumentManager.h"
#include "platform/Reachability.h"
#include "platform/ui/Label.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

namespace {

// The issuer of a sign-in, with a screen to present from; counts what it is told.
class GoogleRecordingIssuer : public MPModalOperationIssuer
{
public:
    // Hands out a bare pointer; the shared pointer below keeps the screen alive, so the issuer
    // must outlast its use.
    platform::ui::ViewController *rootViewControllerForModalOperationInterface() override { return root.get(); }
    void modalOperationDidFinish() override { ++finished; }
    void modalOperationDidCancel() override { ++cancelled; }
    std::shared_ptr<platform::ui::ViewController> root = std::make_shared<platform::ui::ViewController>();
    int finished = 0;
    int cancelled = 0;
};

class GoogleDriveSignInTest : public cloudtest::CloudScreensTest
{
protected:
    void SetUp() override
    {
        CloudScreensTest::SetUp();
        settings = std::make_unique<googledocstest::GoogleDocsSettings>(standIn);
        drive = std::make_unique<MPGoogleDocsCloudStorage>();
    }
    void TearDown() override
    {
        // The window goes first so that its screens are released before the storage they work
        // with, and the storage goes before its settings are removed. Settling after each step
        // lets pending work run while what it needs is still there.
        window.reset();
        settle();
        drive.reset();
        settle();
        settings.reset();
        CloudScreensTest::TearDown();
        // Screens the storage let go of after the sign-in go now, while the application still
        // stands (a test run alone ends right after this one).
        QCoreApplication::sendPostedEvents();
    }
    void turn()
    {
        settle();
        // The window may already be gone, or may not be there yet, so it is checked before layout.
        if (window)
            window->layoutIfNeeded();
    }
    // The account's sign-in on the service's page in a browser; the HTTP status it ended on.
    int signIn(const QUrl &page)
    {
        return testsupport::signInOnPage(page, standIn.signInPage().account(), standIn.signInPage().password()).status;
    }
    // A browser's visit; the HTTP status it got.
    int visit(const QUrl &url)
    {
        QNetworkAccessManager browser;
        // Declared after the manager, so the reply is deleted first. The other way round, the
        // manager would delete its child and the pointer would delete it again.
        std::unique_ptr<QNetworkReply> reply(browser.get(QNetworkRequest(url)));
        EXPECT_TRUE(testsupport::waitUntil([&] {
            turn();
            return reply->isFinished();
        }));
        // Without an HTTP answer the attribute is invalid and this gives 0.
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    void presentFrom(GoogleRecordingIssuer &issuer)
    {
        // The issuer's screen must be in the window before a sign-in can be presented from it.
        window->setRootViewController(issuer.root);
        turn();
    }

    testsupport::GoogleDriveServiceStandIn standIn;
    // Held by pointers because they are made only after the base is set up, and let go in a chosen
    // order in TearDown.
    std::unique_ptr<googledocstest::GoogleDocsSettings> settings;
    std::unique_ptr<MPGoogleDocsCloudStorage> drive;
};

// A new user's first visit of Google Drive on a phone.
class GoogleDriveRoadTest : public cloudtest::CloudRoadTest<GoogleDriveSignInTest>
{
protected:
    void SetUp() override
    {
        CloudRoadTest::SetUp();
        // The registry gets the bare pointer, so the storage has to be unregistered before it is
        // destroyed.
        MPAccountProvidersRegistry::registerAccountProvider(drive.get());
    }
    void TearDown() override
    {
        window.reset();
        settle();
        tabletRoot.reset();
        MPAccountProvidersRegistry::unregisterAccountProvider(drive.get());
        // The accounts manager is shared between tests, so it must not go on naming this test's
        // account as the last one configured.
        KRCloudContentSource::defaultCloudAccountsManager()->setLastConfiguredAccount(nullptr);
        CloudRoadTest::TearDown();
    }
};

} // namespace

TEST_F(GoogleDriveSignInTest, ASignInInTheBrowserKeepsTheAuthorisationInTheKeychainAndTheAddressInTheDefaults)
{
    GoogleRecordingIssuer issuer;
    presentFrom(issuer);
    drive->configureWithIssuer(&issuer);
    turn();
    ASSERT_TRUE(drive->authController());
    EXPECT_EQ(drive->authController()->title(), platform::localizedString(QStringLiteral("cGoogle")));
    EXPECT_EQ(issuer.root->presentedViewController(), drive->loginController());
    ASSERT_EQ(interface.openedUrls.size(), 1u);
    const QUrlQuery page(interface.openedUrls[0]);
    // Both values are percent-encoded in the address and are decoded fully before they are
    // compared.
    EXPECT_EQ(page.queryItemValue("client_id", QUrl::FullyDecoded), testsupport::GoogleDriveServiceStandIn::ClientId);
    // The sign-in asks for the read-only scope, not the full one.
    EXPECT_EQ(page.queryItemValue("scope", QUrl::FullyDecoded),
        standIn.defaults().value(MPGoogleDocsCloudStorage::ReadOnlyScopeKey).toString());

    EXPECT_EQ(signIn(interface.openedUrls[0]), 200);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        turn();
        return issuer.finished == 1;
    })) << standIn.lastRefusal().toStdString();
    EXPECT_TRUE(drive->isConfigured());
    EXPECT_EQ(drive->emailAddress(), "sam.reader@example.org");
    EXPECT_EQ(drive->account()->accountIdentifier(), "sam.reader@example.org");
    EXPECT_EQ(drive->account()->displayName(), "Google Drive");
    EXPECT_EQ(issuer.cancelled, 0);
    EXPECT_TRUE(interface.alerts.empty());
    // A finished sign-in leaves no screen behind, neither held by the storage nor presented over
    // the issuer.
    EXPECT_FALSE(drive->authController());
    EXPECT_FALSE(issuer.root->presentedViewController());
    // The tokens are in the keychain item only: never in the defaults.
    const QString kept = googledocstest::GoogleDocsSettings::keptAuthorization();
    const QString refreshToken = drive->driveService().authorizer()->flow().refreshToken();
    // Checked first because every string contains the empty string: with an empty token the next
    // check would pass without proving anything.
    EXPECT_FALSE(refreshToken.isEmpty());
    EXPECT_TRUE(kept.contains(refreshToken));
    const QVariantMap everything = platform::UserDefaults::standard().dictionaryRepresentation();
    for (auto it = everything.cbegin(); it != everything.cend(); ++it) {
        EXPECT_FALSE(it.value().toString().contains(refreshToken)) << it.key().toStdString();
        for (const QString &access : standIn.issuedAccessTokens())
            EXPECT_FALSE(it.value().toString().contains(access)) << it.key().toStdString();
    }

    // Signing out removes both.
    drive->invalidateConfiguration();
    // Signing out must clear the storage's own state as well as the keychain item and the address.
    EXPECT_FALSE(drive->isConfigured());
    EXPECT_TRUE(googledocstest::GoogleDocsSettings::keptAuthorization().isEmpty());
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(MPGoogleDocsCloudStorage::EmailAddressKey).isValid());
}

TEST_F(GoogleDriveSignInTest, ClosingTheWindowShowsNoAlertAndFailuresShowOneAlertAtATime)
{
    struct Case
    {
        const char *what;
        bool offline;
        // How the sign-in ends after it started; null: it does not start.
        std::function<void()> end;
        // Whether the user is shown a failure. Closing the window is the user's own choice and
        // ends as a plain cancel.
        bool alert;
        QString message;
    };
    const QList<Case> cases {
        { "the user closes the window", false,
            [this] {
                // An ASSERT inside a lambda leaves only the lambda; the loop carries on to its
                // wait.
                ASSERT_TRUE(drive->authController());
                drive->authController()->cancel();
            },
            false, {} },
        { "no network", true, nullptr, true, platform::localizedString(QStringLiteral("cCheckNetworkSettings")) },
        { "the user refuses", false,
            [this] {
                ASSERT_FALSE(interface.openedUrls.empty());
                // The refusal travels the same way as a success: the browser is sent to the
                // redirect address, here one that carries the refusal.
                const QUrl back = standIn.browserRedirectFor(interface.openedUrls.at(0), true);
                EXPECT_EQ(visit(back), 200);
            },
            true, QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        interface.alerts.clear();
        interface.openedUrls.clear();
        GoogleRecordingIssuer issuer;
        presentFrom(issuer);
        // Optional, so that the reachability source is in force only for the offline case and ends
        // with its pass.
        std::optional<platform::ScopedReachabilitySource> offline;
        if (c.offline)
            offline.emplace(0);
        drive->configureWithIssuer(&issuer);
        turn();
        // Offline, the sign-in stops before any page is opened.
        EXPECT_EQ(interface.openedUrls.size(), c.offline ? 0u : 1u);
        if (c.end)
            c.end();
        // Ends on whichever comes first. Closing the window gives a cancel and no alert; the two
        // failures give an alert while the issuer still counts 0.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            turn();
            return issuer.cancelled + int(interface.alerts.size()) > 0;
        }));
        ASSERT_EQ(interface.alerts.size(), c.alert ? 1u : 0u);
        if (c.alert) {
            EXPECT_EQ(interface.alerts[0].title, platform::localizedString(QStringLiteral("cCouldNotLoginToGoogle")));
            EXPECT_EQ(interface.alerts[0].message, c.message);
            EXPECT_TRUE(screens().contains(QStringLiteral("/settings/cloud/add/error-google")));
            // Another failure meanwhile shows nothing more.
            drive->onAuthenticationFailure(
                platform::makeError(platform::Error::URLDomain, -1001, QStringLiteral("Timed out.")));
            turn();
            EXPECT_EQ(interface.alerts.size(), 1u);
            // The issuer is not told while the alert is up. The tap below is what leads to its
            // cancel, so a sign-in that fails twice still cancels once.
            EXPECT_EQ(issuer.cancelled, 0);
            ASSERT_TRUE(interface.tapAlertButton(0));
            turn();
        }
        ASSERT_TRUE(testsupport::waitUntil([&] {
            turn();
            return issuer.cancelled == 1;
        }));
        // The storage is used again by the next case, so each way of ending must leave it with no
        // account, alert or screen.
        EXPECT_EQ(issuer.finished, 0);
        EXPECT_FALSE(drive->isConfigured());
        EXPECT_FALSE(drive->errorAlertView());
        EXPECT_FALSE(drive->authController());
        EXPECT_FALSE(issuer.root->presentedViewController());
        EXPECT_TRUE(googledocstest::GoogleDocsSettings::keptAuthorization().isEmpty());
    }
}

// A sign-in sheet over a sheet of the same style would hide it exactly: it takes the other one.
TEST_F(GoogleDriveSignInTest, TheSignInSheetTakesTheOtherStyleOverASheetOfItsOwnStyleOnATablet)
{
    using Style = platform::ui::ViewController::ModalPresentationStyle;
    struct Case
    {
        const char *what;
        bool tablet;
        std::optional<Style> issuerSheet; // the issuer's screen presented so; none: the window's root
        Style expected;
    };
    // The phone case stands first because switching to a tablet is not undone between the passes.
    const QList<Case> cases {
        { "phone, over a form sheet", false, Style::FormSheet, Style::FormSheet },
        { "tablet, over the root", true, std::nullopt, Style::FormSheet },
        { "tablet, over a form sheet", true, Style::FormSheet, Style::PageSheet },
        { "tablet, over a page sheet", true, Style::PageSheet, Style::FormSheet },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.tablet)
            useTablet();
        GoogleRecordingIssuer issuer;
        const auto base = std::make_shared<platform::ui::ViewController>();
        // For a sheet, a base screen holds the window and presents the issuer's screen in the
        // given style. Otherwise the issuer's screen is the root, with no sheet beneath the
        // sign-in.
        if (c.issuerSheet) {
            window->setRootViewController(base);
            issuer.root->setModalPresentationStyle(*c.issuerSheet);
            base->presentViewController(issuer.root, false);
            turn();
        } else {
            presentFrom(issuer);
        }
        drive->configureWithIssuer(&issuer);
        turn();
        ASSERT_TRUE(drive->loginController());
        EXPECT_EQ(issuer.root->presentedViewController(), drive->loginController());
        EXPECT_EQ(drive->loginController()->modalPresentationStyle(), c.expected);
        // Ends the sign-in through the storage's own cancel callback; the issuer must hear of it
        // once before the pass may end.
        drive->loginViewControllerDidCancel();
        ASSERT_TRUE(testsupport::waitUntil([&] {
            turn();
            return issuer.cancelled == 1;
        }));
        // Drops this pass's screens from the window, so the next case starts without a sheet left
        // over.
        window->setRootViewController(nullptr);
        turn();
    }
}

TEST_F(GoogleDriveRoadTest, SignInBrowseAFolderAndOpenAnExportedDocumentThatLandsInTheStoragesFolder)
{
    const QByteArray pdf = documentfixtures::pdfBytes();
    standIn.addFolder("f1", "Reports");
    // The document can be exported as PDF only, so these bytes are what the opened file has to
    // contain.
    standIn.addGoogleDocument(
        "g1", "Budget", "application/vnd.google-apps.document", { { "application/pdf", pdf } }, "f1");

    std::shared_ptr<KRNavigationController> navigation;
    KRCloudAccountsHolderController *holder = nullptr;
    // "Cloud" on the home screen.
    ASSERT_NO_FATAL_FAILURE(openCloudOnThePhone(navigation, holder));

    // Google Drive: the sign-in page opens in the browser, the waiting screen over the list.
    tapRow(holder->accountProviderPicker()->tableView(), 0);
    turn();
    ASSERT_EQ(interface.openedUrls.size(), 1u);
    ASSERT_TRUE(drive->authController());
    EXPECT_EQ(signIn(interface.openedUrls[0]), 200);
    // Both parts are needed: an account may be configured while the waiting screen is still on its
    // way out.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        turn();
        return drive->isConfigured() && !drive->authController();
    })) << standIn.lastRefusal().toStdString();
    EXPECT_EQ(drive->emailAddress(), "sam.reader@example.org");

    // The new account opens in the folder browser with the root listed; the folder, then the
    // document.
    KRDocumentStorageController *rootBrowser = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        turn();
        // The cast gives null while another screen is on top, and the row stays negative until the
        // folder is listed. The pointer is looked up again on each try, so it names the browser
        // that passed both checks.
        rootBrowser = dynamic_cast<KRDocumentStorageController *>(navigation->topViewController());
        return rootBrowser && rowOf(rootBrowser, "f1") >= 0;
    })) << standIn.apiLog().join(", ").toStdString();
    // A failed ASSERT in a helper returns from the helper only. The wrapper ends the test too,
    // which would otherwise go on with pointers that were not filled in.
    ASSERT_NO_FATAL_FAILURE(
        openFolderAndItem([&] { return navigation->topViewController(); }, rootBrowser, "f1", "g1"));
    KRDocumentInfoPtr document;
    ASSERT_NO_FATAL_FAILURE(loadTheShownPreviewsDocument("/Google Drive_TempCloudStorage/", pdf, document));
    // Asserted because the next line dereferences it.
    ASSERT_TRUE(document->UTI());
    EXPECT_EQ(document->UTI()->MIMEType(), "application/pdf");
    // The log keeps the query encoded: the slash of application/pdf appears as %2F.
    EXPECT_TRUE(standIn.apiLog().contains("GET files/g1/export?mimeType=application%2Fpdf"))
        << standIn.apiLog().join(", ").toStdString();
}

TEST_F(GoogleDriveRoadTest, OnATabletTheAccountOpensInTheHomeScreensColumnAndAnExportedDocumentLandsInTheStoragesFolder)
{
    // Called before any screen is built, so that the home screen comes up in its tablet form.
    useTablet();
    const QByteArray pdf = documentfixtures::pdfBytes();
    standIn.addFolder("f1", "Reports");
    standIn.addGoogleDocument(
        "g1", "Budget", "application/vnd.google-apps.document", { { "application/pdf", pdf } }, "f1");

    std::shared_ptr<KRiPadHomeScreenController> home;
    // No account yet: the add screen in a sheet, Google Drive on it; the sign-in sheet over it
    // while the browser signs in.
    ASSERT_NO_FATAL_FAILURE(addTheAccountOnTheTablet(home));
    ASSERT_EQ(interface.openedUrls.size(), 1u);
    // The sheet must still be up at this point: the page is open in the browser, but nobody has
    // signed in on it yet.
    ASSERT_TRUE(drive->loginController());
    EXPECT_TRUE(drive->loginController()->presentingViewController());
    EXPECT_EQ(signIn(interface.openedUrls[0]), 200);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        turn();
        return drive->isConfigured() && !drive->authController();
    })) << standIn.lastRefusal().toStdString();

    KRColumnViewController *column = nullptr;
    KRDocumentStorageController *rootBrowser = nullptr;
    // The API log is passed as a function, so it can be read at the time it is needed and not as
    // it stood before the wait.
    ASSERT_NO_FATAL_FAILURE(waitForTheAccountsColumn(
        *home, "f1", drive->storageName(), [&] { return standIn.apiLog(); }, column, rootBrowser));

    // The top screen is asked of the column here, not of a phone's navigation stack, and through a
    // function because it changes as the folder and the document open.
    ASSERT_NO_FATAL_FAILURE(openFolderAndItem([&] { return column->topViewController(); }, rootBrowser, "f1", "g1"));
    KRDocumentInfoPtr document;
    ASSERT_NO_FATAL_FAILURE(loadTheShownPreviewsDocument("/Google Drive_TempCloudStorage/", pdf, document));
}

// Uses no fixture and reads the resource in the bundle directly, so values written to the user
// defaults by other tests play no part.
TEST(GoogleDriveBundleSettingsTest, TheClientAndTheServiceAddressesAreSettingsWithTheirDefaults)
{
    const auto bundled = platform::Bundle::main().propertyListForResource(QStringLiteral("Defaults"));
    ASSERT_TRUE(bundled);
    const QVariantMap defaults = bundled->toMap();
    // The scopes are checked together with the addresses because they are written as https
    // addresses too.
    for (const QString &key : { GoogleDriveService::APIBaseURLKey, GoogleDriveSignInViewController::AuthorizeURLKey,
             GoogleDriveSignInViewController::TokenURLKey, MPGoogleDocsCloudStorage::ReadOnlyScopeKey,
             MPGoogleDocsCloudStorage::FullScopeKey }) {
        EXPECT_EQ(QUrl(defaults.value(key).toString()).scheme(), "https") << key.toStdString();
    }
    EXPECT_TRUE(QUrl(defaults.value(MPGoogleDocsCloudStorage::ReadOnlyScopeKey).toString())
                    .path()
                    .endsWith("/auth/drive.readonly"));
    // The match is on the end of the path, so "/auth/drive.readonly" would fail here: the two
    // scopes cannot be swapped unnoticed.
    EXPECT_TRUE(QUrl(defaults.value(MPGoogleDocsCloudStorage::FullScopeKey).toString()).path().endsWith("/auth/drive"));
    EXPECT_TRUE(defaults.value(MPGoogleDocsCloudStorage::ClientIDKey).toString().startsWith("271048316072."));
    EXPECT_EQ(defaults.value(MPGoogleDocsCloudStorage::ClientSecretKey).toString(), "Zx4fNc8vRa2LpE6hJw1sUd9Q");
}
