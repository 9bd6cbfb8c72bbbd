/*
 * Checks how a preview holder is chosen for a list of documents and how holders behave once made.
 * The choice goes from the documents to a class name, which also reports a screen to analytics,
 * and from there to the maker registered under that name, with the unknown holder as the fallback.
 * Behaviour common to holders, such as printer changes, edits and overlays, is tested on the
 * unknown holder with a recording delegate. The registry of makers, the analytics backend and the
 * printer data are shared by the whole process, so the fixture prepares them before each test.
 */
#include "Sources/preview/KRUnknownPreviewHolderController.h"

#include "PreviewHolderTestSupport.h"
#include "RecordingAnalytics.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "foundation/KRGATracker.h"
#include "foundation/KRResetAppDataHandler.h"
#include "KRSuggestionViewController.h"
#include "MPProgressViewController.h"
#include "platform/Bundle.h"
#include "platform/ui/View.h"

#include <QtCore/QHash>
#include <gtest/gtest.h>

namespace {

// A holder class the test registers under a factory name, remembering how it was made.
class StandInPreviewHolder : public KRPreviewHolderControllerBase
{
public:
    // The two constructors match the two ways a maker can be called, without and with a separate
    // list of presenting documents.
    StandInPreviewHolder(const KRDocumentInfoList &documents, const GBPrintInfo::Ptr &printInfo)
        : KRPreviewHolderControllerBase(documents, printInfo)
        , madeWithPrintInfo(printInfo != nullptr)
    {
    }
    StandInPreviewHolder(
        const KRDocumentInfoList &documents, const KRDocumentInfoList &presenting, const GBPrintInfo::Ptr &printInfo)
        : KRPreviewHolderControllerBase(documents, presenting, printInfo)
        , madeWithPrintInfo(printInfo != nullptr)
        , presentingCount(int(presenting.size()))
    {
    }
    QString className;
    bool madeWithPrintInfo = false;
    // Stays -1 when the holder was made without a presenting list, so that case can be told from
    // an empty list, which gives 0.
    int presentingCount = -1;
};

// The class names that the choice can return in these tests. SetUp, TearDown and registerStandIns
// all walk this list, so a name left out would be neither cleared, replaced nor restored.
const QStringList kStandInHolderNames = { KRPreviewHolderController::RemoteDocumentClassName,
    KRPreviewHolderController::ImageClassName, KRPreviewHolderController::SpooledDocumentClassName,
    KRPreviewHolderController::ListClassName, KRPreviewHolderController::ImageListClassName };

class KRPreviewHolderControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const QString &name : kStandInHolderNames) {
            // The maker has to be read before the name is unregistered, since afterwards there
            // would be nothing left to put back in TearDown.
            registeredBefore.insert(name, KRPreviewHolderController::holderClassMaker(name));
            KRPreviewHolderController::unregisterHolderClass(name);
        }
        analytics = std::make_shared<testsupport::RecordingAnalytics>();
        KRGATracker::setBackend(analytics);
        // Saved printer state and known printers would otherwise carry over from an earlier test,
        // and several tests here use the same serial numbers.
        KRPrinterStateSaver::defaultPrinterStateSaver().reset();
        GBPrinter::resetData();
    }
    void TearDown() override
    {
        // Classes the library registers itself come back.
        for (const QString &name : kStandInHolderNames) {
            KRPreviewHolderController::unregisterHolderClass(name);
            KRPreviewHolderController::registerHolderClass(name, registeredBefore.value(name));
        }
        KRGATracker::setBackend(nullptr);
    }

    void registerStandIns()
    {
        for (const QString &name : kStandInHolderNames) {
            // The name is captured by value because the maker is called long after this loop has
            // ended.
            KRPreviewHolderController::registerHolderClass(name,
                [name](const KRDocumentInfoList &documents, const std::optional<KRDocumentInfoList> &presenting,
                    const GBPrintInfo::Ptr &printInfo) -> KRPreviewHolderControllerPtr {
                    // The presence of the presenting list, not its length, picks the constructor.
                    auto holder = presenting ? std::make_shared<StandInPreviewHolder>(documents, *presenting, printInfo)
                                             : std::make_shared<StandInPreviewHolder>(documents, printInfo);
                    // All the names produce the same C++ type here, so the name is stored on the
                    // holder to show which maker the factory called.
                    holder->className = name;
                    return holder;
                });
        }
    }

    // The service gets its name and model before the printer is made from it, so the printer never
    // sees it half filled. Tests pass different serials to get different printers.
    static GBPrinter::Ptr printerNamed(const QString &serial, const QString &name)
    {
        auto service = rasterService(serial);
        service->serviceName = name;
        service->makeAndModel = name;
        return GBPrinter::printerWithPrintService(service);
    }

    std::shared_ptr<testsupport::RecordingAnalytics> analytics;
    QHash<QString, KRPreviewHolderController::Maker> registeredBefore;
};

} // namespace

