/*
 * Drives a content source through documents handed over by another program and checks what it puts
 * on screen, what it lets go of and which files remain. Each test's fixture obtains the source
 * from the registry and attaches a recording listener; open() then hands over a file, and settle()
 * lets the resulting work finish before the state is read. On a phone the root controller presents
 * the preview in a navigation controller, while on a tablet the source asks its listener to
 * present a column controller. Checks placed before settle() are deliberate: they catch a
 * transition still running or demand an immediate effect.
 */
#include "KRIntentContentSource.h"
#include "IntentTestSupport.h"
#include "KRIntentSuggestionViewController.h"

#include "MainQueue.h"

#include "Sources/jobs/KRPrintProgressController.h"
#include "Sources/shell/KRContentSourcesRegistry.h"
#include "Sources/shell/KRPrintJobProgressNotifications.h"
#include "Sources/ui/KRAlertController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "foundation/NumberExtension.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/ImageView.h"

#include <QtCore/QFileInfo>

namespace {

using namespace intenttest;

// Records what the source asks of the home screen that holds it.
struct SourceListener : KRContentSourceDelegate
{
    // Strong references: a controller handed over here stays alive until the fixture is destroyed,
    // even after the source has dropped it.
    std::vector<std::shared_ptr<platform::ui::ViewController>> presented;
    int dismissals = 0;
    void contentSourceWantToPresentViewController(
        KRContentSource *, const std::shared_ptr<platform::ui::ViewController> &controller) override
    {
        presented.push_back(controller);
    }
    void contentSourceWantModalAndPopoverControllersDismissal(KRContentSource *) override { ++dismissals; }
};

class IntentContentSourceTest : public IntentFixture
{
protected:
    void SetUp() override
    {
        IntentFixture::SetUp();
        // Created by class name, as a registry user would, then cast down because the tests read
        // accessors of the concrete class.
        source = std::dynamic_pointer_cast<KRIntentContentSource>(
            KRContentSourcesRegistry::newContentSource(KRIntentContentSource::ClassName));
        // A fatal failure here skips the test body, but GoogleTest still calls TearDown(), which
        // is why that checks the pointer before using it.
        ASSERT_NE(source, nullptr);
        source->addDelegate(&listener);
    }
    void TearDown() override
    {
        // The source was given the listener's plain address, so it is detached while both objects
        // exist, and the source is released before the base fixture is taken down.
        if (source)
            source->removeDelegate(&listener);
        source.reset();
        IntentFixture::TearDown();
    }
    std::shared_ptr<KRIntentContentSource> source;
    SourceListener listener;
};

// The source can be created by name yet offers no cell and reports itself unavailable, so
// registration alone must not make it appear as a choice.
TEST_F(IntentContentSourceTest, RegisteredButNeverListed)
{
    EXPECT_TRUE(KRContentSourcesRegistry::registeredContentSources().contains(KRIntentContentSource::ClassName));
    EXPECT_FALSE(source->isAvailable());
    EXPECT_EQ(source->contentCell(), nullptr);
}

TEST_F(IntentContentSourceTest, PhoneUserOpensAReportPrintsItAndReturnsHome)
{
    // The home screen with a screen pushed on it, as when the user left it for another program.
    auto home = std::make_shared<KRNavigationController>(std::make_shared<KRViewController>());
    root->addChildViewController(home);
    root->view()->addSubview(home->view());
    // Makes the stack two controllers deep, so the count of 1 after the successful print proves a
    // return to the first screen; without this push it would hold anyway.
    home->pushViewController(std::make_shared<KRViewController>(), false);
    settle();

    const QString report = userFile(QStringLiteral("report.pdf"));
    ASSERT_TRUE(open(report));
    settle();

    // This shared pointer keeps the preview alive by itself, so it has to be reset before the test
    // can tell whether everyone else released it.
    auto preview = source->previewController();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->source(), QStringLiteral("Print intent"));
    EXPECT_EQ(preview->delegate(), source.get());
    // A plain pointer that doesn't own the holder: it may be used while the source still keeps the
    // holder, hence not after the successful print.
    auto *holder = dynamic_cast<KRNavigationController *>(source->previewControllerHolder().get());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->viewControllers().front(), preview);
    EXPECT_EQ(holder->presentingViewController(), root.get());
    EXPECT_TRUE(screenReported(QStringLiteral("/intent")));
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("var 4=Intent")));
    EXPECT_EQ(source->intentViewController(), nullptr);
    // The user's file stays; the preview shows a copy of it.
    EXPECT_TRUE(QFileInfo::exists(report));
    EXPECT_EQ(copiedNames(), QStringList { QStringLiteral("report.pdf") });
    ASSERT_EQ(preview->documentInfos().size(), 1);
    // Canonical paths on both sides keep symbolic links from spoiling the comparison, and the
    // trailing slash stops a sibling such as "copies2" from matching the prefix "copies".
    EXPECT_TRUE(QFileInfo(preview->documentInfos().constFirst()->file()->path())
                    .canonicalFilePath()
                    .startsWith(QDir(copies).canonicalPath() + "/"));

    // A failed print leaves the preview open.
    auto &center = platform::NotificationCenter::defaultCenter();
    center.postNotificationName(KRPrintJobProgressDidFinishNotification, nullptr,
        { { KRPrintJobProgressDidFinishNotificationSuccessKey, false } });
    settle();
    EXPECT_EQ(source->previewController(), preview);
    EXPECT_EQ(holder->presentingViewController(), root.get());

    // A print that succeeded closes it and brings the home screen back to its first screen.
    std::weak_ptr<KRContentPreviewController> gone = preview;
    preview.reset();
    center.postNotificationName(KRPrintJobProgressDidFinishNotification, nullptr,
        { { KRPrintJobProgressDidFinishNotificationSuccessKey, true } });
    settle();
    settle();
    EXPECT_EQ(source->previewController(), nullptr);
    EXPECT_EQ(source->previewControllerHolder(), nullptr);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(home->viewControllers().size(), 1u);
    // With the preview gone, so is the copy; the user's file is still there.
    testsupport::flushMainQueue();
    EXPECT_TRUE(gone.expired());
    // Polled rather than checked once, since the file may disappear a little later than the
    // preview that used it.
    EXPECT_TRUE(testsupport::waitUntil([&] { return copiedNames().isEmpty(); }));
    EXPECT_TRUE(QFileInfo::exists(report));
}

