#include "../CloudScreensTestSupport.h"

#include "BoxServiceStandIn.h"
#include "TestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/Box/MPBoxCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/KRAccountProviderPickerViewController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudAccountsHolderController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageController.h"
#include "Sources/shell/KRiPhoneHomeScreenController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "documents/Manager/KRDocumentManager.h"
#include "foundation/KRCredentialsStoreManager.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Label.h"

#include <QtCore/QBuffer>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

namespace {

QByteArray boxRoadPDF()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.fillRect(QRect(10, 10, 100, 100), Qt::black);
    }
    return buffer.data();
}

struct BoxRoadDocumentRecorder : KRDocumentManagerDelegate
{
    QStringList calls;
    void documentManagerDidLoadDocument(KRDocumentManager *, const KRDocumentInfoPtr &, const KRDocumentInfoPtr &) override
    {
        calls << QStringLiteral("loaded");
    }
    void documentManagerDidFailWithError(KRDocumentManager *, const platform::ErrorPtr &error) override
    {
        calls << QStringLiteral("failed %1").arg(error->code());
    }
};

// A new user's first visit of Box: the phone's home screen, "Cloud", the provider list, the
// sign-in in the browser, a folder, a PDF into the preview.
class BoxFirstSignInRoadTest : public cloudtest::CloudScreensTest
{
protected:
    void SetUp() override
    {
        CloudScreensTest::SetUp();
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        const QVariantMap values = standIn.defaults();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            defaults.setObject(it.value(), it.key());
        defaults.removeObjectForKey(MPBoxCloudStorage::UserNameKey);
        MPBoxCloudStorage::load();
        KRCredentialsStoreManager::sharedCredentialsStoreManager().setObject({}, MPBoxCloudStorage::RefreshTokenKey);
        box = std::make_unique<MPBoxCloudStorage>();
        MPAccountProvidersRegistry::registerAccountProvider(box.get());
    }
    void TearDown() override
    {
        window.reset();
        settle();
        MPAccountProvidersRegistry::unregisterAccountProvider(box.get());
        KRCloudContentSource::defaultCloudAccountsManager()->setLastConfiguredAccount(nullptr);
        box.reset();
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        for (const QString &key : standIn.defaults().keys())
            defaults.removeObjectForKey(key);
        defaults.removeObjectForKey(MPBoxCloudStorage::UserNameKey);
        KRCredentialsStoreManager::sharedCredentialsStoreManager().setObject({}, MPBoxCloudStorage::RefreshTokenKey);
        CloudScreensTest::TearDown();
    }
    void turn()
    {
        settle();
        window->layoutIfNeeded();
    }
    // The row of the browser that shows the item.
    static int rowOf(KRDocumentStorageController *browser, const QString &ID)
    {
        const auto &items = browser->documentStorageTableViewItems();
        for (int row = 0; row < items.size(); ++row) {
            if (items[row]->storageItem()->ID() == ID)
                return row;
        }
        return -1;
    }

    testsupport::BoxServiceStandIn standIn;
    std::unique_ptr<MPBoxCloudStorage> box;
};

} // namespace

