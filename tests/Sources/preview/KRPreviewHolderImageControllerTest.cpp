/*
 * Runs the holder for a single photo through loading, failure, retry, tool changes, printer
 * changes and the phone edit screen. The fixture installs process-wide settings, builds a holder
 * around a shared print info and puts its view in a window, which starts the load. Time moves only
 * when a test advances the manual clock, and a recording delegate notes what the holder reports. A
 * placement lives in three places, the preview view, the print info and the document, so the tests
 * compare these after each step to see which were updated. Expectations on the recorded calls rest
 * on clearing the record between steps.
 */
#include "Sources/preview/KRPreviewHolderImageController.h"

#include "MainQueue.h"
#include "PreviewHolderTestSupport.h"
#include "PreviewTestSupport.h"
#include "RecordingAnalytics.h"
#include "TestSupport.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "KRSuggestionViewController.h"
#include "Sources/printconfig/KRiPhonePhotoEditViewController.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "documents/DocumentInfos/KRMemoryDocumentInfo.h"
#include "foundation/KRGATracker.h"
#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

#include <QtCore/QThread>

#include <gtest/gtest.h>

namespace {

// A default QTransform is the identity, so the zeros have to be spelled out. A holder that shows
// no photo answers with this value, which lets a test tell "no placement" from "placed without
// change".
const QTransform kAllZeroTransform(0, 0, 0, 0, 0, 0);

// A photo of an online album: its large thumbnail is answered by the test.
class OnlinePhotoDocument : public StandInDocumentInfo
{
public:
    // Holds the handler of the unanswered request and is empty when nothing is waiting.
    std::function<void(const QImage &)> pending;
    // Counts the loads asked for, so a test can tell a retry that started a load from one that was
    // ignored.
    int requests = 0;
    // The handler is stored and not called, which keeps the load under way until the test calls
    // answer(). A second request made before that would replace the first handler.
    void loadLargeThumbnailWithCompletionHandler(std::function<void(const QImage &)> handler) override
    {
        ++requests;
        pending = std::move(handler);
    }
    void answer(const QImage &image)
    {
        // The handler is taken out before it runs, because it may ask for another picture and
        // store a new handler in pending. Clearing afterwards would wipe that one. The explicit
        // nullptr is needed since a moved-from std::function has no specified content.
        auto handler = std::move(pending);
        pending = nullptr;
        if (handler)
            handler(image);
    }
};

// The default of 100 x 150 is relied on below: the size checks expect it, and the corner check
// uses 150 as the top of the photo.
std::shared_ptr<KRImageDocumentInfo> imageHolderPhoto(int width = 100, int height = 150)
{
    auto document = std::make_shared<KRImageDocumentInfo>();
    document->setUIImage(previewTestPhoto(width, height, Qt::darkCyan));
    return document;
}

// The two sides are often reached by different chains of multiplication, so their last digits may
// differ and an exact comparison would be too strict. Only the six affine entries are compared;
// the projective column is left out.
bool sameImageHolderTransform(const QTransform &a, const QTransform &b)
{
    const auto near = [](qreal x, qreal y) { return std::abs(x - y) < 1e-6; };
    return near(a.m11(), b.m11()) && near(a.m12(), b.m12()) && near(a.m21(), b.m21()) && near(a.m22(), b.m22())
        && near(a.dx(), b.dx()) && near(a.dy(), b.dy());
}

// A phone window on a manual clock; holders show in a 300 x 500 frame over a 600 x 800 sheet.
class KRPreviewHolderImageControllerTest : public ::testing::Test
{
protected:
    // Device, analytics backend, printer state and thumbnail factory are shared by the whole
    // process, so they are set here before a holder exists and most are put back in TearDown.
    void SetUp() override
    {
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        platform::Device::current().setMainScreen(QSizeF(375, 667), 2);
        KRGATracker::setBackend(analytics);
        KRPrinterStateSaver::defaultPrinterStateSaver().reset();
        GBPrinter::resetData();
        MPImageProcessingManager::setThumbnailOperationFactory(
            [](const KRDocumentInfoPtr &document) -> std::shared_ptr<GBImagePrepareOperation> {
                return std::make_shared<DocumentThumbnailOperation>(document);
            });
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        // The printable area is centred on the sheet: 600 - 2 * 30 = 540 wide and 800 - 2 * 40 =
        // 720 high. The 720 comes back in the corner check of the first test.
        info = previewTestPrintInfo(QSizeF(600, 800), QRectF(30, 40, 540, 720));
    }
    void TearDown() override
    {
        // The test's own local pointers are gone by now, so this drops the references the fixture
        // kept. It comes before the window goes, because the holders' views were added to that
        // window.
        holders.clear();
        window.reset();
        platform::ui::Animation::finishAll();
        // The factory would otherwise stay installed for whichever test of the process runs next.
        MPImageProcessingManager::setThumbnailOperationFactory(nullptr);
        platform::Device::current().setMainScreen(QSizeF(), 0);
        KRGATracker::setBackend(nullptr);
    }