TEST_F(KRPreviewHolderControllerTest, ClassChoiceAndItsScreen)
{
    auto remote = standInImage();
    remote->remote = true;
    auto loadedRemote = standInImage();
    loadedRemote->remote = true;
    loadedRemote->loaded = true;
    auto remoteThumb = standInImage();
    remoteThumb->remote = true;
    remoteThumb->largeThumbnail = true;
    const auto image = standInImage();
    const auto pdf = standInDocument("application/pdf");

    struct Case
    {
        const char *what;
        KRDocumentInfoList documents;
        QString className;
        QStringList screens;
    };
    // Only an empty list and a single remote document that is not loaded report no screen. Among
    // several documents, one that is not an image, or a remote image without a large thumbnail, is
    // enough to turn the image list into the plain list.
    const QList<Case> cases = {
        { "none", {}, {}, {} },
        { "one remote not loaded", { remote }, KRPreviewHolderController::RemoteDocumentClassName, {} },
        { "one remote loaded", { loadedRemote }, KRPreviewHolderController::ImageClassName,
            { "screen /preview/photos" } },
        { "one image", { image }, KRPreviewHolderController::ImageClassName, { "screen /preview/photos" } },
        { "one other", { pdf }, KRPreviewHolderController::SpooledDocumentClassName, { "screen /preview" } },
        { "two images", { image, image }, KRPreviewHolderController::ImageListClassName,
            { "screen /preview/photos" } },
        { "remote without large thumbnail", { image, remote }, KRPreviewHolderController::ListClassName,
            { "screen /preview/multiple" } },
        { "remote with large thumbnail", { image, remoteThumb }, KRPreviewHolderController::ImageListClassName,
            { "screen /preview/photos" } },
        { "image and pdf", { image, pdf }, KRPreviewHolderController::ListClassName, { "screen /preview/multiple" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Choosing a class reports its screen as a side effect, so the lines of the previous case
        // have to go first.
        analytics->clear();
        EXPECT_EQ(KRPreviewHolderController::previewHolderClassForDocumentInfos(c.documents), c.className);
        EXPECT_EQ(analytics->lines(), c.screens);
    }
}

TEST_F(KRPreviewHolderControllerTest, FactoryMakesRegisteredClassesAndFallsBackToTheUnknownHolder)
{
    const auto image = standInImage();
    const auto pdf = standInDocument("application/pdf");
    const auto printInfo = std::make_shared<GBPrintInfo>();

    // Nothing registered: the unknown holder with the same documents and print info.
    auto holder = KRPreviewHolderController::previewHolderControllerWithDocumentInfos({ image }, printInfo);
    ASSERT_TRUE(std::dynamic_pointer_cast<KRUnknownPreviewHolderController>(holder));
    EXPECT_EQ(holder->printInfo(), printInfo);
    EXPECT_EQ(holder->documentInfos(), KRDocumentInfoList({ image }));
    EXPECT_FALSE(holder->canBeOverlapped());

    // No documents: unknown holder with the default everyday print info, nothing reported.
    analytics->clear();
    holder = KRPreviewHolderController::previewHolderControllerWithDocumentInfos({});
    ASSERT_TRUE(std::dynamic_pointer_cast<KRUnknownPreviewHolderController>(holder));
    // A caller that gives no print info still gets a holder with one, here of the category
    // "everyday".
    EXPECT_EQ(holder->printInfo()->originatedPresetCategory(), "everyday");
    EXPECT_TRUE(analytics->lines().isEmpty());

    registerStandIns();
    holder = KRPreviewHolderController::previewHolderControllerWithDocumentInfos({ image, pdf });
    auto standIn = std::dynamic_pointer_cast<StandInPreviewHolder>(holder);
    ASSERT_TRUE(standIn);
    EXPECT_EQ(standIn->className, KRPreviewHolderController::ListClassName);
    // The maker is handed a null print info when the caller gives none. The flag is taken from the
    // constructor argument, before the base class could supply anything.
    EXPECT_FALSE(standIn->madeWithPrintInfo);

    // Presenting documents choose the class: one image out of several gives the image holder.
    holder = KRPreviewHolderController::previewHolderControllerWithDocumentInfos({ image, pdf }, { image }, printInfo);
    standIn = std::dynamic_pointer_cast<StandInPreviewHolder>(holder);
    ASSERT_TRUE(standIn);
    EXPECT_EQ(standIn->className, KRPreviewHolderController::ImageClassName);
    // The image alone was presented and decided the class, yet the holder still has both
    // documents.
    EXPECT_EQ(standIn->presentingCount, 1);
    EXPECT_EQ(standIn->numberOfDocuments(), 2);
    EXPECT_EQ(standIn->printInfo(), printInfo);

    // Presenting nothing: the unknown holder, which keeps the first documents.
    holder = KRPreviewHolderController::previewHolderControllerWithDocumentInfos({ image, pdf }, {}, printInfo);
    ASSERT_TRUE(std::dynamic_pointer_cast<KRUnknownPreviewHolderController>(holder));
    EXPECT_EQ(holder->numberOfDocuments(), 2);

    // Asking by class name has no fallback: an empty name and a name without a maker both give
    // null, unlike the calls above.
    EXPECT_FALSE(KRPreviewHolderController::previewHolderControllerForClass({}, { image }, printInfo));
    EXPECT_FALSE(KRPreviewHolderController::previewHolderControllerForClass("NoSuchHolder", { image }, printInfo));
}

TEST_F(KRPreviewHolderControllerTest, PrinterChangeResetsCopiesWhileUpdateKeepsThem)
{
    const auto first = printerNamed("SN1", "Maker Model 1");
    const auto second = printerNamed("SN2", "Maker Model 2");
    auto printInfo = std::make_shared<GBPrintInfo>();
    printInfo->setPrinter(first);
    auto holder = std::make_shared<KRUnknownPreviewHolderController>(KRDocumentInfoList { standInImage() }, printInfo);
    RecordingPreviewHolderDelegate delegate;
    holder->setDelegate(&delegate);

    // The print info is read through the holder each time, so the checks follow whichever object
    // it holds after a refresh or a printer change.
    holder->printInfo()->setNumberOfCopies(3);
    // Setting the printer that is already set is no change: the 3 copies stay and the delegate
    // hears nothing.
    holder->setPrinter(first);
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_EQ(holder->printInfo()->numberOfCopies(), 3u);

    // A refresh tells the delegate that the attributes changed, even though the number of copies
    // stays at 3.
    holder->update();
    EXPECT_EQ(holder->printInfo()->numberOfCopies(), 3u);
    EXPECT_EQ(delegate.calls, QStringList { "attributes" });

    holder->setPrinter(second);
    EXPECT_EQ(holder->printer(), second);
    // The new printer starts again at one copy, so the 3 chosen for the old printer do not move
    // over.
    EXPECT_EQ(holder->printInfo()->numberOfCopies(), 1u);
    EXPECT_EQ(delegate.calls, QStringList({ "attributes", "attributes" }));
    // The old printer kept what was printed with it.
    EXPECT_TRUE(first->lastUsedPrintInfoForCategory(QString()));
}

TEST_F(KRPreviewHolderControllerTest, EditTransactionAppliesOrReverts)
{
    // Neither documents nor a print info are needed: the holder supplies a print info of its own,
    // and that is what gets edited.
    auto holder = std::make_shared<KRUnknownPreviewHolderController>(KRDocumentInfoList {}, nullptr);
    const auto original = holder->printInfo();

    // A finish without a start is ignored.
    holder->didFinishEditingSuccessfully(false);
    EXPECT_FALSE(holder->isEditing());
    EXPECT_EQ(holder->printInfo(), original);

    holder->willStartEditing();
    ASSERT_TRUE(holder->savedPrintInfo());
    const auto saved = holder->savedPrintInfo();
    // A second start during an open edit must keep the first saved copy. Saving again would turn
    // changes made so far into the state a cancel returns to.
    holder->willStartEditing();
    EXPECT_EQ(holder->savedPrintInfo(), saved);
    holder->printInfo()->setQuality("best");
    // Finishing without success brings back the saved copy, so "best" is lost, and drops the copy,
    // which ends the edit.
    holder->didFinishEditingSuccessfully(false);
    EXPECT_FALSE(holder->isEditing());
    EXPECT_FALSE(holder->savedPrintInfo());
    EXPECT_NE(holder->printInfo()->quality(), "best");

    holder->willStartEditing();
    holder->printInfo()->setQuality("best");
    // Finishing with success keeps the edited values and only discards the saved copy.
    holder->didFinishEditingSuccessfully(true);
    EXPECT_EQ(holder->printInfo()->quality(), "best");
    EXPECT_FALSE(holder->savedPrintInfo());

    // An open edit does not survive a refresh; the refreshed copy is saved again.
    holder->willStartEditing();
    holder->printInfo()->setQuality("draft");
    holder->update();
    // The "draft" of the open edit is gone and the value is back to "best", the one applied by the
    // successful edit above. The edit itself stays open on a new saved copy.
    EXPECT_EQ(holder->printInfo()->quality(), "best");
    ASSERT_TRUE(holder->savedPrintInfo());
    EXPECT_TRUE(holder->isEditing());
}

TEST_F(KRPreviewHolderControllerTest, OrientationFollowsTheDocumentType)
{
    const auto printer = printerNamed("SN1", "Maker Model 1");
    GBPrintInfo landscape;
    landscape.setPrintOrientation(1);
    landscape.setPrintOrientationMode(1);
    // Stored as last used on the printer, so that a holder with this printer has an orientation it
    // could take over.
    printer->savePrintInfoAsLastUsed(landscape);

    struct Case
    {
        QString uti;
        quint64 mode;
        quint64 orientation;
    };
    // Only the HTML document takes over the saved mode 1 and orientation 1. The office types and
    // PDF end at mode 0 and orientation 2 in spite of what the printer remembers.
    const QList<Case> cases = {
        { "application/vnd.openxmlformats-officedocument.wordprocessingml.document", 0, 2 },
        { "application/msword", 0, 2 },
        { "application/vnd.ms-powerpoint", 0, 2 },
        { "application/pdf", 0, 2 },
        { "text/html", 1, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.uti.toStdString());
        // A fresh print info for each case keeps the orientation of one document type from
        // reaching the next. Its printer is the link to the saved settings.
        auto printInfo = std::make_shared<GBPrintInfo>();
        printInfo->setPrinter(printer);
        auto holder = std::make_shared<KRUnknownPreviewHolderController>(
            KRDocumentInfoList { standInDocument(c.uti) }, printInfo);
        holder->setupPrintOrientation();
        EXPECT_EQ(holder->printInfo()->printOrientationMode(), c.mode);
        EXPECT_EQ(holder->printInfo()->printOrientation(), c.orientation);
    }
}

TEST_F(KRPreviewHolderControllerTest, PageCountIsSetOnceAndOnTheSavedCopy)
{
    auto holder = std::make_shared<KRUnknownPreviewHolderController>(KRDocumentInfoList {}, nullptr);
    RecordingPreviewHolderDelegate delegate;
    holder->setDelegate(&delegate);
    // The edit is opened first so that there are two print infos, the current one and the saved
    // one, which both need the count.
    holder->willStartEditing();
    holder->setupDocumentPageCount(4);
    // The same count again is no change, so the delegate is told once and not twice.
    holder->setupDocumentPageCount(4);
    EXPECT_EQ(delegate.calls, QStringList { "attributes" });
    EXPECT_EQ(holder->printInfo()->documentPageCount(), 4u);
    // The count belongs to the document and not to the edit. Without it in the saved copy,
    // cancelling the edit would lose it.
    EXPECT_EQ(holder->savedPrintInfo()->documentPageCount(), 4u);
}

TEST_F(KRPreviewHolderControllerTest, ErrorViewAndProgressOverlayInstallOnce)
{
    auto encrypted = standInDocument("application/pdf");
    encrypted->encrypted = true;
    for (const bool isEncrypted : { true, false }) {
        SCOPED_TRACE(isEncrypted);
        analytics->clear();
        auto holder = std::make_shared<KRUnknownPreviewHolderController>(
            KRDocumentInfoList { isEncrypted ? encrypted : standInDocument() }, nullptr);
        RecordingPreviewHolderDelegate delegate;
        holder->setDelegate(&delegate);
        // Appearing is what installs the error view in this holder; nothing asks for it
        // explicitly.
        holder->viewWillAppear(false);
        ASSERT_TRUE(holder->isErrorViewInstalled());
        EXPECT_EQ(holder->errorStatusController()->header(),
            platform::localizedString(isEncrypted ? "cPasswordProtectedPDF" : "cNoPreviewAvailable"));
        // Only the document that has no preview reports this screen; the password case shows its
        // own header and leaves the screen out.
        EXPECT_EQ(analytics->lines().contains("screen /preview/no-preview-available"), !isEncrypted);
        // Kept to compare addresses: asking for an error view while one is installed has to leave
        // the first one in place, even when it shows the password message.
        auto *shown = holder->errorStatusController();
        holder->installNoPreviewAvailableErrorView();
        EXPECT_EQ(holder->errorStatusController(), shown);
        // One call for the first installation and none for the repeated one. Removing the view
        // adds the second.
        EXPECT_EQ(delegate.calls.count("coachmark"), 1);
        holder->uninstallErrorView();
        EXPECT_FALSE(holder->isErrorViewInstalled());
        EXPECT_EQ(delegate.calls.count("coachmark"), 2);
    }

    auto holder = std::make_shared<KRUnknownPreviewHolderController>(KRDocumentInfoList {}, nullptr);
    // Set before there is an overlay, so the holder has to remember the message and pass it on
    // when the overlay is made. A later change reaches the installed overlay directly.
    holder->setProgressMessage("Loading");
    holder->installProgressFullScreen(false);
    ASSERT_TRUE(holder->isProgressInstalled());
    auto *overlay = holder->progressController();
    EXPECT_EQ(overlay->message(), "Loading");
    // A second request keeps the existing overlay, even though it asks for full screen and the
    // first did not.
    holder->installProgressFullScreen(true);
    EXPECT_EQ(holder->progressController(), overlay);
    holder->setProgressMessage("Almost");
    EXPECT_EQ(overlay->message(), "Almost");
    holder->uninstallProgress();
    EXPECT_FALSE(holder->isProgressInstalled());
}

TEST_F(KRPreviewHolderControllerTest, ResetConsumerAndCoachMarkAndSafeCallbacks)
{
    auto holder = std::make_shared<KRUnknownPreviewHolderController>(
        KRDocumentInfoList { standInImage(), standInImage() }, nullptr);
    // Converted while the holder is alive. After its release the pointer serves only as a value to
    // look for in the list and must not be dereferenced.
    KRResetAppDataConsumer *consumer = holder.get();
    EXPECT_TRUE(KRResetAppDataHandler::resetConsumersList().contains(consumer));
    // The image coach mark needs images throughout: two images give it, while an image with
    // another document gives the document one.
    EXPECT_EQ(holder->coachMarkID(), "KRContentPreviewCoachMarkID_image");
    EXPECT_EQ(KRUnknownPreviewHolderController(KRDocumentInfoList { standInImage(), standInDocument() }, nullptr)
                  .coachMarkID(),
        "KRContentPreviewCoachMarkID_document");

    // The host may release the holder from inside a callback.
    RecordingPreviewHolderDelegate delegate;
    // This drops the only owning pointer while notifyDidChangeContent is still running, so that
    // method has to cope with losing its owner before it returns.
    delegate.onChangeContent = [&holder](KRPreviewHolderController *) { holder.reset(); };
    // The call goes through a plain pointer because the callback empties the shared one.
    auto *raw = holder.get();
    raw->setDelegate(&delegate);
    raw->notifyDidChangeContent();
    EXPECT_FALSE(holder);
    // A released holder must be off the list, or a later reset of the app data would reach a dead
    // object.
    EXPECT_FALSE(KRResetAppDataHandler::resetConsumersList().contains(consumer));
}
