/*
 * Checks the row that shows several photos as pages, each with a print info of its own. The row
 * owns these print infos and lends the current one to the page on screen, so a crop or placement
 * outlasts the page that showed it. Pages are made as the scroll offset brings them near, and each
 * one loads its photo through a single-photo holder. Settings, printer changes and failures go
 * through the row, which spreads them over its photos or gathers them into one report. The tests
 * show the row in a window, move the scroll offset by hand and advance a manual clock to finish
 * loads.
 */
#include "Sources/preview/KRPreviewHolderImageListController.h"

#include "MainQueue.h"
#include "PreviewHolderTestSupport.h"
#include "PreviewTestSupport.h"
#include "RecordingAnalytics.h"
#include "TestSupport.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "Sources/preview/KRPreviewHolderImageController.h"
#include "Sources/preview/KRiPadPreviewHolderImageListController.h"
#include "Sources/printconfig/KRiPhonePhotoEditViewController.h"
#include "Sources/ui/KRAlertController.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "documents/DocumentInfos/KRMemoryDocumentInfo.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

#include <QtCore/QThread>

#include <gtest/gtest.h>

namespace {

// A photo of an online album whose large thumbnail the test answers.
class RowOnlinePhoto : public StandInDocumentInfo
{
public:
    std::function<void(const QImage &)> pending;
    // Stays at 0 for a photo whose page has not been made, which shows how far ahead the row
    // loads.
    int requests = 0;
    void loadLargeThumbnailWithCompletionHandler(std::function<void(const QImage &)> handler) override
    {
        ++requests;
        // Keeping the handler leaves the page in its loading state until the test decides how the
        // download ends.
        pending = std::move(handler);
    }
    void answer(const QImage &image)
    {
        // Emptied before the call, so that a retry started from inside the handler can store its
        // own handler without losing it.
        auto handler = std::move(pending);
        pending = nullptr;
        if (handler)
            handler(image);
    }
};

// The photos differ in colour only. Their equal size means that differences between pages come
// from the print infos and not from the pictures.
std::shared_ptr<KRImageDocumentInfo> rowPhoto(QColor color = Qt::darkCyan)
{
    auto document = std::make_shared<KRImageDocumentInfo>();
    document->setUIImage(previewTestPhoto(100, 150, color));
    return document;
}

// A phone window on a manual clock; the row shows in a 300 x 500 frame.
class KRPreviewHolderImageListControllerTest : public ::testing::Test
{
protected:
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
        info = previewTestPrintInfo(QSizeF(600, 800), QRectF(30, 40, 540, 720));
    }
    void TearDown() override
    {
        // The row goes before the window its view was added to, and its pages go with it.
        holder.reset();
        window.reset();
        platform::ui::Animation::finishAll();
        MPImageProcessingManager::setThumbnailOperationFactory(nullptr);
        // The factory test switches to the tablet, and later tests must not inherit that.
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        platform::Device::current().setMainScreen(QSizeF(), 0);
        KRGATracker::setBackend(nullptr);
    }

    void make(const KRDocumentInfoList &documents)
    {
        // Replaces the row of an earlier call, so a test can go through several rows in a loop.
        // The print info passed in serves as a pattern from which the photos' own copies are made.
        holder = std::make_shared<KRPreviewHolderImageListController>(documents, info);
        holder->setDelegate(&record);
    }

    void show()
    {
        auto *view = holder->view();
        view->setFrame(QRectF(0, 0, 300, 500));
        window->addSubview(view);
        // The order matters: this pass gives the scroll view its frame, and the scroll view then
        // lays out its pages within that frame.
        view->layoutIfNeeded();
        holder->scrollView()->layoutSubviews();
    }