    std::shared_ptr<KRPreviewHolderImageController> makeHolder(const KRDocumentInfoPtr &document)
    {
        auto holder = std::make_shared<KRPreviewHolderImageController>(KRDocumentInfoList { document }, info);
        holder->setDelegate(&record);
        // The fixture keeps a second reference. A test that wants the holder destroyed must clear
        // this list as well as reset its own pointer.
        holders << holder;
        return holder;
    }

    // Loads the holder's view in the window and runs the load to its report.
    void show(KRPreviewHolderImageController &holder)
    {
        // Asking for the view is what starts the load, so a delegate has to be set before this
        // point to hear "willLoad".
        auto *view = holder.view();
        view->setFrame(QRectF(0, 0, 300, 500));
        window->addSubview(view);
        settle();
    }

    void settle()
    {
        // Looks at everything recorded so far: if an earlier load already left "didLoad" or
        // "didFail", this returns at once without moving the clock. Clear record.calls before
        // waiting for a later load. A failed assertion here leaves only this helper, not the
        // calling test.
        ASSERT_TRUE(testsupport::waitUntil([this] {
            // Scheduled work does not run by itself on a manual clock, so each poll moves it on by
            // 100 ms.
            clock.advance(std::chrono::milliseconds(100));
            return record.calls.contains("didLoad") || record.calls.contains("didFail");
        })) << record.calls.join(' ').toStdString();
    }

    // Two calls with the same serial give two different objects that compare as equal, which the
    // printer test depends on.
    GBPrinter::Ptr printerWithSerial(const QString &serial)
    {
        return GBPrinter::printerWithPrintService(rasterService(serial));
    }

    // Members are destroyed in reverse order, so the clock and the animation mode declared first
    // are still in force while the holders and the window go away.
    platform::ScopedManualScheduler clock;
    platform::ui::ScopedAnimationMode mode { platform::ui::Animation::Mode::Immediate };
    std::shared_ptr<testsupport::RecordingAnalytics> analytics = std::make_shared<testsupport::RecordingAnalytics>();
    std::unique_ptr<platform::ui::Window> window;
    GBPrintInfo::Ptr info;
    // Holders are given its bare address. It is declared before the list of holders and so
    // outlives the references held there.
    RecordingPreviewHolderDelegate record;
    QList<std::shared_ptr<KRPreviewHolderImageController>> holders;
};

} // namespace

