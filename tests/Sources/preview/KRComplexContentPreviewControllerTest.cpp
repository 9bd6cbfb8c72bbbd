// The single-document preview: the sheet-choice test, the phone form in a navigation stack and
// the tablet form on the column container.
#include "Sources/preview/KRPreviewHolderDocumentController.h"
#include "Sources/preview/KRiPadComplexContentPreviewController.h"
#include "Sources/preview/KRiPadContentPreviewController.h"
#include "Sources/preview/KRiPadTabSelectionViewController.h"
#include "Sources/preview/KRiPhoneComplexContentPreviewController.h"
#include "Sources/preview/KRiPhoneContentPreviewController.h"
#include "Sources/preview/KRiPhoneTabSelectionViewController.h"

#include "FakePreviewNeighbours.h"
#include "MainQueue.h"
#include "PreviewTestSupport.h"
#include "RecordingAnalytics.h"
#include "TestSupport.h"
#include "WebHolderTestSupport.h"
#include "ui/InputSynthesis.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "Sources/jobs/KRiPhonePrintProgressController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/KRViewController.h"
#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "documents/DocumentInfos/KRDocumentInfoWebView.h"
#include "documents/Types/KRUTI.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/URLConnection.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/web/OfficeDocumentConverter.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Default kind of the documents made below and the one the sheet choice is meant for; the case
// table swaps in text/plain to get a document that must be refused.
const QString kSheetChoiceWorkbookMIME = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

// A document whose kind and state the test sets.
class SheetChoiceDocument : public KRDocumentInfo
{
public:
    // Plain fields behind the virtual answers, so a test can change the state while a screen
    // already shows the document: setting loaded on a remote document stands for the end of its
    // download.
    bool valid = true;
    bool remote = false;
    bool loaded = false;
    std::shared_ptr<KRFile> shownFile;
    bool isValid() const override { return valid; }
    bool isRemoteDocumentInfo() const override { return remote; }
    bool isLoaded() const override { return loaded; }
    std::shared_ptr<KRFile> file() const override { return shownFile; }
};

// Makes a valid, local document of the given kind. A call gives a new object, so as the default
// argument of show() it hands a fresh document to a screen; a test that has to change or inspect
// the document makes its own and passes it in.
std::shared_ptr<SheetChoiceDocument> sheetChoiceDocument(const QString &MIMEType = kSheetChoiceWorkbookMIME)
{
    auto document = std::make_shared<SheetChoiceDocument>();
    document->setUTI(KRUTI::UTIWithMIMEType(MIMEType));
    document->setTitle(QStringLiteral("Budget.xlsx"));
    // No workbook has to exist on disk, since the scripted web view plays the load. The failure
    // test reuses this path as the failing URL, so that the error belongs to this document.
    document->shownFile = KRFile::fileWithPath(QStringLiteral("/nonexistent/Budget.xlsx"));
    return document;
}

enum class SheetChoicePrinter { None, WiFi, MobileLocation };

// Turns a kind into a printer that can be made current. None gives null, which stands for no
// printer chosen; the mobile location is told from the Wi-Fi printer by the type of its print
// service.
GBPrinter::Ptr sheetChoicePrinter(SheetChoicePrinter kind)
{
    switch (kind) {
    case SheetChoicePrinter::None:
        return nullptr;
    case SheetChoicePrinter::WiFi:
        return GBPrinter::printerWithPrintService(rasterService(QStringLiteral("SHEET-WIFI")));
    case SheetChoicePrinter::MobileLocation:
        return GBPrinter::printerWithPrintService(
            std::make_shared<FakePrintService>(GBPrintService::MSRPrintServiceType, QStringLiteral("SHEET-MOBILE")));
    }
    // The enumerators all return above; a value outside the enum would count as no printer.
    return nullptr;
}

