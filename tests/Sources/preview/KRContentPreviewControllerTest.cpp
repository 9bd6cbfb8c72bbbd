#include "Sources/preview/KRContentPreviewHolderController.h"
#include "Sources/preview/KRPreviewHolderRemoteDocumentController.h"
#include "Sources/preview/KRUnknownPreviewHolderController.h"

#include "PreviewHolderTestSupport.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"

#include <QtCore/QHash>
#include <QtCore/QtMath>
#include <gtest/gtest.h>

namespace {

// Adds only two records to the real host and overrides nothing, so tests that build it directly
// exercise the host's own behaviour.
class StandInContentPreview : public KRContentPreviewHolderController
{
public:
    using KRContentPreviewHolderController::KRContentPreviewHolderController;
    // Filled in by the maker in SetUp; it stays empty when a test constructs the preview itself.
    QString className;
    int type = -1;
};

// SetUp and TearDown both walk this list, so a name added here is saved, replaced and restored
// together.
const QStringList kStandInPreviewNames = { KRContentPreviewController::iPadComplexClassName,
    KRContentPreviewController::iPhoneComplexClassName, KRContentPreviewController::iPadClassName,
    KRContentPreviewController::iPhoneClassName, KRContentPreviewController::simpleClassName };

// A holder whose update calls the test counts.
class CountingPreviewHolder : public KRUnknownPreviewHolderController
{
public:
    using KRUnknownPreviewHolderController::KRUnknownPreviewHolderController;
    // Compared against an earlier reading instead of a fixed total, because setting up and showing
    // a holder may already have updated it.
    int updates = 0;
    void update() override
    {
        ++updates;
        KRUnknownPreviewHolderController::update();
    }
};

// A holder that counts the appearance calls it gets.
class AppearanceCountingHolder : public KRUnknownPreviewHolderController
{
public:
    using KRUnknownPreviewHolderController::KRUnknownPreviewHolderController;
    // Kept apart from didAppear so that a missing or doubled call shows up in the half where it
    // happened.
    int willAppear = 0;
    int didAppear = 0;
    void viewWillAppear(bool animated) override
    {
        ++willAppear;
        KRUnknownPreviewHolderController::viewWillAppear(animated);
    }
    void viewDidAppear(bool animated) override
    {
        ++didAppear;
        KRUnknownPreviewHolderController::viewDidAppear(animated);
    }
};

// Holder classes are only saved in SetUp and replaced by the tests that need it, while preview
// classes are replaced for every test. Both sets are put back in TearDown.
class KRContentPreviewControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const QString &name :
            { KRPreviewHolderController::SpooledDocumentClassName, KRPreviewHolderController::ImageClassName })
            holdersBefore.insert(name, KRPreviewHolderController::holderClassMaker(name));
        KRPrinterStateSaver::defaultPrinterStateSaver().reset();
        GBPrinter::resetData();
        for (const QString &name : kStandInPreviewNames) {
            registeredBefore.insert(name, KRContentPreviewController::previewClassMaker(name));
            // Each maker holds its own copy of the name, so one lambda serves the whole list and
            // the preview can still tell which entry produced it.
            KRContentPreviewController::registerPreviewClass(name,
                [name](const QList<KRDocumentInfoPtr> &documents, int type,
                    const GBPrintInfo::Ptr &printInfo) -> KRContentPreviewControllerPtr {
                    auto preview = std::make_shared<StandInContentPreview>(documents, printInfo);
                    preview->className = name;
                    preview->type = type;
                    return preview;
                });
        }
    }
    void TearDown() override
    {
        // Classes the library registers itself come back.
        for (const QString &name : kStandInPreviewNames) {
            // A test may already have removed the name, as the fallback check for single documents
            // does, so this also runs for names that are no longer registered.
            KRContentPreviewController::unregisterPreviewClass(name);
            KRContentPreviewController::registerPreviewClass(name, registeredBefore.value(name));
        }
        for (const QString &name :
            { KRPreviewHolderController::SpooledDocumentClassName, KRPreviewHolderController::ImageClassName }) {
            // Runs for both holder names even if the test left them alone; counting holders would
            // otherwise turn up in later tests.
            KRPreviewHolderController::unregisterHolderClass(name);
            KRPreviewHolderController::registerHolderClass(name, holdersBefore.value(name));
        }
        // Drops the test's printer from the shared manager, and the next line leaves the idiom at
        // phone whichever one the test set last.
        GBPrintersManager::defaultManager().setCurrentPrinter(nullptr);
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
    }

    // One name serves as both service name and model, so printers in a test differ by serial and
    // name, such as "SN1" with "Maker Model 1".
    static GBPrinter::Ptr printerNamed(const QString &serial, const QString &name)
    {
        auto service = rasterService(serial);
        service->serviceName = name;
        service->makeAndModel = name;
        return GBPrinter::printerWithPrintService(service);
    }

    QHash<QString, KRContentPreviewController::Maker> registeredBefore;
    QHash<QString, KRPreviewHolderController::Maker> holdersBefore;

    // Call it before the preview sets up its holder. Only the two names saved in SetUp are
    // restored, so any other class name would stay registered after the test.
    static void registerCountingHolder(const QString &className)
    {
        KRPreviewHolderController::registerHolderClass(className, makePreviewHolderMaker<CountingPreviewHolder>());
    }
};

