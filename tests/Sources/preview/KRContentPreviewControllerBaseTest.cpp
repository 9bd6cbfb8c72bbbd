/*
 * Checks the content preview screen from the outside: tests call its print command or its
 * appearance, holder and parent callbacks, then read what the user would get. The fixture owns
 * fakes for sign-in, print locations, activation and analytics, and clears process-wide printers,
 * defaults and the tracker around each test. A typical test makes a printer current, describes it
 * to the fake locations if it is one, builds a preview with its holder, sets the overrides and
 * calls print(). The result is read from the presented alert, the number of disclaimers made and
 * the recorded progress calls. The last test goes through the shared print queue instead, with a
 * job that ends on demand.
 */
#include "Sources/preview/KRContentPreviewControllerBase.h"
#include "Sources/preview/KRPreviewSpoolCacheKeeper.h"

#include "PreviewHolderTestSupport.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "FakePreviewNeighbours.h"
#include "MainQueue.h"
#include "RecordingAnalytics.h"

#include "Sources/jobs/KRPrintProgressController.h"
#include "Sources/ui/KRAlertController.h"
#include "Spoolcraft/PrintService/core/KRPrintJobQueue.h"
#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "documents/Processors/KRProcessorsCache.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QtCore/QtMath>
#include <gtest/gtest.h>

namespace {

// A photo holder whose placement the test sets.
class PlacementPreviewHolder : public KRPreviewHolderControllerBase
{
public:
    using KRPreviewHolderControllerBase::KRPreviewHolderControllerBase;
    // Identity unless a test sets it, so most tests print without any holder placement to apply.
    QTransform placement;
    // The edit made by the user, kept apart from the placement because photo edit events are
    // judged by this one alone.
    QTransform user;
    // Empty by default; the coach mark test fills it in before the screen appears.
    QString coachMark;
    QTransform transform() const override { return placement; }
    QTransform userTransform() const override { return user; }
    QString coachMarkID() const override { return coachMark; }
};

// The base screen with its content checks settable and its print progress recorded.
class PrintCommandPreview : public KRContentPreviewControllerBase
{
public:
    using KRContentPreviewControllerBase::KRContentPreviewControllerBase;
    // Unset means the base class decides. The override tests whether a value is present, not
    // whether it is true, so a stored false is a real answer.
    std::optional<bool> contentSupported;
    std::optional<bool> registrationNeeded;
    // Counts how often the print command got past every question and refusal, so it also shows a
    // print that happened twice.
    int progressShown = 0;
    // One entry for each progress call, taken at that moment, because the print info may hold
    // other values again by the time print() returns.
    QList<QTransform> progressTransforms;
    QList<float> progressQualities;
    int suggestionsShown = 0;

    bool canPrintContent() const override
    {
        return contentSupported ? *contentSupported : KRContentPreviewControllerBase::canPrintContent();
    }
    bool isRegistrationNeeded() const override
    {
        return registrationNeeded ? *registrationNeeded : KRContentPreviewControllerBase::isRegistrationNeeded();
    }
    // Does not call the base, so the command stops here and no progress screen is presented. The
    // values are copied out of the print info now, while the preview still has them in place for
    // printing.
    void showPrintProgress() override
    {
        ++progressShown;
        progressTransforms << printInfo()->transform();
        progressQualities << printInfo()->renderQuaility();
    }
    void showSugestionHintController() override { ++suggestionsShown; }
};

// Expected texts are looked up by key, so the tests compare which text was chosen and do not
// depend on its wording.
QString previewTestText(const char *key)
{
    return platform::localizedString(QString::fromLatin1(key));
}

class KRContentPreviewControllerBaseTest : public ::testing::Test
{
protected:
    // These objects outlive a single test, so leftovers of an earlier one would change the
    // decisions checked here. The tracker is pointed at this fixture's own recorder, which starts
    // empty.
    void SetUp() override
    {
        KRPrinterStateSaver::defaultPrinterStateSaver().reset();
        GBPrinter::resetData();
        KRGATracker::setBackend(analytics);
        clearPreviewDefaults();
    }
    void TearDown() override
    {
        auto &manager = GBPrintersManager::defaultManager();
        for (const auto &printer : manager.mutablePrinters())
            manager.removePrinter(printer, false);
        // Keeps the last printer of this test from being the current one in the next, where some
        // tests rely on having no printer.
        manager.setCurrentPrinter(nullptr);
        // The recorder belongs to this fixture, so the static tracker must not go on reporting to
        // it after the test.
        KRGATracker::setBackend(nullptr);
        clearPreviewDefaults();
    }
    // Static and callable in the middle of a test, which the sign-in reminder test uses to make
    // the reminder due again.
    static void clearPreviewDefaults()
    {
        // Goes through the setter instead of removing the key, because setting the counter to 0
        // also clears the flag that the hint was already shown in this run.
        KRContentPreviewControllerBase::setSuggestionHintCounter(0);
        auto &defaults = platform::UserDefaults::standard();
        // Remembers that the sign-in reminder was shown; while it is stored the reminder does not
        // come again.
        defaults.removeObjectForKey(KRContentPreviewControllerBase::ShowActivationRequiredAlertKey);
        // Remembers the coach marks already shown; without removing it they would not appear in a
        // later test.
        defaults.removeObjectForKey(KRCoachMarkViewController::CoachmarksListKey);
    }

