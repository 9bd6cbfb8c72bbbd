/*
 * Tests the screen that adds a printer by typed address, from the return key until the printer is
 * current. Cloud services, the sign-in flow, reachability, alerts and analytics are doubles that a
 * test resolves, ends or reads by hand. open() presents the screen, enter() types and presses
 * return, and the outcome is read from the delegate log, the alerts and the printers manager.
 * Tests in which a resolved service must become a printer call startManager() first. The last test
 * resolves over SNMP on loopback and is skipped where no agent is installed.
 */
#include "PrintersFixture.h"

#include "Sources/printers/KRAddPrinterController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/MPActivityView.h"
#include "Spoolcraft/PrintService/core/KRFavoritesPrinterManager.h"
#include "Spoolcraft/PrintService/protocols/GBSNMPService.h"
#include "Spoolcraft/PrintService/protocols/MPNDXProvider.h"
#include "Spoolcraft/PrintService/raster/TRAKIPPrintService.h"
#include "foundation/GBHTTPResponse.h"
#include "platform/Bundle.h"
#include "platform/Reachability.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include "FakeNetServiceBackend.h"
#include "FakeNetworkPrinter.h"
#include "MainQueue.h"
#include "RecordingAnalytics.h"
#include "TestSupport.h"
#include "ui/RecordingInterface.h"

#include <QtWidgets/QLineEdit>

using namespace printerstest;

namespace {

// Expected texts are looked up by key, so the comparisons hold in whatever language the strings
// are loaded.
QString addPrinterText(const char *key)
{
    return platform::localizedString(QString::fromLatin1(key));
}

// A cloud printer service that resolves when the test says.
class PendingCloudService : public ReadyingPrintService
{
public:
    using ReadyingPrintService::ReadyingPrintService;
    // Only counts the call. The service stays pending until the test sends notifyDidResolve() or
    // notifyDidNotResolve().
    void resolve() override { ++resolves; }
    int resolves = 0;
};

// A service found at an IP address.
class AddPrinterIPService : public FakePrintService
{
public:
    explicit AddPrinterIPService(const QString &address)
        : FakePrintService(GBPrintService::TRAKPrintServiceType, QStringLiteral("IP-") + address)
        , address(address)
    { }
    QString IPAddress() const override { return address; }
    QString address;
};

// The sign-in flow: the test ends it.
class AddPrinterActivation : public KRActivationManagerViewController
{
public:
    void activate() override { ++activations; }
    double activationCompletePreferredDelay() const override { return delay; }
    // Announces the closing whether or not anybody signed in; a test sets accounts->user
    // beforehand to make it a successful sign-in.
    void finish() { notifyDelegatesWillClose(); }
    int activations = 0;
    // In seconds: with 2, the search starts 2000 ms after the flow ends. Zero selects the other
    // way, where the search waits for the flow's view to disappear.
    double delay = 2;
};

class AddPrinterDelegateLog : public KRAddPrintControllerDelegate
{
public:
    void addPrinterControllerDidFinishSuccessfully(KRAddPrinterController *, bool success) override
    {
        // Collected in a list, so a comparison with { true } also proves that the screen finished
        // only once.
        finishes << success;
    }
    QList<bool> finishes;
};

// Offers a fixed set of printers whose name contains the search string.
class AddPrinterResultsDouble : public KRAddPrinterSearchResults
{
public:
    explicit AddPrinterResultsDouble(QList<GBPrinter::Ptr> known)
        : m_known(std::move(known))
    { }
    // The controller is a member, so the pointer is valid only as long as this double lives.
    platform::ui::ViewController *viewController() override { return &m_controller; }
    QString searchString() const override { return m_search; }
    void setSearchString(const QString &text) override { m_search = text; }
    // Ignored: matches come from the fixed list given at construction, so no discovery is needed.
    void setFoundPrinters(const QList<GBPrinter::Ptr> &) override { }
    void update() override
    {
        m_matches.clear();
        for (const auto &printer : m_known)
            if (!m_search.isEmpty() && printer->humanReadableName().contains(m_search, Qt::CaseInsensitive))
                m_matches << printer;
    }
    int numberOfSearchResults() const override { return int(m_matches.size()); }
    void setDelegate(KRAddPrinterSearchResultsDelegate *delegate) override { m_delegate = delegate; }
    platform::ui::ScrollView *scrollView() override { return nullptr; }