QString previewClassOf(const KRContentPreviewControllerPtr &preview)
{
    const auto standIn = std::dynamic_pointer_cast<StandInContentPreview>(preview);
    return standIn ? standIn->className : QString();
}

} // namespace

// The document count is weighed before the type: one document of type 1 on a phone gives the
// complex class, while two documents of type 1 give the simple one. With several documents the
// idiom matters only for type 0.
TEST_F(KRContentPreviewControllerTest, FactoryChoosesByCountTypeAndIdiom)
{
    using Idiom = platform::Device::UserInterfaceIdiom;
    struct Case
    {
        int documents;
        int type;
        Idiom idiom;
        // Empty where no preview is expected.
        QString className;
    };
    const QList<Case> cases = {
        { 0, 0, Idiom::Phone, {} },
        { 0, 1, Idiom::Pad, {} },
        { 1, 0, Idiom::Pad, KRContentPreviewController::iPadComplexClassName },
        { 1, 1, Idiom::Phone, KRContentPreviewController::iPhoneComplexClassName },
        { 2, 0, Idiom::Pad, KRContentPreviewController::iPadClassName },
        { 2, 0, Idiom::Phone, KRContentPreviewController::iPhoneClassName },
        { 2, 1, Idiom::Pad, KRContentPreviewController::simpleClassName },
        { 3, 2, Idiom::Phone, KRContentPreviewController::simpleClassName },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 documents, type %2, %3")
                .arg(c.documents)
                .arg(c.type)
                .arg(c.idiom == Idiom::Pad ? "tablet" : "phone")
                .toStdString());
        // Set before the factory call, since the idiom decides between the tablet and phone
        // classes.
        platform::Device::current().setUserInterfaceIdiom(c.idiom);
        QList<KRDocumentInfoPtr> documents;
        for (int i = 0; i < c.documents; ++i)
            documents << standInImage();
        EXPECT_EQ(previewClassOf(KRContentPreviewController::contentPreviewWithDocumentInfos(documents, c.type, nullptr)),
            c.className);
    }

    // The simple preview on either idiom, straight from the print preview factory.
    for (const auto idiom : { Idiom::Phone, Idiom::Pad }) {
        platform::Device::current().setUserInterfaceIdiom(idiom);
        // The same single document and type 1 gave the complex class through the content factory
        // on a phone, so this shows that the print factory has no special case for one document.
        EXPECT_EQ(previewClassOf(KRContentPreviewController::printPreviewWithDocumentInfos({ standInImage() }, 1, {})),
            KRContentPreviewController::simpleClassName);
    }
}