    // The serial also makes the visible name: "L1" becomes "Printer L1", which the refusal text
    // test expects in the alert.
    GBPrinter::Ptr makeCurrentPrinter(const QString &serial)
    {
        auto service = rasterService(serial);
        service->readableName = QStringLiteral("Printer ") + serial;
        auto printer = GBPrinter::printerWithPrintService(service);
        GBPrintersManager::defaultManager().setCurrentPrinter(printer);
        return printer;
    }

    // The preview and its holder get the same documents. The holder is also kept in the fixture so
    // that a test can change it later; each call replaces it, so the member belongs to the newest
    // preview only. Set holder values after this call, not before.
    std::shared_ptr<PrintCommandPreview> makePreview(const QList<KRDocumentInfoPtr> &documents)
    {
        auto preview = std::make_shared<PrintCommandPreview>(documents, nullptr);
        holder = std::make_shared<PlacementPreviewHolder>(documents, GBPrintInfo::defaultPhotoProfilePrintInfo());
        preview->showPreviewHolder(holder);
        return preview;
    }

    static QList<KRDocumentInfoPtr> photos(int count)
    {
        QList<KRDocumentInfoPtr> list;
        for (int i = 0; i < count; ++i)
            list << standInImage();
        return list;
    }

    // Returns the screen names in the order they were reported since the recorder was last
    // cleared. The prefix "screen " has 7 characters, so "screen /printing/agreement" gives
    // "/printing/agreement".
    QStringList screens() const
    {
        QStringList found;
        for (const QString &line : analytics->lines()) {
            if (line.startsWith(QLatin1String("screen ")))
                found << line.mid(7);
        }
        return found;
    }

    // Scheduled work waits until a test advances this clock. Declared first, it is destroyed after
    // the other members.
    platform::ScopedManualScheduler clock;
    std::shared_ptr<testsupport::RecordingAnalytics> analytics = std::make_shared<testsupport::RecordingAnalytics>();
    testsupport::FakeSignInCenter signIn;
    testsupport::FakePrintLocations locations;
    testsupport::ScopedActivationFlow activations;
    std::shared_ptr<PlacementPreviewHolder> holder;
};

// What the print command ended in, as the user sees it.
QString printOutcome(const PrintCommandPreview &preview, int disclaimersBefore, int disclaimersAfter)
{
    // The order of these checks matters: an alert hides the other outcomes, and a disclaimer comes
    // before progress. An action sheet is told from an alert by its style, so the render size
    // question cannot pass for a refusal.
    if (const auto alert = preview.presentedAlertController())
        return (alert->style() == KRAlertController::ActionSheetStyle ? QStringLiteral("sheet ")
                                                                      : QStringLiteral("alert "))
            + alert->title();
    // The fake's count runs on through the whole test, so only its growth during one print command
    // tells that a disclaimer was made.
    if (disclaimersAfter > disclaimersBefore)
        return QStringLiteral("disclaimer");
    if (preview.progressShown)
        return QStringLiteral("progress");
    // No case expects this, so a print command that silently does nothing fails the comparison.
    return QStringLiteral("nothing");
}

} // namespace