    // Runs the page holders' loads until each visible page shows its photo.
    void settlePages()
    {
        // The pages are asked directly, because the delegate hears about the row and not about
        // each page's load. An empty list of pages would count as finished, so show() has to come
        // first.
        ASSERT_TRUE(testsupport::waitUntil([this] {
            clock.advance(std::chrono::milliseconds(100));
            const auto pages = holder->scrollView()->visiblePageViewControllers();
            return std::all_of(pages.begin(), pages.end(), [](const auto &page) {
                const auto photo = std::dynamic_pointer_cast<KRPreviewHolderImageController>(page);
                return photo && !photo->isLoadingThumbnail();
            });
        }));
    }

    void swipeTo(quint64 page)
    {
        // A page is as wide as the 300 point frame, so page 2 starts at offset 600. This holds for
        // the phone row, which has no margins or gaps at this point.
        holder->scrollView()->setContentOffset(QPointF(300.0 * double(page), 0));
        settlePages();
    }

    GBPrinter::Ptr printerWithSerial(const QString &serial)
    {
        // Called twice with one serial, this yields separate but equal printers.
        return GBPrinter::printerWithPrintService(rasterService(serial));
    }

    platform::ScopedManualScheduler clock;
    platform::ui::ScopedAnimationMode mode { platform::ui::Animation::Mode::Immediate };
    std::shared_ptr<testsupport::RecordingAnalytics> analytics = std::make_shared<testsupport::RecordingAnalytics>();
    std::unique_ptr<platform::ui::Window> window;
    GBPrintInfo::Ptr info;
    // The row gets its bare address; being declared earlier, it is destroyed after the row.
    RecordingPreviewHolderDelegate record;
    std::shared_ptr<KRPreviewHolderImageListController> holder;
};

} // namespace

TEST_F(KRPreviewHolderImageListControllerTest, EveryPhotoStartsWithItsOwnCopyOfThePrintInfo)
{
    // Mode, transform and crop all get values other than the defaults, so that the copies can be
    // seen to drop them. A placement made for one photo makes no sense for the others.
    info->setContentMode(1);
    info->setTransform(QTransform::fromScale(2, 2));
    info->setSelectedPhotoArea(QRectF(0.1, 0.1, 0.5, 0.5));
    make({ rowPhoto(), rowPhoto(), rowPhoto() });
    const auto infos = holder->printInfos();
    ASSERT_EQ(infos.size(), 3);
    // Separate objects are essential, as a shared one would let a crop of the first photo appear
    // on the second.
    EXPECT_NE(infos.at(0), infos.at(1));
    for (const auto &copy : infos) {
        EXPECT_EQ(copy->contentMode(), 0u);
        EXPECT_TRUE(copy->transform().isIdentity());
        EXPECT_EQ(copy->selectedPhotoArea(), QRectF(0, 0, 1, 1));
    }
    // The row's print info is that of the current page, here the first, and not the one handed to
    // the constructor.
    EXPECT_EQ(holder->printInfo(), infos.at(0));
    EXPECT_EQ(holder->currentDocumentInfo(), holder->documentInfos().at(0));
    EXPECT_TRUE(holder->isEditingSupported());

    // Without a print info the photo settings are used.
    auto plain = std::make_shared<KRPreviewHolderImageListController>(KRDocumentInfoList { rowPhoto(), rowPhoto() },
        nullptr);
    EXPECT_EQ(plain->printInfo()->originatedPresetCategory(), QStringLiteral("photo"));
}