// Checks the static test that the wrappers' choice of screen rests on. Taken together the rows say
// that the sheet choice applies to a workbook with a Wi-Fi printer, provided that a remote one has
// finished downloading.
TEST(KRComplexContentPreviewControllerLogic, TheSheetChoiceAppliesToOneWorkbookForAPrinterThatTakesIt)
{
    struct Case
    {
        const char *name;
        bool workbook;
        bool remote;
        bool downloaded;
        SheetChoicePrinter printer;
        bool applies;
    };
    // The local rows leave downloaded false and the first still applies: isLoaded() matters for
    // remote documents alone. The fifth row differs from the fourth in that flag only, and the
    // answer turns from true to false.
    const Case cases[] = {
        { "workbook, Wi-Fi printer", true, false, false, SheetChoicePrinter::WiFi, true },
        { "workbook, mobile print location", true, false, false, SheetChoicePrinter::MobileLocation, false },
        { "workbook, no printer", true, false, false, SheetChoicePrinter::None, false },
        { "downloaded remote workbook, Wi-Fi printer", true, true, true, SheetChoicePrinter::WiFi, true },
        { "remote workbook still downloading, Wi-Fi printer", true, true, false, SheetChoicePrinter::WiFi, false },
        { "downloaded remote workbook, mobile print location", true, true, true, SheetChoicePrinter::MobileLocation, false },
        { "remote workbook still downloading, no printer", true, true, false, SheetChoicePrinter::None, false },
        { "text document, Wi-Fi printer", false, false, false, SheetChoicePrinter::WiFi, false },
        { "downloaded remote text document, Wi-Fi printer", false, true, true, SheetChoicePrinter::WiFi, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto document = sheetChoiceDocument(c.workbook ? kSheetChoiceWorkbookMIME : QStringLiteral("text/plain"));
        document->remote = c.remote;
        document->loaded = c.downloaded;
        EXPECT_EQ(KRComplexContentPreviewController::tabSelectionApplies({ document }, sheetChoicePrinter(c.printer)),
            c.applies);
    }

    // Only one valid document takes it.
    const auto printer = sheetChoicePrinter(SheetChoicePrinter::WiFi);
    EXPECT_FALSE(KRComplexContentPreviewController::tabSelectionApplies({}, printer));
    // Two workbooks that would each pass alone are refused together, since the choice is about the
    // sheets of a single document.
    EXPECT_FALSE(KRComplexContentPreviewController::tabSelectionApplies(
        { sheetChoiceDocument(), sheetChoiceDocument() }, printer));
    auto invalid = sheetChoiceDocument();
    invalid->valid = false;
    EXPECT_FALSE(KRComplexContentPreviewController::tabSelectionApplies({ invalid }, printer));
    // A null entry has to be answered with false, not dereferenced.
    EXPECT_FALSE(KRComplexContentPreviewController::tabSelectionApplies({ nullptr }, printer));
}

// Checks the decision apart from any screen: columnChange() is static and gets the whole state as
// four flags, so its 16 combinations can be listed in full. EachRowOfTheColumnTableOnTheContainer
// further down carries the changes out on real columns; a change to this table has to be made
// there as well.
TEST(KRComplexContentPreviewControllerLogic, TheColumnTableGivesOneChangePerState)
{
    using Change = KRComplexColumnChange;
    struct Row
    {
        // The four inputs in the order columnChange() takes them: whether the sheet choice
        // applies, whether Done was pressed in it, and whether the tab selection and the print
        // preview are columns at the moment.
        bool applies;
        bool selected;
        bool tabInColumns;
        bool previewInColumns;
        Change change;
    };
    // The sheet-choice state without the test's answer ignores the "selected" flag: both values.
    const Row rows[] = {
        { false, false, false, false, Change::PushPreviewFromWrapper },
        { false, true, false, false, Change::PushPreviewFromWrapper },
        { false, false, false, true, Change::None },
        { false, true, false, true, Change::None },
        { false, false, true, false, Change::BackThenPushPreview },
        { false, true, true, false, Change::BackThenPushPreview },
        { false, false, true, true, Change::RemoveTabSelection },
        { false, true, true, true, Change::RemoveTabSelection },
        { true, false, false, false, Change::InsertTabSelection },
        { true, false, false, true, Change::BackThenPushTabSelection },
        { true, false, true, false, Change::None },
        { true, false, true, true, Change::PopPreview },
        { true, true, false, false, Change::InsertTabSelection },
        { true, true, false, true, Change::InsertTabSelectionShowingPreview },
        { true, true, true, false, Change::PushPreviewFromTabSelection },
        { true, true, true, true, Change::None },
    };
    for (const Row &r : rows) {
        // Message writes flags as words, so a failure in the row for
        // InsertTabSelectionShowingPreview is labelled truetruefalsetrue.
        SCOPED_TRACE(testing::Message() << r.applies << r.selected << r.tabInColumns << r.previewInColumns);
        EXPECT_EQ(KRiPadComplexContentPreviewController::columnChange(
                      r.applies, r.selected, r.tabInColumns, r.previewInColumns),
            r.change);
    }
}

// The common set-up: animations at once, a manual clock, no coach marks, no office suite (the
// workbook loads into the scripted web view as it is), scripted web views.
class SheetChoiceScreensTest : public ::testing::Test
{
protected:
    // Most of what is set here is shared by the whole process, not owned by the fixture, so a
    // setting added here needs its counterpart in TearDown(). The window and the controllers come
    // later, in the derived fixtures' show().
    void SetUp() override
    {
        // In Immediate mode pushes and pops do not have to be stepped through frame by frame; work
        // that was put on a timer still waits for the manual clock.
        platform::ui::Animation::setMode(platform::ui::Animation::Mode::Immediate);
        KRPrinterStateSaver::defaultPrinterStateSaver().reset();
        GBPrinter::resetData();
        platform::UserDefaults::standard().setInteger(7, KRContentPreviewControllerBase::PreviewSuggestionCounterKey);
        KRCoachMarkViewController::setWasShown(true, KRContentPreviewControllerBase::DocumentCoachMarkID);
        platform::OfficeDocumentConverter::setProgram(QStringLiteral("/nonexistent/office-suite"));
        // The application's bar buttons, as the application installs them.
        previousBuilder = MPUIManager::sharedManager().defaultUIBuilder();
        MPUIManager::sharedManager().setDefaultUIBuilder(std::make_shared<KRUIBuilder>());
    }
    void TearDown() override
    {
        MPUIManager::sharedManager().setDefaultUIBuilder(previousBuilder);
        // The window lets go of the screens before the printer is cleared, so that the change does
        // not rebuild a preview that is still on display.
        window.setRootViewController(nullptr);
        GBPrintersManager::defaultManager().setCurrentPrinter(nullptr);
        platform::OfficeDocumentConverter::setProgram(QString());
        KRContentPreviewControllerBase::setSuggestionHintCounter(0);
        platform::UserDefaults::standard().removeObjectForKey(KRCoachMarkViewController::CoachmarksListKey);
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        // Clocked is the mode other tests are left with, whichever mode was set before SetUp().
        platform::ui::Animation::setMode(platform::ui::Animation::Mode::Clocked);
    }
    void setPrinter(SheetChoicePrinter kind)
    {
        // The wrappers react to the shared printers manager, partly through the main queue.
        // Flushing it and moving the clock on by a moment lets that reaction finish, so callers
        // can check the screens right after this call.
        GBPrintersManager::defaultManager().setCurrentPrinter(sheetChoicePrinter(kind));
        testsupport::flushMainQueue();
        clock.advance(1ms);
    }
    // The scripted page of the tab selection finishes loading.
    void finishWorkbookLoad()
    {
        // The view made last is taken to be the tab selection's page, so this has to be called
        // before another web view is made.
        ASSERT_TRUE(webViews.last());
        webViews.last()->playStart();
        webViews.last()->playFinish();
        // Nothing on a timer runs by itself under the manual clock. The advance fires what the
        // page's finish has scheduled, and the flush then delivers what that work posted to the
        // main queue; without both, Done might still be disabled.
        clock.advance(1100ms);
        testsupport::flushMainQueue();
    }

    std::shared_ptr<MPUIBuilder> previousBuilder;
    platform::ScopedManualScheduler clock;
    testsupport::ScopedRecordingAnalytics analytics;
    testsupport::FakeSignInCenter signIn { true };
    ScopedScriptedWebViews webViews;
    // Declared last and therefore destroyed first among these members, while the clock and the
    // scripted web views are still there for any view that it holds.
    platform::ui::Window window { QRectF(0, 0, 320, 568) };
};

// The phone form is the root of a navigation stack. It installs one child inside its own view,
// either the tab selection or the print preview; after Done the print preview is a separate screen
// pushed above the wrapper. Several tests below depend on that difference between an installed and
// a pushed preview.
class KRiPhoneComplexContentPreviewControllerTest : public SheetChoiceScreensTest
{
protected:
    // Puts a new wrapper on the window and runs its first set-up. Its ASSERT leaves just this
    // function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to end the test as well.
    void show(SheetChoicePrinter printer, const KRDocumentInfoPtr &document = sheetChoiceDocument())
    {
        // The printer has to be current before the wrapper loads, as the first set-up chooses the
        // child from it.
        setPrinter(printer);
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        // Made directly: other tests put stand-ins under the factory's names.
        wrapper = std::make_shared<KRiPhoneComplexContentPreviewController>(QList<KRDocumentInfoPtr> { document });
        ASSERT_TRUE(wrapper);
        // Set before the view loads, so that the child made during loading can be given the
        // source.
        wrapper->setSource(QStringLiteral("Documents"));
        navigation = std::make_shared<KRNavigationController>(wrapper);
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        testsupport::flushMainQueue();
        clock.advance(1ms);
    }
    // The user picks a printer on a list pushed over the settings, then comes back to them.
    void choosePrinterOverTheSettings(SheetChoicePrinter printer)
    {
        // The plain controller stands in for the printer list. While it is on top, neither the
        // settings nor the wrapper is the top screen, so the printer changes at a time when the
        // wrapper must not swap its child.
        navigation->pushViewController(std::make_shared<KRViewController>(), false);
        clock.advance(1s);
        setPrinter(printer);
        navigation->popViewControllerAnimated(false);
        clock.advance(1s);
        testsupport::flushMainQueue();
    }
    // Null when the wrapper has no content preview controller, which lets tests use the result as
    // the check that the sheet choice is there.
    std::shared_ptr<KRiPhoneTabSelectionViewController> tabSelection() const
    {
        return std::dynamic_pointer_cast<KRiPhoneTabSelectionViewController>(wrapper->contentPreviewController());
    }

    std::shared_ptr<KRiPhoneComplexContentPreviewController> wrapper;
    std::shared_ptr<KRNavigationController> navigation;
};

TEST_F(KRiPhoneComplexContentPreviewControllerTest, WithoutSheetChoiceThePreviewFillsTheWrapperWithAClose)
{
    // A mobile location and no printer at all must lead to the same screen: the print preview
    // without a sheet choice before it.
    for (const auto printer : { SheetChoicePrinter::MobileLocation, SheetChoicePrinter::None }) {
        SCOPED_TRACE(int(printer));
        ASSERT_NO_FATAL_FAILURE(show(printer));
        const auto preview = std::dynamic_pointer_cast<KRiPhoneContentPreviewController>(wrapper->printPreviewController());
        ASSERT_TRUE(preview);
        EXPECT_FALSE(wrapper->contentPreviewController());
        EXPECT_EQ(wrapper->installedController(), preview);
        EXPECT_EQ(preview->view()->superview(), wrapper->view());
        EXPECT_EQ(preview->view()->frame(), wrapper->view()->bounds());
        // The wrapper follows the printers for it, and hands it the content source.
        EXPECT_FALSE(preview->autoupdatingPrinter());
        EXPECT_EQ(preview->source(), QStringLiteral("Documents"));
        EXPECT_EQ(preview->previewNavigationController(), navigation.get());
        // The preview's title and right items show on the wrapper's bar.
        EXPECT_EQ(wrapper->navigationItem()->title(), preview->navigationItem()->title());
        EXPECT_EQ(wrapper->navigationItem()->rightBarButtonItems(), preview->navigationItem()->rightBarButtonItems());
        ASSERT_TRUE(preview->navigationItem()->leftBarButtonItem());
        // The tests tell a preview that closes from one that goes back by this title: with no
        // sheet choice below it, there is nothing to return to.
        EXPECT_EQ(preview->navigationItem()->leftBarButtonItem()->title(), platform::localizedString("cClose"));
        // Takes the old stack off the window before the next round replaces wrapper and
        // navigation.
        window.setRootViewController(nullptr);
    }
}

// Walks the whole phone path: the tab selection is installed, its page loads, Done pushes the
// preview, back returns to the same page, and a second Done pushes a fresh preview.
TEST_F(KRiPhoneComplexContentPreviewControllerTest, AWorkbookForAWiFiPrinterAsksForTheSheetFirst)
{
    ASSERT_NO_FATAL_FAILURE(show(SheetChoicePrinter::WiFi));
    const auto tab = tabSelection();
    ASSERT_TRUE(tab);
    EXPECT_FALSE(wrapper->printPreviewController());
    EXPECT_EQ(wrapper->installedController(), tab);
    EXPECT_EQ(wrapper->navigationItem()->title(), QStringLiteral("Budget.xlsx"));
    ASSERT_TRUE(tab->previewHolderDocumentController());
    finishWorkbookLoad();
    EXPECT_TRUE(tab->doneButton()->isEnabled());
    const auto document = wrapper->documentInfos().first();
    // Once loaded, the page is attached to the document info. That is how the chosen sheet
    // outlives the tab selection, as the kept-view test below relies on.
    EXPECT_EQ(KRDocumentInfoWebView::webView(*document), tab->previewHolderDocumentController()->webView());
    // The bar: label, gap, the 45-point Done button and margins at the bottom; the workbook above.
    const QRectF bar = tab->toolbarView()->frame();
    EXPECT_EQ(bar.bottom(), tab->view()->bounds().bottom());
    EXPECT_EQ(tab->doneButton()->frame().height(), 45);
    // The button's frame is in the bar's coordinates, so its bottom is measured against the bar's
    // height, leaving a margin of 16. The bar and the workbook are both measured in the tab
    // selection's view.
    EXPECT_EQ(tab->doneButton()->frame().bottom(), bar.height() - 16);
    EXPECT_EQ(tab->previewHolderDocumentController()->view()->frame().bottom(), bar.top());

    // Done pushes the print preview, whose back button returns to the sheet choice.
    const int loads = int(webViews.made.size());
    // The tap is given in the window's coordinates, hence the conversion to a null view. Going
    // through the window also proves that nothing covers the button.
    testsupport::tap(window, tab->doneButton()->convertPointToView(tab->doneButton()->bounds().center(), nullptr));
    clock.advance(1s);
    EXPECT_TRUE(wrapper->didSelectTab());
    const auto preview = wrapper->printPreviewController();
    ASSERT_TRUE(preview);
    EXPECT_EQ(navigation->topViewController(), preview.get());
    ASSERT_TRUE(preview->navigationItem()->leftBarButtonItem());
    EXPECT_NE(preview->navigationItem()->leftBarButtonItem()->title(), platform::localizedString("cClose"));
    preview->navigationItem()->leftBarButtonItem()->trigger();
    clock.advance(1s);
    testsupport::flushMainQueue();
    EXPECT_EQ(navigation->topViewController(), wrapper.get());
    // The same sheet choice, with the same page: nothing loaded again.
    EXPECT_EQ(wrapper->installedController(), tab);
    EXPECT_EQ(int(webViews.made.size()), loads);
    // A reload in the same view would not change the number of views made, so the page's own list
    // has to stay at one entry too.
    EXPECT_EQ(webViews.last()->loads.size(), 1);
    EXPECT_EQ(KRDocumentInfoWebView::webView(*document), tab->previewHolderDocumentController()->webView());
    EXPECT_TRUE(tab->doneButton()->isEnabled());

    // Done again pushes a new print preview.
    tab->done();
    clock.advance(1s);
    // The local preview still owns the first controller, so the new one cannot end up at the same
    // address and the inequality really means a second object.
    EXPECT_NE(wrapper->printPreviewController(), preview);
    EXPECT_EQ(navigation->topViewController(), wrapper->printPreviewController().get());
}

// Plays a load that starts and then fails, and checks that the failure blocks the way on: an error
// view, no page attached to the document, and a Done button that does nothing.
TEST_F(KRiPhoneComplexContentPreviewControllerTest, AWorkbookThatFailsToLoadKeepsDoneDisabled)
{
    const KRDocumentInfoPtr document = sheetChoiceDocument();
    ASSERT_NO_FATAL_FAILURE(show(SheetChoicePrinter::WiFi, document));
    const auto tab = tabSelection();
    ASSERT_TRUE(tab);
    ASSERT_TRUE(webViews.last());
    webViews.last()->playStart();
    QVariantMap info;
    // The error names the document's own file, so that it reads as the failure of the workbook
    // itself and not of something the page refers to.
    info.insert(platform::ErrorFailingURLKey, QUrl::fromLocalFile(document->file()->path()));
    webViews.last()->playFailure(std::make_shared<platform::Error>(QStringLiteral("WebKitErrorDomain"), 102, info));
    clock.advance(1100ms);
    testsupport::flushMainQueue();
    EXPECT_FALSE(tab->doneButton()->isEnabled());
    EXPECT_TRUE(tab->previewHolderDocumentController()->isErrorViewInstalled());
    EXPECT_FALSE(KRDocumentInfoWebView::webView(*document));
    // A tap on Done cannot open the preview.
    testsupport::tap(window, tab->doneButton()->convertPointToView(tab->doneButton()->bounds().center(), nullptr));
    clock.advance(1s);
    EXPECT_FALSE(wrapper->didSelectTab());
    EXPECT_EQ(navigation->topViewController(), wrapper.get());
}

// The document info keeps the view on the chosen sheet: a sheet choice opened later for the same
// document shows it again, loaded, after the first one has closed.
TEST_F(KRiPhoneComplexContentPreviewControllerTest, ALaterSheetChoiceShowsTheKeptViewWithoutReloading)
{
    const KRDocumentInfoPtr document = sheetChoiceDocument();
    ASSERT_NO_FATAL_FAILURE(show(SheetChoicePrinter::WiFi, document));
    ASSERT_TRUE(tabSelection());
    finishWorkbookLoad();
    // A QPointer does not own the view and turns null when the view is destroyed, so it can tell
    // whether the document info alone keeps the page alive.
    const QPointer<ScriptedPreviewWebView> page = webViews.last();
    ASSERT_TRUE(page);
    ASSERT_EQ(KRDocumentInfoWebView::webView(*document), page.data());

    // The first preview closes.
    window.setRootViewController(nullptr);
    // The navigation stack and the wrapper both hold the screens, so both references have to go
    // before the first preview counts as closed.
    navigation.reset();
    wrapper.reset();
    testsupport::flushMainQueue();
    // Objects given to deleteLater() are destroyed when their DeferredDelete event is delivered.
    // Sending those events here makes sure that a page due for deletion is really gone before the
    // next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(page);
    EXPECT_EQ(KRDocumentInfoWebView::webView(*document), page.data());
    const qsizetype madeBefore = webViews.made.size();

    ASSERT_NO_FATAL_FAILURE(show(SheetChoicePrinter::WiFi, document));
    const auto tab = tabSelection();
    ASSERT_TRUE(tab);
    ASSERT_TRUE(tab->previewHolderDocumentController());
    // The second wrapper is a new object for the same document. It finds the page through the
    // document info and puts it into its own holder, which is why Done is enabled with no load
    // played.
    EXPECT_EQ(tab->previewHolderDocumentController()->webView(), page.data());
    EXPECT_EQ(page->superview(), tab->previewHolderDocumentController()->view());
    EXPECT_EQ(webViews.made.size(), madeBefore);
    EXPECT_EQ(page->loads.size(), 1);
    EXPECT_TRUE(tab->doneButton()->isEnabled());

    // Once no document info keeps it and no screen shows it, the view goes.
    window.setRootViewController(nullptr);
    navigation.reset();
    wrapper.reset();
    // Takes away the last reference that is meant to keep the page. Until this call the page has
    // to survive the closing of its screens; after it, the pending deletion must go through.
    KRDocumentInfoWebView::setWebView(*document, nullptr);
    testsupport::flushMainQueue();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(page);
}

// Changes the printer while the wrapper is the top screen, where the child is swapped at once:
// preview to tab selection for Wi-Fi, and back to a preview for the mobile location. The child
// that leaves is also dropped from its getter, so the two getters are not set together here.
TEST_F(KRiPhoneComplexContentPreviewControllerTest, APrinterThatArrivesLaterBringsTheSheetChoice)
{
    ASSERT_NO_FATAL_FAILURE(show(SheetChoicePrinter::None));
    ASSERT_TRUE(wrapper->printPreviewController());
    EXPECT_FALSE(wrapper->contentPreviewController());
    setPrinter(SheetChoicePrinter::WiFi);
    ASSERT_TRUE(tabSelection());
    EXPECT_EQ(wrapper->installedController(), tabSelection());
    EXPECT_FALSE(wrapper->printPreviewController());
    // To a mobile print location: straight to the preview again.
    setPrinter(SheetChoicePrinter::MobileLocation);
    EXPECT_FALSE(wrapper->contentPreviewController());
    ASSERT_TRUE(wrapper->printPreviewController());
    EXPECT_EQ(wrapper->installedController(), wrapper->printPreviewController());
}

TEST_F(KRiPhoneComplexContentPreviewControllerTest, ARemoteWorkbookTakesTheSheetChoiceOnceDownloaded)
{
    auto document = sheetChoiceDocument();
    // Remote and not yet loaded, so the sheet choice does not apply although the printer is a
    // Wi-Fi one, and the wrapper starts with the print preview.
    document->remote = true;
    ASSERT_NO_FATAL_FAILURE(show(SheetChoicePrinter::WiFi, document));
    const auto preview = wrapper->printPreviewController();
    ASSERT_TRUE(preview);
    EXPECT_FALSE(wrapper->contentPreviewController());
    // The download ends and the preview is about to show the new holder: the sheet choice comes first.
    document->loaded = true;
    // The answer has two levels: its presence means that the wrapper has decided, and the empty
    // controller inside means that the preview gets no holder to show. The phone wrapper installs
    // the tab selection during this very call, which is why no queue is flushed before the checks.
    const auto answer = wrapper->contentPreviewControllerWillShowHolderController(
        preview.get(), std::make_shared<KRPreviewHolderControllerBase>(KRDocumentInfoList { document }, nullptr));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
    ASSERT_TRUE(tabSelection());
    EXPECT_EQ(wrapper->installedController(), tabSelection());
}

// Covers a preview that was pushed by Done and so has a screen of its own. Closing the settings
// runs the wrapper's set-up again, and that must neither rebuild the tab selection nor pull the
// preview off its screen.
TEST_F(KRiPhoneComplexContentPreviewControllerTest, BackFromTheSettingsKeepsTheChosenSheet)
{
    ASSERT_NO_FATAL_FAILURE(show(SheetChoicePrinter::WiFi));
    const auto tab = tabSelection();
    ASSERT_TRUE(tab);
    finishWorkbookLoad();
    // The page and the number of views are kept for comparison: the same page with one load, and
    // no further views, mean that the user's sheet is still chosen.
    const auto page = tab->previewHolderDocumentController()->webView();
    const auto made = webViews.made.size();
    tab->done();
    clock.advance(1s);
    const auto preview = std::dynamic_pointer_cast<KRiPhoneContentPreviewController>(wrapper->printPreviewController());
    ASSERT_TRUE(preview);

    // The settings' back button re-runs the set-up: the sheet choice stays as it was.
    preview->printSettings();
    clock.advance(1s);
    const auto settings = navigation->topViewController();
    ASSERT_NE(settings, preview.get());
    ASSERT_TRUE(settings->navigationItem()->leftBarButtonItem());
    // The settings are left through their own back button and not by a plain pop, because the
    // button's action is what runs the set-up again.
    settings->navigationItem()->leftBarButtonItem()->trigger();
    clock.advance(1s);
    testsupport::flushMainQueue();
    EXPECT_EQ(navigation->topViewController(), preview.get());
    EXPECT_EQ(wrapper->printPreviewController(), preview);
    EXPECT_EQ(wrapper->installedController(), tab);
    EXPECT_EQ(tab->previewHolderDocumentController()->webView(), page);
    EXPECT_EQ(webViews.made.size(), made);
    EXPECT_EQ(webViews.last()->loads.size(), 1);

    // A mobile print location chosen in the settings: the shown preview stays on its own screen,
    // and its left button now closes.
    preview->printSettings();
    clock.advance(1s);
    choosePrinterOverTheSettings(SheetChoicePrinter::MobileLocation);
    navigation->topViewController()->navigationItem()->leftBarButtonItem()->trigger();
    clock.advance(1s);
    testsupport::flushMainQueue();
    EXPECT_EQ(navigation->topViewController(), preview.get());
    // The preview must not be moved into the wrapper's view while it is the top screen. The tab
    // selection therefore stays installed below it, and just the left button changes, since the
    // sheet choice no longer applies.
    EXPECT_NE(preview->view()->superview(), wrapper->view());
    EXPECT_EQ(wrapper->installedController(), tab);
    ASSERT_TRUE(preview->navigationItem()->leftBarButtonItem());
    EXPECT_EQ(preview->navigationItem()->leftBarButtonItem()->title(), platform::localizedString("cClose"));
}

// The counterpart of the test above: with no printer the preview is installed inside the wrapper,
// so when the settings close, the top screen is the wrapper itself and it is free to swap its
// child for the tab selection.
TEST_F(KRiPhoneComplexContentPreviewControllerTest, APrinterChosenInTheSettingsBringsTheSheetChoice)
{
    ASSERT_NO_FATAL_FAILURE(show(SheetChoicePrinter::None));
    const auto preview = std::dynamic_pointer_cast<KRiPhoneContentPreviewController>(wrapper->printPreviewController());
    ASSERT_TRUE(preview);
    preview->printSettings();
    clock.advance(1s);
    choosePrinterOverTheSettings(SheetChoicePrinter::WiFi);
    // Not the top screen: the queued set-up leaves the preview installed until the settings close.
    EXPECT_EQ(wrapper->installedController(), preview);
    ASSERT_TRUE(navigation->topViewController()->navigationItem()->leftBarButtonItem());
    navigation->topViewController()->navigationItem()->leftBarButtonItem()->trigger();
    clock.advance(1s);
    testsupport::flushMainQueue();
    EXPECT_EQ(navigation->topViewController(), wrapper.get());
    ASSERT_TRUE(tabSelection());
    EXPECT_EQ(wrapper->installedController(), tabSelection());
    EXPECT_FALSE(wrapper->printPreviewController());
}

// A screen with its own rotation answers, to tell whose answers the wrapper gives.
class TurningStandInPreview : public KRContentPreviewHolderController
{
public:
    using KRContentPreviewHolderController::KRContentPreviewHolderController;
    bool shouldAutorotate() const override { return true; }
    // The mask has the bit of orientation 3 set, the same one the method below accepts. The
    // wrapper's own phone answer refuses 3, so the two sources cannot be confused.
    unsigned supportedInterfaceOrientations() const override { return 1u << 3; }
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override { return orientation == 3; }
};

TEST(KRComplexContentPreviewControllerRotation, TheWrapperAnswersRotationFromTheScreenItShows)
{
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
    const QList<KRDocumentInfoPtr> documents { sheetChoiceDocument() };
    // The phone form asks the installed child; the tablet form the print preview.
    auto phone = std::make_shared<KRiPhoneComplexContentPreviewController>(documents);
    auto tablet = std::make_shared<KRiPadComplexContentPreviewController>(documents);
    for (const std::shared_ptr<KRComplexContentPreviewController> &wrapper :
        { std::static_pointer_cast<KRComplexContentPreviewController>(phone),
            std::static_pointer_cast<KRComplexContentPreviewController>(tablet) }) {
        SCOPED_TRACE(wrapper == phone ? "phone" : "tablet");
        // Without a child, its own (phone) answers: portrait only.
        EXPECT_FALSE(wrapper->shouldAutorotateToInterfaceOrientation(3));
        EXPECT_TRUE(wrapper->shouldAutorotateToInterfaceOrientation(1));
        EXPECT_FALSE(wrapper->shouldAutorotate());
        const auto child = std::make_shared<TurningStandInPreview>(documents, nullptr);
        // Loaded first: loading installs the phone's own choice.
        wrapper->view();
        // The forms take the child by different ways: the phone form needs it installed, while for
        // the tablet form it is enough to set it as the print preview, without any column.
        if (wrapper == phone)
            phone->installViewController(child);
        else
            wrapper->setPrintPreviewController(child);
        EXPECT_TRUE(wrapper->shouldAutorotateToInterfaceOrientation(3));
        EXPECT_FALSE(wrapper->shouldAutorotateToInterfaceOrientation(1));
        EXPECT_TRUE(wrapper->shouldAutorotate());
        EXPECT_EQ(wrapper->supportedInterfaceOrientations(), 1u << 3);
    }
}

// Follows the source name from the wrapper to the preview and on to the print job's settings. The
// photo is no workbook, so the print preview is installed directly even though the printer is a
// Wi-Fi one.
TEST_F(KRiPhoneComplexContentPreviewControllerTest, ASinglePhotoCarriesItsSourceIntoTheSettings)
{
    setPrinter(SheetChoicePrinter::WiFi);
    auto wrapperOfPhoto = std::make_shared<KRiPhoneComplexContentPreviewController>(
        QList<KRDocumentInfoPtr> { KRDocumentInfo::documentInfoWithUIImage(previewTestPhoto(40, 30, Qt::red)) });
    ASSERT_TRUE(wrapperOfPhoto);
    wrapperOfPhoto->setSource(QStringLiteral("Photos"));
    auto photoNavigation = std::make_shared<KRNavigationController>(wrapperOfPhoto);
    window.setRootViewController(photoNavigation);
    window.makeKeyAndVisible();
    testsupport::flushMainQueue();
    clock.advance(1ms);
    const auto preview = std::dynamic_pointer_cast<KRContentPreviewControllerBase>(wrapperOfPhoto->printPreviewController());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->source(), QStringLiteral("Photos"));
    // The print hands a copy of the settings named after the source to the progress screen.
    const auto progress = std::dynamic_pointer_cast<KRiPhonePrintProgressController>(preview->printProgressController());
    ASSERT_TRUE(progress);
    ASSERT_TRUE(progress->printJobProcessor()->printInfo());
    EXPECT_EQ(progress->printJobProcessor()->printInfo()->contentSource(), QStringLiteral("Photos"));
}

