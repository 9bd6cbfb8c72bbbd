/*
 * Lays out single album rows and whole album lists to check what the user sees: the place of the
 * photo count, the highlight of the open album, the column width and late poster images. Layout is
 * tested on a bare cell, the rest on a list controller placed in the fixture's window. There the
 * order is fixed: show the screen, settle, answer the store's enumeration, then lay out the window
 * so that rows exist. Later store changes need their posted events delivered before the next
 * answer.
 */
#include "PhotoScreensTestSupport.h"

#include "Sources/Controllers/ContentSources/Photos/KRAssetsLibraryViewController.h"
#include "Sources/Controllers/ContentSources/Photos/KRPhotoLibraryTableViewCell.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRNavigationController.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

TEST_F(PhotoScreensTest, ALongAlbumNameIsShortenedSoTheCountKeepsItsPlace)
{
    struct Case
    {
        QString name;
        qreal width;
        bool shortened;
    };
    // Both cases use the same width, so the length of the name alone decides which layout applies.
    for (const Case &c : { Case { QStringLiteral("Garden"), 320, false },
             Case { QStringLiteral("A very long album name from the summer holidays by the sea"), 320, true } }) {
        KRPhotoLibraryTableViewCell cell;
        cell.setFrame(QRectF(0, 0, c.width, 57));
        cell.textLabel()->setText(c.name);
        cell.detailTextLabel()->setText(QStringLiteral("(12)"));
        // Frames are read after this call; before it they would not yet reflect the texts set
        // above.
        cell.layoutIfNeeded();
        const QRectF text = cell.textLabel()->frame();
        const QRectF detail = cell.detailTextLabel()->frame();
        const qreal width = cell.contentView()->bounds().width();
        if (c.shortened) {
            // A long name gives way to the count, which ends 10 short of the right edge: in a
            // content view 320 wide, at 310. The name then ends one offset before the count
            // begins.
            EXPECT_DOUBLE_EQ(detail.right(), width - 10);
            EXPECT_DOUBLE_EQ(text.right(), detail.left() - KRPhotoLibraryTableViewCell::detailTextLabelLeftOffset());
        } else {
            // A name that fits keeps its width, and the count follows it after the same offset
            // instead of moving to the edge.
            EXPECT_DOUBLE_EQ(detail.left(), text.right() + KRPhotoLibraryTableViewCell::detailTextLabelLeftOffset());
        }
        EXPECT_DOUBLE_EQ(cell.imageView()->frame().left(), 0);
    }
}

TEST_F(PhotoScreensTest, TabletKeepsTheOpenAlbumHighlightedWhileItIsListed)
{
    useTablet();
    store->addAlbumWithPhotos(QStringLiteral("a"), 1);
    const auto b = store->addAlbumWithPhotos(QStringLiteral("b"), 2);
    // Built without naming a store, yet the fixture's store answers its enumeration below, so the
    // fixture has to put the fake in place first.
    auto library = std::make_shared<KRAssetsLibrary>();
    auto list = std::make_shared<KRAssetsLibraryViewController>(library);
    window->setRootViewController(
        std::make_shared<KRColumnViewController>(std::make_shared<KRColumnHolderViewController>(list)));
    settle();
    store->answerEnumerations();
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(list->controllerWidthInColumn(), 262.0);
    // Calls the table's delegate method directly. The path is section 0, row 1, which is album b.
    list->didSelectRowAtIndexPath(list->tableView(), platform::ui::IndexPath { 0, 1 });
    ASSERT_TRUE(list->selectedGroup());
    auto *row
        = qobject_cast<KRTableViewCell *>(list->tableView()->cellForRowAtIndexPath(platform::ui::IndexPath { 0, 1 }));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isForceSelected());

    // An album without photos leaves the library on the next read, and the list has to let go of
    // its selected group with it.
    b->photos.clear();
    store->postChange();
    QCoreApplication::sendPostedEvents();
    store->answerEnumerations();
    EXPECT_FALSE(list->selectedGroup());

    // An empty library: the notice takes the whole width.
    store->albums.clear();
    store->postChange();
    QCoreApplication::sendPostedEvents();
    store->answerEnumerations();
    EXPECT_EQ(list->controllerWidthInColumn(), KRColumnAdditionsHooks::FillWidth);
}

TEST_F(PhotoScreensTest, PostersMadeLaterReachTheRowsWithoutReadingTheStoreAgain)
{
    for (const auto &album : { store->addAlbumWithPhotos(QStringLiteral("a"), 1),
             store->addAlbumWithPhotos(QStringLiteral("b"), 2) })
        for (const auto &photo : std::as_const(album->photos))
            photo->thumbnailReady = false;
    auto library = std::make_shared<KRAssetsLibrary>();
    auto list = std::make_shared<KRAssetsLibraryViewController>(library);
    window->setRootViewController(std::make_shared<KRNavigationController>(list));
    settle();
    // This is the single read of the store; the check for zero pending enumerations further down
    // relies on it being answered here.
    ASSERT_EQ(store->answerEnumerations(), 1);
    window->layoutIfNeeded();
    // Asserted because the loops below would pass without checking anything if no rows were
    // visible.
    ASSERT_EQ(list->tableView()->visibleCells().size(), 2u);
    for (platform::ui::TableViewCell *row : list->tableView()->visibleCells())
        ASSERT_TRUE(row->imageView()->image().image.isNull());

    store->postThumbnailsReady();
    QCoreApplication::sendPostedEvents();
    settle();
    EXPECT_EQ(store->pendingEnumerations(), 0);
    for (platform::ui::TableViewCell *row : list->tableView()->visibleCells())
        EXPECT_FALSE(row->imageView()->image().image.isNull());
}
