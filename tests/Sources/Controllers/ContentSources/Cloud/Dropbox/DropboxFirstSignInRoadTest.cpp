#include "DropboxStorageTestSupport.h"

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
        tabletRoot.reset();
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

    void showTabletHome(const std::shared_ptr<platform::ui::ViewController> &home)
    {
        tabletRoot = std::make_shared<platform::ui::ViewController>();
        tabletRoot->addChildViewController(home);
        home->view()->setFrame(tabletRoot->view()->bounds());
        tabletRoot->view()->addSubview(home->view());
        home->didMoveToParentViewController(tabletRoot.get());
        window->setRootViewController(tabletRoot);
        turn();
    }
    static KRContentSourceGadget *cloudTile(const std::shared_ptr<KRMainGadgetsHolder> &page)
    {
        for (const auto &gadget : page->homeScreenHolder()->contentSourcesHolder()->gadgets()) {
            auto *source = dynamic_cast<KRContentSourceGadget *>(gadget.get());
            if (source && source->contentSource()
                && source->contentSource()->name() == KRCloudContentSource::SourceName)
                return source;
        }
        return nullptr;
    }

    std::shared_ptr<platform::ui::ViewController> tabletRoot;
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

TEST_F(DropboxFirstSignInRoadTest, OnATabletTheAccountOpensInTheHomeScreensColumnAndAPDFLandsInTheStoragesFolder)
{
    useTablet();
    standIn.addFolder("/Reports");
    const QByteArray pdf = dropboxRoadPDF();
    standIn.addFile("/Reports/Plan.pdf", pdf, "application/pdf");
    standIn.setAccount("90210", "Sam Reader");

    auto home = std::make_shared<KRiPadHomeScreenController>();
    showTabletHome(home);
    KRContentSourceGadget *tile = cloudTile(home->homeScreenGadgetsHolder());
    ASSERT_TRUE(tile);
    window->layoutIfNeeded();
    testsupport::tap(*window, tile->view()->convertPointToView(tile->view()->bounds().center(), nullptr));
    turn();

    // No account yet: the add screen in a sheet, Dropbox on it; the sign-in page opens in the
    // browser with the overlay over the sheet.
    auto sheet = std::dynamic_pointer_cast<KRNavigationController>(
        tabletRoot->presentedViewController() ? tabletRoot->presentedViewController()->shared_from_this() : nullptr);
    ASSERT_TRUE(sheet);
    auto *adding = dynamic_cast<KRCloudAccountsHolderController *>(sheet->topViewController());
    ASSERT_TRUE(adding && adding->accountProviderPicker());
    ASSERT_EQ(adding->accountProviderPicker()->tableView()->numberOfRowsInSection(0), 1);
    tapRow(adding->accountProviderPicker()->tableView(), 0);
    turn();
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
    ASSERT_TRUE(testsupport::waitUntil([&] {
        turn();
        column = home->columnViewController();
        rootBrowser = column ? dynamic_cast<KRDocumentStorageController *>(column->topViewController()) : nullptr;
        return !tabletRoot->presentedViewController() && rootBrowser;
    }));
    // The content area puts the column in without an appearance; the browser lists its folder
    // when it appears.
    if (column->appearanceState() != platform::ui::ViewController::AppearanceState::Appeared) {
        column->beginAppearanceTransition(true, false);
        column->endAppearanceTransition();
    }
    ASSERT_TRUE(testsupport::waitUntil([&] {
        turn();
        return rowOf(rootBrowser, "/reports") >= 0;
    })) << standIn.apiLog().join(", ").toStdString();
    auto *columnRoot = dynamic_cast<KRColumnHolderViewController *>(column->rootViewController());
    ASSERT_TRUE(columnRoot);
    auto *accounts = dynamic_cast<KRCloudAccountsHolderController *>(columnRoot->viewController());
    ASSERT_TRUE(accounts && accounts->favoriteAccountPicker());
    ASSERT_TRUE(accounts->favoriteAccountPicker()->selectedAccount());
    EXPECT_EQ(accounts->favoriteAccountPicker()->selectedAccount()->name(), storage->storageName());

    tapRow(rootBrowser->tableView(), rowOf(rootBrowser, "/reports"));
    KRDocumentStorageController *folderBrowser = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        turn();
        folderBrowser = dynamic_cast<KRDocumentStorageController *>(column->topViewController());
        return folderBrowser && folderBrowser != rootBrowser && rowOf(folderBrowser, "/reports/plan.pdf") >= 0;
    }));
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
}