// Runs one table of situations through print() and compares both the outcome and the exact list of
// reported screens. The rows also fix the precedence: the public location without sign-in has a
// disclaimer due, unsupported content and too many files at once, and still must end in the
// activation alert.
TEST_F(KRContentPreviewControllerBaseTest, PrintCommandDecidesByPrinterSignInAndContent)
{
    enum Kind { WiFi, PublicLocation, MobileLocation };
    struct Case
    {
        const char *name;
        Kind kind;
        bool signedIn;
        // Has an effect only for the two location kinds; a Wi-Fi row never passes it on.
        bool disclaimer;
        bool supported;
        // Stands for content that needs online rendering, and counts only while the user is not
        // signed in.
        bool registration;
        // Makes three documents instead of one, against the limit of 2 that each location gets
        // below.
        bool overMaximum;
        // Chooses images or PDF documents. A mobile location asks for the render size for images,
        // while PDF documents go straight to progress.
        bool photos;
        QString outcome;
        // Compared as a whole, so an unexpected extra screen fails the row as well as a lacking
        // one.
        QStringList screens;
    };
    const QString activation = QStringLiteral("alert ") + previewTestText("cActivationRequired");
    const QString notSupported = QStringLiteral("alert ") + previewTestText("cMSVDoesntSupportFileTypeTitile");
    const QString maxFiles = QStringLiteral("alert ") + previewTestText("cServiceMaxFiles");
    const QString sheet = QStringLiteral("sheet ") + previewTestText("cChooseResolution");
    const QString activationScreen = QStringLiteral("/preview/activation-required");
    const QList<Case> cases = {
        { "Wi-Fi prints", WiFi, false, false, true, false, false, true, "progress", {} },
        { "Wi-Fi, unsupported content", WiFi, true, false, false, false, false, false, notSupported, {} },
        { "Wi-Fi, online rendering without sign-in", WiFi, false, false, true, true, false, false, activation,
            { activationScreen } },
        { "Wi-Fi ignores the file limit of locations", WiFi, true, false, true, false, true, false, "progress", {} },
        { "public location without sign-in, before the disclaimer", PublicLocation, false, true, false, false, true,
            false, activation, { activationScreen } },
        { "public location, disclaimer due", PublicLocation, true, true, true, false, false, false, "disclaimer",
            { "/printing/agreement" } },
        { "public location, unsupported content", PublicLocation, true, false, false, false, false, false,
            notSupported, {} },
        { "public location, too many files", PublicLocation, true, false, true, false, true, false, maxFiles, {} },
        { "public location prints", PublicLocation, true, false, true, false, false, true, "progress", {} },
        { "mobile location, photos ask the render size", MobileLocation, false, false, true, false, false, true,
            sheet, { "/preview/sending/resolutions" } },
        { "mobile location, documents print", MobileLocation, false, false, true, false, false, false, "progress",
            {} },
        { "mobile location, unsupported content", MobileLocation, true, false, false, false, false, true,
            notSupported, { "/preview/error-preview-msv-not-support" } },
        { "mobile location, online rendering without sign-in", MobileLocation, false, false, true, true, false, true,
            activation, { activationScreen } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by all rows; without this, screens() would also return those of
        // the rows before.
        analytics->clear();
        const auto printer = makeCurrentPrinter(QString::fromLatin1(c.name));
        // A Wi-Fi printer stays unknown to the fake locations, and that is what makes it an
        // ordinary printer here.
        if (c.kind != WiFi) {
            testsupport::FakePrintLocations::Location location;
            location.publicLocation = c.kind == PublicLocation;
            location.mobileLocation = c.kind == MobileLocation;
            location.showDisclaimer = c.disclaimer;
            location.maxFiles = 2;
            locations.add(printer, location);
        }
        signIn.authorized = c.signedIn;
        // With overMaximum the list has 3 entries, over the limit of 2; otherwise it has 1.
        // Documents that are not photos are added by the loop below to an empty list.
        QList<KRDocumentInfoPtr> documents = c.photos ? photos(c.overMaximum ? 3 : 1) : QList<KRDocumentInfoPtr> {};
        if (!c.photos) {
            for (int i = 0; i < (c.overMaximum ? 3 : 1); ++i)
                documents << standInDocument(QStringLiteral("application/pdf"));
        }
        const auto preview = makePreview(documents);
        preview->contentSupported = c.supported;
        // Being signed in answers the need for registration, so the override is false for
        // signed-in rows whatever the table says.
        preview->registrationNeeded = c.registration && !c.signedIn;
        // Taken just before printing, to compare with the count afterwards.
        const int disclaimersBefore = locations.disclaimersMade;

        preview->print();

        EXPECT_EQ(printOutcome(*preview, disclaimersBefore, locations.disclaimersMade), c.outcome);
        EXPECT_EQ(screens(), c.screens);
        if (const auto alert = preview->presentedAlertController())
            alert->dismissViewControllerAnimated(false);
    }
}

// Takes one preview through a refusal for too many files, a successful print and two sign-in
// alerts, changing only the surroundings between the presses. This also shows that print() looks
// at the printer, the limit and the sign-in state afresh each time.
TEST_F(KRContentPreviewControllerBaseTest, RefusalTextsNameThePrinterAndItsLimit)
{
    const auto printer = makeCurrentPrinter("L1");
    testsupport::FakePrintLocations::Location location;
    // publicLocation keeps the fake's default, and the sign-in text expected further down depends
    // on the location counting as public.
    location.maxFiles = 2;
    locations.add(printer, location);
    signIn.authorized = true;
    const auto preview = makePreview(photos(3));
    preview->contentSupported = true;
    preview->print();
    auto alert = preview->presentedAlertController();
    ASSERT_TRUE(alert);
    // The printer name fills the first placeholder and the limit of 2 the second, so the text
    // names the limit and not the 3 files chosen.
    EXPECT_EQ(alert->message(), previewTestText("cServiceMaxFilesDescription").arg("Printer L1").arg(2));
    ASSERT_TRUE(alert->cancelAction());
    EXPECT_EQ(alert->cancelAction()->title(), previewTestText("cDismiss"));
    // The refusal leaves only its cancel button, with no way to print regardless.
    EXPECT_TRUE(alert->actions().empty());
    alert->dismissViewControllerAnimated(false);

    // A maximum of 0 accepts any number of files.
    locations.find(*printer)->maxFiles = 0;
    // The same 3 photos go through now, so the count of progress calls rises from 0 to 1.
    preview->print();
    EXPECT_FALSE(preview->presentedAlertController());
    EXPECT_EQ(preview->progressShown, 1);

    // The sign-in alert of a public location asks to sign in for it; "cActivate" starts the flow.
    signIn.authorized = false;
    preview->print();
    alert = preview->presentedAlertController();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), previewTestText("cActivateForServicePrinting"));
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), previewTestText("cActivate"));
    // Calls the handler directly in place of a tap; the local pointer keeps the alert alive
    // meanwhile.
    alert->actions()[0]->handler()(alert.get());
    EXPECT_EQ(activations.started(), 1);
    alert->dismissViewControllerAnimated(false);

    // Elsewhere it asks to sign in to the application's account.
    makeCurrentPrinter("W1");
    // This printer was not added to the fake locations, so the sign-in is asked for because of
    // this override and not because of the printer. The user is still signed out from the step
    // before.
    preview->registrationNeeded = true;
    preview->print();
    alert = preview->presentedAlertController();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), previewTestText("cActivationRequiredForOrvio"));
    alert->dismissViewControllerAnimated(false);
}