    // The flag belongs to the test, which can still read it when this object is gone.
    ~AddPrinterResultsDouble() override
    {
        if (destroyed)
            *destroyed = true;
    }
    // A row outside the matches passes a null printer on, because value() does not fail on a bad
    // index. The delegate must have been set.
    void choose(int row) { m_delegate->searchResultsDidSelectPrinter(m_matches.value(row)); }
    // The known printers go away and the table says so; it must outlive its own call.
    void vanish()
    {
        m_known.clear();
        update();
        // Copied to a local first: if the callback destroyed this object, reading the member
        // afterwards would touch freed memory.
        bool *flag = destroyed;
        m_delegate->searchResultsDidChange();
        // The flag is null unless the test set one; without it the check passes and only the
        // callback is exercised.
        EXPECT_FALSE(flag && *flag);
    }
    bool *destroyed = nullptr;

private:
    QList<GBPrinter::Ptr> m_known;
    QList<GBPrinter::Ptr> m_matches;
    QString m_search;
    KRAddPrinterSearchResultsDelegate *m_delegate = nullptr;
    platform::ui::ViewController m_controller;
};

// Refuses every printer, so that a resolved service yields none.
class RefusingPrintersFilter : public MPPrintersFilter
{
public:
    bool isPrinterAllowedForPrinting(const GBPrinter::Ptr &) override { return false; }
};

class KRAddPrinterControllerTest : public PrintersUITest
{
protected:
    void SetUp() override
    {
        PrintersUITest::SetUp();
        // Both factories are static, so the current ones are saved before they are replaced and
        // TearDown can restore them.
        savedCloudFactory = KRAddPrinterController::cloudPrintServiceFactory();
        savedResultsFactory = KRAddPrinterController::searchResultsFactory();
        // No result table unless a test gives one.
        KRAddPrinterController::setSearchResultsFactory({});
        KRAddPrinterController::setCloudPrintServiceFactory([this](const QString &email, bool manually) {
            cloudRequests << email;
            EXPECT_TRUE(manually);
            // The member holds the service of the latest request; an earlier one is let go here
            // unless something else still holds it.
            cloudService = std::make_shared<PendingCloudService>(QStringLiteral("cloud"), email);
            return cloudService;
        });
        KRActivationManagerViewController::setActivationViewControllerFactory([this] {
            activation = std::make_shared<AddPrinterActivation>();
            return activation;
        });
        KRFavoritesPrinterManager::sharedFavoritesPrinterManager().start();
        root = std::make_shared<KRViewController>();
        window->setRootViewController(root);
        settle();
    }
    // Only a started manager makes printers of the services added to it.
    void startManager()
    {
        // The fake backend has to exist before the manager starts, so that browsing begins on it.
        netServices = std::make_unique<testsupport::FakeNetServiceBackend>();
        manager.start();
        // Held weakly, so that TearDown can tell from its expiry that browsing has really ended.
        browsing = manager.browsingInfo();
    }
    void TearDown() override
    {
        // Some tests end with the screen still open and others have closed it already, so
        // dismissal depends on what is presented.
        if (root->presentedViewController())
            root->dismissViewControllerAnimated(false);
        settle();
        KRAddPrinterController::setCloudPrintServiceFactory(savedCloudFactory);
        KRAddPrinterController::setSearchResultsFactory(savedResultsFactory);
        KRActivationManagerViewController::setActivationViewControllerFactory({});
        // Only the loopback test sets this key. It is removed here because a fatal assertion there
        // would skip any cleanup at the end of the test.
        platform::UserDefaults::standard().removeObjectForKey(KRAddPrinterController::RawPrintPortKey);
        // The shared manager is stopped first and its stored list removed second, so anything
        // written while stopping is removed as well.
        KRFavoritesPrinterManager::sharedFavoritesPrinterManager().stop();
        platform::UserDefaults::standard().removeObjectForKey(KRFavoritesPrinterManager::FavoritesPrinterKey);
        if (manager.isStarted()) {
            manager.stop();
            // Browsing may outlast the return of stop(), so the wait lasts until its last owner
            // lets go; the queue is then emptied before the base tears down.
            EXPECT_TRUE(testsupport::waitUntil([&] { return browsing.expired(); }));
            testsupport::flushMainQueue();
        }
        PrintersUITest::TearDown();
    }