TEST_F(KRContentPreviewControllerTest, EntryPointMarksStandaloneDocuments)
{
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
    EXPECT_FALSE(KRContentPreviewController::contentPreviewWithDocumentInfos(QList<KRDocumentInfoPtr> {}));

    const auto single = standInImage();
    EXPECT_EQ(previewClassOf(KRContentPreviewController::contentPreviewWithDocumentInfo(single)),
        KRContentPreviewController::iPhoneComplexClassName);
    // The mark is made on the document itself, so the caller's own pointer shows it.
    EXPECT_TRUE(single->isStandalone());

    const auto first = standInImage();
    const auto second = standInImage();
    // Starting from true proves that the call clears the mark when documents come in a group,
    // instead of merely leaving it unset.
    first->setStandalone(true);
    const auto preview = KRContentPreviewController::contentPreviewWithDocumentInfos({ first, second });
    EXPECT_EQ(previewClassOf(preview), KRContentPreviewController::iPhoneClassName);
    EXPECT_FALSE(first->isStandalone());
    EXPECT_FALSE(second->isStandalone());

    // An unregistered single-document class falls back to the print preview.
    KRContentPreviewController::unregisterPreviewClass(KRContentPreviewController::iPhoneComplexClassName);
    EXPECT_EQ(previewClassOf(KRContentPreviewController::contentPreviewWithDocumentInfo(single)),
        KRContentPreviewController::iPhoneClassName);
    EXPECT_FALSE(preview->rootItem());
}

TEST_F(KRContentPreviewControllerTest, HostFollowsTheCurrentPrinterOnlyWhileVisible)
{
    // Has to precede the preview, whose holder is made from the registered class; the cast below
    // would otherwise give null.
    registerCountingHolder(KRPreviewHolderController::SpooledDocumentClassName);
    auto &manager = GBPrintersManager::defaultManager();
    const auto first = printerNamed("SN1", "Maker Model 1");
    const auto second = printerNamed("SN2", "Maker Model 2");
    manager.setCurrentPrinter(first);

    StandInContentPreview preview({ standInDocument() }, nullptr);
    preview.viewWillAppear(false);
    const auto holder = std::dynamic_pointer_cast<CountingPreviewHolder>(preview.previewHolderController());
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->printer(), first);
    const int updatesWhenShown = holder->updates;

    manager.setCurrentPrinter(second);
    EXPECT_EQ(holder->printer(), second);
    // Only an increase is required, as a change of printer may update the holder more than once.
    // The availability check below expects exactly one more.
    EXPECT_GT(holder->updates, updatesWhenShown);

    // Availability matters only for the current printer.
    int updatesBefore = holder->updates;
    // The first printer stopped being current above, so news about it must leave the count alone;
    // the same call for the second printer must add one.
    preview.printersManagerPrinterAvailabilityDidChange(&manager, first, 0);
    EXPECT_EQ(holder->updates, updatesBefore);
    preview.printersManagerPrinterAvailabilityDidChange(&manager, second, 0);
    EXPECT_EQ(holder->updates, updatesBefore + 1);

    preview.viewWillDisappear(false);
    preview.viewDidDisappear(false);
    // Read after both disappear calls, so updates made while hiding do not count as following the
    // printer.
    const int updatesWhenHidden = holder->updates;
    manager.setCurrentPrinter(first);
    EXPECT_EQ(holder->printer(), second);
    EXPECT_EQ(holder->updates, updatesWhenHidden);

    // Not following: the given printer stays whatever becomes current.
    StandInContentPreview fixed({ standInDocument() }, nullptr);
    // Switched off before the preview appears, so that appearing does not tie it to the current
    // printer. The manager holds the first printer at this point, so the second can only have come
    // from updateWithPrinter.
    fixed.setAutoupdatingPrinter(false);
    fixed.viewWillAppear(false);
    fixed.updateWithPrinter(second);
    const auto fixedHolder = std::dynamic_pointer_cast<CountingPreviewHolder>(fixed.previewHolderController());
    ASSERT_TRUE(fixedHolder);
    updatesBefore = fixedHolder->updates;
    manager.setCurrentPrinter(first);
    EXPECT_EQ(fixedHolder->printer(), second);
    EXPECT_EQ(fixedHolder->updates, updatesBefore);
    fixed.viewDidDisappear(false);
}