// The tablet wrapper; the test may set the sheet-choice flag.
class ColumnTableWrapper : public KRiPadComplexContentPreviewController
{
public:
    using KRiPadComplexContentPreviewController::KRiPadComplexContentPreviewController;
    using KRComplexContentPreviewController::setDidSelectTab;
};

// The tablet form is itself a column to the right of a root column, and it shows the tab selection
// and the print preview as further columns after its own instead of installing them in its view.
class KRiPadComplexContentPreviewControllerTest : public SheetChoiceScreensTest
{
protected:
    // Unlike the phone's show(), this one sets no printer, so callers call setPrinter() first. The
    // wrapper is passed in ready made, because the table test also varies the type given to its
    // constructor.
    void show(const std::shared_ptr<ColumnTableWrapper> &shown)
    {
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
        wrapper = shown;
        wrapper->setSource(QStringLiteral("Documents"));
        root = std::make_shared<KRViewController>();
        columns = std::make_shared<KRColumnViewController>(root);
        // The fixture's window has phone size; the columns get a landscape tablet size before they
        // are laid out.
        window.setFrame(QRectF(0, 0, 1024, 768));
        window.setRootViewController(columns);
        window.makeKeyAndVisible();
        columns->pushViewController(wrapper, false);
        // The first flush runs the set-up that was queued by the push, the clock step fires its
        // timers, and the second flush delivers what those timers queued.
        testsupport::flushMainQueue();
        clock.advance(1s);
        testsupport::flushMainQueue();
    }
    // The columns right of the root, by kind.
    QStringList columnKinds() const
    {
        // Lists the columns from left to right without the root. The tab selection is known by its
        // type but the preview by identity, so a preview column that the wrapper no longer holds
        // comes out as "other" and fails the comparison.
        QStringList kinds;
        for (const auto &controller : columns->viewControllers()) {
            if (controller == root)
                continue;
            if (controller == wrapper)
                kinds << QStringLiteral("wrapper");
            else if (std::dynamic_pointer_cast<KRTabSelectionViewController>(controller))
                kinds << QStringLiteral("tab");
            else if (controller == wrapper->printPreviewController())
                kinds << QStringLiteral("preview");
            else
                kinds << QStringLiteral("other");
        }
        return kinds;
    }