TEST_F(BoxFirstSignInRoadTest, SignInBrowseAndOpenAPDFThatLandsInTheStoragesFolder)
{
    standIn.addFolder("11", "Reports");
    const QByteArray pdf = boxRoadPDF();
    standIn.addFile("21", "plan.pdf", pdf, "11");
    standIn.setUserName("Sam Reader");

    auto navigation
        = std::dynamic_pointer_cast<KRNavigationController>(KRiPhoneHomeScreenController::homeScreenController());
    ASSERT_TRUE(navigation);
    window->setRootViewController(navigation);
    turn();
    // "Cloud" on the home screen.
    KRiPhoneHomeScreenController *home = KRiPhoneHomeScreenController::fromNavigationController(navigation.get());
    platform::ui::TableView *homeTable = home->tableView();
    bool tapped = false;
    for (int section = 0; section < homeTable->numberOfSections() && !tapped; ++section) {
        for (int row = 0; row < homeTable->numberOfRowsInSection(section) && !tapped; ++row) {
            platform::ui::TableViewCell *cell = homeTable->cellForRowAtIndexPath(platform::ui::IndexPath(section, row));
            if (cell && cell->textLabel()->text() == platform::localizedString(QStringLiteral("cCloud"))) {
                testsupport::tap(*window,
                    homeTable->convertRectToView(homeTable->rectForRowAtIndexPath(platform::ui::IndexPath(section, row)), nullptr)
                        .center());
                tapped = true;
            }
        }
    }
    ASSERT_TRUE(tapped);
    turn();
    auto *holder = dynamic_cast<KRCloudAccountsHolderController *>(navigation->topViewController());
    ASSERT_TRUE(holder && holder->accountProviderPicker());
    ASSERT_EQ(holder->accountProviderPicker()->tableView()->numberOfRowsInSection(0), 1);

    // Box: the sign-in page opens in the browser, the waiting screen over the list.
    tapRow(holder->accountProviderPicker()->tableView(), 0);
    turn();
    ASSERT_EQ(interface.openedUrls.size(), 1u);
    EXPECT_TRUE(box->isConfigurationStarted());
    ASSERT_TRUE(box->loginController());

    // The browser opens the sign-in page, which sends it back to the application's loopback address.
    QNetworkAccessManager browser;
    std::unique_ptr<QNetworkReply> visit(browser.get(QNetworkRequest(interface.openedUrls[0])));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        turn();
        return visit->isFinished() && box->isConfigured() && !box->isConfigurationStarted();
    })) << visit->isFinished() << " " << box->isConfigured() << " " << box->isConfigurationStarted() << " "
        << standIn.lastRefusal().toStdString();
    EXPECT_EQ(visit->url().host(), "127.0.0.1");
    EXPECT_NE(visit->url().port(), standIn.server().port());
    EXPECT_EQ(visit->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(box->userName(), "Sam Reader");
    EXPECT_FALSE(box->loginController());
    EXPECT_EQ(KRCredentialsStoreManager::sharedCredentialsStoreManager().stringForKey(MPBoxCloudStorage::RefreshTokenKey),
        box->client().session().refreshToken());

    // The new account opens in the folder browser with the root listed.
    KRDocumentStorageController *rootBrowser = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        turn();
        rootBrowser = dynamic_cast<KRDocumentStorageController *>(navigation->topViewController());
        return rootBrowser && rowOf(rootBrowser, "11") >= 0;
    }));
    tapRow(rootBrowser->tableView(), rowOf(rootBrowser, "11"));
    KRDocumentStorageController *folderBrowser = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        turn();
        folderBrowser = dynamic_cast<KRDocumentStorageController *>(navigation->topViewController());
        return folderBrowser && folderBrowser != rootBrowser && rowOf(folderBrowser, "21") >= 0;
    }));

    // The PDF opens the preview with its cloud document, which loads through the storage.
    tapRow(folderBrowser->tableView(), rowOf(folderBrowser, "21"));
    turn();
    ASSERT_EQ(previewsMade, 1);
    cloudtest::CloudStandInPreview *preview = nullptr;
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
    KRDocumentManager manager(preview->documentInfos(), std::make_shared<GBPrintInfo>());
    BoxRoadDocumentRecorder recorder;
    manager.setDelegate(&recorder);
    manager.load();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        turn();
        return !recorder.calls.isEmpty();
    }));
    EXPECT_EQ(recorder.calls, QStringList({ "loaded" }));
    const KRDocumentInfoPtr document = preview->documentInfos().first();
    ASSERT_TRUE(document->file());
    EXPECT_TRUE(document->file()->path().contains("/Box_TempCloudStorage/")) << document->file()->path().toStdString();
    EXPECT_EQ(testsupport::readFile(document->file()->path()), pdf);
    EXPECT_TRUE(standIn.apiLog().contains("GET files/21/content"));
}