TEST_F(KRContentPreviewControllerTest, DocumentTypeChangeRebuildsTheHolderWithTheInitialPrintInfo)
{
    registerCountingHolder(KRPreviewHolderController::SpooledDocumentClassName);
    registerCountingHolder(KRPreviewHolderController::ImageClassName);
    const auto printInfo = std::make_shared<GBPrintInfo>();
    const auto image = standInImage();
    StandInContentPreview preview({ standInDocument(), image }, printInfo);
    // Makes the holder without any appearance call, so the rebuild is tested on a preview that was
    // never shown.
    ASSERT_TRUE(preview.setupPreviewHolder());
    auto old = preview.previewHolderController();
    EXPECT_EQ(old->printInfo(), printInfo);

    // The old holder tells and is released while it is still being called.
    auto *sender = static_cast<KRPreviewHolderControllerBase *>(old.get());
    // Watches without owning. With the local reference dropped on the next line, expiry after the
    // call shows that the host let go of the old holder too; keeping that reference would make the
    // check fail.
    std::weak_ptr<platform::ui::ViewController> watch = old;
    old.reset();
    sender->notifyDocumentTypeDidChange(image);
    EXPECT_TRUE(watch.expired());
    const auto rebuilt = preview.previewHolderController();
    ASSERT_TRUE(rebuilt);
    // The same object must come back, not an equal copy, and both documents must carry over to the
    // new holder.
    EXPECT_EQ(rebuilt->printInfo(), printInfo);
    EXPECT_EQ(rebuilt->numberOfDocuments(), 2);
    EXPECT_EQ(rebuilt->delegate(), &preview);
}

TEST_F(KRContentPreviewControllerTest, AHolderThatTakesOverWhileShownAppearsOnce)
{
    KRPreviewHolderController::registerHolderClass(
        KRPreviewHolderController::SpooledDocumentClassName, makePreviewHolderMaker<AppearanceCountingHolder>());
    // Fetches the holder anew on each call, so after a replacement the numbers belong to the new
    // one and start from zero. The pair of -1 marks a holder of another class and matches no
    // expectation here.
    auto counted = [](const KRContentPreviewHolderController &preview) {
        const auto holder = std::dynamic_pointer_cast<AppearanceCountingHolder>(preview.previewHolderController());
        return holder ? std::make_pair(holder->willAppear, holder->didAppear) : std::make_pair(-1, -1);
    };

    // Shown, hidden, or while the screen is appearing: the holder gets each call once, and only
    // while the screen is shown.
    for (const char *when : { "shown", "hidden" }) {
        SCOPED_TRACE(when);
        StandInContentPreview preview({ standInDocument() }, nullptr);
        preview.viewWillAppear(false);
        preview.viewDidAppear(false);
        ASSERT_EQ(counted(preview), std::make_pair(1, 1));
        // Wrapped in a byte array so that the text is compared and not the two pointers.
        const bool shown = QByteArray(when) == "shown";
        if (!shown) {
            preview.viewWillDisappear(false);
            preview.viewDidDisappear(false);
        }
        auto *sender = static_cast<KRPreviewHolderControllerBase *>(preview.previewHolderController().get());
        sender->notifyDocumentTypeDidChange(nullptr);
        // The new holder did not exist when the preview appeared, so a pair of ones means the host
        // passed both calls on to it. While hidden it must get neither.
        EXPECT_EQ(counted(preview), shown ? std::make_pair(1, 1) : std::make_pair(0, 0));
        // The replacement shows its content: the unknown holder's message.
        EXPECT_EQ(preview.previewHolderController()->isErrorViewInstalled(), shown);
        // The hidden pass has already had its disappear calls.
        if (shown)
            preview.viewDidDisappear(false);
    }

    // A remote document that is already loaded is handed on while the screen appears.
    auto loading = standInDocument("application/pdf");
    // Being remote makes the host choose the remote document holder over the registered counting
    // one, which the cast below confirms.
    loading->remote = true;
    StandInContentPreview preview({ loading }, nullptr);
    ASSERT_TRUE(std::dynamic_pointer_cast<KRPreviewHolderRemoteDocumentController>(preview.setupPreviewHolder()));
    // Set only after the remote holder exists, so the handover falls inside viewWillAppear. The
    // counting holder must then get one call of each kind, with neither lost nor repeated by the
    // viewDidAppear that follows.
    loading->loaded = true;
    preview.viewWillAppear(false);
    preview.viewDidAppear(false);
    EXPECT_EQ(counted(preview), std::make_pair(1, 1));
    preview.viewDidDisappear(false);
}