    std::shared_ptr<ColumnTableWrapper> wrapper;
    std::shared_ptr<KRViewController> root;
    std::shared_ptr<KRColumnViewController> columns;
};

// Builds each starting state by hand, runs the set-up once and compares the columns left over.
// Example: with the choice applying, Done pressed, and just the preview beside the wrapper, the
// tab selection has to go in between, giving wrapper, tab, preview.
TEST_F(KRiPadComplexContentPreviewControllerTest, EachRowOfTheColumnTableOnTheContainer)
{
    struct Row
    {
        bool applies;
        bool selected;
        bool tabInColumns;
        bool previewInColumns;
        // The expected kinds after the set-up, as columnKinds() returns them.
        QStringList after;
        // Handed to the wrapper's constructor. The two rows that share the flags true, true,
        // false, true differ here, and with it in where the columns are scrolled to.
        int type = 0;
        // Whether the preview's column ends at the right edge of the visible columns afterwards.
        std::optional<bool> previewAtRightEdge = std::nullopt;
    };
    const QStringList w { QStringLiteral("wrapper") };
    const QStringList wt { QStringLiteral("wrapper"), QStringLiteral("tab") };
    const QStringList wp { QStringLiteral("wrapper"), QStringLiteral("preview") };
    const QStringList wtp { QStringLiteral("wrapper"), QStringLiteral("tab"), QStringLiteral("preview") };
    const Row rows[] = {
        { false, false, false, false, wp },
        { false, false, false, true, wp },
        { false, false, true, false, wp },
        { false, false, true, true, wp },
        { true, false, false, false, wt },
        { true, false, false, true, wt },
        { true, false, true, false, wt },
        { true, false, true, true, wt },
        { true, true, false, false, wt },
        { true, true, false, true, wtp, 0, true },
        { true, true, false, true, wtp, 1, false },
        { true, true, true, false, wtp },
        { true, true, true, true, wtp },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.applies << r.selected << r.tabInColumns << r.previewInColumns << " type "
                                        << r.type);
        // The first flag is produced by the printer and not set on the wrapper, so the set-up has
        // to work it out by itself.
        setPrinter(r.applies ? SheetChoicePrinter::WiFi : SheetChoicePrinter::None);
        const auto document = sheetChoiceDocument();
        ASSERT_NO_FATAL_FAILURE(
            show(std::make_shared<ColumnTableWrapper>(QList<KRDocumentInfoPtr> { document }, r.type)));
        // The state of the row: the columns right of the wrapper as given.
        columns->popToViewController(wrapper.get(), false);
        wrapper->setContentPreviewController(nullptr);
        wrapper->setPrintPreviewController(nullptr);
        // Sets the flag as if Done had been pressed, without loading a workbook;
        // ColumnTableWrapper makes this setter public for the purpose.
        wrapper->setDidSelectTab(r.selected);
        platform::ui::ViewController *last = wrapper.get();
        if (r.tabInColumns) {
            auto tab = std::make_shared<KRiPadTabSelectionViewController>(QList<KRDocumentInfoPtr> { document });
            wrapper->setContentPreviewController(tab);
            // The second argument names the column after which the new one goes, so last has to
            // move along: the preview follows the tab selection if there is one, and the wrapper
            // if not.
            columns->pushViewController(tab, last, false);
            last = tab.get();
        }
        if (r.previewInColumns) {
            // The preview comes from the wrapper's own method, so that it is the kind of
            // controller the set-up would have made itself.
            auto preview = wrapper->printPreviewControllerForDocumentInfos(wrapper->documentInfos());
            ASSERT_TRUE(preview);
            wrapper->setPrintPreviewController(preview);
            columns->pushViewController(preview, last, false);
        }
        // Called directly and without animation, so the columns can be checked at once with no
        // flush in between.
        wrapper->setupControllerAnimated(false);
        EXPECT_EQ(columnKinds(), r.after);
        if (r.previewAtRightEdge) {
            const auto *scroll = columns->scrollView();
            const QRectF previewColumn = columns->frameForViewController(wrapper->printPreviewController().get());
            // The right edge of the visible area is the scroll offset plus the visible width. The
            // comparison is matched against the expected flag, so a row can also demand that the
            // preview does not end there.
            EXPECT_EQ(qFuzzyCompare(scroll->contentOffset().x() + scroll->bounds().width(), previewColumn.right()),
                *r.previewAtRightEdge)
                << scroll->contentOffset().x() << " + " << scroll->bounds().width() << " vs " << previewColumn.right();
        }
        // The wrapper's own column takes no room.
        EXPECT_EQ(columns->frameForViewController(wrapper.get()).width(), 0);
        // Takes the columns off the window and empties the queue, so that no late work of this row
        // reaches the next one.
        window.setRootViewController(nullptr);
        testsupport::flushMainQueue();
    }
}

