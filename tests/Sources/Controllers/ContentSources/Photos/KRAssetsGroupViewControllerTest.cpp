/*
 * Works the photo grid as a user would, with taps, bar buttons and changes in the store, and
 * checks tiles, titles, selection and the photos sent. Albums are put into the fake store,
 * readLibrary() brings them into a KRAssetsLibrary, and a grid is built on the library's first
 * group and shown in the window. On the phone the grid reports to a delegate that records each
 * send. Most checks follow settle(), and those on frames follow a layout pass as well. The tablet
 * tests put the grid inside column controllers, and the last test looks at the check mark view
 * alone.
 */
#include "PhotoScreensTestSupport.h"

#include "Sources/Controllers/ContentSources/Photos/KRAssetViewCell.h"
#include "Sources/Controllers/ContentSources/Photos/KRAssetsGroupViewController.h"
#include "Sources/Controllers/ContentSources/Photos/KRImageWithCheckmarkView.h"
#include "Sources/Controllers/ContentSources/Photos/KRiPadAssetsGroupViewController.h"
#include "Sources/ui/KRBarButtonItem.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRViewWithLabel.h"

#include "platform/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

namespace {

// Keeps one list per call, so one send of three photos can be told from three sends of one.
struct ChosenPhotos : KRAssetsGroupViewControllerDelegate
{
    void assetsGroupViewControllerDidSelectAssets(
        KRAssetsGroupViewController *, const QList<KRAssetPtr> &assets) override
    {
        sent << assets;
    }
    QList<QList<KRAssetPtr>> sent;
};

class KRAssetsGroupViewControllerTest : public PhotoScreensTest
{
protected:
    // A grid of an album of `count` photos, on screen in a navigation controller.
    void showGrid(int count, bool thumbnailsReady = true)
    {
        const auto album = store->addAlbumWithPhotos(QStringLiteral("Trip"), count);
        // Set before the library is read and the grid is built, so the tiles find the wanted state
        // the first time they ask.
        for (const auto &photo : std::as_const(album->photos))
            photo->thumbnailReady = thumbnailsReady;
        readLibrary(library);
        grid = std::make_shared<KRAssetsGroupViewController>(library.groups().at(0), &library);
        grid->setDelegate(&chosen);
        window->setRootViewController(std::make_shared<KRNavigationController>(grid));
        settle();
        window->layoutIfNeeded();
    }
    platform::ui::CollectionView *collection() { return grid->collectionView(); }
    // Takes the index in the group's order, newest first. In an album of five, index 0 is the
    // photo added last.
    KRAssetPtr photoAt(int index) { return library.groups().at(0)->assets()->at(index); }
    KRAssetViewCell *tileAt(int index)
    {
        // The cast gives null for a cell of another class, so a test that uses the result relies
        // on the index being on screen.
        return qobject_cast<KRAssetViewCell *>(
            collection()->cellForItemAtIndexPath(platform::ui::IndexPath { 0, index }));
    }

    KRAssetsLibrary library;
    std::shared_ptr<KRAssetsGroupViewController> grid;
    ChosenPhotos chosen;
};

} // namespace

TEST_F(KRAssetsGroupViewControllerTest, FourTilesFillARowOf320Points)
{
    showGrid(6);
    const QRectF first = collection()->frameForItemAtIndexPath(platform::ui::IndexPath { 0, 0 });
    const QRectF fourth = collection()->frameForItemAtIndexPath(platform::ui::IndexPath { 0, 3 });
    const QRectF fifth = collection()->frameForItemAtIndexPath(platform::ui::IndexPath { 0, 4 });
    // Four tiles of 78.5 make 314, and three gaps of 2 between them fill the row to 320. The rows
    // are 2 apart as well.
    EXPECT_EQ(first.size(), QSizeF(78.5, 78.5));
    EXPECT_DOUBLE_EQ(first.top(), fourth.top());
    EXPECT_DOUBLE_EQ(fourth.right(), 320.0);
    EXPECT_DOUBLE_EQ(fifth.left(), 0.0);
    EXPECT_DOUBLE_EQ(fifth.top(), first.bottom() + 2.0);
    EXPECT_EQ(grid->titleView()->textLabel()->text(), QStringLiteral("Trip (6)"));
    EXPECT_EQ(analytics.lines().last(), QStringLiteral("screen /photos/album?photos=6"));
}

TEST_F(KRAssetsGroupViewControllerTest, ATapSendsThatPhotoAndLeavesNothingSelected)
{
    showGrid(5);
    tapItem(collection(), 2);
    ASSERT_EQ(chosen.sent.size(), 1);
    EXPECT_EQ(chosen.sent.at(0), QList<KRAssetPtr>({ photoAt(2) }));
    // Outside multiple selection a tap sends at once, and the tile must not stay marked
    // afterwards.
    EXPECT_TRUE(collection()->indexPathsForSelectedItems().empty());
    EXPECT_FALSE(tileAt(2)->isSelected());
}

