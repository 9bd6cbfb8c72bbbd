#include "HtmlForm.h"
#include "../CloudRoadTestSupport.h"
#include "tests/documents/Loaders/DocumentFixtures.h"

#include "BoxServiceStandIn.h"
#include "TestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/Box/MPBoxCloudStorage.h"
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
#include "platform/Bundle.h"
#include "platform/Reachability.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "documents/Manager/KRDocumentManager.h"
#include "foundation/KRCredentialsStoreManager.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Label.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

namespace {

// A new user's first visit of Box: the phone's home screen, "Cloud", the provider list, the
// sign-in in the browser, a folder, a PDF into the preview.
class BoxFirstSignInRoadTest : public cloudtest::CloudRoadTest<cloudtest::CloudScreensTest>
{
protected:
    void SetUp() override
    {
        CloudRoadTest::SetUp();
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        const QVariantMap values = standIn.defaults();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            defaults.setObject(it.value(), it.key());
        // The user name goes here and the refresh token is blanked below, so the storage starts
        // without an account whatever ran before.
        defaults.removeObjectForKey(MPBoxCloudStorage::UserNameKey);
        MPBoxCloudStorage::load();
        KRCredentialsStoreManager::sharedCredentialsStoreManager().setObject({}, MPBoxCloudStorage::RefreshTokenKey);
        box = std::make_unique<MPBoxCloudStorage>();
        // The registry is handed a plain pointer while the fixture keeps ownership, so TearDown
        // has to unregister the storage before destroying it.
        MPAccountProvidersRegistry::registerAccountProvider(box.get());
    }
    void TearDown() override
    {
        // The window and its screens are released while the storage still exists; the storage
        // itself is destroyed only further down.
        window.reset();
        settle();
        tabletRoot.reset();
        MPAccountProvidersRegistry::unregisterAccountProvider(box.get());
        // The accounts manager is shared and outlives the test, so it must let go of the account
        // before the storage is destroyed.
        KRCloudContentSource::defaultCloudAccountsManager()->setLastConfiguredAccount(nullptr);
        box.reset();
        // Defaults and the credentials store are shared by the whole process; what SetUp put there
        // is taken out again so that it does not reach the next test.
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        for (const QString &key : standIn.defaults().keys())
            defaults.removeObjectForKey(key);
        defaults.removeObjectForKey(MPBoxCloudStorage::UserNameKey);
        KRCredentialsStoreManager::sharedCredentialsStoreManager().setObject({}, MPBoxCloudStorage::RefreshTokenKey);
        CloudRoadTest::TearDown();
    }
    // The browser opens the sign-in page, where the account signs in, and is sent back to the
    // application's loopback address; waits until the storage is signed in.
    void signInInTheBrowser()
    {
        // The first opened address is used right below, so there has to be one, and a second would
        // mean the sign-in was started twice.
        ASSERT_EQ(interface.openedUrls.size(), 1u);
        const testsupport::BrowserVisit visit = testsupport::signInOnPage(
            interface.openedUrls[0], standIn.signInPage().account(), standIn.signInPage().password());
        ASSERT_TRUE(testsupport::waitUntil([&] {
            turn();
            return box->isConfigured() && !box->isConfigurationStarted();
        })) << box->isConfigured() << " " << box->isConfigurationStarted() << " " << standIn.lastRefusal().toStdString();
        EXPECT_EQ(visit.status, 200);
    }
    // Loads the preview's one document as printing would; its file.
    KRDocumentInfoPtr loadPreviewDocument()
    {
        // Only a weak reference is kept to the preview; locking it holds the preview for the whole
        // load.
        const std::shared_ptr<cloudtest::CloudStandInPreview> preview = lastPreview.lock();
        if (!preview || preview->documentInfos().size() != 1) {
            // The fatal assertions of GoogleTest need a function returning void, so this one
            // records the failure and returns null, which the caller has to check.
            ADD_FAILURE() << "no preview with one document";
            return nullptr;
        }
        cloudtest::RoadDocumentLoad load(preview->documentInfos());
        EXPECT_TRUE(load.answers([&] { turn(); }));
        // Exactly one "loaded" and nothing else: a repeated or failed load would change the list.
        EXPECT_EQ(load.recorder.calls, QStringList({ "loaded" }));
        return preview->documentInfos().first();
    }

    testsupport::BoxServiceStandIn standIn;
    std::unique_ptr<MPBoxCloudStorage> box;
};

} // namespace

