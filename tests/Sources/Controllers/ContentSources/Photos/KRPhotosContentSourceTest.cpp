#include "PhotoScreensTestSupport.h"

#include "Sources/Controllers/ContentSources/Photos/KRAssetsGroupViewController.h"
#include "Sources/Controllers/ContentSources/Photos/KRAssetsLibraryViewController.h"
#include "Sources/Controllers/ContentSources/Photos/KRPhotosContentSource.h"
#include "Sources/jobs/KRPrintProgressController.h"
#include "Sources/jobs/KRPrintProgressControllerBase.h"
#include "Sources/preview/KRComplexContentPreviewController.h"
#include "Sources/preview/KRContentPreviewController.h"
#include "Sources/preview/KRPreviewHolderImageController.h"
#include "Sources/preview/KRiPadContentPreviewController.h"
#include "Sources/preview/KRiPhoneContentPreviewController.h"
#include "Sources/printconfig/KRiPhonePhotoEditViewController.h"
#include "Sources/printconfig/KRiPadPrintConfigurationViewController.h"
#include "Sources/jobs/KRiPadPrintProgressController.h"
#include "Sources/shell/KRContentSourcesRegistry.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRSuggestionViewController.h"
#include "Sources/ui/KRSuggestionWithStepsViewController.h"
#include "Sources/ui/KRTableView.h"

#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "TestSupport.h"
#include "documents/DocumentInfos/KRAssetDocumentInfo.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"
#include "platform/Bundle.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <QtCore/QHash>

namespace {

// What the preview factory was asked for.
class PhotosStandInPreview : public KRContentPreviewController
{
public:
    explicit PhotosStandInPreview(QList<KRDocumentInfoPtr> documents)
        : m_documents(std::move(documents))
    { }
    // The remaining overrides do nothing: the tests need the base class's behaviour and the list
    // of documents.
    KRContentPreviewControllerDelegate *delegate() const override { return nullptr; }
    void setDelegate(KRContentPreviewControllerDelegate *) override { }
    bool disableUIRotation() const override { return false; }
    void setDisableUIRotation(bool) override { }
    QList<KRDocumentInfoPtr> documentInfos() const override { return m_documents; }

private:
    QList<KRDocumentInfoPtr> m_documents;
};

const QStringList kPhotosStandInPreviewNames
    = { KRContentPreviewController::iPadComplexClassName, KRContentPreviewController::iPhoneComplexClassName,
          KRContentPreviewController::iPadClassName, KRContentPreviewController::iPhoneClassName };

class KRPhotosContentSourceTest : public PhotoScreensTest
{
protected:
    void SetUp() override
    {
        PhotoScreensTest::SetUp();
        for (const QString &name : kPhotosStandInPreviewNames) {
            makersBefore.insert(name, KRContentPreviewController::previewClassMaker(name));
            KRContentPreviewController::registerPreviewClass(
                name, [this](const QList<KRDocumentInfoPtr> &documents, int, const GBPrintInfo::Ptr &) {
                    // The maker captures the fixture, so it may not stay registered once the test
                    // is over. TearDown takes it out; a maker left behind would write to a
                    // destroyed counter.
                    ++previewsMade;
                    return std::make_shared<PhotosStandInPreview>(documents);
                });
        }
    }
    void TearDown() override
    {
        for (const QString &name : kPhotosStandInPreviewNames) {
            KRContentPreviewController::unregisterPreviewClass(name);
            KRContentPreviewController::registerPreviewClass(name, makersBefore.value(name));
        }
        // The source goes before the base fixture takes down its own part, so its controllers do
        // not outlast the surroundings they were made in.
        source.reset();
        PhotoScreensTest::TearDown();
    }
    // The source's first screen on the window, as the phone home screen shows it.
    std::shared_ptr<KRNavigationController> showAlbumList()
    {
        // Fits a phone whose access is not refused. In the other cases the source returns a
        // different type of screen and the cast gives null.
        auto list = std::dynamic_pointer_cast<KRAssetsLibraryViewController>(source->contentViewController());
        auto navigation = std::make_shared<KRNavigationController>(list);
        window->setRootViewController(navigation);
        settle();
        // No test calls enumerate() for this first read: showing the screen asks for it, so the
        // answer has to come after the window has settled.
        store->answerEnumerations();
        window->layoutIfNeeded();
        return navigation;
    }
    QStringList rowTexts(KRAssetsLibraryViewController *list)
    {
        QStringList texts;
        // The row count comes from the table but the cells from the list controller, so a mismatch
        // between the two shows up in the result. Rows outside the visible area are covered as
        // well.
        KRTableView *table = list->tableView();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            if (auto *cell = list->cellForRowAtIndexPath(table, platform::ui::IndexPath { 0, row })) {
                // Name and count are joined without a space, as in "Saved(2)".
                texts << cell->textLabel()->text() + cell->detailTextLabel()->text();
                // The cell was requested directly and not by the table, so it has to be freed
                // here.
                delete cell;
            }
        }
        return texts;
    }

