#include "../CloudScreensTestSupport.h"

#include "MainQueue.h"
#include "SocialGraphStandIn.h"
#include "TestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookCloudStoragePhotosFile.h"
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookCloudStoragePhotosFolder.h"
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookContentPreviewDocumentInfo.h"
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookAlbumTableViewCell.h"
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookDocumentStorageController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageTableViewItem.h"
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookPhotoView.h"
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookPhotosStorageController.h"
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRiPadFacebookPhotosStorageController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudAccountsHolderController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRAccountProviderPickerViewController.h"
#include "Sources/Controllers/ContentSources/Photos/KRImageWithCheckmarkView.h"
#include "Sources/shell/KRiPhoneHomeScreenController.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "platform/ui/ImageView.h"
#include "Sources/ui/KRNavigationController.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "documents/Manager/KRDocumentManager.h"
#include "platform/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace {

QByteArray facebookScreensPng(int width, int height, const QString &)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Keeps each outcome as one string, so a single list comparison checks both the result and how
// often it came. A failed load puts its domain, code and text into the test's output.
struct FacebookScreensDocumentRecorder : KRDocumentManagerDelegate
{
    QStringList calls;
    void documentManagerDidLoadDocument(KRDocumentManager *, const KRDocumentInfoPtr &, const KRDocumentInfoPtr &) override
    {
        calls << QStringLiteral("loaded");
    }
    void documentManagerDidFailWithError(KRDocumentManager *, const platform::ErrorPtr &error) override
    {
        calls << QStringLiteral("failed %1 %2 %3").arg(error->domain()).arg(error->code()).arg(error->localizedDescription());
    }
};

class FacebookScreensTest : public cloudtest::CloudScreensTest
{
protected:
    void SetUp() override
    {
        CloudScreensTest::SetUp();
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        const QVariantMap values = standIn.defaults();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            defaults.setObject(it.value(), it.key());
        // Token information is cleared here as well as in TearDown, so a test starts signed out
        // even if something before it left a token behind.
        platform::SocialGraphSession(KRFacebookCloudStorage::permissions()).closeAndClearTokenInformation();
        standIn.setImageMaker(facebookScreensPng);
        storage = std::make_unique<KRFacebookCloudStorage>();
    }
    // Takes things down from the screen inwards: window, navigation stack, then storage, so that
    // views and controllers go before the storage their items came from. The registry was given a
    // bare pointer, so the provider is unregistered while that pointer is still valid; this also
    // runs for tests that never registered it.
    void TearDown() override
    {
        window.reset();
        settle();
        navigation.reset();
        MPAccountProvidersRegistry::unregisterAccountProvider(storage.get());
        storage.reset();
        // Blocks still queued run now, inside this test, instead of at the start of the next one.
        testsupport::flushMainQueue();
        platform::SocialGraphSession(KRFacebookCloudStorage::permissions()).closeAndClearTokenInformation();
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        // Removes by key what SetUp wrote, and the stored user info besides, so the shared
        // standard defaults carry nothing over.
        for (const QString &key : standIn.defaults().keys())
            defaults.removeObjectForKey(key);
        defaults.removeObjectForKey(KRFacebookCloudStorage::UserInfoKey);
        CloudScreensTest::TearDown();
    }
    // Lets pending work finish and only then lays out, so cells and frames read afterwards show
    // the new state.
    void turn()
    {
        settle();
        window->layoutIfNeeded();
    }
    void signIn()
    {
        storage->setURLOpener([this](const QUrl &url) {
            opened = url;
            return true;
        });
        storage->configureWithIssuer(nullptr);
        ASSERT_TRUE(storage->handleOpenURL(standIn.browserReturnFor(opened), QString()));
    }
    // The album, listed.
    MPCloudStorageFolderPtr listedAlbum(const QString &id)
    {
        auto metadata = std::make_shared<KRFacebookAlbumsMetadata>(QJsonObject { { "id", id }, { "type", "normal" }, { "name", "Trip" } });
        auto folder = std::dynamic_pointer_cast<MPCloudStorageFolder>(storage->cloudStorageItemForMetadata(metadata));
        folder->downloadItem();
        // A non-fatal check, because Google Test allows the ASSERT macros only in functions that
        // return void.
        EXPECT_TRUE(testsupport::waitUntil([&] { return folder->isDownloaded(); }));
        return folder;
    }
    // The grid of the album as the browser would open it, on screen.
    KRFacebookPhotosStorageController *showGrid(const MPCloudStorageFolderPtr &folder)
    {
        // The factory picks the controller class, so a tablet test must call useTablet() before it
        // gets here. The result is null if another class was made, which callers assert on. It is
        // a plain pointer to the root of the navigation stack, and the next call replaces that
        // stack.
        auto grid = KRDocumentStorageController::controllerForCloudStorageItem(folder);
        auto *photos = dynamic_cast<KRFacebookPhotosStorageController *>(grid.get());
        navigation = std::make_shared<KRNavigationController>(grid);
        window->setRootViewController(navigation);
        turn();
        // Each pass gives the queue and the layout a turn, as the rows are filled after the
        // controller appears. For an empty album 0 equals 0, so the wait ends on its first check.
        EXPECT_TRUE(testsupport::waitUntil([&] {
            turn();
            return photos && photos->documentStorageTableViewItems().size() == folder->children().size();
        }));
        turn();
        return photos;
    }
    KRFacebookPhotosTableViewCell *rowCell(KRFacebookPhotosStorageController *grid, int row)
    {
        // Null when the row has no cell or one of another class. Ask again after a change of mode
        // instead of keeping the old pointer.
        return dynamic_cast<KRFacebookPhotosTableViewCell *>(
            grid->tableView()->cellForRowAtIndexPath(platform::ui::IndexPath { 0, row }));
    }
    // Lays out first, since a stale frame would send the tap to the wrong place. A null target
    // view means window coordinates, which the touch helpers take.
    QPointF centreOf(KRFacebookPhotoView *view)
    {
        window->layoutIfNeeded();
        return view->convertPointToView(view->bounds().center(), nullptr);
    }