TEST_F(KRPreviewHolderImageControllerTest, ThePhotoLoadsUnderAnOverlayAndItsPlacementReachesTheDocument)
{
    const auto photo = imageHolderPhoto();
    // A recognisable old value in the document: the load has to replace it, so the later
    // comparison cannot pass on an untouched default.
    photo->setImageTransform(QTransform::fromTranslate(1, 2));
    auto holder = makeHolder(photo);
    EXPECT_TRUE(holder->isEditingSupported());

    // Before the photo is shown there is no placement and nothing to update.
    EXPECT_EQ(holder->previewTransform(), kAllZeroTransform);
    EXPECT_EQ(holder->transform(), kAllZeroTransform);
    EXPECT_EQ(holder->userTransform(), kAllZeroTransform);
    holder->update();
    EXPECT_TRUE(record.calls.isEmpty());
    EXPECT_EQ(holder->editController(), nullptr);

    holder->view()->setFrame(QRectF(0, 0, 300, 500));
    window->addSubview(holder->view());
    // The clock has not moved since the view was asked for, so the load is still open and the
    // overlay can be checked.
    EXPECT_TRUE(holder->isLoadingThumbnail());
    EXPECT_TRUE(holder->isProgressInstalled());
    EXPECT_EQ(holder->progressMessage(), platform::localizedString("cProcessingImageEllipsis"));
    settle();

    EXPECT_EQ(record.calls, QStringList({ "willLoad", "didLoad" }));
    ASSERT_NE(holder->previewView(), nullptr);
    EXPECT_FALSE(holder->isProgressInstalled());
    EXPECT_FALSE(holder->isLoadingThumbnail());
    EXPECT_EQ(holder->currentError(), nullptr);
    EXPECT_FALSE(holder->previewView()->isUserInteractionEnabled());
    EXPECT_EQ(holder->previewView()->frame(), QRectF(0, 0, 300, 500));
    EXPECT_EQ(holder->previewView()->originalImageSize(), QSizeF(100, 150));
    EXPECT_FALSE(holder->previewImage().isNull());
    EXPECT_TRUE(holder->canBeOverlapped());
    // The document takes the print transform of the photo as first placed.
    EXPECT_NE(holder->transform(), kAllZeroTransform);
    EXPECT_TRUE(sameImageHolderTransform(photo->imageTransform(), holder->transform()));
    // previewTransform() is the placement in the preview's own coordinates, while transform() is
    // the one converted for printing. Only the second is written to the document.
    EXPECT_EQ(holder->previewTransform(), holder->previewView()->viewTransform());
    // The print path's frame has y down: the photo's top-left pixel lands where the preview puts its
    // top-left corner, measured from the printable area's top.
    const QPointF placedTopLeft = holder->previewView()->imageTransform().map(QPointF(0, 150));
    // The preview has y up, so the top-left pixel of a photo 150 high is (0, 150) there and (0, 0)
    // here. The x values agree and y is flipped within the printable height: a corner at 700 in
    // the preview prints at 720 - 700 = 20.
    const QPointF printedTopLeft = holder->transform().map(QPointF(0, 0));
    EXPECT_NEAR(printedTopLeft.x(), placedTopLeft.x(), 1e-6);
    EXPECT_NEAR(printedTopLeft.y(), 720 - placedTopLeft.y(), 1e-6);

    // The preview follows the holder view's size.
    holder->view()->setFrame(QRectF(0, 0, 320, 480));
    // Called directly so that the check does not depend on a layout pass being run by the window.
    holder->layoutViews();
    EXPECT_EQ(holder->previewView()->frame(), QRectF(0, 0, 320, 480));
}

TEST_F(KRPreviewHolderImageControllerTest, ASecondLoadWhileLoadingStartsNothingAndLatePicturesAreIgnored)
{
    auto holder = makeHolder(imageHolderPhoto());
    auto *first = holder->view();
    // Makes a second view while the picture is still on its way. The record gains a "didLoad" but
    // no second "willLoad", which shows that no new load began.
    holder->loadView();
    EXPECT_EQ(record.calls, QStringList({ "willLoad", "didLoad" }));
    auto *second = holder->view();
    // The first view is put back before the second is deleted, so the holder does not point at a
    // destroyed view in between.
    holder->setView(first);
    delete second;
    first->setFrame(QRectF(0, 0, 300, 500));
    window->addSubview(first);
    // The "didLoad" recorded above would make settle() return before the real load had ended.
    record.calls.clear();
    settle();
    EXPECT_EQ(record.calls, QStringList({ "didLoad" }));
    auto *preview = holder->previewView();
    ASSERT_NE(preview, nullptr);

    // A picture handed over after the load ended changes nothing.
    record.calls.clear();
    // One usable picture and one empty one: the first must not replace the photo, the second must
    // not bring up the error view. The clock is then moved a full second so that a delayed
    // reaction would show up too.
    holder->imageProcessingManagerDidPrepareThumbnailImage(nullptr, previewTestPhoto(10, 10, Qt::red), {}, QString());
    holder->imageProcessingManagerDidPrepareThumbnailImage(nullptr, QImage(), {}, QString());
    clock.advance(std::chrono::milliseconds(1000));
    EXPECT_TRUE(record.calls.isEmpty());
    EXPECT_EQ(holder->previewView(), preview);
    EXPECT_FALSE(holder->isErrorViewInstalled());
    // A view loaded again reports the content it has.
    holder->loadView();
    // Only the view is made anew. The preview object is the same one as before, so its placement
    // is not lost.
    EXPECT_EQ(record.calls, QStringList({ "didLoad" }));
    EXPECT_EQ(holder->previewView(), preview);
}

