/*
 * Builds a photo edit view through the maker registered on KRPhotoEditPreviewView and checks that
 * it is a GBPhotoEditPreviewView holding the image size and DPI passed in. It then follows a load
 * report from the base view's delegate slot to the editor's delegate, and checks that clearing the
 * editor's delegate empties that slot too.
 */
#include "PreviewTestSupport.h"

#include "Sources/preview/GBPhotoEditPreviewView.h"
#include "Sources/printconfig/KRiPhonePhotoEditViewController.h"
#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

class PhotoEditLoadRecord : public KRPhotoEditPreviewViewDelegate
{
public:
    void imageLoadingDidComplete(KRPhotoEditPreviewView *view) override { loaded << view; }
    QList<KRPhotoEditPreviewView *> loaded;
};

} // namespace

TEST(GBPhotoEditPreviewViewTest, PhotoEditorGetsTheRegisteredPhotoViewAndItsLoadReport)
{
    platform::ScopedManualScheduler clock;
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
    platform::Device::current().setMainScreen(QSizeF(375, 667), 2);
    ASSERT_TRUE(KRPhotoEditPreviewView::maker());
    QImage photo(60, 40, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    auto info = previewTestPrintInfo(QSizeF(600, 800), QRectF(30, 40, 540, 720));
    std::unique_ptr<KRPhotoEditPreviewView> made(
        KRPhotoEditPreviewView::maker()(photo, QSizeF(600, 400), info, QSizeF(300, 300)));
    auto *view = dynamic_cast<GBPhotoEditPreviewView *>(made.get());
    ASSERT_TRUE(view);
    EXPECT_EQ(made->view(), view);
    EXPECT_EQ(view->originalImageSize(), QSizeF(600, 400));
    EXPECT_EQ(view->DPI(), QSizeF(300, 300));
    PhotoEditLoadRecord record;
    made->setDelegate(&record);
    ASSERT_TRUE(view->GBImagePreviewView::delegate());
    // The report is sent by hand through whatever setDelegate() put into the base class's slot, so
    // the test waits for no real image load.
    view->GBImagePreviewView::delegate()->imageLoadingDidComplete(view);
    EXPECT_EQ(record.loaded, QList<KRPhotoEditPreviewView *>({ made.get() }));
    made->setDelegate(nullptr);
    EXPECT_FALSE(view->GBImagePreviewView::delegate());
    made->setEditMode(GBImagePreviewView::EditModeMove);
    EXPECT_EQ(made->editMode(), int(GBImagePreviewView::EditModeMove));
    made.reset();
    // The view goes first, then the screen set at the top is replaced by an empty one, because the
    // device object is shared with other tests.
    platform::Device::current().setMainScreen(QSizeF(), 0);
}