    // Held by pointer so that TearDown can destroy it at a chosen moment, ahead of the other
    // members.
    std::unique_ptr<KRPhotosContentSource> source = std::make_unique<KRPhotosContentSource>();
    QHash<QString, KRContentPreviewController::Maker> makersBefore;
    int previewsMade = 0;
};

} // namespace

TEST_F(KRPhotosContentSourceTest, IsRegisteredFirstAmongTheSources)
{
    // The registry is searched by class name as text, so a renamed class needs this string changed
    // along with its registration.
    EXPECT_TRUE(KRContentSourcesRegistry::registeredContentSources().contains(QStringLiteral("KRPhotosContentSource")));
    EXPECT_EQ(source->name(), QStringLiteral("Photos"));
    EXPECT_EQ(source->weight(), -1);
    EXPECT_FALSE(source->icon().isNull());
}

TEST_F(KRPhotosContentSourceTest, ScreenFollowsAccessAndIdiom)
{
    // Refused access on a phone gives a modal navigation controller, while granted access gives
    // the plain album list, which is not modal.
    store->status = platform::PhotoAuthorizationStatus::Denied;
    auto refused = source->contentViewController();
    EXPECT_TRUE(std::dynamic_pointer_cast<KRNavigationController>(refused));
    EXPECT_TRUE(source->isContentViewControllerModal());
    EXPECT_EQ(
        source->errorStatusController()->header(), platform::localizedString(QStringLiteral("cNoAccessToPhotos")));
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("var 4=Photos")));

    store->status = platform::PhotoAuthorizationStatus::Authorized;
    EXPECT_TRUE(std::dynamic_pointer_cast<KRAssetsLibraryViewController>(source->contentViewController()));
    EXPECT_FALSE(source->isContentViewControllerModal());

    // Ends the phone visit before the device changes, so that the screens asked for next belong to
    // the tablet.
    source->contentSourceDidDismiss();
    useTablet();
    store->status = platform::PhotoAuthorizationStatus::Restricted;
    // On a tablet the refusal is shown as a suggestion with steps, without being modal.
    EXPECT_TRUE(std::dynamic_pointer_cast<KRSuggestionWithStepsViewController>(source->contentViewController()));
    EXPECT_FALSE(source->isContentViewControllerModal());
    store->status = platform::PhotoAuthorizationStatus::NotDetermined;
    // Undetermined access leads to the normal columns, since the user has not refused anything
    // yet.
    EXPECT_TRUE(std::dynamic_pointer_cast<KRColumnViewController>(source->contentViewController()));
}

TEST_F(KRPhotosContentSourceTest, FirstVisitReportsTheAccessRequestThenTheList)
{
    store->status = platform::PhotoAuthorizationStatus::NotDetermined;
    store->addAlbumWithPhotos(QStringLiteral("a"), 1);
    // Drops what setting up the fixture may have logged, so the screens collected below come from
    // this visit.
    analytics->clear();
    const auto navigation = showAlbumList();
    QStringList screens;
    for (const QString &line : analytics.lines()) {
        // Other kinds of lines are skipped; the order of the screen lines is what counts, the
        // access request before the list.
        if (line.startsWith(QStringLiteral("screen ")))
            screens << line;
    }
    EXPECT_EQ(screens, QStringList({ "screen /photos/request-access", "screen /photos" }));
    EXPECT_EQ(navigation->topViewController()->title(), QString());
}