    testsupport::SocialGraphStandIn standIn;
    std::unique_ptr<KRFacebookCloudStorage> storage;
    std::shared_ptr<KRNavigationController> navigation;
    // Last address the storage asked to open, set only by the opener that signIn() installs.
    QUrl opened;
};

} // namespace

TEST_F(FacebookScreensTest, NinePhotosFillRowsOfFourOnAPhoneAndFiveOnATablet)
{
    struct Case
    {
        const char *what;
        bool tablet;
        int photos;
        // Expected photo views per row, top to bottom; the length of the list is the expected
        // number of rows. Nine photos give 4 + 4 + 1 on the phone and 5 + 4 on the tablet.
        QList<int> rows;
    };
    const Case cases[] = {
        { "phone", false, 9, { 4, 4, 1 } },
        { "no photos", false, 0, {} },
        { "tablet", true, 9, { 5, 4 } },
    };
    signIn();
    int album = 0;
    for (const Case &grid : cases) {
        SCOPED_TRACE(grid.what);
        // The loop never switches back to the phone, so tablet cases must stay last in the table.
        if (grid.tablet)
            useTablet();
        // A new id for each case (g1, g2, g3) keeps the album of one case apart from the photos of
        // another.
        const QString id = QStringLiteral("g%1").arg(++album);
        standIn.addAlbum(id, "Trip", grid.photos);
        KRFacebookPhotosStorageController *screen = showGrid(listedAlbum(id));
        ASSERT_TRUE(screen);
        // Compares two booleans, so it also fails if a phone is given the tablet class.
        EXPECT_EQ(grid.tablet, dynamic_cast<KRiPadFacebookPhotosStorageController *>(screen) != nullptr);
        ASSERT_EQ(screen->tableView()->numberOfRowsInSection(0), grid.rows.size());
        for (int row = 0; row < grid.rows.size(); ++row) {
            KRFacebookPhotosTableViewCell *cell = rowCell(screen, row);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->facebookPhotoViews().size(), grid.rows[row]);
            // This is the row's capacity, not its content: the last phone row holds one photo and
            // still answers 4.
            EXPECT_EQ(int(cell->allowedNumberOfItems()), grid.tablet ? 5 : 4);
            // Equal slots from the left; a short row leaves the rest empty.
            const auto &views = cell->facebookPhotoViews();
            // The distance between two left edges must equal one view's width, so slots touch
            // without a gap. A row of one photo has no pair to compare.
            for (int i = 1; i < views.size(); ++i)
                EXPECT_NEAR(views[i]->frame().left() - views[i - 1]->frame().left(), views[0]->frame().width(), 0.01);
        }
    }
}

