#include "DropboxStorageTestSupport.h"

#include "../CloudRoadTestSupport.h"
#include "tests/documents/Loaders/DocumentFixtures.h"

#include "Sources/Controllers/ContentSources/Cloud/KRAccountProviderPickerViewController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudAccountsHolderController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageTableViewItem.h"
#include "Sources/shell/KRContentSourceGadget.h"
#include "Sources/shell/KRContentSourcesGadgetsHolder.h"
#include "Sources/shell/KRHomeScreenGadgetsHolder.h"
#include "Sources/shell/KRMainGadgetsHolder.h"
#include "Sources/shell/KRiPadHomeScreenController.h"
#include "Sources/shell/KRiPhoneHomeScreenController.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/MPProgressViewController.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "documents/Manager/KRDocumentManager.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace {

// A new user's first visit of Dropbox on a phone: the home screen, "Cloud", the provider list,
// the sign-in in the browser (its callback handed in as the incoming-URL router will), a folder,
// a PDF into the preview.
class DropboxFirstSignInRoadTest : public cloudtest::CloudRoadTest<dropboxtest::DropboxStorageTest>
{
protected:
    void SetUp() override
    {
        CloudRoadTest::SetUp();
        MPAccountProvidersRegistry::registerAccountProvider(&makeStorage());
    }
    void TearDown() override
    {
        window.reset();
        settle();
        tabletRoot.reset();
        MPAccountProvidersRegistry::unregisterAccountProvider(storage.get());
        KRCloudContentSource::defaultCloudAccountsManager()->setLastConfiguredAccount(nullptr);
        CloudRoadTest::TearDown();
    }
};

} // namespace

TEST_F(DropboxFirstSignInRoadTest, SignInBrowseAndOpenAPDFThatLandsInTheStoragesFolder)
{
    standIn.addFolder("/Reports");
    const QByteArray pdf = documentfixtures::pdfBytes();
    standIn.addFile("/Reports/Plan.pdf", pdf, "application/pdf");
    standIn.setAccount("90210", "Sam Reader");

    std::shared_ptr<KRNavigationController> navigation;
    KRCloudAccountsHolderController *holder = nullptr;
    // "Cloud" on the home screen.
    ASSERT_NO_FATAL_FAILURE(openCloudOnThePhone(navigation, holder));

    // Dropbox: the sign-in page opens in the browser, the overlay over the list.
    tapRow(holder->accountProviderPicker()->tableView(), 0);
    turn();
    ASSERT_EQ(interface.openedUrls.size(), 1u);
    EXPECT_TRUE(storage->isConfigurationStarted());
    EXPECT_TRUE(storage->progressController());

    // The browser signs in and is sent to the application's callback.
    const QUrl callback = browserCallback();
    ASSERT_FALSE(callback.isEmpty()) << standIn.lastRefusal().toStdString();
    EXPECT_EQ(callback.scheme(), "db-" + testsupport::DropboxServiceStandIn::AppKey);
    storage->handleAuthenticationCallbackURL(callback);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        turn();
        return storage->isConfigured() && !storage->isConfigurationStarted();
    }));
    EXPECT_EQ(storage->userId(), "90210");
    EXPECT_FALSE(storage->progressController());
    EXPECT_TRUE(interface.alerts.empty());

    // The new account opens in the folder browser with the root listed.
    KRDocumentStorageController *rootBrowser = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        turn();
        rootBrowser = dynamic_cast<KRDocumentStorageController *>(navigation->topViewController());
        return rootBrowser && rowOf(rootBrowser, "/reports") >= 0;
    })) << standIn.apiLog().join(", ").toStdString();
    // The PDF opens the preview with its cloud document, which loads through the storage.
    ASSERT_NO_FATAL_FAILURE(openFolderAndItem(
        [&] { return navigation->topViewController(); }, rootBrowser, "/reports", "/reports/plan.pdf"));
    KRDocumentInfoPtr document;
    ASSERT_NO_FATAL_FAILURE(loadTheShownPreviewsDocument("/Dropbox_TempCloudStorage/", pdf, document));
    EXPECT_TRUE(standIn.apiLog().contains("GET files/dropbox/Reports/Plan.pdf"));
}

TEST_F(DropboxFirstSignInRoadTest, OnATabletTheAccountOpensInTheHomeScreensColumnAndAPDFLandsInTheStoragesFolder)
{
    useTablet();
    standIn.addFolder("/Reports");
    const QByteArray pdf = documentfixtures::pdfBytes();
    standIn.addFile("/Reports/Plan.pdf", pdf, "application/pdf");
    standIn.setAccount("90210", "Sam Reader");

    std::shared_ptr<KRiPadHomeScreenController> home;
    // No account yet: the add screen in a sheet, Dropbox on it; the sign-in page opens in the
    // browser with the overlay over the sheet.
    ASSERT_NO_FATAL_FAILURE(addTheAccountOnTheTablet(home));
    ASSERT_EQ(interface.openedUrls.size(), 1u);
    EXPECT_TRUE(storage->isConfigurationStarted());
    EXPECT_TRUE(storage->progressController());

    storage->handleAuthenticationCallbackURL(browserCallback());
    ASSERT_TRUE(testsupport::waitUntil([&] {
        turn();
        return storage->isConfigured() && !storage->isConfigurationStarted();
    }));
    EXPECT_FALSE(storage->progressController());
    EXPECT_TRUE(interface.alerts.empty());

    // The sheet goes; the split screen shows the account on the left and the root's browser on
    // the right.
    KRColumnViewController *column = nullptr;
    KRDocumentStorageController *rootBrowser = nullptr;
    ASSERT_NO_FATAL_FAILURE(waitForTheAccountsColumn(
        *home, "/reports", storage->storageName(), [&] { return standIn.apiLog(); }, column, rootBrowser));

    ASSERT_NO_FATAL_FAILURE(openFolderAndItem(
        [&] { return column->topViewController(); }, rootBrowser, "/reports", "/reports/plan.pdf"));
    KRDocumentInfoPtr document;
    ASSERT_NO_FATAL_FAILURE(loadTheShownPreviewsDocument("/Dropbox_TempCloudStorage/", pdf, document));
}