TEST_F(KRPhotosContentSourceTest, ChangeRecordsKeepTheRowsInStepWithTheAlbums)
{
    store->addAlbumWithPhotos(QStringLiteral("Saved"), 2, platform::PhotoGroupSavedPhotos);
    store->addAlbumWithPhotos(QStringLiteral("a"), 1);
    const auto b = store->addAlbumWithPhotos(QStringLiteral("b"), 1);
    showAlbumList();
    auto *list = source->assetsLibraryViewController().get();
    EXPECT_EQ(rowTexts(list), QStringList({ "Saved(2)", "a(1)", "b(1)" }));
    // Title and source cell show the same total, 2 + 1 + 1 = 4.
    EXPECT_EQ(list->title(), platform::localizedString(QStringLiteral("cPhotosNumber")).arg(4));
    EXPECT_EQ(source->contentCell()->detailTextLabel()->text(), QStringLiteral("4"));

    // What the list asks of its table: only the rows of the record, never a whole reload.
    using Table = platform::ui::TableView;
    QStringList tableChanges;
    // Connected after the first fill, so the log starts empty and holds the changes caused by the
    // second read.
    QObject::connect(list->tableView(), &Table::dataReloaded, [&tableChanges] { tableChanges << "reload all"; });
    QObject::connect(list->tableView(), &Table::rowsChangeRequested,
        [&tableChanges](
            Table::RowChange change, const std::vector<platform::ui::IndexPath> &paths, Table::RowAnimation animation) {
            // A change kind missing from this table would come out as an empty word, and an
            // unlisted animation as "other"; either would fail the comparison.
            static const QHash<Table::RowChange, QString> changes = { { Table::RowChange::Insert, "insert" },
                { Table::RowChange::Delete, "delete" }, { Table::RowChange::Reload, "reload" } };
            static const QHash<Table::RowAnimation, QString> animations = { { Table::RowAnimation::None, "none" },
                { Table::RowAnimation::Left, "left" }, { Table::RowAnimation::Right, "right" } };
            QStringList rows;
            for (const platform::ui::IndexPath &path : paths)
                rows << QStringLiteral("%1.%2").arg(path.section).arg(path.row);
            tableChanges << changes.value(change) + " " + rows.join(',') + " " + animations.value(animation, "other");
        });

    b->photos.clear();
    store->addAlbumWithPhotos(QStringLiteral("c"), 3);
    store->answerEnumerations(); // nothing pending: the list reads on changes only
    store->postChange();
    QCoreApplication::sendPostedEvents();
    store->answerEnumerations();
    settle();
    // Saved and a stay (old rows 0 and 1), b leaves from old row 2, c comes in at new row 2.
    EXPECT_EQ(tableChanges.join(" | ").toStdString(), "reload 0.0,0.1 none | delete 0.2 right | insert 0.2 left");
    // The controller's own count and the table's must agree after the partial changes; if they
    // drifted apart, later row requests would point at the wrong albums.
    EXPECT_EQ(list->numberOfLibraryGroups(), 3);
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(rowTexts(list), QStringList({ "Saved(2)", "a(1)", "c(3)" }));
    // The total is now 2 + 1 + 3 = 6; the emptied album adds nothing.
    EXPECT_EQ(source->contentCell()->detailTextLabel()->text(), QStringLiteral("6"));

    // Every album emptied: the notice replaces the table.
    store->albums.clear();
    store->postChange();
    QCoreApplication::sendPostedEvents();
    store->answerEnumerations();
    // Asserted, since the header is read through this pointer two checks later.
    ASSERT_TRUE(list->suggestionViewController());
    EXPECT_TRUE(list->tableView()->isHidden());
    EXPECT_EQ(list->suggestionViewController()->header(), platform::localizedString(QStringLiteral("cNoPhotosFound")));
}