TEST_F(KRContentPreviewControllerBaseTest, RenderSizeIsAskedAtEveryPrintToAMobileLocation)
{
    const auto printer = makeCurrentPrinter("M1");
    testsupport::FakePrintLocations::Location location;
    // Turned off explicitly, because a public location would ask for sign-in first and the render
    // size sheet would not be reached.
    location.publicLocation = false;
    location.mobileLocation = true;
    locations.add(printer, location);
    const auto preview = makePreview(photos(1));
    preview->contentSupported = true;

    preview->print();
    auto sheet = preview->presentedAlertController();
    ASSERT_TRUE(sheet);
    QStringList titles;
    for (const auto &action : sheet->actions())
        titles << action->title();
    // The order is part of the check, since the test picks the medium size below by its index 2.
    EXPECT_EQ(titles,
        QStringList({ previewTestText("cOriginalSize"), previewTestText("cLarge"), previewTestText("cMedium"),
            previewTestText("cSmall") }));
    EXPECT_EQ(sheet->cancelAction()->title(), previewTestText("cCancel"));
    // The sheet is only a question; nothing may print until a size is chosen.
    EXPECT_EQ(preview->progressShown, 0);

    // "cMedium" prints at 0.6 without asking again.
    sheet->actions()[2]->handler()(sheet.get());
    sheet->dismissViewControllerAnimated(false);
    EXPECT_EQ(preview->progressShown, 1);
    ASSERT_EQ(preview->progressQualities.size(), 1);
    EXPECT_FLOAT_EQ(preview->progressQualities[0], 0.6f);
    // The choice is still marked as made after printing; it is the next press that clears it.
    EXPECT_TRUE(preview->isRenderQualitySelected());
    EXPECT_FALSE(preview->presentedAlertController());

    // The next press asks again.
    preview->print();
    EXPECT_FALSE(preview->isRenderQualitySelected());
    ASSERT_TRUE(preview->presentedAlertController());
    // The count stays at 1 because the second press has only opened the sheet so far.
    EXPECT_EQ(preview->progressShown, 1);
    preview->presentedAlertController()->dismissViewControllerAnimated(false);
}

