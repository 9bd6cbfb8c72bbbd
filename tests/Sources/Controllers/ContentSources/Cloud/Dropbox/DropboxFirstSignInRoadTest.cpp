#include "DropboxStorageTestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/KRAccountProviderPickerViewController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudAccountsHolderController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageTableViewItem.h"
#include "Sources/shell/KRiPhoneHomeScreenController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/MPProgressViewController.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "documents/Manager/KRDocumentManager.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <QtCore/QBuffer>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

namespace {

QByteArray dropboxRoadPDF()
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

struct DropboxRoadDocumentRecorder : KRDocumentManagerDelegate
{
    QStringList calls;
    void documentManagerDidLoadDocument(
        KRDocumentManager *, const KRDocumentInfoPtr &, const KRDocumentInfoPtr &) override
    {
        calls << QStringLiteral("loaded");
    }
    void documentManagerDidFailWithError(KRDocumentManager *, const platform::ErrorPtr &error) override
    {
        calls << QStringLiteral("failed %1").arg(error->code());
    }
};

// A new user's first visit of Dropbox on a phone: the home screen, "Cloud", the provider list,
// the sign-in in the browser (its callback handed in as the incoming-URL router will), a folder,
// a PDF into the preview.
class DropboxFirstSignInRoadTest : public dropboxtest::DropboxStorageTest
{
protected:
    void SetUp() override
    {
        DropboxStorageTest::SetUp();
        for (const QString &name : previewNames()) {
            KRContentPreviewController::registerPreviewClass(
                name, [this](const QList<KRDocumentInfoPtr> &documents, int, const GBPrintInfo::Ptr &) {
                    ++previewsMade;
                    auto made = std::make_shared<cloudtest::CloudStandInPreview>(documents);
                    lastPreview = made;
                    return made;
                });
        }
        MPAccountProvidersRegistry::registerAccountProvider(&makeStorage());
    }
    void TearDown() override
    {
        window.reset();
        settle();
        MPAccountProvidersRegistry::unregisterAccountProvider(storage.get());
        KRCloudContentSource::defaultCloudAccountsManager()->setLastConfiguredAccount(nullptr);
        DropboxStorageTest::TearDown();
    }
    void turn()
    {
        settle();
        window->layoutIfNeeded();
    }
    static int rowOf(KRDocumentStorageController *browser, const QString &ID)
    {
        const auto &items = browser->documentStorageTableViewItems();
        for (int row = 0; row < items.size(); ++row) {
            if (items[row]->storageItem()->ID() == ID)
                return row;
        }
        return -1;
    }

    std::weak_ptr<cloudtest::CloudStandInPreview> lastPreview;
};

} // namespace

TEST_F(DropboxFirstSignInRoadTest, SignInBrowseAndOpenAPDFThatLandsInTheStoragesFolder)
{
    standIn.addFolder("/Reports");
    const QByteArray pdf = dropboxRoadPDF();
    standIn.addFile("/Reports/Plan.pdf", pdf, "application/pdf");
    standIn.setAccount("90210", "Sam Reader");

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
                    homeTable
                        ->convertRectToView(
                            homeTable->rectForRowAtIndexPath(platform::ui::IndexPath(section, row)), nullptr)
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
    tapRow(rootBrowser->tableView(), rowOf(rootBrowser, "/reports"));
    KRDocumentStorageController *folderBrowser = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        turn();
        folderBrowser = dynamic_cast<KRDocumentStorageController *>(navigation->topViewController());
        return folderBrowser && folderBrowser != rootBrowser && rowOf(folderBrowser, "/reports/plan.pdf") >= 0;
    }));

    // The PDF opens the preview with its cloud document, which loads through the storage.
    tapRow(folderBrowser->tableView(), rowOf(folderBrowser, "/reports/plan.pdf"));
    turn();
    ASSERT_EQ(previewsMade, 1);
    const std::shared_ptr<cloudtest::CloudStandInPreview> preview = lastPreview.lock();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(
        preview->presentingViewController() || preview->parentViewController() || preview->navigationController());
    ASSERT_EQ(preview->documentInfos().size(), 1);
    KRDocumentManager manager(preview->documentInfos(), std::make_shared<GBPrintInfo>());
    DropboxRoadDocumentRecorder recorder;
    manager.setDelegate(&recorder);
    manager.load();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        turn();
        return !recorder.calls.isEmpty();
    }));
    EXPECT_EQ(recorder.calls, QStringList({ "loaded" }));
    const KRDocumentInfoPtr document = preview->documentInfos().first();
    ASSERT_TRUE(document->file());
    EXPECT_TRUE(document->file()->path().contains("/Dropbox_TempCloudStorage/"))
        << document->file()->path().toStdString();
    EXPECT_EQ(testsupport::readFile(document->file()->path()), pdf);
    EXPECT_TRUE(standIn.apiLog().contains("GET files/dropbox/Reports/Plan.pdf"));
}