// Goes through the column changes the way a user causes them, by changing printers and pressing
// Done, where the table test calls the set-up itself.
TEST_F(KRiPadComplexContentPreviewControllerTest, PrinterChangesMoveBetweenTheSheetChoiceAndThePreview)
{
    setPrinter(SheetChoicePrinter::MobileLocation);
    ASSERT_NO_FATAL_FAILURE(show(std::make_shared<ColumnTableWrapper>(QList<KRDocumentInfoPtr> { sheetChoiceDocument() })));
    EXPECT_EQ(columnKinds(), (QStringList { "wrapper", "preview" }));
    // The screen report belongs to the sheet choice, so it must be missing while the preview is
    // shown directly and turn up once the tab selection opens.
    EXPECT_FALSE(analytics.lines().contains("screen /preview/spreadsheet-additional-step"));
    // The tablet preview, following the printers through the wrapper, with the content source.
    const auto tabletPreview = std::dynamic_pointer_cast<KRiPadContentPreviewController>(wrapper->printPreviewController());
    ASSERT_TRUE(tabletPreview);
    EXPECT_FALSE(tabletPreview->autoupdatingPrinter());
    EXPECT_EQ(tabletPreview->source(), QStringLiteral("Documents"));

    // A Wi-Fi printer: back to the wrapper, and the sheet choice.
    const auto oldPrinter = GBPrintersManager::defaultManager().currentPrinter();
    setPrinter(SheetChoicePrinter::WiFi);
    testsupport::flushMainQueue();
    EXPECT_EQ(columnKinds(), (QStringList { "wrapper", "tab" }));
    EXPECT_EQ(wrapper->oldPrinter(), oldPrinter);
    EXPECT_TRUE(analytics.lines().contains("screen /preview/spreadsheet-additional-step"));
    const auto tab = std::dynamic_pointer_cast<KRiPadTabSelectionViewController>(wrapper->contentPreviewController());
    ASSERT_TRUE(tab);
    // The bar: 306 by 92 points, centred at the bottom; the workbook above it.
    const QRectF bounds = tab->view()->bounds();
    EXPECT_EQ(tab->toolbarView()->frame(), QRectF((bounds.width() - 306) / 2, bounds.height() - 92, 306, 92));
    // In the bar's coordinates: 18 points free on both sides leave 306 - 36 = 270 for the width,
    // and 12 points below a height of 42 put the top at 92 - 12 - 42 = 38.
    EXPECT_EQ(tab->doneButton()->frame(), QRectF(18, 92 - 12 - 42, 306 - 36, 42));

    // Done: the print preview after the sheet choice.
    finishWorkbookLoad();
    ASSERT_TRUE(tab->doneButton()->isEnabled());
    // The workbook shows above the bar.
    ASSERT_TRUE(tab->previewHolderController());
    EXPECT_EQ(tab->previewHolderController()->view()->superview(), tab->view());
    EXPECT_EQ(tab->previewHolderController()->view()->frame().bottom(), tab->toolbarView()->frame().top());
    // Sends the button's action without a tap in the window, so its enabled state is checked
    // separately above.
    tab->doneButton()->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    testsupport::flushMainQueue();
    clock.advance(1s);
    EXPECT_EQ(columnKinds(), (QStringList { "wrapper", "tab", "preview" }));
    // Keeps the first preview alive, so that the comparison after the second Done cannot be fooled
    // by a reused address.
    const auto first = wrapper->printPreviewController();

    // Done again: a new print preview in its place.
    tab->done();
    testsupport::flushMainQueue();
    clock.advance(1s);
    EXPECT_NE(wrapper->printPreviewController(), first);
    EXPECT_EQ(columnKinds(), (QStringList { "wrapper", "tab", "preview" }));

    // A mobile print location: the sheet choice goes.
    setPrinter(SheetChoicePrinter::MobileLocation);
    testsupport::flushMainQueue();
    EXPECT_EQ(columnKinds(), (QStringList { "wrapper", "preview" }));
}