TEST_F(KRContentPreviewControllerBaseTest, TheProgressScreenSeesTheHolderPlacementOnlyWhileItStarts)
{
    makeCurrentPrinter("P1");
    const auto preview = makePreview(photos(1));
    preview->contentSupported = true;
    // Differs from both the identity and the holder's placement, so putting the old transform back
    // can be told from merely resetting it.
    const QTransform before = QTransform::fromTranslate(1, 2);
    preview->printInfo()->setTransform(before);
    holder->placement = QTransform::fromScale(2, 2);

    preview->print();
    ASSERT_EQ(preview->progressTransforms.size(), 1);
    // Recorded inside the progress call: the print info then carried the holder's scale of 2, not
    // the translation set above.
    EXPECT_EQ(preview->progressTransforms[0], QTransform::fromScale(2, 2));
    // The placement is lent for the start only. If it stayed, the print info would keep a
    // transform that nobody set on it.
    EXPECT_EQ(preview->printInfo()->transform(), before);
}

TEST_F(KRContentPreviewControllerBaseTest, ConfigurationOptionsFollowTheDocuments)
{
    struct Case
    {
        QStringList MIMETypes;
        quint64 options;
        bool printInfoOffered;
    };
    // The expected values follow a pattern: 10 is common to all rows, a PDF in the list adds 1 and
    // a single document adds 4. One PDF gives 10 + 1 + 4 = 15, one text gives 14, and a text with
    // a PDF gives 11. The print info is withheld as soon as one document is of the octet-stream
    // type.
    const QList<Case> cases = {
        { {}, 10, false },
        { { "text/plain", "text/plain" }, 10, true },
        { { "text/plain", "application/pdf" }, 11, true },
        { { "application/pdf" }, 15, true },
        { { "text/plain" }, 14, true },
        { { "application/pdf", "application/octet-stream" }, 11, false },
    };
    makeCurrentPrinter("C1");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.MIMETypes.join(", ").toStdString());
        QList<KRDocumentInfoPtr> documents;
        for (const QString &type : c.MIMETypes)
            documents << standInDocument(type);
        EXPECT_EQ(KRContentPreviewControllerBase::configurationOptionsForDocumentInfos(documents), c.options);
        // An empty list is checked through the static function only; no preview is built for it.
        if (documents.isEmpty())
            continue;
        const auto preview = makePreview(documents);
        // The screen must give the same value as the static function for the documents it was made
        // with.
        EXPECT_EQ(preview->configurationOptions(), c.options);
        EXPECT_EQ(preview->configurationPrintInfo() != nullptr, c.printInfoOffered);
    }
}