    // The screen in its navigation controller, presented as the printer screens present it.
    KRAddPrinterController *open()
    {
        auto made = std::make_shared<KRAddPrinterController>(&manager);
        made->setDelegate(&finishes);
        root->presentViewController(std::make_shared<KRNavigationController>(made), false);
        settle();
        // Kept by the fixture, so a test can still inspect the screen after it has closed.
        screen = made;
        return made.get();
    }
    bool isOpen() const { return root->presentedViewController() != nullptr; }
    // Types the text and presses the return key; the answer of the return key.
    bool enter(const QString &text)
    {
        platform::ui::TextField *field = screen->printerAddressTextField();
        field->setText(text);
        // The return key handler is called directly. An empty answer from it counts as not
        // accepted.
        return screen->textFieldShouldReturn(field).value_or(false);
    }
    QString lastAlert() const
    {
        // Title and message joined as "title | message" for a single comparison; empty when no
        // alert was recorded.
        return interface.alerts.empty() ? QString()
                                        : interface.alerts.back().title + " | " + interface.alerts.back().message;
    }

    KRAddPrinterController::CloudPrintServiceFactory savedCloudFactory;
    KRAddPrinterController::SearchResultsFactory savedResultsFactory;
    std::unique_ptr<testsupport::FakeNetServiceBackend> netServices;
    // Declared before the root and the screen and so destroyed after them, since the screen is
    // given its plain address.
    GBPrintersManager manager;
    std::weak_ptr<KRPrintersManagerBrowsingInfo> browsing;
    AddPrinterDelegateLog finishes;
    std::shared_ptr<KRViewController> root;
    std::shared_ptr<KRAddPrinterController> screen;
    testsupport::RecordingInterface interface;
    testsupport::ScopedRecordingAnalytics analytics;
    // Online by default; a test goes offline by setting the flags to 0.
    platform::ScopedReachabilitySource reachability { platform::ReachabilityFlag::Reachable };
    QStringList cloudRequests;
    std::shared_ptr<PendingCloudService> cloudService;
    std::shared_ptr<AddPrinterActivation> activation;
};

TEST_F(KRAddPrinterControllerTest, ReturnKeyDecidesHowTheTextIsSearched)
{
    const QString suffix = KRAddPrinterController::DefaultPrinterMailSuffix;
    const QString invalid
        = addPrinterText("cInvalidPrinterAddress") + " | " + addPrinterText("cInvalidPrinterAddressMessage");
    const QString offline
        = addPrinterText("cNoInternetConnectionTitile") + " | " + addPrinterText("cNoInternetConnectionDescription");
    struct Case
    {
        QString typed;
        bool online;
        QString signedIn;
        bool accepted;
        QString cloudRequest; // empty: none
        QString alert; // empty: none
        QString screen; // an analytics screen that must be reported, empty: none
    };
    const Case cases[] = {
        // The raster path reaches IPv4 only: an IPv6 literal is refused at once instead of waiting.
        { "2001:db8::5", true, "me@x.example", true, {}, invalid, "/printers/add/adding" },
        { "  office ", true, "me@x.example", true, "office" + suffix, {}, "/printers/add/adding" },
        { "192.168.1.300", true, "me@x.example", true, "192.168.1.300" + suffix, {}, {} },
        { "desk@cloud.example", true, "me@x.example", true, "desk@cloud.example", {}, {} },
        { "not an address!", true, "me@x.example", false, {}, invalid, {} },
        { "desk@cloud.example", false, "me@x.example", false, {}, offline, "/error-no-internet-connection" },
        { "desk@cloud.example", true, {}, true, {},
            addPrinterText("cActivationRequired") + " | " + addPrinterText("cActivationRequiredToAddOrvio"),
            "/printers/add/activation-required" },
    };
    for (const Case &check : cases) {
        SCOPED_TRACE(check.typed.toStdString());
        reachability.setFlags(check.online ? platform::ReachabilityFlag::Reachable : 0);
        accounts->user = check.signedIn;
        open();
        // Requests and alerts of the previous case are dropped, so the exact comparisons below
        // concern this case alone.
        cloudRequests.clear();
        interface.alerts.clear();
        // The analytics lines pile up over all cases; this count marks where the lines of the
        // current one begin.
        const int reported = int(analytics.lines().size());

        EXPECT_EQ(enter(check.typed), check.accepted);
        EXPECT_EQ(cloudRequests, check.cloudRequest.isEmpty() ? QStringList() : QStringList { check.cloudRequest });
        EXPECT_EQ(lastAlert(), check.alert);
        if (!check.screen.isEmpty()) {
            EXPECT_TRUE(analytics.lines().mid(reported).contains("screen " + check.screen));
        }
        // Nothing closes the screen but a printer or the user; a resolving service covers the field.
        EXPECT_TRUE(isOpen());
        EXPECT_TRUE(finishes.finishes.isEmpty());
        // A service must exist exactly when a request was expected, so a refused text, a missing
        // connection or a missing account leaves none behind.
        EXPECT_EQ(screen->printService() != nullptr, !check.cloudRequest.isEmpty());
        if (screen->printService()) {
            EXPECT_EQ(cloudService->resolves, 1);
            EXPECT_FALSE(screen->activityView()->isHidden());
            EXPECT_TRUE(screen->printerAddressTextField()->text().isEmpty());
            // The text is remembered as typed, blanks included, although the request for "  office
            // " used the trimmed form.
            EXPECT_EQ(screen->addressEntered(), check.typed);
        }
        root->dismissViewControllerAnimated(false);
        settle();
        screen.reset();
    }
}

TEST_F(KRAddPrinterControllerTest, KnownAvailablePrinterAtTheAddressIsAddedAtOnce)
{
    auto service = std::make_shared<AddPrinterIPService>(QStringLiteral("10.1.2.3"));
    // Registering a service directly yields its printer at once, so this test does not need a
    // started manager.
    const GBPrinter::Ptr known = manager.registerPrintService(service);
    ASSERT_TRUE(known);
    ASSERT_EQ(known->IPAddress(), "10.1.2.3");
    open();
    EXPECT_TRUE(enter("10.1.2.3"));
    EXPECT_EQ(finishes.finishes, QList<bool>({ true }));
    // No service was made, which shows that the known printer was taken without a new resolution.
    EXPECT_EQ(screen->printService(), nullptr);
    EXPECT_EQ(manager.currentPrinter(), known);
    EXPECT_TRUE(KRFavoritesPrinterManager::sharedFavoritesPrinterManager().printers().contains(known));
    // The delegate has already heard of the success; the screen itself is gone only after the
    // closing animation has run.
    settle();
    EXPECT_FALSE(isOpen());
    const QStringList screens = analytics.lines();
    // Adding must be reported before success. A missing success line gives -1 and fails the
    // comparison too.
    EXPECT_LT(screens.indexOf("screen /printers/add/adding"), screens.indexOf("screen /printers/add/success"));
}

TEST_F(KRAddPrinterControllerTest, FailedResolutionKeepsTheScreenWithAnAlertChosenByTheError)
{
    accounts->user = QStringLiteral("me@x.example");
    // The HTTP status travels inside the user info as a response object, while the error's own
    // code stays 2 whatever the status. That is why there is also a case with code 2 and no
    // response.
    auto httpError = [](int status) {
        auto response = std::make_shared<GBHTTPResponse>(
            std::make_shared<platform::HTTPURLResponse>(QUrl("https://cloud.example/printers"), status, QVariantMap()));
        return std::make_shared<platform::Error>(QStringLiteral("MPOAuthErrorDomain"), 2,
            QVariantMap { { QStringLiteral("HTTPResponseErrorKey"), QVariant::fromValue(response) } });
    };
    struct Case
    {
        const char *name;
        platform::ErrorPtr error;
        bool tablet;
        const char *title;
        const char *message;
        // Null when the failure must not report a screen at all.
        const char *screen;
    };
    // 403 on a phone and 404 on a tablet report the same screen but show different texts. The
    // offline error gets its own alert, and the remaining cases, including a null error, share the
    // general one.
    const Case cases[] = {
        { "403 phone", httpError(403), false, "cOops", "cEmailDoesntExist", "/printers/add/error-invalid-address" },
        { "404 tablet", httpError(404), true, "cEmailAddressDoesntExist", "cEnterValidEmailAddress",
            "/printers/add/error-invalid-address" },
        { "500", httpError(500), false, "cOops", "cCheckPrinterAddress", nullptr },
        { "2 without a response", std::make_shared<platform::Error>(QStringLiteral("D"), 2), false, "cOops",
            "cCheckPrinterAddress", nullptr },
        { "offline", std::make_shared<platform::Error>(QStringLiteral("NSURLErrorDomain"), -1009), true,
            "cNoInternetConnectionTitile", "cNoInternetConnectionDescription", "/error-no-internet-connection" },
        { "other", std::make_shared<platform::Error>(QStringLiteral("D"), 7), false, "cOops", "cCheckPrinterAddress",
            nullptr },
        { "none", nullptr, false, "cOops", "cCheckPrinterAddress", nullptr },
    };
    for (const Case &check : cases) {
        SCOPED_TRACE(check.name);
        // Set in both directions for each case, so a tablet case does not carry over into the
        // phone case after it.
        platform::Device::current().setUserInterfaceIdiom(
            check.tablet ? platform::Device::UserInterfaceIdiom::Pad : platform::Device::UserInterfaceIdiom::Phone);
        open();
        interface.alerts.clear();
        ASSERT_TRUE(enter("desk@cloud.example"));
        ASSERT_TRUE(cloudService);
        // Counted after enter(), so the report made when the search began is left out and only the
        // failure's own reports are compared.
        const int reported = int(analytics.lines().size());
        cloudService->notifyDidNotResolve(check.error);
        EXPECT_EQ(lastAlert(), addPrinterText(check.title) + " | " + addPrinterText(check.message));
        ASSERT_FALSE(interface.alerts.empty());
        EXPECT_EQ(interface.alerts.back().buttons, QStringList { addPrinterText("cDismiss") });
        const QStringList screens = analytics.lines().mid(reported).filter("screen ");
        // The whole list is compared, so an additional screen report fails as well as a missing
        // one.
        EXPECT_EQ(screens, check.screen ? QStringList { QStringLiteral("screen ") + check.screen } : QStringList());
        // The typed text is back, the service gone; a late answer changes nothing.
        EXPECT_EQ(screen->printerAddressTextField()->text(), "desk@cloud.example");
        EXPECT_TRUE(screen->activityView()->isHidden());
        EXPECT_EQ(screen->printService(), nullptr);
        // The fixture still holds the service the screen has dropped, which makes it possible to
        // send this late answer.
        cloudService->notifyDidResolve();
        EXPECT_TRUE(finishes.finishes.isEmpty());
        EXPECT_TRUE(isOpen());
        root->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(KRAddPrinterControllerTest, ResolvedServiceThatYieldsNoPrinterKeepsTheScreen)
{
    accounts->user = QStringLiteral("me@x.example");
    // With the manager running, a resolved service would become a printer, so the filter is the
    // one thing that prevents it here.
    startManager();
    RefusingPrintersFilter refusing;
    manager.setPrintersFilter(&refusing);
    open();
    ASSERT_TRUE(enter("desk@cloud.example"));
    cloudService->notifyDidResolve();
    EXPECT_TRUE(finishes.finishes.isEmpty());
    EXPECT_TRUE(isOpen());
    // The service did resolve, yet the user gets the same general alert as after a failed
    // resolution.
    EXPECT_EQ(lastAlert(), addPrinterText("cOops") + " | " + addPrinterText("cCheckPrinterAddress"));
    EXPECT_EQ(screen->printerAddressTextField()->text(), "desk@cloud.example");
    EXPECT_EQ(manager.currentPrinter(), nullptr);
    // The manager was given the address of a local, so the filter is taken off before it goes out
    // of scope, and the next attempt can succeed.
    manager.setPrintersFilter(nullptr);

    // Resolved with a printer: added, current, a favourite, and the screen closes.
    ASSERT_TRUE(enter("desk@cloud.example"));
    // The second enter() went through the factory again, so this resolves the new service and not
    // the one that yielded nothing.
    cloudService->notifyDidResolve();
    EXPECT_EQ(finishes.finishes, QList<bool>({ true }));
    ASSERT_TRUE(manager.currentPrinter());
    // Ties the current printer to this very service, so a printer from elsewhere would not pass.
    EXPECT_TRUE(manager.currentPrinter()->containsPrintService(cloudService));
    EXPECT_TRUE(
        KRFavoritesPrinterManager::sharedFavoritesPrinterManager().printers().contains(manager.currentPrinter()));
    settle();
    EXPECT_FALSE(isOpen());
}

TEST_F(KRAddPrinterControllerTest, SearchStartsTwoSecondsAfterSignIn)
{
    open();
    // Nobody is signed in yet. The key is accepted, but the screen offers activation instead of
    // searching.
    ASSERT_TRUE(enter("office"));
    ASSERT_FALSE(interface.alerts.empty());
    // The order matters for the taps that follow: index 0 cancels and index 1 activates.
    EXPECT_EQ(interface.alerts.back().buttons, QStringList({ addPrinterText("cCancel"), addPrinterText("cActivate") }));
    ASSERT_TRUE(interface.tapAlertButton(1));
    ASSERT_TRUE(activation);
    EXPECT_EQ(activation->activations, 1);

    // Closing the sign-in without an account does nothing.
    activation->finish();
    // Far beyond the two-second delay, so a search that was merely postponed would have shown up
    // by now.
    advance(5000);
    EXPECT_TRUE(cloudRequests.isEmpty());

    interface.tapAlertButton(0); // nothing open: no effect
    ASSERT_TRUE(enter("office"));
    ASSERT_TRUE(interface.tapAlertButton(1));
    // The account appears before the flow ends, which is the difference from the first round.
    accounts->user = QStringLiteral("me@x.example");
    // Changed between the return key and the retry: the request must carry this newer text,
    // trimmed, and not "office".
    screen->printerAddressTextField()->setText(QStringLiteral(" office@cloud.example "));
    activation->finish();
    // One millisecond short of the 2 seconds the flow asks for; the next step of 1 ms completes
    // them.
    advance(1999);
    EXPECT_TRUE(cloudRequests.isEmpty());
    advance(1);
    EXPECT_EQ(cloudRequests, QStringList { "office@cloud.example" });
    // Told once only: the screen left the flow's delegates.
    activation->finish();
    advance(5000);
    EXPECT_EQ(cloudRequests.size(), 1);
}

TEST_F(KRAddPrinterControllerTest, SignInFlowWithoutADelaySearchesOnceItHasDisappeared)
{
    open();
    ASSERT_TRUE(enter("office"));
    ASSERT_TRUE(interface.tapAlertButton(1));
    ASSERT_TRUE(activation);
    // The flow object exists only once the alert button is tapped, so its delay is changed here,
    // before it ends.
    activation->delay = 0;
    accounts->user = QStringLiteral("me@x.example");
    activation->finish();
    // Passing time alone must not start the search in this mode; only the disappearance of the
    // flow does.
    advance(5000);
    EXPECT_TRUE(cloudRequests.isEmpty());
    // The field still holds the local part alone: the retry completes it as the return key did.
    activation->viewDidDisappear(false);
    EXPECT_EQ(cloudRequests, QStringList { "office" + KRAddPrinterController::DefaultPrinterMailSuffix });
}

TEST_F(KRAddPrinterControllerTest, EditingPrefillsTheSuffixAndResultsShowOnlyForMatches)
{
    // The cases below rely on "FD" being part of this printer's readable name, which is what the
    // double searches.
    const GBPrinter::Ptr front = printer("FD", { "cloud" });
    KRAddPrinterController::setSearchResultsFactory([front](GBPrintersManager *) {
        return std::make_unique<AddPrinterResultsDouble>(QList<GBPrinter::Ptr> { front });
    });
    open();
    platform::ui::TextField *field = screen->printerAddressTextField();
    const QString suffix = KRAddPrinterController::DefaultPrinterMailSuffix;

    // Beginning to edit an empty field offers the suffix with the cursor before it; ending with
    // nothing else typed empties it again.
    screen->textFieldDidBeginEditing(field);
    // Only the suffix is in the field and the cursor stands at 0, so typing "office" would
    // directly form a full address.
    EXPECT_EQ(field->text(), suffix);
    EXPECT_EQ(field->lineEdit()->cursorPosition(), 0);
    screen->textFieldDidEndEditing(field);
    EXPECT_TRUE(field->text().isEmpty());

    struct Case
    {
        const char *typed;
        bool shown;
    };
    // The double ignores case but does not trim, so " fd " can match only if the screen trims it
    // first. The last empty text follows a match and shows that clearing the field hides the table
    // again.
    for (const Case &check :
        { Case { "", false }, Case { "zz", false }, Case { "FD", true }, Case { " fd ", true }, Case { "", false } }) {
        SCOPED_TRACE(check.typed);
        // The handler is told of the change before the field has it, with a range that covers the
        // whole old text; setText() then makes the change.
        screen->textFieldShouldChangeCharacters(field, 0, int(field->text().size()), QString::fromLatin1(check.typed));
        field->setText(QString::fromLatin1(check.typed));
        EXPECT_EQ(screen->isSearchResultsShown(), check.shown);
        // The label leaves the view tree while the results are shown, so its superview is checked
        // and not a hidden flag.
        EXPECT_EQ(screen->printerEmailLabel()->superview() != nullptr, !check.shown);
    }
    // Matches that go away hide the table.
    screen->textFieldShouldChangeCharacters(field, 0, 0, QStringLiteral("F"));
    ASSERT_TRUE(screen->isSearchResultsShown());
    // Lives in the test, because it is read after the double has been destroyed.
    bool destroyed = false;
    // The factory set above makes only this type, so the cast holds.
    auto *results = static_cast<AddPrinterResultsDouble *>(screen->searchViewController());
    results->destroyed = &destroyed;
    results->vanish();
    EXPECT_FALSE(screen->isSearchResultsShown());
    EXPECT_TRUE(screen->printerEmailLabel()->superview());
    // The table is released from the main queue and not within its own callback, where vanish() is
    // still running on it. Only after this flush may the flag be true.
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_TRUE(destroyed);

    // The old table is gone, so typing again gets a new one from the factory, whose list still
    // contains the printer.
    screen->textFieldShouldChangeCharacters(field, 0, int(field->text().size()), QStringLiteral("F"));
    ASSERT_TRUE(screen->isSearchResultsShown());
    static_cast<AddPrinterResultsDouble *>(screen->searchViewController())->choose(0);
    EXPECT_EQ(finishes.finishes, QList<bool>({ true }));
    // Choosing a row makes that printer current without any address being resolved.
    EXPECT_EQ(manager.currentPrinter(), front);
    EXPECT_TRUE(analytics.lines().contains("screen /printers/add/success"));
}

TEST_F(KRAddPrinterControllerTest, KeyboardInsetsAreKeptOnlyWhileTheResultsFollowThemThemselves)
{
    const GBPrinter::Ptr front = printer("FD", { "cloud" });
    KRAddPrinterController::setSearchResultsFactory([front](GBPrintersManager *) {
        return std::make_unique<AddPrinterResultsDouble>(QList<GBPrinter::Ptr> { front });
    });
    open();
    platform::ui::Keyboard::show(216);
    // No results are on screen yet, so the screen itself keeps the insets for them and clears them
    // when the keyboard hides.
    EXPECT_GT(screen->searchControllerInsets().bottom(), 0);
    EXPECT_FALSE(screen->isSearchControllerAutoAdjustsInsets());
    platform::ui::Keyboard::hide();
    EXPECT_EQ(screen->searchControllerInsets(), platform::ui::EdgeInsets());

    // Shown while the results are on screen: the results look after their insets.
    screen->textFieldShouldChangeCharacters(screen->printerAddressTextField(), 0, 0, QStringLiteral("fd"));
    ASSERT_TRUE(screen->isSearchResultsShown());
    platform::ui::Keyboard::show(216);
    EXPECT_TRUE(screen->isSearchControllerAutoAdjustsInsets());
    // Compared with itself and not with a fixed number: what counts is that hiding the keyboard
    // leaves the value alone while the results follow the keyboard themselves.
    const platform::ui::EdgeInsets shown = screen->searchControllerInsets();
    platform::ui::Keyboard::hide();
    EXPECT_FALSE(screen->isSearchControllerAutoAdjustsInsets());
    EXPECT_EQ(screen->searchControllerInsets(), shown);
}

TEST_F(KRAddPrinterControllerTest, CancelFinishesWithoutAPrinter)
{
    open();
    screen->closeTapped();
    settle();
    // Cancelling counts as finishing too, reported once and with false.
    EXPECT_EQ(finishes.finishes, QList<bool>({ false }));
    EXPECT_FALSE(isOpen());
    // The screen can still be asked after closing because the fixture holds it.
    EXPECT_EQ(screen->title(), addPrinterText("cAddPrinter"));
}

TEST_F(KRAddPrinterControllerTest, AddingLoopbackResolvesTheNetworkPrinter)
{
    // Depends on a program of the machine, so its absence skips the test instead of failing it.
    if (!testsupport::FakeNetworkPrinter::isAvailable())
        GTEST_SKIP() << "snmpd is not installed";
    testsupport::FakeNetworkPrinter fake;
    ASSERT_TRUE(fake.start());
    const auto snmp = GBSNMPService::defaultService();
    // The SNMP service is shared and works from the run loop it is scheduled in, so it is removed
    // again below.
    snmp->scheduleInRunLoop(platform::RunLoop::current());
    // The fake printer has ports of its own, and the SNMP, NDX and raw print ports are all
    // redirected to them before the search begins.
    snmp->setAgentPort(fake.snmpPort());
    MPNDXProvider::setDefaultPort(fake.ndxPort());
    platform::UserDefaults::standard().setObject(int(fake.dataPort()), KRAddPrinterController::RawPrintPortKey);
    startManager();
    // A known printer at the address that is not available is no reason to skip the resolution.
    auto stale = std::make_shared<AddPrinterIPService>(QStringLiteral("127.0.0.1"));
    // The one property that sets this printer apart from the one added at once in the earlier
    // test: same way of registering, but unavailable.
    stale->available = false;
    const GBPrinter::Ptr staleKnown = manager.registerPrintService(stale);
    ASSERT_TRUE(staleKnown);

    open();
    EXPECT_TRUE(enter("127.0.0.1"));
    // An IPv4 address leads to the raster service and not to a cloud request.
    const auto service = std::dynamic_pointer_cast<TRAKIPPrintService>(screen->printService());
    ASSERT_TRUE(service);
    EXPECT_TRUE(service->isAddedManually());
    ASSERT_EQ(service->IPAddresses().size(), 1);
    EXPECT_EQ(service->IPAddresses().first()->port(), fake.dataPort());
    // Waits for either outcome, so a failed resolution ends the wait with its alert instead of
    // using up the timeout.
    const bool finished
        = testsupport::waitUntil([&] { return !finishes.finishes.isEmpty() || !interface.alerts.empty(); });

    // The shared settings are restored before the next fatal assertion, which would return at once
    // and leave them changed for later tests.
    snmp->removeFromRunLoop(platform::RunLoop::current());
    snmp->setAgentPort(161);
    MPNDXProvider::setDefaultPort(MPNDXProvider::DefaultPort);
    ASSERT_TRUE(finished);
    // Comparing the text instead of a flag makes the failure message show which alert appeared.
    EXPECT_EQ(lastAlert(), QString());
    EXPECT_EQ(finishes.finishes, QList<bool>({ true }));
    const GBPrinter::Ptr added = manager.currentPrinter();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->IPAddress(), "127.0.0.1");
    EXPECT_NE(added, staleKnown);
    EXPECT_TRUE(added->containsPrintService(service));
    EXPECT_TRUE(KRFavoritesPrinterManager::sharedFavoritesPrinterManager().printers().contains(added));
    settle();
    EXPECT_FALSE(isOpen());
}

} // namespace