TEST_F(KRPreviewHolderImageListControllerTest, TheFactoryMakesThePhoneOrTabletRow)
{
    const KRDocumentInfoList photos { rowPhoto(), rowPhoto() };
    auto phone = KRPreviewHolderController::previewHolderControllerWithDocumentInfos(photos, info);
    EXPECT_NE(std::dynamic_pointer_cast<KRPreviewHolderImageListController>(phone), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<KRiPadPreviewHolderImageListController>(phone), nullptr);
    phone->view()->setFrame(QRectF(0, 0, 300, 500));
    phone->view()->layoutIfNeeded();
    auto *phoneRow = std::static_pointer_cast<KRPreviewHolderImageListController>(phone)->scrollView();
    // The phone row fills its view from edge to edge, unlike the tablet row below.
    EXPECT_EQ(phoneRow->frame(), QRectF(0, 0, 300, 500));
    EXPECT_EQ(phone->view()->backgroundColor(), QColor(228, 228, 228));

    // The device kind is read when the factory is called, so the phone row made above is not
    // affected by the switch.
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    auto tablet = KRPreviewHolderController::previewHolderControllerWithDocumentInfos(photos, photos, info);
    auto pad = std::dynamic_pointer_cast<KRiPadPreviewHolderImageListController>(tablet);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->distanceBetweenImages(), 8);
    EXPECT_EQ(pad->imagesOffset(), 40);
    pad->view()->setFrame(QRectF(0, 0, 700, 600));
    // The offset of 40 is taken from both sides, 700 - 2 * 40 = 620. At the top 20 is left free
    // and the row reaches the bottom, 600 - 20 = 580.
    EXPECT_EQ(pad->scrollView()->frame(), QRectF(40, 20, 620, 580));
    EXPECT_EQ(pad->scrollView()->distanceBetweenImages(), 8);
}

TEST_F(KRPreviewHolderImageListControllerTest, ACropSurvivesSwipingAwayAndBackAndTheOtherPhotosKeepTheirs)
{
    make({ rowPhoto(), rowPhoto(Qt::red), rowPhoto(Qt::blue), rowPhoto(Qt::green) });
    show();
    settlePages();
    ASSERT_FALSE(holder->previewImage().isNull());

    auto edit = std::dynamic_pointer_cast<KRiPhonePhotoEditViewController>(holder->editController());
    ASSERT_NE(edit, nullptr);
    auto edited = holder->printInfo()->copyPrintInfo();
    // Given in fractions of the photo: the middle half in both directions. On 100 x 150 pixels
    // that is 50 x 75, starting at (25, 37.5).
    const QRectF crop(0.25, 0.25, 0.5, 0.5);
    edited->setSelectedPhotoArea(crop);
    edited->setContentMode(2);
    // The edit screen hands back its result through the handler. It must reach the row's list and
    // not just the visible page, as the page is released further down.
    edit->completionHandler()(edited, 1.0);
    EXPECT_EQ(holder->printInfos().at(0)->selectedPhotoArea(), crop);
    EXPECT_TRUE(holder->documentInfos().at(0)->isEdited());

    // Far enough that the first page is released, then back.
    const auto firstPage = holder->currentPreviewHolderImageController();
    swipeTo(2);
    EXPECT_EQ(holder->currentPageIndex(), 2u);
    EXPECT_EQ(holder->printInfo(), holder->printInfos().at(2));
    EXPECT_EQ(holder->currentDocumentInfo(), holder->documentInfos().at(2));
    EXPECT_FALSE(holder->scrollView()->visiblePageViewControllers().contains(firstPage));
    swipeTo(0);
    const auto again = holder->currentPreviewHolderImageController();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, firstPage);
    // The new page has no memory of the old one. It finds the crop because it was given the
    // photo's print info from the row's list.
    EXPECT_EQ(again->printInfo()->selectedPhotoArea(), crop);
    for (int other = 1; other < 4; ++other)
        EXPECT_EQ(holder->printInfos().at(other)->selectedPhotoArea(), QRectF(0, 0, 1, 1)) << other;
    EXPECT_EQ(holder->documentInfos().at(0)->imageSelectedArea(), crop);
    EXPECT_FALSE(holder->documentInfos().at(1)->isEdited());
}