TEST_F(KRContentPreviewControllerBaseTest, PhotoEditEventsFollowTheUserTransform)
{
    struct Case
    {
        const char *name;
        QTransform transform;
        QStringList events;
    };
    // The rows pin the tolerances and which end belongs to them: 0.95 and -5 give no event, while
    // 1.05 and 5 do. Rotating by 90 degrees turns the matrix's m11 to 0 and must still not count
    // as a crop, so the scale cannot be read from that element alone. In the last row the events
    // must come in the order crop, swipe, rotate.
    const QList<Case> cases = {
        { "identity", QTransform(), {} },
        { "scale 1.5", QTransform::fromScale(1.5, 1.5), { "Crop" } },
        { "scale 1.03", QTransform::fromScale(1.03, 1.03), {} },
        { "scale 0.95 is inside", QTransform::fromScale(0.95, 0.95), {} },
        { "scale 1.05 is outside", QTransform::fromScale(1.05, 1.05), { "Crop" } },
        { "move 6", QTransform::fromTranslate(6, 0), { "Swipe" } },
        { "move 4", QTransform::fromTranslate(4, -4), {} },
        { "move -5 is inside", QTransform::fromTranslate(0, -5), {} },
        { "move 5 is outside", QTransform::fromTranslate(0, 5), { "Swipe" } },
        { "rotate 90", QTransform().rotate(90), { "Rotate" } },
        { "rotate 3", QTransform().rotate(3), {} },
        { "rotate -3", QTransform().rotate(-3), {} },
        { "all three", QTransform().translate(10, 10).rotate(45).scale(2, 2), { "Crop", "Swipe", "Rotate" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KRContentPreviewControllerBase::photoEditEventsForUserTransform(c.transform), c.events);
    }

    // Through the print command: one photo reports, several documents never do.
    makeCurrentPrinter("E1");
    // Both rounds use the same scale of 1.5, so the number of documents is the only reason for the
    // event to be absent in the second.
    for (const int count : { 1, 2 }) {
        SCOPED_TRACE(count);
        analytics->clear();
        const auto preview = makePreview(photos(count));
        preview->contentSupported = true;
        // Set after makePreview(), which has just replaced the holder.
        holder->user = QTransform::fromScale(1.5, 1.5);
        preview->print();
        EXPECT_EQ(preview->progressShown, 1);
        EXPECT_EQ(analytics->lines().contains("event Preview/Crop"), count == 1);
    }
}

// Cancels the disclaimer, accepts it, then prints once more, for a disclaimer that is asked once
// and for one that is permanent.
TEST_F(KRContentPreviewControllerBaseTest, AcceptedDisclaimerAsksAgainOnlyWhenPermanent)
{
    signIn.authorized = true;
    for (const bool permanent : { false, true }) {
        SCOPED_TRACE(permanent ? "permanent" : "once");
        // A printer of its own for each round, so that acceptance in the first cannot carry over
        // to the second.
        const auto printer = makeCurrentPrinter(permanent ? "D2" : "D1");
        testsupport::FakePrintLocations::Location location;
        location.showDisclaimer = true;
        location.permanentDisclaimer = permanent;
        locations.add(printer, location);
        const auto preview = makePreview(photos(1));
        preview->contentSupported = true;

        // Cancelled: nothing prints and the disclaimer stays due.
        preview->print();
        ASSERT_TRUE(preview->disclaimerViewController());
        // The fake keeps only a weak reference. The temporary from lock() keeps the disclaimer
        // alive until the call returns, although the preview lets go of it during the call.
        locations.lastDisclaimer.lock()->notifyShouldCancel();
        EXPECT_FALSE(preview->disclaimerViewController());
        EXPECT_EQ(preview->progressShown, 0);

        preview->print();
        ASSERT_TRUE(preview->disclaimerViewController());
        // Accepting continues the interrupted print by itself; the test does not call print()
        // again.
        locations.lastDisclaimer.lock()->notifyWantsToPrint();
        EXPECT_FALSE(preview->disclaimerViewController());
        EXPECT_EQ(preview->progressShown, 1);

        const int made = locations.disclaimersMade;
        preview->print();
        // Asked once: no new disclaimer is made and progress goes from 1 to 2. Permanent: one more
        // is made and progress stays at 1, because this press waits for an answer.
        EXPECT_EQ(locations.disclaimersMade, permanent ? made + 1 : made);
        EXPECT_EQ(preview->progressShown, permanent ? 1 : 2);
        // In the permanent round a disclaimer is still open here, and dismissing the preview must
        // release it.
        preview->willBeDismissed();
        EXPECT_FALSE(preview->disclaimerViewController());
    }
}

TEST_F(KRContentPreviewControllerBaseTest, WiFiSuggestionAtMostOnceARunAndSevenTimesInAll)
{
    // A whole appearance cycle, so that each preview has left the screen before the next one
    // appears.
    const auto appear = [](PrintCommandPreview &preview) {
        preview.viewWillAppear(false);
        preview.viewDidAppear(false);
        preview.viewWillDisappear(false);
        preview.viewDidDisappear(false);
    };
    // Not signed in: never.
    {
        const auto preview = makePreview(photos(1));
        appear(*preview);
        EXPECT_EQ(preview->suggestionsShown, 0);
        EXPECT_EQ(KRContentPreviewControllerBase::suggestionHintCounter(), 0u);
    }

    signIn.authorized = true;
    int shown = 0;
    // Nine runs go past the limit of seven: run 7 brings the total to 7, and runs 8 and 9 must
    // leave it there.
    for (int run = 1; run <= 9; ++run) {
        SCOPED_TRACE(run);
        // A new run of the application: the stored counter survives, the run's flag does not.
        const quint64 stored = KRContentPreviewControllerBase::suggestionHintCounter();
        // Clears the run's flag but also wipes the counter, which is why the value was read first
        // and is then written back directly to the defaults.
        KRContentPreviewControllerBase::setSuggestionHintCounter(0);
        if (stored)
            platform::UserDefaults::standard().setInteger(qint64(stored), "PreviewSuggestionCounter");
        // Two previews in one run, of which only the first may show the hint; otherwise the total
        // after run 1 would be 2.
        for (int preview = 0; preview < 2; ++preview) {
            const auto screen = makePreview(photos(1));
            appear(*screen);
            shown += screen->suggestionsShown;
        }
        EXPECT_EQ(shown, std::min(run, 7));
        // The stored counter must agree with the hints actually shown, not with the number of
        // previews opened.
        EXPECT_EQ(KRContentPreviewControllerBase::suggestionHintCounter(), quint64(std::min(run, 7)));
    }
}

TEST_F(KRContentPreviewControllerBaseTest, SignInReminderFollowsTheCoachMarksOnce)
{
    // Shows the coach mark, dismisses it and tells whether the sign-in reminder followed. It sets
    // the coach mark on the fixture's holder, so the preview passed in must be the one made last.
    const auto tapAway = [this](const std::shared_ptr<PrintCommandPreview> &preview) {
        holder->coachMark = QStringLiteral("KRContentPreviewCoachMarkID_image");
        preview->viewWillAppear(false);
        preview->viewDidAppear(false);
        // The coach mark is put up by scheduled work, so it exists only after the clock has moved.
        clock.advance(std::chrono::milliseconds(1));
        EXPECT_TRUE(preview->coachMarkController());
        preview->coachMarkViewControllerDidDismiss(preview->coachMarkController(), true);
        // Read before the alert is dismissed, since afterwards there would be nothing left to see.
        const bool reminded = preview->presentedAlertController() != nullptr;
        if (reminded)
            preview->presentedAlertController()->dismissViewControllerAnimated(false);
        preview->viewWillDisappear(false);
        preview->viewDidDisappear(false);
        // Lets the coach mark appear again in the next call. The reminder's own key is left alone,
        // so it alone decides whether the reminder returns.
        platform::UserDefaults::standard().removeObjectForKey(KRCoachMarkViewController::CoachmarksListKey);
        return reminded;
    };

    // A user with no printer who is not signed in sees it once.
    {
        const auto preview = makePreview(photos(1));
        EXPECT_TRUE(tapAway(preview));
        EXPECT_TRUE(screens().contains("/preview/photos/coachmark"));
        EXPECT_TRUE(screens().contains("/preview/activation-required"));
    }
    EXPECT_FALSE(tapAway(makePreview(photos(1))));

    // A known printer: never.
    clearPreviewDefaults();
    // The reminder has just been made due again, so the known printer is the only thing that can
    // hold it back.
    GBPrintersManager::defaultManager().addPrinterWithPrintService(rasterService("K1"));
    EXPECT_FALSE(tapAway(makePreview(photos(1))));
}

TEST_F(KRContentPreviewControllerBaseTest, PrintButtonFollowsTheHolder)
{
    makeCurrentPrinter("B1");
    const auto preview = makePreview(photos(2));
    preview->contentSupported = true;
    // Supported content is not enough: the button waits for the holder to report.
    EXPECT_FALSE(preview->isPrintEnabled());

    preview->previewHolderControllerWillLoadContent(holder.get());
    EXPECT_TRUE(preview->isLoadingContent());
    // An attribute change normally enables the button, but must not do so between the start and
    // the end of loading.
    preview->previewHolderControllerDidChangeAttributes(holder.get());
    EXPECT_FALSE(preview->isPrintEnabled()) << "not while loading";
    preview->previewHolderControllerDidLoadContent(holder.get());
    EXPECT_FALSE(preview->isLoadingContent());
    EXPECT_TRUE(preview->isPrintEnabled());
    EXPECT_EQ(preview->printButtonTitle(), previewTestText("cPrintNumber").arg(2));

    preview->previewHolderControllerDidFailLoadContent(holder.get(), nullptr);
    EXPECT_FALSE(preview->isPrintEnabled());
    // A failed load disables the button without blocking it for good; the next attribute change
    // checks the content again.
    preview->previewHolderControllerDidChangeAttributes(holder.get());
    EXPECT_TRUE(preview->isPrintEnabled());

    preview->contentSupported = false;
    // Changing the answer has no effect on the button by itself; this callback makes the preview
    // ask again.
    preview->previewHolderControllerDidChangeAttributes(holder.get());
    EXPECT_FALSE(preview->isPrintEnabled());
}

// A job of the print queue that ends when the test says so.
class SpoolReadingJob : public FakeJob
{
public:
    using FakeJob::FakeJob;
    bool isCompleted() const override { return ended; }
    void finish()
    {
        // Set before the notification, so that a listener asking isCompleted() already gets true.
        ended = true;
        notifyJobCompleted();
    }
    bool ended = false;
};

class SpoolReadingService : public FakePrintService
{
public:
    using FakePrintService::FakePrintService;
    // Accepts the job and leaves it running, so it stays in the queue until finish() is called.
    // The cast requires that this service is given only SpoolReadingJob objects.
    bool startJob(const JobPtr &job) override
    {
        static_cast<SpoolReadingJob *>(job.get())->processing = true;
        return true;
    }
};

TEST_F(KRContentPreviewControllerBaseTest, AQueuedJobKeepsItsSpoolUntilItEnds)
{
    const QString cacheName = QStringLiteral("spool-kept-document");
    // Looks the cache up by name on each call, so it reports the present state and not that of a
    // cache held from before.
    const auto spoolCached = [&] {
        return KRProcessorsCache::processorsCacheWithName(cacheName)->cachedPropertyForKey("spool").isValid();
    };
    KRProcessorsCache::processorsCacheWithName(cacheName)->cacheProperty(QStringLiteral("/spool/file"), "spool");

    const auto service = std::make_shared<SpoolReadingService>(GBPrintService::TRAKPrintServiceType, "Q1");
    const auto printer = GBPrinter::printerWithPrintService(service);
    const auto job = std::make_shared<SpoolReadingJob>(std::make_shared<GBPrintInfo>());
    const auto queue = KRPrintJobQueue::sharedQueue();
    ASSERT_TRUE(queue->addJob(job, printer, nullptr));
    // Runs the work that adding the job has posted, so the queue is settled before the preview
    // goes away.
    ASSERT_TRUE(testsupport::flushMainQueue());

    // The preview goes while its print runs in the background.
    {
        const auto preview = makePreview(photos(1));
        // A null parent means the screen is being removed, which is when the preview asks for the
        // spool caches to be reset.
        preview->didMoveToParentViewController(nullptr);
    }
    // The reset is put off, not dropped: the running job may still need its spool, so the entry
    // remains and the keeper notes a pending reset.
    EXPECT_TRUE(spoolCached());
    EXPECT_TRUE(KRPreviewSpoolCacheKeeper::shared().isResetPending());

    job->finish();
    // The queue handles the end of the job on the main queue; without this flush the checks below
    // would come too early.
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_FALSE(queue->hasJobs());
    EXPECT_FALSE(spoolCached());
    EXPECT_FALSE(KRPreviewSpoolCacheKeeper::shared().isResetPending());

    // With nothing printing the spools go at once.
    KRProcessorsCache::processorsCacheWithName(cacheName)->cacheProperty(QStringLiteral("/spool/file"), "spool");
    makePreview(photos(1))->didMoveToParentViewController(nullptr);
    // No flush is needed here: with an empty queue the reset happens within the call itself.
    EXPECT_FALSE(spoolCached());
}