TEST_F(FacebookScreensTest, MultipleSelectionTogglesPhotosAndCountsThem)
{
    signIn();
    standIn.addAlbum("a1", "Trip", 6);
    KRFacebookPhotosStorageController *grid = showGrid(listedAlbum("a1"));
    ASSERT_TRUE(grid);
    // Enters selection mode; from here a tap marks a photo instead of opening it.
    grid->selectDocuments();
    turn();
    KRFacebookPhotosTableViewCell *cell = rowCell(grid, 0);
    ASSERT_TRUE(cell);
    KRFacebookPhotoView *first = cell->facebookPhotoViews().at(0);
    KRFacebookPhotoView *second = cell->facebookPhotoViews().at(1);
    EXPECT_TRUE(first->isEditing());

    struct Step
    {
        KRFacebookPhotoView *view;
        unsigned selected;
    };
    // The third step taps the first photo again, so the count goes 1, 2, 1. The same two view
    // pointers serve all the steps, so the test depends on a tap leaving the row's views in place.
    for (const Step &step : { Step { first, 1 }, Step { second, 2 }, Step { first, 1 } }) {
        testsupport::tap(*window, centreOf(step.view));
        turn();
        EXPECT_EQ(grid->numberOfSelectedDocuments(), step.selected);
        EXPECT_EQ(grid->navigationItem()->rightBarButtonItem()->title(),
            platform::localizedString(QStringLiteral("cPrintNumber")).arg(step.selected));
    }
    // The last tap took the mark off the first photo, so only the second keeps it.
    cell = rowCell(grid, 0);
    EXPECT_FALSE(cell->facebookPhotoViews().at(0)->isChecked());
    EXPECT_TRUE(cell->facebookPhotoViews().at(1)->isChecked());
    // None of the three taps may have opened a photo.
    EXPECT_EQ(previewsMade, 0);

    grid->cancelMultipleSelection();
    turn();
    EXPECT_FALSE(rowCell(grid, 0)->facebookPhotoViews().at(1)->isEditing());
}

TEST_F(FacebookScreensTest, ALongPressHighlightsUntilTheFingerMoves)
{
    signIn();
    standIn.addAlbum("a1", "Trip", 2);
    KRFacebookPhotosStorageController *grid = showGrid(listedAlbum("a1"));
    ASSERT_TRUE(grid);
    KRFacebookPhotoView *photo = rowCell(grid, 0)->facebookPhotoViews().at(0);
    const QPointF point = centreOf(photo);
    testsupport::press(*window, point);
    // Touching down does not highlight by itself; the highlight comes within the 150 that the
    // clock is moved on next, so a quick touch shows none.
    EXPECT_FALSE(photo->isSelected());
    advance(150);
    EXPECT_TRUE(photo->isSelected());
    EXPECT_TRUE(photo->thumbnailView()->isHighlighted());
    // Four points of movement are enough to end the highlight, on the photo view and on its
    // thumbnail alike.
    testsupport::move(*window, point + QPointF(4, 0));
    EXPECT_FALSE(photo->isSelected());
    EXPECT_FALSE(photo->thumbnailView()->isHighlighted());
    // Ends the touch where the finger now is, so no press is left open when the window goes.
    testsupport::release(*window, point + QPointF(4, 0));
}