TEST_F(IntentContentSourceTest, PhoneSecondDocumentReplacesThePreviewWithoutAnimation)
{
    ASSERT_TRUE(open(userFile(QStringLiteral("report.pdf"))));
    // The first one slides in.
    ASSERT_NE(source->previewControllerHolder(), nullptr);
    // Must be read before settle(), which would let the slide-in finish and turn this false.
    EXPECT_TRUE(source->previewControllerHolder()->isBeingPresented());
    settle();
    // Holding the old controller keeps it valid for the checks below and rules out a new one being
    // allocated at the same address, which would confuse the inequality test.
    const auto first = source->previewControllerHolder();

    ASSERT_TRUE(open(userFile(QStringLiteral("invoice.pdf"))));
    const auto second = source->previewControllerHolder();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // Both changes happen at once, without animation.
    EXPECT_EQ(first->presentingViewController(), nullptr);
    EXPECT_FALSE(second->isBeingPresented());
    EXPECT_EQ(second->presentingViewController(), root.get());
    // A count of 1 shows that the second document took the first one's place instead of being
    // added to it.
    ASSERT_EQ(source->previewController()->documentInfos().size(), 1);
    EXPECT_EQ(source->previewController()->documentInfos().constFirst()->file()->URL().fileName(),
        QStringLiteral("invoice.pdf"));
}

TEST_F(IntentContentSourceTest, DocumentDuringAnAlertIsIgnored)
{
    // The count is shared by the whole process, so the decrease must be reached. That is why
    // open() is checked with EXPECT: a failing ASSERT would return early and leave an alert
    // counted for later tests.
    KRAlertController::increaseActiveAlerts();
    // True although nothing gets shown: the answer says that the document was taken, not that a
    // preview opened.
    EXPECT_TRUE(open(userFile(QStringLiteral("report.pdf"))));
    KRAlertController::decreaseActiveAlerts();
    settle();
    EXPECT_EQ(source->previewController(), nullptr);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(screenReported(QStringLiteral("/intent")));
    // The copy stays in the private folder.
    EXPECT_EQ(copiedNames(), QStringList { QStringLiteral("report.pdf") });
}