TEST_F(BoxFirstSignInRoadTest, SignInBrowseAndOpenAPDFThatLandsInTheStoragesFolder)
{
    standIn.addFolder("11", "Reports");
    const QByteArray pdf = documentfixtures::pdfBytes();
    // The file sits in folder 11, not in the root, so the test has to open the folder before it
    // can reach the PDF.
    standIn.addFile("21", "plan.pdf", pdf, "11");
    standIn.setUserName("Sam Reader");

    std::shared_ptr<KRNavigationController> navigation;
    KRCloudAccountsHolderController *holder = nullptr;
    // "Cloud" on the home screen.
    ASSERT_NO_FATAL_FAILURE(openCloudOnThePhone(navigation, holder));

    // Box: the sign-in page opens in the browser, the waiting screen over the list.
    tapRow(holder->accountProviderPicker()->tableView(), 0);
    turn();
    ASSERT_EQ(interface.openedUrls.size(), 1u);
    EXPECT_TRUE(box->isConfigurationStarted());
    // The login controller exists only during the sign-in; the check after it expects it to be
    // gone.
    ASSERT_TRUE(box->loginController());

    // The browser opens the sign-in page, where the account signs in, and is sent back to the
    // application's loopback address.
    const testsupport::BrowserVisit visit = testsupport::signInOnPage(
        interface.openedUrls[0], standIn.signInPage().account(), standIn.signInPage().password());
    ASSERT_TRUE(testsupport::waitUntil([&] {
        turn();
        return box->isConfigured() && !box->isConfigurationStarted();
    })) << box->isConfigured() << " " << box->isConfigurationStarted() << " " << standIn.lastRefusal().toStdString();
    EXPECT_EQ(visit.url.host(), "127.0.0.1");
    EXPECT_NE(visit.url.port(), standIn.server().port());
    EXPECT_EQ(visit.status, 200);
    EXPECT_EQ(box->userName(), "Sam Reader");
    EXPECT_FALSE(box->loginController());
    // The token kept in the credentials store must be the one the live session uses, or a later
    // start could not resume this session.
    EXPECT_EQ(KRCredentialsStoreManager::sharedCredentialsStoreManager().stringForKey(MPBoxCloudStorage::RefreshTokenKey),
        box->client().session().refreshToken());

    // The new account opens in the folder browser with the root listed.
    KRDocumentStorageController *rootBrowser = nullptr;
    // The top screen is asked for again on each pass because it changes after the sign-in. The
    // cast gives null while another screen is on top, and the row for folder 11 shows that the
    // listing has arrived.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        turn();
        rootBrowser = dynamic_cast<KRDocumentStorageController *>(navigation->topViewController());
        return rootBrowser && rowOf(rootBrowser, "11") >= 0;
    }));
    // The PDF opens the preview with its cloud document, which loads through the storage.
    ASSERT_NO_FATAL_FAILURE(
        openFolderAndItem([&] { return navigation->topViewController(); }, rootBrowser, "11", "21"));
    ASSERT_EQ(previewsMade, 1);
    cloudtest::CloudStandInPreview *preview = nullptr;
    // The preview may have been presented, bare or inside a navigation controller, or pushed onto
    // the stack, so both places are searched and a wrapper is opened first.
    for (const auto &presentation : interface.presentations) {
        QObject *presented = presentation.presented.data();
        if (auto *wrapper = dynamic_cast<KRNavigationController *>(presented))
            presented = wrapper->topViewController();
        if (auto *found = dynamic_cast<cloudtest::CloudStandInPreview *>(presented))
            preview = found;
    }
    for (const auto &pushed : navigation->viewControllers()) {
        if (auto *found = dynamic_cast<cloudtest::CloudStandInPreview *>(pushed.get()))
            preview = found;
    }
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->documentInfos().size(), 1);
    cloudtest::RoadDocumentLoad load(preview->documentInfos());
    ASSERT_TRUE(load.answers([&] { turn(); }));
    EXPECT_EQ(load.recorder.calls, QStringList({ "loaded" }));
    const KRDocumentInfoPtr document = preview->documentInfos().first();
    ASSERT_TRUE(document->file());
    // Three separate facts: the file lies in the storage's own folder, its bytes equal those
    // served, and the service log shows that the content was requested.
    EXPECT_TRUE(document->file()->path().contains("/Box_TempCloudStorage/")) << document->file()->path().toStdString();
    EXPECT_EQ(testsupport::readFile(document->file()->path()), pdf);
    EXPECT_TRUE(standIn.apiLog().contains("GET files/21/content"));
}