TEST_F(FacebookScreensTest, ASecondTapOnTheOpenPhotoDoesNothing)
{
    signIn();
    standIn.addAlbum("a1", "Trip", 3);
    KRFacebookPhotosStorageController *grid = showGrid(listedAlbum("a1"));
    ASSERT_TRUE(grid);
    grid->setPresentation(nullptr);
    KRFacebookPhotoView *photo = rowCell(grid, 0)->facebookPhotoViews().at(2);
    // The first tap makes one preview and records the photo as the grid's selected item. The
    // second hits the item already selected, so the count must stay at 1.
    testsupport::tap(*window, centreOf(photo));
    turn();
    EXPECT_EQ(previewsMade, 1);
    ASSERT_TRUE(grid->selectedTableViewItem());
    EXPECT_EQ(grid->selectedTableViewItem()->storageItem(), photo->file());
    testsupport::tap(*window, centreOf(photo));
    turn();
    EXPECT_EQ(previewsMade, 1);
}

TEST_F(FacebookScreensTest, PreviewDocumentAsksForAScreenSizedImageOnce)
{
    // 320 by 480 points at scale 2 make 640 by 960 pixels, the size the image choice below is
    // measured against.
    platform::Device::current().setMainScreen(QSizeF(320, 480), 2.0);
    // Builds a photo from metadata alone. No sign-in is needed, as the images carry their own
    // addresses.
    const auto photoWith = [&](const QJsonArray &images) {
        return std::dynamic_pointer_cast<KRFacebookCloudStoragePhotosFile>(storage->cloudStorageItemForMetadata(
            std::make_shared<KRFacebookMetadata>(QJsonObject { { "id", "p" }, { "images", images } })));
    };

    // Without an image path: the handler once, with nothing.
    KRFacebookContentPreviewDocumentInfo bare(photoWith(QJsonArray()));
    EXPECT_TRUE(bare.URLToLargeThumbnail().isEmpty());
    EXPECT_TRUE(bare.isImageDocumentInfo());
    EXPECT_TRUE(bare.hasLargeThumbnail());
    EXPECT_TRUE(bare.thumbnail().isNull());
    QList<QImage> answers;
    bare.loadLargeThumbnailWithCompletionHandler([&](const QImage &image) { answers.append(image); });
    // With no address there is no load to wait for, so running the main queue once is enough to
    // bring the answer.
    ASSERT_TRUE(testsupport::flushMainQueue());
    ASSERT_EQ(answers.size(), 1);
    EXPECT_TRUE(answers.first().isNull());

    // 640 by 960 pixels: the 960 by 720 image is the largest whose height fits.
    KRFacebookContentPreviewDocumentInfo info(photoWith(standIn.imagesForPhoto("p7")));
    EXPECT_EQ(info.URLToLargeThumbnail(), standIn.imageURL("p7-960.png"));
    EXPECT_EQ(info.imageSize(), QSizeF(960, 720));
    // Drops the empty answer from the first document, so the sizes checked below count this one's
    // answers only.
    answers.clear();
    info.loadLargeThumbnailWithCompletionHandler([&](const QImage &image) { answers.append(image); });
    // Loads time out by the manual clock: it stands still while they run.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers.first().width(), 960);
    // The second request is answered before the call returns: the list is read with no wait in
    // between. The image log confirms that the picture was fetched once for both answers.
    info.loadLargeThumbnailWithCompletionHandler([&](const QImage &image) { answers.append(image); });
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers.last().width(), 960);
    EXPECT_EQ(standIn.imageLog().count("p7-960.png"), 1);
}