TEST_F(KRPhotosContentSourceTest, ChosenPhotosReachTheFactoryInTapOrderAsPhotos)
{
    store->addAlbumWithPhotos(QStringLiteral("a"), 4);
    const auto navigation = showAlbumList();
    auto *list = source->assetsLibraryViewController().get();
    list->didSelectRowAtIndexPath(list->tableView(), platform::ui::IndexPath { 0, 0 });
    settle();
    const auto grid = source->assetsGroupController();
    ASSERT_TRUE(grid);
    EXPECT_EQ(navigation->topViewController(), grid.get());
    // A copy of the album's photos in grid order, so that item numbers in the taps can be used as
    // positions in this list.
    const QList<KRAssetPtr> assets = *grid->assetsGroup()->assets();
    // Selection is switched on before the taps, so that they gather photos for the print button.
    grid->selectPhotos();
    // Deliberately out of order: a source that sorted by grid place would send 0, 2, 3 and fail
    // the last check.
    for (int item : { 3, 0, 2 })
        tapItem(grid->collectionView(), item);
    grid->printButtonItem()->trigger();
    settle();
    const auto preview = source->previewController();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->source(), QStringLiteral("Photos"));
    EXPECT_EQ(navigation->topViewController(), preview.get());
    QList<KRAssetPtr> sent;
    // These casts are unchecked. They rely on the photo source making asset documents that hold
    // KRAsset objects; another document type here would need a checked cast.
    for (const KRDocumentInfoPtr &document : preview->documentInfos())
        sent << std::static_pointer_cast<KRAsset>(std::static_pointer_cast<KRAssetDocumentInfo>(document)->asset());
    // Compares pointers, so the preview must receive the very objects the grid showed, and not
    // equal copies.
    EXPECT_EQ(sent, QList<KRAssetPtr>({ assets.at(3), assets.at(0), assets.at(2) }));
}

TEST_F(KRPhotosContentSourceTest, PhotosGoneBeforeTheTapOpenNoPreview)
{
    store->addAlbumWithPhotos(QStringLiteral("a"), 2);
    showAlbumList();
    const KRAssetsGroupPtr album = source->assetsLibrary()->groups().at(0);
    // The album's photos are read explicitly, because no grid has been opened for it and the next
    // line dereferences the list.
    album->enumerate();
    const QList<KRAssetPtr> photos = *album->assets();
    // This grid is not put on screen. It merely serves as the sender when the source's callback is
    // called by hand.
    auto grid = std::make_shared<KRAssetsGroupViewController>(album, source->assetsLibrary().get());
    // With one of the two photos gone, the source still opens a preview for the other, so one
    // document remains.
    photos.at(0)->invalidate();
    source->assetsGroupViewControllerDidSelectAssets(grid.get(), { photos.at(0), photos.at(1) });
    ASSERT_TRUE(source->previewController());
    EXPECT_EQ(source->previewController()->documentInfos().size(), 1);
    // The number so far is kept for comparison, which makes the check independent of how many
    // previews the first call needed.
    const int made = previewsMade;
    photos.at(1)->invalidate();
    // Both photos are gone now. The earlier preview may still be held by the source, so the
    // counter shows that no new one was made.
    source->assetsGroupViewControllerDidSelectAssets(grid.get(), { photos.at(0), photos.at(1) });
    EXPECT_EQ(previewsMade, made);
}

TEST_F(KRPhotosContentSourceTest, DeletingTheLastPhotoClosesTheOpenGrid)
{
    const auto album = store->addAlbumWithPhotos(QStringLiteral("a"), 1);
    const auto navigation = showAlbumList();
    auto *list = source->assetsLibraryViewController().get();
    list->didSelectRowAtIndexPath(list->tableView(), platform::ui::IndexPath { 0, 0 });
    settle();
    // Makes sure the grid really is on top first; otherwise finding the list there at the end
    // would prove nothing.
    ASSERT_EQ(navigation->topViewController(), source->assetsGroupController().get());
    // Without its last photo the album leaves the library, and the open grid has nothing left to
    // show.
    album->photos.clear();
    store->postChange();
    QCoreApplication::sendPostedEvents();
    store->answerEnumerations();
    settle();
    EXPECT_EQ(navigation->topViewController(), list);
    EXPECT_EQ(source->contentCell()->detailTextLabel()->text(), QStringLiteral("0"));
}

