// Road 4 for the notes service and the social network's photos: signed in through the screens
// against their stand-ins, a notebook's note and an album's photo, printed.
#include "CloudStorageRoad.h"

#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookAlbumTableViewCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace {

using cloudroad::RoadCloudStorageTest;
namespace trycontent = testsupport::trycontent;

// The notes service: its sign-in comes back through the application's own callback scheme; the
// notebook, the note, and the note printed (its heading and list in ink).
TEST_F(RoadCloudStorageTest, NotesSignInNotebookNotePrinted)
{
    testsupport::NoteStoreStandIn standIn;
    trycontent::fill(standIn);
    pointAt(standIn.defaults());
    installBrowser(standIn.signInPage());
    walk(QStringLiteral("Evernote"), QStringLiteral("ROAD-04-notes"), { trycontent::NotebookName, trycontent::NoteTitle },
        [](const QImage &page) {
            const QImage top = page.copy(0, 0, page.width(), page.height() / 3);
            EXPECT_GT(testsupport::inkShare(top), 0.002);
        },
        [&] {
            // The note opens in a page of its own, whose Print leads to the preview.
            ASSERT_TRUE(waitForShown(QStringLiteral("1 of 1"), 30000)) << qPrintable(shownTextsJoined());
            // Print is on once the note's body has loaded.
            ASSERT_TRUE(testsupport::waitUntil([&] {
                auto *print = qobject_cast<platform::ui::Button *>(barItem(false, 0));
                return print && print->isEnabled();
            }, 30000)) << qPrintable(shownTextsJoined());
            // The engine draws the body a moment after it has loaded: the shot waits for its ink.
            ASSERT_TRUE(shotWithWebViewInk(QStringLiteral("05-note"))) << "the note's body is not drawn";
            ASSERT_NO_FATAL_FAILURE(tapRightBarItem(0));
        });
}

// The social network's photos: the album, its first photo, printed (the warm sky over the blue
// harbour).
TEST_F(RoadCloudStorageTest, SocialNetworkSignInAlbumPhotoPrinted)
{
    testsupport::SocialGraphStandIn standIn;
    trycontent::fill(standIn, [](int width, int height, const QString &) {
        QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
        image.fill(QColor(220, 120, 40));
        QPainter(&image).fillRect(0, height / 2, width, height - height / 2, QColor(30, 80, 200));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    });
    pointAt(standIn.defaults());
    installBrowser(standIn.signInPage());
    walk(QStringLiteral("Facebook"), QStringLiteral("ROAD-04-social"), { trycontent::AlbumName },
        [](const QImage &page) {
            qint64 warm = 0, blue = 0;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x) {
                    const QColor c = page.pixelColor(x, y);
                    warm += c.red() - c.blue() > 80 ? 1 : 0;
                    blue += c.blue() - c.red() > 80 ? 1 : 0;
                }
            const double pixels = double(page.width()) * page.height();
            EXPECT_GT(warm / pixels, 0.1);
            EXPECT_GT(blue / pixels, 0.1);
        },
        [&] {
            // The album is shot once its thumbnails have come.
            ASSERT_TRUE(testsupport::waitUntil([&] {
                int shown = 0;
                for (auto *photo : window().findChildren<KRFacebookPhotoView *>()) {
                    if (!isShown(photo))
                        continue;
                    if (!photo->hasThumbnailLoaded())
                        return false;
                    ++shown;
                }
                return shown > 0;
            }, 30000)) << qPrintable(shownTextsJoined());
            shot(QStringLiteral("04-album"));
            // Back on the album list, the listed album shows its cover (its last photo); then
            // the album again, and its first photo.
            ASSERT_NO_FATAL_FAILURE(tapBack());
            ASSERT_TRUE(testsupport::waitUntil([&] {
                for (auto *cell : window().findChildren<KRFacebookAlbumTableViewCell *>())
                    if (isShown(cell) && isShown(cell->imageView()) && !cell->imageView()->image().image.isNull())
                        return true;
                return false;
            }, 30000)) << (shot(QStringLiteral("failed")), qPrintable(shownTextsJoined()));
            shot(QStringLiteral("04-albums-cover"));
            ASSERT_TRUE(waitForRow(trycontent::AlbumName)) << qPrintable(shownTextsJoined());
            tapText(rowText(trycontent::AlbumName));
            ASSERT_NO_FATAL_FAILURE(tapFirstPhoto());
        });
}

} // namespace