// The tablet's version of the remote workbook test. The phone refuses the holder and swaps screens
// inside the call; here the holder is accepted and the swap waits in the main queue.
TEST_F(KRiPadComplexContentPreviewControllerTest, ARemoteWorkbookTakesTheSheetChoiceOnceItsHolderShows)
{
    auto document = sheetChoiceDocument();
    document->remote = true;
    setPrinter(SheetChoicePrinter::WiFi);
    ASSERT_NO_FATAL_FAILURE(show(std::make_shared<ColumnTableWrapper>(QList<KRDocumentInfoPtr> { document })));
    EXPECT_EQ(columnKinds(), (QStringList { "wrapper", "preview" }));
    const auto preview = wrapper->printPreviewController();
    ASSERT_TRUE(preview);

    // The download ends and the preview shows its new holder: it keeps it, being in a column,
    // and the queued set-up brings the sheet choice in its place.
    document->loaded = true;
    const auto holder = std::make_shared<KRPreviewHolderControllerBase>(KRDocumentInfoList { document }, nullptr);
    const auto answer = wrapper->contentPreviewControllerWillShowHolderController(preview.get(), holder);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, holder);
    // The columns must not change yet, as the preview is still in the middle of showing its holder
    // when it asks. The flush below lets the queued set-up run.
    EXPECT_EQ(columnKinds(), (QStringList { "wrapper", "preview" }));
    testsupport::flushMainQueue();
    clock.advance(1s);
    EXPECT_EQ(columnKinds(), (QStringList { "wrapper", "tab" }));
    // A screen not in a column yet shows no holder.
    const auto loose = std::make_shared<KRiPadTabSelectionViewController>(QList<KRDocumentInfoPtr> { document });
    const auto none = wrapper->contentPreviewControllerWillShowHolderController(loose.get(), holder);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
}

} // namespace