TEST_F(KRAssetsGroupViewControllerTest, SeveralPhotosGoInTheOrderTheyWereTicked)
{
    showGrid(5);
    // The right bar button turns multiple selection on. The left one then becomes Cancel, and the
    // print button starts disabled because nothing is ticked.
    grid->navigationItem()->rightBarButtonItem()->trigger();
    ASSERT_TRUE(grid->multipleSelectionMode());
    settle();
    const auto print = grid->printButtonItem();
    ASSERT_TRUE(print);
    EXPECT_FALSE(print->isEnabled());
    EXPECT_EQ(
        grid->navigationItem()->leftBarButtonItem()->title(), platform::localizedString(QStringLiteral("cCancel")));
    EXPECT_FALSE(tileAt(0)->thumbnailView()->isCheckboxHidden());

    tapItem(collection(), 0);
    EXPECT_TRUE(print->isEnabled());
    EXPECT_EQ(print->title(), platform::localizedString(QStringLiteral("cPrint")));
    EXPECT_TRUE(tileAt(0)->thumbnailView()->isChecked());
    // Ticked as 0, 2, 1, which is not the grid's order, so the list sent shows which of the two
    // orders was used.
    tapItem(collection(), 2);
    tapItem(collection(), 1);
    // One ticked photo left the plain title; with three the title carries the number.
    EXPECT_EQ(print->title(), platform::localizedString(QStringLiteral("cPrintNumber")).arg(3));
    // The styled item shows it on its own button.
    const auto *styled = qobject_cast<KRBarButtonItem *>(print.get());
    ASSERT_TRUE(styled);
    EXPECT_EQ(styled->title(), platform::localizedString(QStringLiteral("cPrintNumber")).arg(3));
    EXPECT_TRUE(styled->isEnabled());
    // In this mode taps just collect photos. Nothing goes to the delegate until the print button
    // is triggered.
    EXPECT_TRUE(chosen.sent.isEmpty());

    print->trigger();
    ASSERT_EQ(chosen.sent.size(), 1);
    EXPECT_EQ(chosen.sent.at(0), QList<KRAssetPtr>({ photoAt(0), photoAt(2), photoAt(1) }));

    // Unticking takes the photo out; coming back from the preview shows the rest still ticked.
    tapItem(collection(), 2);
    // Photo 2 leaves the middle of 0, 2, 1 and the others keep their order. Printing did not clear
    // the ticks, or there would be nothing to untick here.
    EXPECT_EQ(grid->selectedAssets(), QList<KRAssetPtr>({ photoAt(0), photoAt(1) }));
    // The first pair plays the grid going off screen and the second its return, as when a preview
    // is opened and closed. The marks in the collection view must match the two photos still
    // selected.
    grid->beginAppearanceTransition(false, false);
    grid->endAppearanceTransition();
    grid->beginAppearanceTransition(true, false);
    grid->endAppearanceTransition();
    EXPECT_EQ(collection()->indexPathsForSelectedItems().size(), 2u);
}

TEST_F(KRAssetsGroupViewControllerTest, CancelClearsTheMarksAndTheNextSelectionStartsEmpty)
{
    showGrid(4);
    grid->selectPhotos();
    tapItem(collection(), 1);
    tapItem(collection(), 3);
    // Cancel must clear three things: the mode, the list of chosen photos and the marks on the
    // tiles. Each is checked on its own.
    grid->navigationItem()->leftBarButtonItem()->trigger();
    settle();
    EXPECT_FALSE(grid->multipleSelectionMode());
    EXPECT_TRUE(grid->selectedAssets().isEmpty());
    EXPECT_TRUE(collection()->indexPathsForSelectedItems().empty());
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(tileAt(i)->thumbnailView()->isChecked());
        EXPECT_TRUE(tileAt(i)->thumbnailView()->isCheckboxHidden());
    }
    // Starting again shows whether ticks were kept somewhere out of sight; the print button must
    // be disabled again too.
    grid->selectPhotos();
    EXPECT_TRUE(grid->selectedAssets().isEmpty());
    EXPECT_FALSE(grid->printButtonItem()->isEnabled());
}