TEST_F(FacebookScreensTest, ANewUserSignsInAndOpensAPhotoOfAnAlbumInThePreview)
{
    standIn.addAlbum("a1", "Trip", 3);
    standIn.addAlbum("a2", "Home", 1);
    // Makes this storage the one row the provider picker is expected to show.
    MPAccountProvidersRegistry::registerAccountProvider(storage.get());

    auto home = std::dynamic_pointer_cast<KRNavigationController>(KRiPhoneHomeScreenController::homeScreenController());
    ASSERT_TRUE(home);
    window->setRootViewController(home);
    turn();
    KRiPhoneHomeScreenController *homeScreen = KRiPhoneHomeScreenController::fromNavigationController(home.get());
    platform::ui::TableView *homeTable = homeScreen->tableView();
    // The row is found by its localized text, not its position, so other home rows may move. The
    // flag stands in both loop conditions and stops the search at the first match.
    bool tapped = false;
    for (int section = 0; section < homeTable->numberOfSections() && !tapped; ++section) {
        for (int row = 0; row < homeTable->numberOfRowsInSection(section) && !tapped; ++row) {
            platform::ui::TableViewCell *cell
                = homeTable->cellForRowAtIndexPath(platform::ui::IndexPath { section, row });
            if (cell && cell->textLabel()->text() == platform::localizedString(QStringLiteral("cCloud"))) {
                testsupport::tap(*window,
                    homeTable
                        ->convertRectToView(
                            homeTable->rectForRowAtIndexPath(platform::ui::IndexPath { section, row }), nullptr)
                        .center());
                tapped = true;
            }
        }
    }
    ASSERT_TRUE(tapped);
    turn();
    auto *holder = dynamic_cast<KRCloudAccountsHolderController *>(home->topViewController());
    ASSERT_TRUE(holder && holder->accountProviderPicker());
    ASSERT_EQ(holder->accountProviderPicker()->tableView()->numberOfRowsInSection(0), 1);

    // The social network: the sign-in page opens in the browser, which comes back to the
    // application's own address.
    tapRow(holder->accountProviderPicker()->tableView(), 0);
    turn();
    // This test sets no opener on the storage, so the address turns up in the recorded interface
    // instead.
    ASSERT_EQ(interface.openedUrls.size(), 1u);
    EXPECT_TRUE(storage->handleOpenURL(standIn.browserReturnFor(interface.openedUrls[0]), QString()));
    ASSERT_TRUE(storage->isConfigured());

    // The albums, then an album's grid.
    KRFacebookDocumentStorageController *albums = nullptr;
    // The top controller is looked up again on each pass, because it changes once the sign-in has
    // gone through. The wait ends when both albums have rows.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        turn();
        albums = dynamic_cast<KRFacebookDocumentStorageController *>(home->topViewController());
        return albums && albums->documentStorageTableViewItems().size() == 2;
    }));
    // The order of the albums is not assumed; -1 remains if "a1" is not listed and fails the check
    // after the loop.
    int tripRow = -1;
    for (int row = 0; row < 2; ++row) {
        if (albums->documentStorageTableViewItems()[row]->storageItem()->ID() == "a1")
            tripRow = row;
    }
    ASSERT_GE(tripRow, 0);
    // An album's row counts its photos by the album's "count", before any photo is listed.
    auto *tripCell = albums->tableView()->cellForRowAtIndexPath(platform::ui::IndexPath { 0, tripRow });
    ASSERT_TRUE(tripCell);
    EXPECT_EQ(tripCell->textLabel()->text(), "Trip (3)");
    tapRow(albums->tableView(), tripRow);
    KRFacebookPhotosStorageController *grid = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        turn();
        grid = dynamic_cast<KRFacebookPhotosStorageController *>(home->topViewController());
        return grid && grid->documentStorageTableViewItems().size() == 3;
    }));
    turn();

    // One photo: the preview with its document, which loads through the storage.
    KRFacebookPhotosTableViewCell *cell = rowCell(grid, 0);
    ASSERT_TRUE(cell);
    // All three photos fit in the phone's first row of four.
    ASSERT_EQ(cell->facebookPhotoViews().size(), 3);
    testsupport::tap(*window, centreOf(cell->facebookPhotoViews().at(0)));
    turn();
    ASSERT_EQ(previewsMade, 1);
    // The preview counts wherever it appears: pushed on the home stack, presented by itself, or
    // presented inside a navigation controller. As exactly one was made, both searches can write
    // to the same variable.
    cloudtest::CloudStandInPreview *preview = nullptr;
    for (const auto &pushed : home->viewControllers()) {
        if (auto *found = dynamic_cast<cloudtest::CloudStandInPreview *>(pushed.get()))
            preview = found;
    }
    for (const auto &presentation : interface.presentations) {
        QObject *presented = presentation.presented.data();
        // A presented object that is already gone gives a null pointer, which the casts turn into
        // null again, so it is passed over.
        if (auto *wrapper = dynamic_cast<KRNavigationController *>(presented))
            presented = wrapper->topViewController();
        if (auto *found = dynamic_cast<cloudtest::CloudStandInPreview *>(presented))
            preview = found;
    }
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->documentInfos().size(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<KRFacebookContentPreviewDocumentInfo>(preview->documentInfos().first()));
    KRDocumentManager manager(preview->documentInfos(), std::make_shared<GBPrintInfo>());
    FacebookScreensDocumentRecorder recorder;
    // The delegate is set before load(), so no outcome can be missed.
    manager.setDelegate(&recorder);
    manager.load();
    // The photo's download times out by the manual clock: it stands still while it runs.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !recorder.calls.isEmpty(); }));
    // Exactly one entry: a second answer or a failure beside the success would break the match.
    EXPECT_EQ(recorder.calls, QStringList({ "loaded" }));
    const KRDocumentInfoPtr document = preview->documentInfos().first();
    ASSERT_TRUE(document->file());
    // The same maker drew the served image, so equal bytes show that the 960 by 720 version
    // arrived whole.
    EXPECT_EQ(testsupport::readFile(document->file()->path()), facebookScreensPng(960, 720, {}));
}