TEST_F(KRPreviewHolderImageListControllerTest, ASwipeReportsWhetherTheNewPhotoIsReady)
{
    make({ rowPhoto(), rowPhoto(), rowPhoto() });
    show();
    settlePages();
    // Drops the reports of the first load, so that the next entry comes from the swipe.
    record.calls.clear();
    // The neighbour was loaded with the first page.
    holder->scrollView()->setContentOffset(QPointF(300, 0));
    // The offset was set directly and not through swipeTo(), which would finish the loads and hide
    // the difference between a ready page and a waiting one.
    ASSERT_FALSE(record.calls.isEmpty());
    EXPECT_EQ(record.calls.first(), "didLoad");
    record.calls.clear();
    // The page after it is made only now: printing waits for it.
    holder->scrollView()->setContentOffset(QPointF(600, 0));
    // The clock has not moved since the page was made, so its load cannot have ended and a
    // "didLoad" here would be premature.
    EXPECT_TRUE(record.calls.contains("willLoad"));
    EXPECT_FALSE(record.calls.contains("didLoad"));
}

TEST_F(KRPreviewHolderImageListControllerTest, APrinterChangeResetsEveryPhotosModeAndTheSamePrinterNothing)
{
    const auto first = printerWithSerial("ROW-1");
    info->setPrinter(first);
    make({ rowPhoto(), rowPhoto(), rowPhoto(), rowPhoto() });
    show();
    settlePages();
    // The mode is set on all four photos, including those without a page, because a printer change
    // has to reach them too.
    for (const auto &photo : holder->printInfos())
        photo->setContentMode(2);

    struct Case
    {
        const char *name;
        GBPrinter::Ptr printer;
        quint64 mode;
    };
    // The cases build on each other: the mode 2 set above must survive the first two and is lost
    // in the third. The printer that resets it therefore has to come last.
    const Case cases[] = {
        { "same printer", first, 2 },
        { "an equal printer", printerWithSerial("ROW-1"), 2 },
        { "another printer", printerWithSerial("ROW-2"), 0 },
    };
    for (const auto &c : cases) {
        holder->setPrinter(c.printer);
        for (const auto &photo : holder->printInfos())
            EXPECT_EQ(photo->contentMode(), c.mode) << c.name;
    }
    // Photos off the row must have the new printer as well, or they would print with the old one's
    // settings once swiped to.
    for (const auto &photo : holder->printInfos())
        EXPECT_EQ(photo->printer(), cases[2].printer);
    // The visible photos are placed afresh.
    const auto page = holder->currentPreviewHolderImageController();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->previewView()->editMode(), GBImagePreviewView::EditModeNone);
    // The page and the row must agree on the placement made after the reset.
    EXPECT_TRUE(page->printInfo()->transform() == holder->printInfo()->transform());
}