TEST_F(KRAssetsGroupViewControllerTest, ReadyThumbnailsReachTheTilesWithoutReadingTheStoreAgain)
{
    // With no thumbnail ready the tiles start blank, so an image seen later must have come with
    // the store's notice.
    showGrid(6, false);
    library.enumerateAutomatically();
    // The fake store holds back its answer until told to give it, so the read asked for above is
    // finished here.
    store->answerEnumerations();
    settle();
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(tileAt(i)->thumbnailView()->image().isNull()) << i;
    // Taken after the reads so far have ended, so a further read of the album would show as a
    // higher number.
    const int listed = store->albums.at(0)->enumerations;

    store->postThumbnailsReady();
    // Delivers the queued notice now; the checks below would otherwise run before the library and
    // the grid had heard of it.
    QCoreApplication::sendPostedEvents();
    settle();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(tileAt(i)->thumbnailView()->image().size(), QSize(40, 30)) << i;
    // Ready thumbnails change pictures, not the list, so no new read may be waiting.
    EXPECT_EQ(store->pendingEnumerations(), 0);
    EXPECT_EQ(store->albums.at(0)->enumerations, listed);

    // A photo added is a change of the store: the album is read again and the photo shows first.
    store->albums.at(0)->photos.append(testsupport::FakePhotoStore::photo(QStringLiteral("new"), 100, Qt::green));
    store->postChange();
    QCoreApplication::sendPostedEvents();
    // Exactly one read was asked for. The grid shows the new photo once that read has been
    // answered.
    ASSERT_EQ(store->answerEnumerations(), 1);
    settle();
    window->layoutIfNeeded();
    EXPECT_GT(store->albums.at(0)->enumerations, listed);
    ASSERT_EQ(collection()->numberOfItemsInSection(0), 7);
    // The new photo is dated 100 and the six others 0 to 5, so it takes index 0 and the rest move
    // one place on.
    EXPECT_EQ(photoAt(0)->filename(), QStringLiteral("new"));
    EXPECT_EQ(tileAt(0)->thumbnailView()->image().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(grid->titleView()->textLabel()->text(), QStringLiteral("Trip (7)"));
}

TEST_F(KRAssetsGroupViewControllerTest, InvalidatedAlbumEmptiesTheGridAndKeepsItsName)
{
    showGrid(3);
    grid->selectPhotos();
    tapItem(collection(), 0);
    // Taken before the library is read again, because the library no longer lists the album
    // afterwards.
    const KRAssetsGroupPtr album = library.groups().at(0);
    // The album is emptied, so the library drops it.
    store->albums.at(0)->photos.clear();
    readLibrary(library);
    EXPECT_FALSE(album->isValid());
    EXPECT_EQ(collection()->numberOfItemsInSection(0), 0);
    // The name stays while the count falls to 0, and the photo ticked before is no longer
    // selected.
    EXPECT_EQ(grid->titleView()->textLabel()->text(), QStringLiteral("Trip (0)"));
    EXPECT_TRUE(grid->selectedAssets().isEmpty());
    EXPECT_FALSE(grid->printButtonItem()->isEnabled());
    // With no photos left the grid has a suggestion screen to show.
    ASSERT_TRUE(grid->suggestionViewController());
    // A tap on what is left does nothing.
    tapItem(collection(), 0);
    EXPECT_TRUE(chosen.sent.isEmpty());
}

TEST_F(KRAssetsGroupViewControllerTest, TabletSelectionMovesTheTopInsetAndShowsThePrintBar)
{
    // The device kind is switched before any screen is built, so the controllers below are made
    // for a tablet.
    useTablet();
    store->addAlbumWithPhotos(QStringLiteral("Trip"), 3);
    readLibrary(library);
    auto tabletGrid = std::make_shared<KRiPadAssetsGroupViewController>(library.groups().at(0), &library);
    auto holder = std::make_shared<KRColumnHolderViewController>(tabletGrid);
    window->setRootViewController(holder);
    settle();
    window->layoutIfNeeded();
    platform::ui::CollectionView *tiles = tabletGrid->collectionView();
    // The second value is the top inset. The 30 is chosen here so that it can be recognised when
    // it comes back.
    tiles->setContentInset(platform::ui::EdgeInsets(0, 30, 0, 0));
    EXPECT_EQ(tiles->itemSize(), QSizeF(119, 100));
    EXPECT_TRUE(holder->isTopBarHidden());

    tabletGrid->customNavigationItem()->rightBarButtonItem()->trigger();
    settle();
    // Selecting moves the top inset from 30 to 7 and keeps the 30 aside. Leaving selection puts it
    // back, as checked at the end.
    EXPECT_DOUBLE_EQ(tiles->contentInset().top(), 7.0);
    EXPECT_DOUBLE_EQ(tabletGrid->cachedContentInsetTopValue(), 30.0);
    EXPECT_FALSE(holder->isTopBarHidden());
    // On the tablet the print button sits in the separate top bar, which is shown while photos are
    // being selected.
    const auto print = tabletGrid->customTopNavigationItem()->rightBarButtonItem();
    ASSERT_TRUE(print);
    EXPECT_EQ(print->title(), platform::localizedString(QStringLiteral("cPrint")));
    EXPECT_FALSE(print->isEnabled());

    // The same right button also ends the selection here, whereas the phone grid uses the left
    // one.
    tabletGrid->customNavigationItem()->rightBarButtonItem()->trigger();
    settle();
    EXPECT_FALSE(tabletGrid->multipleSelectionMode());
    EXPECT_DOUBLE_EQ(tiles->contentInset().top(), 30.0);
    EXPECT_TRUE(holder->isTopBarHidden());
}

namespace {

// A column of a given width, as the album list and the preview beside the grid are.
class WideColumn : public platform::ui::ViewController, public KRColumnAdditionsHooks
{
public:
    // The width is fixed by the test, which thereby decides how much of the grid's column is
    // pushed out of view.
    explicit WideColumn(double width)
        : m_width(width)
    { }
    double controllerWidthInColumn() override { return m_width; }

private:
    double m_width;
};

} // namespace

// The grid beside a preview is scrolled partly out of the columns: its tiles move into the part
// that shows, and back when the preview goes.
TEST_F(KRAssetsGroupViewControllerTest, TabletTilesStayInThePartOfTheColumnThatShows)
{
    useTablet();
    store->addAlbumWithPhotos(QStringLiteral("Trip"), 3);
    readLibrary(library);
    auto tabletGrid = std::make_shared<KRiPadAssetsGroupViewController>(library.groups().at(0), &library);
    auto columns = std::make_shared<KRColumnViewController>(std::make_shared<WideColumn>(262));
    window->setRootViewController(columns);
    columns->pushViewController(std::make_shared<KRColumnHolderViewController>(tabletGrid), false);
    settle();
    window->layoutIfNeeded();
    platform::ui::CollectionView *tiles = tabletGrid->collectionView();
    // The inset for a column in full view, kept as the value to compare with before, during and
    // after the preview.
    const platform::ui::EdgeInsets spread = tabletGrid->layoutValues().sectionInset;
    EXPECT_EQ(tiles->sectionInset(), spread);

    // Counts the tiles that lie wholly in the visible part. The columns' bounds are cut at the
    // left by leftOffset(), and each tile is converted to the same view's coordinates before
    // comparing. A tile cut by an edge does not count.
    const auto shownTiles = [&] {
        const QRectF area = columns->view()->bounds().adjusted(columns->leftOffset(), 0, 0, 0);
        int shown = 0;
        for (int i = 0; i < 3; ++i) {
            const QRectF tile = tiles->convertRectToView(
                tiles->frameForItemAtIndexPath(platform::ui::IndexPath { 0, i }), columns->view());
            shown += area.contains(tile) ? 1 : 0;
        }
        return shown;
    };
    EXPECT_EQ(shownTiles(), 3);

    // A column 700 wide takes so much room that the grid is partly scrolled out on the left. All
    // three tiles stay visible because the left inset grows.
    columns->pushViewController(std::make_shared<WideColumn>(700), false);
    settle();
    window->layoutIfNeeded();
    EXPECT_EQ(shownTiles(), 3);
    EXPECT_GT(tiles->sectionInset().left(), spread.left());

    // Going back without animation must restore the exact inset, not just one that happens to show
    // all tiles.
    columns->popViewControllerAnimated(false);
    settle();
    window->layoutIfNeeded();
    EXPECT_EQ(tiles->sectionInset(), spread);
    EXPECT_EQ(shownTiles(), 3);
}

TEST(KRImageWithCheckmarkViewTest, CheckBoxSitsInTheBottomRightCorner)
{
    KRImageWithCheckmarkView view(QRectF(0, 0, 100, 80));
    view.setBorderInsets(platform::ui::EdgeInsets(1, 1, 1, 1));
    view.setChecked(true);
    view.layoutIfNeeded();
    // A border of 1 on each side of 100 by 80 leaves 98 by 78, starting at (1, 1).
    EXPECT_EQ(view.thumbnailView()->frame(), QRectF(1, 1, 98, 78));
    // The check mark goes to the corner of the whole view and is not moved in by the border. For a
    // QRectF the bottom right is position plus size, so it is exactly (100, 80).
    EXPECT_EQ(view.checkmarkView()->frame().bottomRight(), QPointF(100, 80));
    view.setHighlighted(true);
    EXPECT_EQ(view.backgroundColor(), QColor(Qt::black));
    // At 0.7 the black background shows through, which darkens the picture while it is pressed.
    // Ending the highlight must bring the default background back.
    EXPECT_DOUBLE_EQ(view.thumbnailView()->alpha(), 0.7);
    view.setHighlighted(false);
    EXPECT_EQ(view.backgroundColor(), KRImageWithCheckmarkView::defaultBackgroundColor());
}