TEST_F(FacebookScreensTest, AlbumCountIsTheAlbumsOwnNotItsKnownPhotos)
{
    struct Case
    {
        const char *what;
        QJsonObject album;
        qint64 count;
    };
    const QJsonObject onePhoto { { "id", "p1" } };
    // Each album knows one photo. With "count" 21 the answer is 21, and without a "count" it is 0,
    // not the 1 that counting the known photos would give.
    const Case cases[] = {
        { "count beyond the known photo", { { "id", "a" }, { "type", "normal" }, { "count", 21 }, { "data", QJsonArray { onePhoto } } }, 21 },
        { "no count", { { "id", "b" }, { "type", "normal" }, { "data", QJsonArray { onePhoto } } }, 0 },
    };
    for (const Case &album : cases) {
        SCOPED_TRACE(album.what);
        auto folder = std::dynamic_pointer_cast<MPCloudStorageFolder>(
            storage->cloudStorageItemForMetadata(std::make_shared<KRFacebookAlbumsMetadata>(album.album)));
        ASSERT_TRUE(folder);
        // As the generic row asks it.
        EXPECT_EQ(static_cast<MPCloudStorageFolder &>(*folder).numberOfChildDocuments(), album.count);
    }
}

TEST_F(FacebookScreensTest, APhotoViewMadeWhileAnEarlierOneWaitsGetsTheThumbnail)
{
    platform::Device::current().setMainScreen(QSizeF(320, 480), 2.0);
    auto file = std::dynamic_pointer_cast<KRFacebookCloudStoragePhotosFile>(storage->cloudStorageItemForMetadata(
        std::make_shared<KRFacebookMetadata>(QJsonObject { { "id", "p3" }, { "images", standIn.imagesForPhoto("p3") } })));
    ASSERT_TRUE(file);
    // The row is rebuilt while the first view's load runs: the old view goes after the new one
    // asked, as a cell replaces its views.
    auto *earlier = new KRFacebookPhotoView(file);
    earlier->setFrame(QRectF(0, 0, 80, 80));
    earlier->layoutIfNeeded();
    KRFacebookPhotoView later(file);
    later.setFrame(QRectF(0, 0, 80, 80));
    later.layoutIfNeeded();
    delete earlier;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // Neither view is in a window, so nothing else would lay this one out while it waits.
        later.layoutIfNeeded();
        return !later.thumbnailView()->image().isNull();
    }));
    EXPECT_FALSE(later.thumbnailView()->image().isNull());
}