TEST_F(KRPreviewHolderImageListControllerTest, NewSettingsMoveOnlyTheCurrentPhotosPlacement)
{
    make({ rowPhoto(), rowPhoto(), rowPhoto(), rowPhoto() });
    show();
    settlePages();
    // The last photo, off the row, was placed by the user.
    const auto last = holder->documentInfos().at(3);
    // The edited mark is what separates a user's placement, which is scaled along with the paper,
    // from one that is left for the page to work out.
    last->setEdited(true);
    last->setImageTransform(QTransform::fromTranslate(10, 20));
    // The placement is held by the document and by the print info, and the update has to change
    // both in step.
    holder->printInfos().at(3)->setTransform(QTransform::fromTranslate(10, 20));
    // A crop of its own on another photo, to show that the crop in the new settings does not
    // spread to it.
    holder->printInfos().at(1)->setSelectedPhotoArea(QRectF(0, 0, 0.5, 0.5));

    // Half the printable area: the placed photo off the row shrinks with it.
    auto p = previewTestPrintInfo(QSizeF(300, 400), QRectF(15, 20, 270, 360));
    p->setSelectedPhotoArea(QRectF(0.1, 0.2, 0.3, 0.4));
    // Read before the update, which replaces the page size in these print infos.
    const QRectF oldRect = holder->printInfos().at(3)->pageRect();
    const QRectF newRect = p->copyPrintInfo()->pageRect();
    // The smaller of the two ratios is used, so the scaled placement fits in both directions. If
    // the width shrank to 0.5 and the height to 0.6, the factor would be 0.5.
    const double s = std::min(newRect.width() / oldRect.width(), newRect.height() / oldRect.height());
    // Without a clear change of size the scaling checks below would pass even if nothing had been
    // scaled.
    ASSERT_LT(s, 0.9);
    const QSizeF newPaper = p->copyPrintInfo()->paperSize();
    holder->updateWithPrintInfo(p);
    const auto infos = holder->printInfos();
    EXPECT_EQ(infos.at(0)->selectedPhotoArea(), QRectF(0.1, 0.2, 0.3, 0.4)) << "the current photo";
    EXPECT_EQ(infos.at(1)->selectedPhotoArea(), QRectF(0, 0, 0.5, 0.5));
    EXPECT_EQ(infos.at(2)->selectedPhotoArea(), QRectF(0, 0, 1, 1));
    for (const auto &photo : infos)
        EXPECT_EQ(photo->paperSize(), newPaper);
    // QTransform applies the left factor first, so the offset is scaled too: with a factor of 0.5,
    // (10, 20) becomes (5, 10). The other order would leave the offset unchanged.
    EXPECT_EQ(infos.at(3)->transform(), QTransform::fromTranslate(10, 20) * QTransform::fromScale(s, s));
    EXPECT_EQ(last->imageTransform(), QTransform::fromTranslate(10, 20) * QTransform::fromScale(s, s));
    EXPECT_TRUE(infos.at(2)->transform().isIdentity()) << "not placed by the user";
    // The visible pages show the new paper.
    EXPECT_EQ(holder->currentPreviewHolderImageController()->printInfo()->paperSize(), newPaper);
    holder->updateWithPrintInfo(nullptr);
    // A null print info is ignored, and the list still holds the very same objects.
    EXPECT_EQ(holder->printInfos(), infos);
}

TEST_F(KRPreviewHolderImageListControllerTest, AppliedSettingsSurviveALaterPrinterChange)
{
    info->setPrinter(printerWithSerial("ROW-1"));
    make({ rowPhoto(), rowPhoto() });
    show();
    settlePages();
    // From here until the edit ends the row cannot be scrolled, so the photo being edited stays
    // the current one.
    holder->willStartEditing();
    EXPECT_FALSE(holder->scrollView()->isScrollEnabled());
    holder->printInfo()->setJobName(QStringLiteral("applied"));
    // Success keeps the change and drops the saved state, so there is nothing left to go back to.
    holder->didFinishEditingSuccessfully(true);
    EXPECT_TRUE(holder->scrollView()->isScrollEnabled());
    EXPECT_EQ(holder->savedPrintInfo(), nullptr);

    holder->setPrinter(printerWithSerial("ROW-2"));
    // The printer change must start from the applied settings. If it went back to those the row
    // was made with, the job name would be lost.
    EXPECT_EQ(holder->printInfo()->jobName(), QStringLiteral("applied"));
    EXPECT_EQ(holder->printInfos().at(1)->jobName(), QStringLiteral("applied"));

    // A cancelled edit is reverted.
    holder->willStartEditing();
    holder->printInfo()->setJobName(QStringLiteral("cancelled"));
    holder->didFinishEditingSuccessfully(false);
    // Cancelling returns to the state at the start of this edit, which already has the applied
    // name, and not to the state before the first edit.
    EXPECT_EQ(holder->printInfo()->jobName(), QStringLiteral("applied"));
}