// Orientations 3 and 4 are quarter turns in opposite directions, and the flag swaps their sign: 4
// gives 90 with it and -90 without. Orientations 1 and 2 ignore the flag.
TEST_F(KRContentPreviewControllerTest, RotationTable)
{
    struct Case
    {
        int device;
        bool upsideDown;
        // Separates a turn of 0 degrees, as for orientation 1, from no answer at all, as for 0, 5
        // and 6.
        std::optional<qreal> degrees;
    };
    const QList<Case> cases = {
        { 4, true, 90 }, { 4, false, -90 }, { 3, true, -90 }, { 3, false, 90 }, { 2, false, 180 }, { 2, true, 180 },
        { 1, false, 0 }, { 1, true, 0 }, { 5, false, std::nullopt }, { 6, false, std::nullopt },
        { 0, false, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.device);
        const auto rotation = KRContentPreviewHolderController::holderRotationForDeviceOrientation(c.device, c.upsideDown);
        // Stops the test on a mismatch, because the expected degrees are dereferenced below
        // whenever a rotation came back.
        ASSERT_EQ(rotation.has_value(), c.degrees.has_value());
        if (rotation) {
            const QTransform expected = QTransform().rotate(*c.degrees);
            // qFuzzyCompare is relative and unsuited to values near zero. Sine and cosine lie
            // between -1 and 1, so adding 2 moves them to between 1 and 3; for 90 degrees m11 is
            // compared as 2 with 2.
            EXPECT_TRUE(qFuzzyCompare(rotation->m11() + 2, expected.m11() + 2));
            EXPECT_TRUE(qFuzzyCompare(rotation->m12() + 2, expected.m12() + 2));
        }
    }
}

TEST_F(KRContentPreviewControllerTest, HolderTurnsWithTheDeviceUnlessDisabled)
{
    registerCountingHolder(KRPreviewHolderController::SpooledDocumentClassName);
    // Lets the transform be read straight after the orientation changes, without waiting for an
    // animation.
    platform::ui::ScopedAnimationMode immediate(platform::ui::Animation::Mode::Immediate);
    auto &application = platform::ui::Application::shared();
    application.setDeviceOrientation(1);

    for (const bool disabled : { false, true }) {
        SCOPED_TRACE(disabled);
        StandInContentPreview preview({ standInDocument() }, nullptr);
        preview.setDisableUIRotation(disabled);
        preview.viewWillAppear(false);
        // Borrowed from the holder, which stays in place for the whole pass because nothing here
        // changes the document type.
        auto *holderView = preview.previewHolderController()->view();
        application.setDeviceOrientation(3);
        const QTransform turned = holderView->transform();
        // Orientation 3 is a quarter turn, so the transform stays the identity exactly when
        // rotation is disabled.
        EXPECT_EQ(turned.isIdentity(), disabled);
        // Face up changes nothing.
        application.setDeviceOrientation(5);
        // Orientation 5 has no rotation in the table above, so the earlier turn must be kept and
        // not reset to upright.
        EXPECT_EQ(holderView->transform(), turned);
        preview.viewDidDisappear(false);
        // Comes after the preview has disappeared, so the next pass starts upright.
        application.setDeviceOrientation(1);
    }
}