TEST_F(IntentContentSourceTest, FileThatCouldNotBeCopiedIsShownButNeverRemoved)
{
    // A folder of copies that cannot be written: the preview shows the user's own file.
    manager().setFolder(userFolder + QStringLiteral("/missing"));
    const QString report = userFile(QStringLiteral("report.pdf"));
    ASSERT_TRUE(open(report));
    settle();
    ASSERT_NE(source->previewController(), nullptr);
    EXPECT_EQ(source->previewController()->documentInfos().constFirst()->file()->path(), report);
    // Closing is what could trigger a removal, so the queues are drained afterwards before the
    // file is looked for; otherwise a late deletion would go unnoticed.
    source->closePreviewControllerAnimated(false);
    settle();
    testsupport::flushMainQueue();
    EXPECT_TRUE(QFileInfo::exists(report));
}

// Reuses the set-up and listener with another device idiom. Deriving from the fixture doesn't run
// the phone tests again.
class TabletIntentContentSourceTest : public IntentContentSourceTest
{
protected:
    platform::Device::UserInterfaceIdiom idiom() const override { return platform::Device::UserInterfaceIdiom::Pad; }
};

TEST_F(TabletIntentContentSourceTest, SuggestionColumnShowsIconNameAndSize)
{
    // The padding gives the file a size known to the test: the length of the minimal PDF plus 3000
    // bytes, from which the expected size text is computed below.
    const QByteArray bytes = minimalPdf() + QByteArray(3000, ' ');
    ASSERT_TRUE(open(userFile(QStringLiteral("report.pdf"), bytes)));
    settle();

    auto suggestion = source->intentViewController();
    ASSERT_NE(suggestion, nullptr);
    auto *column = dynamic_cast<KRColumnViewController *>(source->previewControllerHolder().get());
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->rootViewController(), suggestion.get());
    // The preview is the second column (it may open columns of its own after it).
    ASSERT_GE(column->viewControllers().size(), 2u);
    EXPECT_EQ(column->viewControllers()[1], source->previewController());
    // One dismissal request and one presentation, with the column controller itself handed over:
    // here the listener does the presenting, not the source.
    EXPECT_EQ(listener.dismissals, 1);
    ASSERT_EQ(listener.presented.size(), 1u);
    EXPECT_EQ(listener.presented.front(), source->previewControllerHolder());

    // The result is unused; asking for the view makes sure it is loaded before its icon, labels
    // and spacing are read.
    suggestion->view();
    EXPECT_EQ(suggestion->contentAlignment(), int(KRSuggestionAlignmentCenter));
    EXPECT_FALSE(suggestion->icon().isNull());
    EXPECT_EQ(suggestion->header(), QStringLiteral("report.pdf"));
    EXPECT_EQ(suggestion->text(), KRExtension::fileSizeStringRepresentation(quint64(bytes.size())));
    // Spacing depends on the view asked about: 15 below the icon, none added below the header.
    EXPECT_EQ(suggestion->indentAfterView(suggestion->headerLabel()), 0.0);
    EXPECT_EQ(suggestion->indentAfterView(suggestion->iconView()), 15.0);

    // The preview's close request and a finished print change nothing on tablets.
    source->contentPreviewControllerShouldClose(source->previewController().get());
    platform::NotificationCenter::defaultCenter().postNotificationName(KRPrintJobProgressDidFinishNotification, nullptr,
        { { KRPrintJobProgressDidFinishNotificationSuccessKey, true } });
    // Lets any postponed closing happen first, so that the unchanged state below means something.
    settle();
    EXPECT_NE(source->previewController(), nullptr);
    EXPECT_EQ(source->intentViewController(), suggestion);

    // Leaving the source lets go of everything.
    source->contentSourceDidDismiss();
    EXPECT_EQ(source->previewController(), nullptr);
    EXPECT_EQ(source->previewControllerHolder(), nullptr);
    EXPECT_EQ(source->intentViewController(), nullptr);
}

} // namespace