TEST_F(KRPreviewHolderImageControllerTest, FailedPicturesShowTheNoPreviewViewWithTheirError)
{
    struct Row
    {
        const char *name;
        bool online;
        bool withFactory;
        QString domain;
        int code;
    };
    // Domain and code show which way the load went wrong. A local photo without a thumbnail gives
    // the general error with -1, whether the maker returned no picture or there was no maker,
    // while an online photo gives the holder's own domain with -2.
    const Row rows[] = {
        { "thumbnail without picture", false, true, "NSUnknownDomain", -1 },
        { "no thumbnail maker installed", false, false, "NSUnknownDomain", -1 },
        { "large thumbnail failed", true, true, "KRImagePreviewHolderErrorDomain", -2 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one fixture, so what the row before recorded is dropped first. Otherwise
        // its "didFail" would end settle() too early.
        record.calls.clear();
        record.failure.reset();
        if (!row.withFactory)
            MPImageProcessingManager::setThumbnailOperationFactory(nullptr);
        std::shared_ptr<KRDocumentInfo> document;
        std::shared_ptr<OnlinePhotoDocument> online;
        if (row.online) {
            online = std::make_shared<OnlinePhotoDocument>();
            // With both flags set the holder asks the document for its large thumbnail, and the
            // test controls when that answer comes.
            online->image = true;
            online->largeThumbnail = true;
            document = online;
        } else {
            document = std::make_shared<KRImageDocumentInfo>(); // no picture at all
        }
        auto holder = makeHolder(document);
        holder->view()->setFrame(QRectF(0, 0, 300, 500));
        // The answer has to follow the call to view(), since that call stores the handler.
        // Answered earlier, it would do nothing and the load would stay open.
        if (online)
            online->answer(QImage());
        settle();
        // The filter keeps names containing "did" and so drops "willLoad". What remains must be a
        // single failure, with no "didLoad" before or after it.
        EXPECT_EQ(record.calls.filter("did"), QStringList({ "didFail" }));
        ASSERT_TRUE(record.failure);
        EXPECT_EQ(record.failure->domain(), row.domain);
        EXPECT_EQ(record.failure->code(), row.code);
        EXPECT_EQ(holder->currentError(), record.failure);
        EXPECT_TRUE(holder->isErrorViewInstalled());
        EXPECT_FALSE(holder->canBeOverlapped());
        EXPECT_FALSE(holder->isProgressInstalled());
        EXPECT_EQ(holder->previewView(), nullptr);
        EXPECT_TRUE(analytics->lines().contains("screen /preview/no-preview-available"));
        // Puts back what a row without a factory took away, so that the rows do not depend on
        // their order.
        MPImageProcessingManager::setThumbnailOperationFactory(
            [](const KRDocumentInfoPtr &d) { return std::make_shared<DocumentThumbnailOperation>(d); });
    }
}

TEST_F(KRPreviewHolderImageControllerTest, AnOnlinePhotoIsRetriedOnceItsLoadHasEnded)
{
    auto online = std::make_shared<OnlinePhotoDocument>();
    online->image = true;
    online->largeThumbnail = true;
    auto holder = makeHolder(online);
    holder->view()->setFrame(QRectF(0, 0, 300, 500));
    window->addSubview(holder->view());
    // Loading the view has made the first request. The count must stay at 1 through the retry
    // below, because a retry is ignored while a load is open.
    EXPECT_EQ(online->requests, 1);
    holder->retryLoadingThumbnail(); // under way
    EXPECT_EQ(online->requests, 1);
    // An empty image counts as a failed download, and only after it does a retry have something to
    // do.
    online->answer(QImage());
    settle();
    ASSERT_TRUE(holder->isErrorViewInstalled());

    // The old "didFail" must go, or settle() would return before the retried load had reported.
    record.calls.clear();
    holder->retryLoadingThumbnail();
    // The new request goes out at once, and the error with its view is removed when the retry
    // starts, not when the new picture arrives.
    EXPECT_EQ(online->requests, 2);
    EXPECT_FALSE(holder->isErrorViewInstalled());
    EXPECT_EQ(holder->currentError(), nullptr);
    online->answer(previewTestPhoto(100, 150, Qt::darkCyan));
    settle();
    EXPECT_EQ(record.calls.filter("Load"), QStringList({ "willLoad", "didLoad" }));
    EXPECT_NE(holder->previewView(), nullptr);
    EXPECT_TRUE(holder->canBeOverlapped());
    // Without its own size the photo is as large as its picture.
    EXPECT_EQ(holder->previewView()->originalImageSize(), QSizeF(100, 150));
}

TEST_F(KRPreviewHolderImageControllerTest, ADocumentThatBecomesInvalidIsReplacedByTheNoPreviewView)
{
    const auto photo = imageHolderPhoto();
    auto holder = makeHolder(photo);
    show(*holder);
    ASSERT_FALSE(holder->previewImage().isNull());
    record.calls.clear();

    // The change comes from another thread and is handled on the main one.
    std::unique_ptr<QThread> worker(QThread::create([photo] { photo->setUIImage(QImage()); }));
    worker->start();
    worker->wait();
    EXPECT_TRUE(record.calls.isEmpty());
    ASSERT_TRUE(testsupport::flushMainQueue());
    ASSERT_TRUE(testsupport::waitUntil([this] { return record.calls.contains("didFail"); }));
    EXPECT_TRUE(holder->isErrorViewInstalled());
    ASSERT_TRUE(holder->currentError());
    // This domain differs from the "NSUnknownDomain" of a failed load. The two strings tell a
    // document that turned invalid from a picture that could not be made, so they must not be
    // merged.
    EXPECT_EQ(holder->currentError()->domain(), QStringLiteral("NSUnknownErrorDomain"));
    EXPECT_EQ(holder->currentError()->code(), -1);
    EXPECT_EQ(record.failure, holder->currentError());
    EXPECT_TRUE(holder->previewImage().isNull());

    // Becoming valid again reports nothing; a holder that is gone hears nothing.
    record.calls.clear();
    photo->setUIImage(previewTestPhoto(10, 10, Qt::red));
    // The holder is still alive at this moment, so the empty record at the end also shows that a
    // change made on the main thread is handled later, from the queue.
    photo->setUIImage(QImage());
    // Both references have to go before the queue is flushed. The waiting notice then runs without
    // a holder and must not reach the delegate.
    holders.clear();
    holder.reset();
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_TRUE(record.calls.isEmpty());
}

TEST_F(KRPreviewHolderImageControllerTest, LeavingTheMoveOrResizeToolCommitsThePlacement)
{
    const auto photo = imageHolderPhoto();
    auto holder = makeHolder(photo);
    show(*holder);
    auto *preview = holder->previewView();
    // Two starting points in different coordinates: the print info keeps the preview's placement,
    // the document the one converted for printing.
    const QTransform placedFirst = info->transform();
    const QTransform documentFirst = photo->imageTransform();

    holder->setEditMode(GBImagePreviewView::EditModeMove);
    EXPECT_TRUE(preview->isUserInteractionEnabled());
    EXPECT_TRUE(preview->isExclusiveTouch());
    EXPECT_EQ(holder->editMode(), int(GBImagePreviewView::EditModeMove));
    // Takes the part of a finger dragging the photo. It changes the image view alone, so whatever
    // reaches the print info later was carried there by the holder.
    preview->imageView().setTransform(QTransform::fromTranslate(20, 10));

    // Moving to the resize tool directly commits nothing.
    holder->setEditMode(GBImagePreviewView::EditModeResize);
    EXPECT_TRUE(preview->isUserInteractionEnabled());
    EXPECT_EQ(info->transform(), placedFirst);
    EXPECT_EQ(photo->imageTransform(), documentFirst);
    // The mode is custom here although the print info still has its old transform, so this mode
    // alone does not tell that a placement was committed.
    EXPECT_EQ(info->contentMode(), quint64(GBImagePreviewView::ContentModeCustom));

    // Leaving the tools is the step that commits: the view's transform goes to the print info, its
    // converted form to the document, and the document is marked as edited.
    holder->setEditMode(GBImagePreviewView::EditModeNone);
    EXPECT_FALSE(preview->isUserInteractionEnabled());
    EXPECT_FALSE(preview->isExclusiveTouch());
    EXPECT_EQ(holder->editMode(), int(GBImagePreviewView::EditModeNone));
    EXPECT_EQ(info->transform(), QTransform::fromTranslate(20, 10));
    EXPECT_EQ(holder->previewTransform(), QTransform::fromTranslate(20, 10));
    EXPECT_TRUE(sameImageHolderTransform(photo->imageTransform(), holder->transform()));
    EXPECT_NE(photo->imageTransform(), documentFirst);
    EXPECT_TRUE(photo->isEdited());
    // The selected area is given in fractions of the photo, so this is the whole of it. Moving the
    // photo does not crop it.
    EXPECT_EQ(photo->imageSelectedArea(), QRectF(0, 0, 1, 1));

    // The tools that place the photo themselves take no fingers.
    for (const int tool : { int(GBImagePreviewView::EditModeOriginalSize), int(GBImagePreviewView::EditModeFit) }) {
        holder->setEditMode(tool);
        EXPECT_FALSE(preview->isUserInteractionEnabled()) << tool;
    }
}

TEST_F(KRPreviewHolderImageControllerTest, APrinterOfTheSameIdentityKeepsThePlacementAnotherResetsIt)
{
    const auto first = printerWithSerial("SN-1");
    info->setPrinter(first);
    const auto photo = imageHolderPhoto();
    auto holder = makeHolder(photo);
    show(*holder);
    holder->setEditMode(GBImagePreviewView::EditModeResize);
    holder->previewView()->imageView().setTransform(QTransform::fromTranslate(20, 10));
    holder->setEditMode(GBImagePreviewView::EditModeNone);
    // The checks below only mean something if there is a user's placement that could be lost.
    ASSERT_EQ(info->contentMode(), quint64(GBImagePreviewView::ContentModeCustom));

    // The very same printer object changes nothing at all.
    record.calls.clear();
    holder->setPrinter(first);
    EXPECT_TRUE(record.calls.isEmpty());

    const auto sameIdentity = printerWithSerial("SN-1");
    ASSERT_NE(sameIdentity, first);
    ASSERT_TRUE(sameIdentity->isEqual(*first));
    holder->setPrinter(sameIdentity);
    // The equal printer's object is taken over even though the placement stays. What decides about
    // the placement is isEqual(), not the address.
    EXPECT_EQ(holder->printer(), sameIdentity);
    EXPECT_EQ(holder->previewTransform(), QTransform::fromTranslate(20, 10));
    EXPECT_EQ(info->contentMode(), quint64(GBImagePreviewView::ContentModeCustom));

    holder->setPrinter(printerWithSerial("SN-2"));
    EXPECT_NE(info->contentMode(), quint64(GBImagePreviewView::ContentModeCustom));
    EXPECT_NE(holder->previewTransform(), QTransform::fromTranslate(20, 10));
    // The reset is not to an empty transform but to the one the preview works out for filling the
    // page, as at a first load.
    EXPECT_EQ(holder->previewTransform(),
        holder->previewView()->initialTransformForContentMode(GBImagePreviewView::ContentModeFill));
    EXPECT_TRUE(sameImageHolderTransform(photo->imageTransform(), holder->transform()));
    // The document got a new transform, but the holder chose it and not the user, so the edited
    // mark is taken back.
    EXPECT_FALSE(photo->isEdited());
}

TEST_F(KRPreviewHolderImageControllerTest, ThePhoneEditScreenCarriesItsPlacementBackAtTheHoldersScale)
{
    const auto photo = imageHolderPhoto();
    auto holder = makeHolder(photo);
    show(*holder);
    const double factor = holder->previewView()->viewScaleFactor();
    ASSERT_GT(factor, 0);

    const auto edit = std::dynamic_pointer_cast<KRiPhonePhotoEditViewController>(holder->editController());
    ASSERT_TRUE(edit);
    EXPECT_DOUBLE_EQ(edit->originalViewScaleFactor(), factor);
    // The screen edits a copy.
    ASSERT_TRUE(edit->printInfo());
    // Changes made on the edit screen must not show in the holder before the completion handler
    // hands them over.
    EXPECT_NE(edit->printInfo(), info);

    // A placement made where a screen point stands for about half as many page points moves about half as
    // far here.
    auto edited = info->copyPrintInfo();
    edited->setContentMode(GBImagePreviewView::ContentModeCustom);
    edited->setSelectedPhotoArea(QRectF(0, 0, 1, 1));
    edited->setTransform(QTransform(1.5, 0, 0, 1.5, 10, 4));
    ASSERT_TRUE(edit->completionHandler());
    edit->completionHandler()(edited, factor / 2);
    // The factor is read again after the handler ran, since the new placement may shift it a
    // little; hence the 0.02 of room. With k = 0.5 the offset (10, 4) becomes (5, 2), while the
    // scale of 1.5 is a plain ratio and stays as it is.
    const double k = factor / 2 / holder->previewView()->viewScaleFactor();
    EXPECT_NEAR(k, 0.5, 0.02);
    EXPECT_TRUE(sameImageHolderTransform(holder->previewTransform(), QTransform(1.5, 0, 0, 1.5, 10 * k, 4 * k)));
    EXPECT_TRUE(sameImageHolderTransform(info->transform(), QTransform(1.5, 0, 0, 1.5, 10 * k, 4 * k)));
    EXPECT_TRUE(sameImageHolderTransform(photo->imageTransform(), holder->transform()));
    EXPECT_TRUE(photo->isEdited());

    // A screen that outlives its holder leaves it alone.
    holders.clear();
    holder.reset();
    // The test still owns the screen, so its handler can be called after the holder is destroyed.
    // The handler must therefore neither keep the holder alive nor use it unchecked.
    edit->completionHandler()(edited, factor);
}

TEST_F(KRPreviewHolderImageControllerTest, AppliedAndResetPrintInfosAreSharedWithThePreview)
{
    const auto printer = printerWithSerial("SN-1");
    info->setPrinter(printer);
    auto holder = makeHolder(imageHolderPhoto());
    show(*holder);

    auto applied = info->copyPrintInfo();
    holder->applyPrintInfo(applied);
    EXPECT_EQ(holder->printInfo(), applied);
    // The same object is expected, not an equal copy: a placement written by the one must be seen
    // by the other.
    EXPECT_EQ(holder->previewView()->printInfo(), applied);
    EXPECT_EQ(holder->savedPrintInfo(), nullptr);

    // The reset brings in a new print info, so the preview has to be pointed to it as well. The
    // printer is carried over from the old one.
    holder->resetData();
    EXPECT_NE(holder->printInfo(), applied);
    EXPECT_EQ(holder->previewView()->printInfo(), holder->printInfo());
    EXPECT_EQ(holder->printer(), printer);

    // Without a print info of its own a holder starts from the photo defaults.
    KRPreviewHolderImageController plain({ imageHolderPhoto() }, nullptr);
    const auto photoDefaults = GBPrintInfo::defaultPhotoProfilePrintInfo();
    EXPECT_EQ(plain.printInfo()->originatedPresetCategory(), photoDefaults->originatedPresetCategory());
    EXPECT_EQ(plain.printInfo()->paper(), photoDefaults->paper());
    EXPECT_EQ(plain.printInfo()->contentMode(), 0u);
}

TEST_F(KRPreviewHolderImageControllerTest, TheFactoryMakesThisHolderForOnePhoto)
{
    // No print info is passed, and the number of documents decides the kind of holder: a single
    // photo gets this one, several get a row.
    const auto holder = KRPreviewHolderController::previewHolderControllerWithDocumentInfos({ imageHolderPhoto() });
    EXPECT_TRUE(std::dynamic_pointer_cast<KRPreviewHolderImageController>(holder));
}