TEST_F(KRPhotosContentSourceTest, GrantedAccessReplacesTheNoAccessScreen)
{
    struct Presented : KRContentSourceDelegate
    {
        void contentSourceWantToPresentViewController(
            KRContentSource *, const std::shared_ptr<platform::ui::ViewController> &controller) override
        {
            shown << controller;
        }
        // Keeps shared pointers, so a presented controller stays alive until the test has compared
        // it.
        QList<std::shared_ptr<platform::ui::ViewController>> shown;
    } home;
    source->addDelegate(&home);
    store->status = platform::PhotoAuthorizationStatus::Denied;
    window->setRootViewController(source->contentViewController());
    settle();
    // The refused read is finished before access changes, so the second enumeration is the one
    // that finds the album.
    store->answerEnumerations();
    store->status = platform::PhotoAuthorizationStatus::Authorized;
    store->addAlbumWithPhotos(QStringLiteral("a"), 1);
    source->assetsLibrary()->enumerate();
    store->answerEnumerations();
    // The source does not swap the screen itself but asks its delegate to, exactly once.
    ASSERT_EQ(home.shown.size(), 1);
    EXPECT_EQ(home.shown.at(0), source->assetsLibraryViewController());
    // The delegate is a local object and the source outlives it, so it has to sign off before the
    // test returns.
    source->removeDelegate(&home);
}

// The application's road: one photo opened on a phone goes to the phone preview with the photo
// holder, whose edit screen is the phone's photo edit screen, and printing opens the progress screen.
TEST_F(KRPhotosContentSourceTest, APhotoOpensThePhonePreviewWithThePhotoHolder)
{
    // The application's own previews in place of the stand-ins.
    ASSERT_TRUE(makersBefore.value(KRContentPreviewController::iPhoneClassName));
    // TearDown repeats this exchange with the same saved makers, so the registry ends up the same
    // either way.
    for (const QString &name : kPhotosStandInPreviewNames) {
        KRContentPreviewController::unregisterPreviewClass(name);
        KRContentPreviewController::registerPreviewClass(name, makersBefore.value(name));
    }
    const auto printer = GBPrinter::printerWithPrintService(rasterService(QStringLiteral("PHOTOS-ROAD")));
    // The manager is shared by the whole process. The printer is set before a preview opens and
    // cleared at the end, so that later tests do not inherit it.
    GBPrintersManager::defaultManager().setCurrentPrinter(printer);

    store->addAlbumWithPhotos(QStringLiteral("a"), 1);
    const auto navigation = showAlbumList();
    auto *list = source->assetsLibraryViewController().get();
    list->didSelectRowAtIndexPath(list->tableView(), platform::ui::IndexPath { 0, 0 });
    settle();
    const auto grid = source->assetsGroupController();
    ASSERT_TRUE(grid);
    // Passes the photo to the source directly; tapping through the grid is covered by the test on
    // tap order.
    source->assetsGroupViewControllerDidSelectAssets(grid.get(), { grid->assetsGroup()->assets()->at(0) });
    settle();

    // One document opens the single-document wrapper, which shows the phone preview inside it.
    const auto wrapper = std::dynamic_pointer_cast<KRComplexContentPreviewController>(source->previewController());
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(navigation->topViewController(), wrapper.get());
    const auto preview = std::dynamic_pointer_cast<KRiPhoneContentPreviewController>(wrapper->printPreviewController());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->source(), QStringLiteral("Photos"));
    const auto holder = std::dynamic_pointer_cast<KRPreviewHolderImageController>(preview->previewHolderController());
    ASSERT_TRUE(holder);
    // The photo's picture is made off the main thread, then handed over on the clock.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // Two things have to happen: a worker thread needs real time, and the result is handed
        // over on the test's clock. Each round of waiting therefore also moves that clock on by
        // 50.
        advance(50);
        // Both conditions are needed, because a view may exist while the progress display still
        // covers it.
        return holder->previewView() && !holder->isProgressInstalled();
    }));
    EXPECT_TRUE(preview->isPrintEnabled());

    preview->edit();
    settle();
    EXPECT_TRUE(dynamic_cast<KRiPhonePhotoEditViewController *>(navigation->topViewController()));
    // Returns without animation, so that the preview is on top again before printing starts.
    navigation->popViewControllerAnimated(false);
    settle();
    ASSERT_EQ(navigation->topViewController(), wrapper.get());

    // Stands for the print button: it calls what the toolbar would call on its delegate.
    preview->contentPreviewToolbarControllerRequiresPrint(preview->toolbarController());
    const auto progress = preview->existingPrintProgressController();
    ASSERT_TRUE(progress);
    const auto running = std::dynamic_pointer_cast<KRPrintProgressControllerBase>(progress);
    // The first half protects the second: a progress controller of another type gives null, which
    // must not be followed.
    ASSERT_TRUE(running && running->printJobProcessor());
    // The source's name has travelled from the preview into the settings of the job itself.
    EXPECT_EQ(running->printJobProcessor()->printInfo()->contentSource(), QStringLiteral("Photos"));
    EXPECT_TRUE(KRPrintProgressController::isActive());
    // The progress screen is closed, then released, and the active flag is reset by hand. The flag
    // is static and would otherwise still be set when the next test starts.
    progress->dismissAnimated(false, {});
    preview->setPrintProgressController(nullptr);
    KRPrintProgressController::setIsActive(false);
    GBPrintersManager::defaultManager().setCurrentPrinter(nullptr);
}