TEST_F(BoxFirstSignInRoadTest, OnATabletTheAccountOpensInTheHomeScreensColumnAndAPDFLandsInTheStoragesFolder)
{
    // The device kind is chosen before any screen is made, since the home screen differs between
    // phone and tablet.
    useTablet();
    standIn.addFolder("11", "Reports");
    const QByteArray pdf = documentfixtures::pdfBytes();
    standIn.addFile("21", "plan.pdf", pdf, "11");
    standIn.setUserName("Sam Reader");

    std::shared_ptr<KRiPadHomeScreenController> home;
    // No account yet: the add screen in a sheet, Box on it.
    ASSERT_NO_FATAL_FAILURE(addTheAccountOnTheTablet(home));
    EXPECT_TRUE(box->isConfigurationStarted());
    ASSERT_TRUE(box->loginController());
    signInInTheBrowser();
    EXPECT_EQ(box->userName(), "Sam Reader");
    EXPECT_FALSE(box->loginController());

    // The sheet goes; the split screen shows the account on the left and the root's browser on
    // the right.
    KRColumnViewController *column = nullptr;
    KRDocumentStorageController *rootBrowser = nullptr;
    // The helper fills in column and rootBrowser; the steps below depend on both, so a failure
    // inside it ends the test here.
    ASSERT_NO_FATAL_FAILURE(waitForTheAccountsColumn(
        *home, "11", box->storageName(), [&] { return standIn.apiLog(); }, column, rootBrowser));

    // The folder opens in the column; the PDF opens the preview.
    ASSERT_NO_FATAL_FAILURE(openFolderAndItem([&] { return column->topViewController(); }, rootBrowser, "11", "21"));
    ASSERT_EQ(previewsMade, 1);
    // On screen: presented, or held by a container.
    ASSERT_FALSE(lastPreview.expired());
    // Any one of the three links will do, as the test does not fix how the tablet shows the
    // preview.
    EXPECT_TRUE(lastPreview.lock()->presentingViewController() || lastPreview.lock()->parentViewController()
        || lastPreview.lock()->navigationController());
    const KRDocumentInfoPtr document = loadPreviewDocument();
    ASSERT_TRUE(document && document->file());
    EXPECT_TRUE(document->file()->path().contains("/Box_TempCloudStorage/")) << document->file()->path().toStdString();
    EXPECT_EQ(testsupport::readFile(document->file()->path()), pdf);
}

TEST_F(BoxFirstSignInRoadTest, WithTheBundlesSettingsAndNoNetworkTheSignInEndsWithTheAlert)
{
    // The bundle's service settings, as a new installation has them.
    const QStringList keys { BoxAPIClient::APIBaseURLKey, BoxAPIClient::AuthorizeURLKey, BoxAPIClient::TokenURLKey,
        BoxAPIClient::ClientIDKey, BoxAPIClient::ClientSecretKey };
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const auto bundled = platform::Bundle::main().propertyListForResource(QStringLiteral("Defaults"));
    ASSERT_TRUE(bundled);
    QVariantMap registered;
    for (const QString &key : keys) {
        // A value stored by SetUp would hide the registered default, so it is removed before the
        // bundle's value is registered.
        defaults.removeObjectForKey(key);
        registered.insert(key, bundled->toMap().value(key));
        // A key missing from the bundle shows up here by name instead of as a puzzling sign-in
        // failure later.
        EXPECT_FALSE(registered.value(key).toString().isEmpty()) << key.toStdString();
    }
    defaults.registerDefaults(registered);
    // In force until the end of the test, and set before the provider is tapped, so the sign-in
    // starts with no network.
    platform::ScopedReachabilitySource noNetwork(0);

    auto navigation
        = std::dynamic_pointer_cast<KRNavigationController>(KRiPhoneHomeScreenController::homeScreenController());
    ASSERT_TRUE(navigation);
    auto picker = std::make_shared<KRCloudAccountsHolderController>(KRCloudContentSource::defaultCloudAccountsManager());
    window->setRootViewController(navigation);
    // Goes straight to the provider list instead of tapping "Cloud" on the home screen as the
    // phone test above does.
    navigation->pushViewController(picker, false);
    turn();
    ASSERT_TRUE(picker->accountProviderPicker());
    tapRow(picker->accountProviderPicker()->tableView(), 0);
    turn();

    // Nothing opened in a browser that could not load it; the alert says why, and the picker
    // stays for another try.
    EXPECT_TRUE(interface.openedUrls.empty());
    ASSERT_EQ(interface.alerts.size(), 1u);
    EXPECT_EQ(interface.alerts[0].title, platform::localizedString(QStringLiteral("cCouldNotLoginToBox")));
    // If the text were missing and came back empty, the comparison above would hold on both sides,
    // so the title is also checked for content.
    EXPECT_FALSE(interface.alerts[0].title.isEmpty());
    EXPECT_TRUE(screens().contains(QStringLiteral("/settings/cloud/add/error-box")));
    EXPECT_FALSE(box->isConfigured());
    // The failed attempt must not leave the sign-in marked as running or its login controller
    // alive.
    EXPECT_FALSE(box->isConfigurationStarted());
    EXPECT_FALSE(box->loginController());
    EXPECT_EQ(navigation->topViewController(), picker.get());

    // Registered defaults outlast the test, so each key is registered again with an invalid value
    // to take the bundle's settings back out.
    QVariantMap unregistered;
    for (const QString &key : keys)
        unregistered.insert(key, QVariant());
    defaults.registerDefaults(unregistered);
}