TEST_F(FacebookScreensTest, AnAlbumCellUpdatedWhileAnEarlierOneWaitsGetsTheCover)
{
    platform::Device::current().setMainScreen(QSizeF(320, 480), 2.0);
    // The album's one known photo, which supplies the picture for its row.
    const QJsonObject cover { { "id", "p4" }, { "images", standIn.imagesForPhoto("p4") } };
    const MPCloudStorageItemPtr album = storage->cloudStorageItemForMetadata(std::make_shared<KRFacebookAlbumsMetadata>(
        QJsonObject { { "id", "a" }, { "type", "normal" }, { "name", "Trip" }, { "data", QJsonArray { cover } } }));
    ASSERT_TRUE(album);
    const KRDocumentStorageTableViewItem row(album);
    // A reload hands the album to another cell while the first one's load runs.
    auto *earlier = new KRFacebookAlbumTableViewCell;
    earlier->updateWithTableViewItem(row);
    KRFacebookAlbumTableViewCell later;
    later.updateWithTableViewItem(row);
    delete earlier;
    ASSERT_TRUE(testsupport::waitUntil([&] { return later.hasThumbnailLoaded(); }));
    // The flag alone would not show that a picture reached the cell, so the image view is checked
    // too.
    EXPECT_FALSE(later.imageView()->image().isNull());
}

TEST_F(FacebookScreensTest, TabletGridInItsColumnShowsThePrintBarExactlyWhileChoosing)
{
    signIn();
    // Must come before the controller is made, as the factory chooses the tablet class at that
    // point.
    useTablet();
    standIn.addAlbum("a1", "Trip", 3);
    auto made = KRDocumentStorageController::controllerForCloudStorageItem(listedAlbum("a1"));
    auto grid = std::dynamic_pointer_cast<KRiPadFacebookPhotosStorageController>(made);
    ASSERT_TRUE(grid);
    grid->setTitle(QStringLiteral("Trip"));
    // The tablet grid keeps no title of its own, even when one is set.
    EXPECT_TRUE(grid->title().isEmpty());
    KRColumnViewController column;
    auto holder = std::dynamic_pointer_cast<KRColumnHolderViewController>(grid->controllerToBePresentedInParentController(&column));
    ASSERT_TRUE(holder);
    window->setRootViewController(holder);
    turn();
    EXPECT_TRUE(holder->isTopBarHidden());

    // The select button, then a photo, then the cancel button, as the user taps them.
    grid->customNavigationItem()->rightBarButtonItem()->trigger();
    turn();
    EXPECT_TRUE(grid->multipleSelectionMode());
    EXPECT_FALSE(holder->isTopBarHidden());
    const auto print = grid->customTopNavigationItem()->rightBarButtonItem();
    ASSERT_TRUE(print);
    EXPECT_EQ(print->title(), platform::localizedString(QStringLiteral("cPrint")));
    // Nothing is chosen yet, so print is visible but disabled; the tap on one photo enables it.
    EXPECT_FALSE(print->isEnabled());
    KRFacebookPhotosTableViewCell *cell = rowCell(grid.get(), 0);
    ASSERT_TRUE(cell);
    testsupport::tap(*window, centreOf(cell->facebookPhotoViews().at(1)));
    turn();
    // Read from the navigation item again instead of through the earlier pointer, so the check
    // holds whether the button was updated or replaced.
    EXPECT_TRUE(grid->customTopNavigationItem()->rightBarButtonItem()->isEnabled());
    const auto cancel = grid->customNavigationItem()->rightBarButtonItem();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->title(), platform::localizedString(QStringLiteral("cCancel")));
    cancel->trigger();
    turn();
    EXPECT_FALSE(grid->multipleSelectionMode());
    EXPECT_TRUE(holder->isTopBarHidden());
    // The photo that was chosen must leave editing as well, not just the controller.
    EXPECT_FALSE(rowCell(grid.get(), 0)->facebookPhotoViews().at(1)->isEditing());
}