TEST_F(KRPreviewHolderImageListControllerTest, TwoFailedThumbnailsGiveOneAlertAndRetryRetriesBoth)
{
    struct Case
    {
        const char *name;
        bool retry;
    };
    // Both answers to the alert are tried on a fresh row. The fixture is shared, so the record is
    // cleared on each round.
    for (const Case c : { Case { "retry", true }, Case { "cancel", false } }) {
        SCOPED_TRACE(c.name);
        record.calls.clear();
        std::vector<std::shared_ptr<RowOnlinePhoto>> photos;
        KRDocumentInfoList documents;
        for (int i = 0; i < 3; ++i) {
            auto photo = std::make_shared<RowOnlinePhoto>();
            photo->image = true;
            photo->largeThumbnail = true;
            photos.push_back(photo);
            documents << photo;
        }
        make(documents);
        show();
        ASSERT_EQ(photos[0]->requests, 1);
        ASSERT_EQ(photos[1]->requests, 1);
        // Only the first page and its neighbour are made, so the third photo can neither fail nor
        // be retried here.
        EXPECT_EQ(photos[2]->requests, 0) << "off the row";
        photos[0]->answer(QImage());
        photos[1]->answer(QImage());
        clock.advance(std::chrono::milliseconds(500));
        // A page's failure is kept from the delegate, since the row first asks the user whether to
        // retry.
        EXPECT_EQ(record.calls.count("didFail"), 0) << "the page failures stay in the row";

        auto *alert = holder->errorAlertView();
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(alert->isShown());
        EXPECT_EQ(alert->title(), platform::localizedString("cOops"));
        EXPECT_EQ(alert->message(), platform::localizedString("cWeHadProblemDownloading"));
        EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), platform::localizedString("cCancel"));
        EXPECT_EQ(alert->buttonTitleAtIndex(alert->firstOtherButtonIndex()), platform::localizedString("cRetry"));
        int alerts = 0;
        // Counted in the window as well, because errorAlertView() gives only one alert and would
        // not reveal a second one on top of it. Hidden alerts are left out.
        for (auto *child : window->findChildren<platform::ui::AlertView *>())
            alerts += child->isShown() ? 1 : 0;
        EXPECT_EQ(alerts, 1);

        alert->tapButton(c.retry ? alert->firstOtherButtonIndex() : alert->cancelButtonIndex());
        // The row lets go of its alert as soon as a button is tapped, so a later failure can bring
        // up a new one.
        EXPECT_EQ(holder->errorAlertView(), nullptr);
        EXPECT_EQ(photos[0]->requests, c.retry ? 2 : 1);
        // One tap retries both failed photos, not just the current one. Cancel starts no load and
        // asks the delegate to close the preview.
        EXPECT_EQ(photos[1]->requests, c.retry ? 2 : 1);
        EXPECT_EQ(record.calls.contains("shouldClose"), !c.retry);
        // The row is released and running animations are ended before the next round, so that its
        // alert is not mixed up with the one of this round.
        holder.reset();
        platform::ui::Animation::finishAll();
    }
}

TEST_F(KRPreviewHolderImageListControllerTest, AnInvalidPhotoReportsAFailureAfterTheChange)
{
    const auto second = rowPhoto();
    // The row is never shown, so no page exists. The failure has to come from the row watching its
    // documents, and it concerns the second photo, which is not the current one.
    make({ rowPhoto(), second });
    record.calls.clear();
    std::unique_ptr<QThread> worker(QThread::create([second] { second->setUIImage(QImage()); }));
    worker->start();
    worker->wait();
    // The worker has finished, yet nothing is reported until the main thread gets round to it.
    EXPECT_TRUE(record.calls.isEmpty());
    ASSERT_TRUE(testsupport::waitUntil([this] { return record.calls.contains("didFail"); }));
    ASSERT_TRUE(record.failure);
    EXPECT_EQ(record.failure->domain(), QStringLiteral("NSUnknownErrorDomain"));
    EXPECT_EQ(record.failure->code(), -1);

    // A photo becoming valid reports nothing; a released holder hears nothing.
    record.calls.clear();
    second->setUIImage(previewTestPhoto(5, 5, Qt::red));
    second->setUIImage(QImage());
    // The fixture holds the only reference to this row, so one reset destroys it while the two
    // changes are still waiting in the main queue.
    holder.reset();
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_TRUE(record.calls.isEmpty());
}