// The tablet's road: one photo chosen in the grid's column opens the tablet preview in the next
// column, and the source's name reaches the settings it prints with.
TEST_F(KRPhotosContentSourceTest, APhotoOnATabletOpensTheTabletPreviewThatPrintsAsPhotos)
{
    for (const QString &name : kPhotosStandInPreviewNames) {
        KRContentPreviewController::unregisterPreviewClass(name);
        KRContentPreviewController::registerPreviewClass(name, makersBefore.value(name));
    }
    useTablet();
    const auto printer = GBPrinter::printerWithPrintService(rasterService(QStringLiteral("PHOTOS-TABLET-ROAD")));
    GBPrintersManager::defaultManager().setCurrentPrinter(printer);
    store->addAlbumWithPhotos(QStringLiteral("a"), 1);
    // On a tablet the source's screen is the column controller itself, so showAlbumList() with its
    // navigation controller does not apply here.
    const auto columns = std::dynamic_pointer_cast<KRColumnViewController>(source->contentViewController());
    ASSERT_TRUE(columns);
    window->setRootViewController(columns);
    settle();
    store->answerEnumerations();
    auto *list = source->assetsLibraryViewController().get();
    list->didSelectRowAtIndexPath(list->tableView(), platform::ui::IndexPath { 0, 0 });
    settle();
    const auto grid = source->assetsGroupController();
    ASSERT_TRUE(grid);
    source->assetsGroupViewControllerDidSelectAssets(grid.get(), { grid->assetsGroup()->assets()->at(0) });
    settle();

    // The single-document wrapper, where there is one, places the tablet preview in the last column.
    auto preview = std::dynamic_pointer_cast<KRiPadContentPreviewController>(source->previewController());
    // topViewController() gives a raw pointer, and shared_from_this() turns it into a shared one.
    // With no controller on top the cast receives null, and the assertion below reports it.
    if (!preview)
        preview = std::dynamic_pointer_cast<KRiPadContentPreviewController>(
            columns->topViewController() ? columns->topViewController()->shared_from_this() : nullptr);
    ASSERT_TRUE(preview);
    EXPECT_EQ(columns->topViewController(), preview.get());
    EXPECT_EQ(preview->source(), QStringLiteral("Photos"));
    const auto holder = std::dynamic_pointer_cast<KRPreviewHolderImageController>(preview->previewHolderController());
    ASSERT_TRUE(holder);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        advance(50);
        return holder->previewView() && !holder->isProgressInstalled();
    }));
    EXPECT_TRUE(preview->isPrintEnabled());
    ASSERT_TRUE(preview->configurationController());
    // The settings column and the photo holder must work on the same print info; with separate
    // ones, a change made in the column would not reach the photo.
    EXPECT_EQ(preview->configurationController()->printInfo(), holder->printInfo());

    // No print request comes first here: asking the preview for its progress controller is enough
    // to get one with a job processor.
    const auto progress = std::dynamic_pointer_cast<KRiPadPrintProgressController>(preview->printProgressController());
    ASSERT_TRUE(progress);
    const auto running = std::dynamic_pointer_cast<KRPrintProgressControllerBase>(progress);
    ASSERT_TRUE(running && running->printJobProcessor());
    EXPECT_EQ(running->printJobProcessor()->printInfo()->contentSource(), QStringLiteral("Photos"));
    // Lets go of the progress controller before the current printer is cleared, so the job does
    // not outlive the printer setting it was made under.
    preview->setPrintProgressController(nullptr);
    GBPrintersManager::defaultManager().setCurrentPrinter(nullptr);
}
