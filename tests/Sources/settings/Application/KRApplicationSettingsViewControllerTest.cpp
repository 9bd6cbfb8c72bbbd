/*
 * Tests the application settings screen and what opens from it, by tapping rows in a real window
 * and reading cells, navigation stacks and alerts. The fixture replaces the device, keychain,
 * printer discovery, analytics, clock and alerts with test versions; showSettings puts the screen
 * up and settle moves the clock on so that animations end. Accounts, restrictions and the UI
 * builder live in shared managers, so SetUp clears some of them and TearDown puts them back. A
 * test for the tablet must call useDevice before it shows the screen. The last tests exercise the
 * scanner section, the legal screen and the popover source without the settings screen.
 */
#include "Sources/settings/Application/KRAccountsTableViewSection.h"
#include "Sources/settings/Application/KRApplicationSettingsViewController.h"
#include "Sources/settings/Application/KRLegalPrivacyViewController.h"
#include "Sources/settings/Application/KRNQScannersTableViewSection.h"
#include "Sources/settings/Application/KROtherAppSettingsTableViewSection.h"
#include "Sources/settings/KRResetAppDataTableViewSection.h"
#include "Sources/settings/Application/KRSettingsContentSource.h"
#include "Sources/settings/Application/KRiPadApplicationSettingsUIBuilder.h"

#include "Sources/Controllers/ContentSources/Cloud/KRCloudAccountsHolderController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudAccountsManager.h"
#include "Sources/Controllers/ContentSources/Cloud/MPAccountProvidersRegistry.h"
#include "Sources/Controllers/ContentSources/Email/KREmailAccountsHolderController.h"
#include "Sources/Controllers/ContentSources/Email/KREmailAccountsManager.h"
#include "Sources/cloudprint/KROrvioActivationTableViewSection.h"
#include "Sources/cloudprint/MPOAuth1Center.h"
#include "Sources/settings/KRAppServicesBinding.h"
#include "Sources/settings/KRDiagnosticViewController.h"
#include "Sources/settings/KRInformationViewControllerBase.h"
#include "Sources/settings/KRRestrictionsManager.h"
#include "Sources/settings/KRRestrictionsTableViewSections.h"
#include "Sources/settings/KRRestrictionsViewController.h"
#include "Sources/settings/KRTonebridgeCrossPromoViewController.h"
#include "Sources/shell/KRApplicationMain.h"
#include "Sources/shell/KRSignInCenterBinding.h"
#include "Sources/shell/KRHomeScreenGadgetsHolder.h"
#include "Sources/shell/KRMainGadgetsHolder.h"
#include "Sources/shell/KRSettingsGadget.h"
#include "Sources/shell/KRToolsGadgetsHolder.h"
#include "Sources/shell/KRWelcomeScreenController.h"
#include "Sources/shell/KRiPadHomeScreenController.h"
#include "Sources/shell/KRiPhoneHomeScreenController.h"
#include "Sources/ui/GBInformationViewController.h"
#include "Sources/ui/KRApplicationSettingsUIBuilder.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRTextSizableTableViewCell.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "Spoolcraft/PrintService/core/GBPrintingEnvironment.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/FileKeychainBackend.h"
#include "platform/Keychain.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include "FakeApplication.h"
#include "Sources/Controllers/ContentSources/Cloud/ScriptedCloudStorage.h"
#include "FakeNetServiceBackend.h"
#include "MainQueue.h"
#include "RecordingAnalytics.h"
#include "TestSupport.h"
#include "ui/InputSynthesis.h"
#include "ui/RecordingInterface.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using platform::ui::IndexPath;
using platform::ui::NavigationController;
using platform::ui::TableViewCell;
using platform::ui::ViewController;

namespace {

// Section indexes in the order the first test checks; index 0, the activation section, is written
// as a plain 0.
constexpr int kAccounts = 1, kParental = 2, kOther = 3, kReset = 4;

// Scoped members install the fakes before SetUp and take them away after TearDown, so both run
// with the fakes in place.
class SettingsScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The phone is the starting device; tests for the tablet switch afterwards.
        useDevice(false);
        // The keychain must be in place before the account manager registers and resets, so that
        // this work touches the temporary folder and not a real store.
        m_keychain = std::make_unique<platform::FileKeychainBackend>(
            m_folder.filePath(QStringLiteral("items.store")), m_folder.filePath(QStringLiteral("items.key")));
        m_keychainScope = std::make_unique<platform::ScopedKeychainBackend>(m_keychain.get());
        KREmailAccountsManager::registerCredentials();
        KREmailAccountsManager::resetData();
        KRRestrictionsManager::sharedRestrictionsManager().disableRestrictions();
    }
    // The order matters: screens go first, then pending animations and queued calls are run out,
    // and only then are the shared managers they might use put back.
    void TearDown() override
    {
        if (window)
            window->setRootViewController(nullptr);
        settings.reset();
        window.reset();
        platform::ui::Animation::finishAll();
        testsupport::flushMainQueue();
        // The registry is given raw pointers, so the storages are unregistered while m_storages
        // still owns them.
        for (const auto &storage : m_storages)
            MPAccountProvidersRegistry::unregisterAccountProvider(storage.get());
        KREmailAccountsManager::resetData();
        KRRestrictionsManager::sharedRestrictionsManager().disableRestrictions();
        // A test may have installed a query that refers to its own local variables. Putting the
        // standard one back keeps it from being called after those are gone.
        KRApplicationSettingsUIBuilder::setCloudAccountAuthorizedQuery(
            [] { return MPOAuthCenter::defaultCenter().isAuthorized(); });
        // A weak pointer watches the browsing without keeping it alive. It expires when the last
        // user lets go, which must happen before the fake discovery is destroyed; if nothing was
        // browsing it has expired from the start.
        const std::weak_ptr<KRPrintersManagerBrowsingInfo> browsing = GBPrintersManager::defaultManager().browsingInfo();
        GBPrintingEnvironment::environment().stopPrintersBrowsing();
        EXPECT_TRUE(testsupport::waitUntil([&] { return browsing.expired(); }));
        testsupport::flushMainQueue();
        platform::ui::Application::shared().setDeviceOrientation(1);
        platform::ui::Application::shared().setStatusBarOrientation(1);
        // Device and UI manager are shared by the process, so a tablet test would otherwise leave
        // its idiom and builder to the next one.
        platform::Device::current().setMainScreen(QSizeF(), 0);
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        MPUIManager::sharedManager().reset();
    }

    // The idiom is set before the builder is made, because the builder is chosen from the current
    // idiom. A screen already shown is not rebuilt, so call this first.
    static void useDevice(bool tablet)
    {
        platform::Device::current().setUserInterfaceIdiom(
            tablet ? platform::Device::UserInterfaceIdiom::Pad : platform::Device::UserInterfaceIdiom::Phone);
        platform::Device::current().setMainScreen(tablet ? QSizeF(768, 1024) : QSizeF(375, 667), 2);
        MPUIManager::sharedManager().setDefaultUIBuilder(
            KRUIBuilder::initForDeviceIdiom<KRUIBuilder>(KRUIBuilder::currentDeviceIdiom()));
    }

    // The settings screen as the shell's factory makes it, inside a navigation controller on screen.
    void showSettings()
    {
        auto screen = std::dynamic_pointer_cast<KRApplicationSettingsViewController>(
            KRAppServicesBinding::applicationSettingsViewController());
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(screen);
        settings = screen;
        // Replaces the screen of an earlier call, so a test can show the settings several times.
        navigation = std::make_shared<KRNavigationController>(screen);
        window = std::make_unique<platform::ui::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
    }
    // Moves the manual clock by one second, so timers and clocked animations up to that length end
    // without real waiting.
    void settle() { clock.advance(std::chrono::milliseconds(1000)); }

    // Goes the way of a finger rather than calling the delegate. The row is scrolled to the middle
    // and laid out first, since a tap on a row outside the window would miss it.
    void tapRow(int section, int row)
    {
        platform::ui::TableView *table = settings->tableView();
        const IndexPath path = IndexPath::forRow(row, section);
        table->scrollToRowAtIndexPath(path, platform::ui::TableView::ScrollPosition::Middle, false);
        window->layoutIfNeeded();
        // Converting to a null view gives window coordinates, which is what the tap takes.
        const QRectF rect = table->convertRectToView(table->rectForRowAtIndexPath(path), nullptr);
        testsupport::tap(*window, rect.center());
        settle();
    }
    // Asks the screen for the cell, not the table. This works for rows out of sight and gives the
    // present state without a reload; tests of reloading ask the table instead.
    TableViewCell *cellAt(int section, int row)
    {
        return settings->cellForRowAtIndexPath(settings->tableView(), IndexPath::forRow(row, section));
    }
    QString detailAt(int section, int row)
    {
        TableViewCell *cell = cellAt(section, row);
        return cell && cell->detailTextLabel() ? cell->detailTextLabel()->text() : QStringLiteral("<none>");
    }
    // The pointer stays valid only while the navigation controller keeps the screen.
    ViewController *topScreen() const
    {
        const auto stack = navigation->viewControllers();
        return stack.empty() ? nullptr : stack.back().get();
    }

    // Adds to what is there and numbers from 0 on each call, so reset the accounts first to get an
    // exact count without repeated addresses.
    static void addEmailAccounts(int count)
    {
        for (int i = 0; i < count; ++i) {
            KREmailAccountBasePtr account = KREmailAccountBase::emailAccount();
            account->setAccountDescription(QStringLiteral("Account %1").arg(i));
            account->setAddress(QStringLiteral("user%1@example.org").arg(i));
            account->setHostname(QStringLiteral("imap.example.org"));
            account->setProtocol(QStringLiteral("IMAP"));
            KREmailAccountsManager::sharedEmailAccountsManager().addEmailAccount(account);
        }
    }
    // A count of 0 or less adds nothing. The storages stay registered until TearDown, and
    // m_storages keeps them alive for the registry.
    void addCloudAccounts(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto storage = std::make_shared<scriptedcloud::FakeCloudStorage>(QStringLiteral("Fake %1").arg(i));
            MPAccountProvidersRegistry::registerAccountProvider(storage.get());
            m_storages.push_back(storage);
        }
    }

    testsupport::FakeApplication application;
    testsupport::FakeNetServiceBackend discovery;
    testsupport::ScopedRecordingAnalytics analytics;
    // Records alerts and opened URLs instead of showing them, and lets a test tap an alert's
    // button.
    testsupport::RecordingInterface interface;
    platform::ScopedManualScheduler clock;
    platform::ui::ScopedAnimationMode mode { platform::ui::Animation::Mode::Clocked };
    std::shared_ptr<KRApplicationSettingsViewController> settings;
    std::shared_ptr<KRNavigationController> navigation;
    std::unique_ptr<platform::ui::Window> window;

private:
    // Destruction runs backwards through these members: the scope lets go of the backend, the
    // backend goes, and the folder with its files is removed last.
    QTemporaryDir m_folder;
    std::unique_ptr<platform::FileKeychainBackend> m_keychain;
    std::unique_ptr<platform::ScopedKeychainBackend> m_keychainScope;
    std::vector<std::shared_ptr<scriptedcloud::FakeCloudStorage>> m_storages;
};

TEST_F(SettingsScreenTest, FiveSectionsInOrderReportToTheScreenUntilItGoes)
{
    showSettings();
    EXPECT_EQ(settings->title(), platform::localizedString(QStringLiteral("cSettings")));
    EXPECT_EQ(settings->style(), 1);
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("screen /settings")));
    // A copy of the list, so the sections outlive the screen and can be examined at the end.
    const auto sections = settings->sections();
    ASSERT_EQ(sections.size(), 5);
    EXPECT_TRUE(dynamic_cast<KROrvioActivationTableViewSection *>(sections[0].get()));
    EXPECT_TRUE(dynamic_cast<KRAccountsTableViewSection *>(sections[kAccounts].get()));
    EXPECT_TRUE(dynamic_cast<KRParentalControlTableViewSection *>(sections[kParental].get()));
    EXPECT_TRUE(dynamic_cast<KROtherAppSettingsTableViewSection *>(sections[kOther].get()));
    EXPECT_TRUE(dynamic_cast<KRResetAppDataTableViewSection *>(sections[kReset].get()));
    // Sections report to the screen through a plain pointer, which is why it has to be cleared
    // when the screen goes.
    for (const auto &section : sections)
        EXPECT_EQ(section->delegate(), settings.get());
    // The lists are equal only if they hold the same section objects, so building new ones on each
    // call would fail here.
    EXPECT_EQ(settings->sections(), sections) << "the list is made once";
    QStringList others;
    for (int row = 0; row < 3; ++row)
        others << cellAt(kOther, row)->textLabel()->text();
    EXPECT_EQ(others,
        QStringList({ platform::localizedString(QStringLiteral("cViewIntroAgain")),
            platform::localizedString(QStringLiteral("cDiagnosticsAndUsage")),
            platform::localizedString(QStringLiteral("cLegalAndPrivacy")) }));

    // Window, navigation controller and fixture all keep the screen alive. All three let go and
    // pending work is run before the delegates are checked.
    window->setRootViewController(nullptr);
    navigation.reset();
    settings.reset();
    settle();
    for (const auto &section : sections)
        EXPECT_EQ(section->delegate(), nullptr);
}

// Covers the way back from an accounts screen: the counts must be read again on appearing, while
// the cells stay the same objects.
TEST_F(SettingsScreenTest, AccountRowsCountTheAccountsAgainEachTimeTheScreenAppears)
{
    struct Case
    {
        int email, cloud;
        QString emailDetail, cloudDetail;
    };
    // No accounts gives an empty detail, not "0". The cloud numbers must not fall from one case to
    // the next, as storages are not taken away in between.
    const Case cases[] = {
        { 0, 0, QString(), QString() },
        { 3, 0, QStringLiteral("3"), QString() },
        { 1, 2, QStringLiteral("1"), QStringLiteral("2") },
    };
    {
        // A section asked for its cells before any row gives both, in row order.
        KRAccountsTableViewSection fresh;
        EXPECT_EQ(fresh.cells(),
            QList<TableViewCell *>({ fresh.cellForRowIndex(0, nullptr), fresh.cellForRowIndex(1, nullptr) }));
    }
    showSettings();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.email << " e-mail, " << c.cloud << " cloud");
        // E-mail accounts are cleared each round, so going from 3 to 1 shows that a count can also
        // fall.
        KREmailAccountsManager::resetData();
        addEmailAccounts(c.email);
        // Adds just the storages still lacking: the last case wants 2, the earlier ones left 0, so
        // 2 are added.
        addCloudAccounts(c.cloud - int(KRCloudAccountsManager::favouriteAccounts().size()));
        // Back from another screen: the table reads the counts again.
        settings->viewWillAppear(false);
        window->layoutIfNeeded();
        // Asks the table for the cell it shows, so a missing reload would be seen. The table gives
        // null for a row out of sight, hence the ASSERT below.
        TableViewCell *email = settings->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, kAccounts));
        TableViewCell *cloud = settings->tableView()->cellForRowAtIndexPath(IndexPath::forRow(1, kAccounts));
        ASSERT_TRUE(email && cloud);
        auto *accounts = dynamic_cast<KRAccountsTableViewSection *>(settings->sections()[kAccounts].get());
        EXPECT_EQ(email, static_cast<TableViewCell *>(accounts->emailCell())) << "the section's own cells outlive the reloads";
        EXPECT_EQ(cloud, static_cast<TableViewCell *>(accounts->cloudCell()));
        EXPECT_EQ(email->textLabel()->text(), platform::localizedString(QStringLiteral("cEmailAccounts")));
        EXPECT_EQ(cloud->textLabel()->text(), platform::localizedString(QStringLiteral("cCloudAccounts")));
        EXPECT_EQ(email->detailTextLabel()->text(), c.emailDetail);
        EXPECT_EQ(cloud->detailTextLabel()->text(), c.cloudDetail);
        EXPECT_EQ(email->accessoryType(), TableViewCell::AccessoryType::DisclosureIndicator);
    }
}

// Runs one table of cases over both devices. The intro is the one row whose way of opening
// differs: in a navigation controller on the phone, full screen on the tablet.
TEST_F(SettingsScreenTest, RowsOpenTheirScreensPushedOrPresented)
{
    enum class Shown { Pushed, PresentedInNavigation, FullScreen };
    struct Case
    {
        bool tablet;
        int section, row;
        Shown shown;
        std::function<bool(ViewController *)> isExpected;
    };
    const auto isIntro = [](ViewController *c) { return dynamic_cast<KRWelcomeScreenController *>(c) != nullptr; };
    // The diagnostics screen must be opened without a delegate; the type alone would not show
    // that.
    const auto isDiagnostics = [](ViewController *c) {
        auto *diagnostics = dynamic_cast<KRDiagnosticViewController *>(c);
        return diagnostics && !diagnostics->delegate();
    };
    // The information screen of the device at hand.
    const auto isLegal = [](ViewController *c) {
        // The idiom is read when the check runs, after useDevice has set it for the case.
        return MPUIBuilder::isTablet() ? dynamic_cast<KRiPadInformationViewController *>(c) != nullptr
                                       : dynamic_cast<KRiPhoneInformationViewController *>(c) != nullptr;
    };
    // Opened from the settings, the holder is for managing accounts, so browsing has to be off
    // while its clients manager is set.
    const auto isEmail = [](ViewController *c) {
        auto *holder = dynamic_cast<KREmailAccountsHolderController *>(c);
        return holder && !holder->allowBrowsing()
            && holder->emailClientsManager();
    };
    const auto isCloud = [](ViewController *c) {
        auto *holder = dynamic_cast<KRCloudAccountsHolderController *>(c);
        return holder && !holder->allowBrowsing();
    };
    const auto isParental = [](ViewController *c) { return dynamic_cast<KRRestrictionsViewController *>(c) != nullptr; };
    const Case cases[] = {
        { false, kOther, 0, Shown::PresentedInNavigation, isIntro },
        { true, kOther, 0, Shown::FullScreen, isIntro },
        { false, kOther, 1, Shown::Pushed, isDiagnostics },
        { true, kOther, 1, Shown::Pushed, isDiagnostics },
        { false, kOther, 2, Shown::Pushed, isLegal },
        { true, kOther, 2, Shown::Pushed, isLegal },
        { false, kAccounts, 0, Shown::Pushed, isEmail },
        { true, kAccounts, 0, Shown::Pushed, isEmail },
        { false, kAccounts, 1, Shown::Pushed, isCloud },
        { true, kAccounts, 1, Shown::Pushed, isCloud },
        { false, kParental, 0, Shown::Pushed, isParental },
        { true, kParental, 0, Shown::Pushed, isParental },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.tablet ? "tablet" : "phone") << " row " << c.section << "." << c.row);
        // From the second case on, the old screen is taken off its window before the device
        // changes, so it does not see the new idiom while on display.
        if (window)
            window->setRootViewController(nullptr);
        settle();
        useDevice(c.tablet);
        showSettings();
        tapRow(c.section, c.row);
        switch (c.shown) {
        // A pushed screen makes a stack of two: the settings and the new screen.
        case Shown::Pushed:
            EXPECT_EQ(settings->presentedViewController(), nullptr);
            ASSERT_EQ(navigation->viewControllers().size(), 2u);
            EXPECT_TRUE(c.isExpected(topScreen()));
            break;
        // The settings' own stack stays at one, and the screen is alone in a second navigation
        // controller presented over it.
        case Shown::PresentedInNavigation: {
            EXPECT_EQ(navigation->viewControllers().size(), 1u);
            auto *presented = dynamic_cast<NavigationController *>(navigation->topPresentedViewController());
            ASSERT_NE(presented, nullptr);
            ASSERT_EQ(presented->viewControllers().size(), 1u);
            EXPECT_TRUE(c.isExpected(presented->viewControllers().front().get()));
            break;
        }
        // Here the screen is not in the stack either; the settings screen holds it as its
        // full-screen controller.
        case Shown::FullScreen:
            EXPECT_EQ(navigation->viewControllers().size(), 1u);
            EXPECT_TRUE(c.isExpected(settings->fullScreenController()));
            break;
        }
    }
}

// While the intro is shown, the section keeps it and is its delegate. Once told that it will
// close, the section must drop its reference, or the flow would live as long as the settings.
TEST_F(SettingsScreenTest, IntroFlowIsLetGoWhenItSaysItWillClose)
{
    showSettings();
    tapRow(kOther, 0);
    auto *section = dynamic_cast<KROtherAppSettingsTableViewSection *>(settings->sections()[kOther].get());
    ASSERT_TRUE(section && section->welcomeScreenController());
    // A weak pointer, so that the test itself does not keep the flow alive.
    std::weak_ptr<ViewController> flow = section->welcomeScreenController()->weak_from_this();
    EXPECT_EQ(section->welcomeScreenController()->delegate(), section);

    // Stands for the flow's own call to its delegate; the dismissal after it removes the
    // references that the presentation holds.
    section->willDismissWelcomeScreens(section->welcomeScreenController());
    settings->dismissViewControllerAnimated(false);
    settle();
    // Queued calls may still hold the flow, so they are run before it is expected to be gone.
    testsupport::flushMainQueue();
    EXPECT_EQ(section->welcomeScreenController(), nullptr);
    EXPECT_TRUE(flow.expired());
}

// Signed in for as long as it is installed.
class SignedInCenter : public KRSignInCenterBackend
{
public:
    // Remembers the backend it replaces. The destructor puts that one back, so nested instances
    // must end in reverse order, as local variables do.
    SignedInCenter()
        : m_previous(KRSignInCenterBinding::defaultCenter().backend())
    {
        KRSignInCenterBinding::defaultCenter().setBackend(this);
    }
    ~SignedInCenter() override { KRSignInCenterBinding::defaultCenter().setBackend(m_previous); }
    bool isAuthorized() const override { return true; }
    // Does nothing, so a sign-out during a test leaves the state signed in.
    void invalidate() override { }
    QString preferredActivationTitle() const override { return {}; }

private:
    KRSignInCenterBackend *m_previous;
};

TEST_F(SettingsScreenTest, AccountSectionFollowsASignInOnTheWayBack)
{
    showSettings();
    platform::ui::TableView *table = settings->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 0) << "signed out: the section offers the sign-in in its header";
    // A sign-in on a screen opened from here shows on the way back.
    SignedInCenter signedIn;
    // Appearing again is what makes the table ask for the row count; the sign-in by itself sends
    // nothing here.
    settings->viewWillAppear(false);
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
}

TEST_F(SettingsScreenTest, ParentalControlRowFollowsTheLock)
{
    showSettings();
    const QString on = platform::localizedString(QStringLiteral("c2SidedOn"));
    const QString off = platform::localizedString(QStringLiteral("c2SidedOff"));
    EXPECT_EQ(detailAt(kParental, 0), off);
    ASSERT_TRUE(KRRestrictionsManager::sharedRestrictionsManager().enableRestrictionsWithPasscode(QStringLiteral("1234")));
    // The lock changed while the screen was up, so appearing again has to reload the row.
    settings->viewWillAppear(false);
    window->layoutIfNeeded();
    EXPECT_EQ(settings->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, kParental))->detailTextLabel()->text(), on);
    KRRestrictionsManager::sharedRestrictionsManager().disableRestrictions();
    // Needs no reload, since detailAt asks the screen for the cell and so gets the present state.
    EXPECT_EQ(detailAt(kParental, 0), off);
}

// The tablet builder restyles cells by section. The first section is left alone while signed out
// and styled once signed in, the accounts are styled even when signed out, and the reset row gets
// its own button look.
TEST_F(SettingsScreenTest, TabletBuilderLeavesTheAccountSectionAloneWhileSignedOut)
{
    useDevice(true);
    showSettings();
    ASSERT_TRUE(dynamic_cast<KRiPadApplicationSettingsUIBuilder *>(UIBuilder(settings.get()).get()));
    EXPECT_TRUE(dynamic_cast<KRiPadApplicationSettingsUIBuilder *>(
        MPUIManager::sharedManager().UIBuilderForClass<KROrvioActivationTableViewSection>().get()));
    struct Case
    {
        bool signedIn;
        int section;
        bool styled;
        bool redButton;
    };
    // The last two columns exclude each other. Either one means a new background and font, and
    // redButton also means the bold font of size 20.
    const Case cases[] = {
        { false, 0, false, false },
        { true, 0, true, false },
        { false, kAccounts, true, false },
        { false, kReset, false, true },
    };
    const auto builder = UIBuilder(settings.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.signedIn ? "signed in" : "signed out") << ", section " << c.section);
        // Refers to the loop's case, so it is valid for this round only; the next round or
        // TearDown replaces it.
        KRApplicationSettingsUIBuilder::setCloudAccountAuthorizedQuery([&] { return c.signedIn; });
        // A fresh cell for each case, so the font and background found afterwards come from this
        // one setup.
        TableViewCell cell(TableViewCell::Style::Value1);
        const QFont before = cell.textLabel()->font();
        builder->setupCell(&cell, settings->tableView(), IndexPath::forRow(0, c.section));
        EXPECT_EQ(cell.backgroundView() != nullptr, c.styled || c.redButton);
        EXPECT_EQ(cell.textLabel()->font() != before, c.styled || c.redButton);
        if (c.redButton) {
            EXPECT_EQ(cell.textLabel()->font(), builder->boldListFontOfSize(20));
        }
    }
    EXPECT_EQ(builder->footerViewTextInset(), 30);
}

// The reset must wait for the user's answer to an alert, then clear the accounts and reload the
// table without opening a screen.
TEST_F(SettingsScreenTest, ResetRowConfirmsThenResetsAndTheCountsGo)
{
    addEmailAccounts(3);
    showSettings();
    TableViewCell *button = cellAt(kReset, 0);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->textLabel()->text(), platform::localizedString(QStringLiteral("cResetAppDataTitle")));
    EXPECT_TRUE(qobject_cast<platform::ui::ImageView *>(button->backgroundView()));
    EXPECT_TRUE(qobject_cast<platform::ui::ImageView *>(button->selectedBackgroundView()));
    EXPECT_EQ(settings->tableView()->rectForRowAtIndexPath(IndexPath::forRow(0, kReset)).height(), 45);
    // The count before the reset, so the empty detail at the end is a real change.
    EXPECT_EQ(detailAt(kAccounts, 0), QStringLiteral("3"));

    tapRow(kReset, 0);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    ASSERT_EQ(interface.alerts.size(), 1u);
    EXPECT_EQ(interface.alerts[0].title, platform::localizedString(QStringLiteral("cResetAppData")));
    // Button 1 is the one that confirms; the reset below follows from it.
    EXPECT_TRUE(interface.tapAlertButton(1));
    settle();
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("screen /settings/reset/success")));
    EXPECT_TRUE(KREmailAccountsManager::sharedEmailAccountsManager().emailAccounts().isEmpty());
    // Taken from the table, not through cellAt, which would give a current count even without a
    // reload.
    TableViewCell *email = settings->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, kAccounts));
    ASSERT_TRUE(email);
    EXPECT_EQ(email->detailTextLabel()->text(), QString()) << "the table was reloaded";
}

// Starts from the real home screen of either device. The phone pushes the settings onto its
// navigation controller, while the tablet presents them in a new one.
TEST_F(SettingsScreenTest, HomeScreenGearAndTabletGadgetOpenTheSettings)
{
    for (const bool tablet : { false, true }) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        if (window)
            window->setRootViewController(nullptr);
        settle();
        useDevice(tablet);
        window = std::make_unique<platform::ui::Window>();
        // The home screen goes into the fixture's window, so TearDown also takes it down.
        KRApplicationMain::showHomeScreen(*window);
        window->layoutIfNeeded();
        settle();
        platform::ui::View *gear = nullptr;
        if (tablet) {
            auto *home = dynamic_cast<KRiPadHomeScreenController *>(window->rootViewController());
            ASSERT_TRUE(home);
            // The test relies on the settings gadget being the first in the tools holder.
            gear = home->homeScreenGadgetsHolder()->homeScreenHolder()->toolsHolder()->gadgets().first()->view();
        } else {
            auto *home = KRiPhoneHomeScreenController::fromNavigationController(window->rootViewController());
            ASSERT_TRUE(home);
            const auto item = home->navigationItem()->rightBarButtonItem();
            ASSERT_TRUE(item && item->customView());
            gear = item->customView();
        }
        // The centre is converted to window coordinates, so the tap goes through hit testing as a
        // finger would.
        testsupport::tap(*window, gear->convertPointToView(gear->bounds().center(), nullptr));
        settle();
        ViewController *shown = nullptr;
        if (tablet) {
            auto *presented = dynamic_cast<NavigationController *>(window->rootViewController()->presentedViewController());
            ASSERT_TRUE(presented);
            shown = presented->viewControllers().front().get();
        } else {
            auto *root = dynamic_cast<NavigationController *>(window->rootViewController());
            ASSERT_TRUE(root);
            shown = root->viewControllers().back().get();
        }
        EXPECT_TRUE(dynamic_cast<KRApplicationSettingsViewController *>(shown));
    }
}

} // namespace

namespace {

TEST_F(SettingsScreenTest, ScannersRowOpensTheScanningAppElseItsStorePageAndNoScreen)
{
    const QString store = QStringLiteral("https://orvio.example/store/printer-control");
    // A registered default gives way to a stored value, so the check for the store page relies on
    // none being stored.
    platform::UserDefaults::standard().registerDefaults({ { KRTonebridgeCrossPromoViewController::AppStoreURLKey, store } });
    KRNQScannersTableViewSection section;
    EXPECT_EQ(section.title(), platform::localizedString(QStringLiteral("cLookingForScanning")));
    ASSERT_EQ(section.numberOfRows(), 1u);
    TableViewCell *cell = section.cellForRowIndex(0, nullptr);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell, section.tonebridgeCell());
    EXPECT_EQ(cell->textLabel()->text(), platform::localizedString(QStringLiteral("cUseTonebridge")));
    EXPECT_EQ(cell->accessoryType(), TableViewCell::AccessoryType::DisclosureIndicator);
    for (const bool installed : { true, false }) {
        interface.canOpenAnswer = installed;
        // Cleared for each round, so the size check below counts the URLs of this round alone.
        interface.openedUrls.clear();
        // Asking for the row's screen is what opens the URL. Null tells the caller that there is
        // nothing to push.
        EXPECT_EQ(section.contentViewControllerForRowAtIndex(0), nullptr);
        ASSERT_EQ(interface.openedUrls.size(), 1u);
        EXPECT_EQ(interface.openedUrls[0], installed ? QUrl(QStringLiteral("devivivi://source/scan")) : QUrl(store));
    }
}

// The factory wraps the screen in a navigation controller of its own for presenting. Being first
// in that stack earns it a close button, which has to dismiss the whole presentation.
TEST_F(SettingsScreenTest, LegalScreenClosesItsNavigationOnlyWhenItIsAlone)
{
    window = std::make_unique<platform::ui::Window>();
    auto root = std::make_shared<KRNavigationController>(std::make_shared<KRViewController>());
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    const auto legal = KRLegalPrivacyViewController::legalPrivacyViewController();
    auto *legalNavigation = dynamic_cast<NavigationController *>(legal.get());
    ASSERT_TRUE(legalNavigation);
    root->presentViewController(legal, false);
    settle();
    auto *screen = dynamic_cast<KRLegalPrivacyViewController *>(legalNavigation->viewControllers().front().get());
    ASSERT_TRUE(screen);
    const QString text = platform::localizedString(QStringLiteral("cLegalAndPrivacy"));
    EXPECT_EQ(screen->title(), text);
    EXPECT_EQ(screen->textLabel()->text(), text);
    EXPECT_TRUE(screen->textView()->alwaysBounceVertical());
    const auto close = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(close);
    // Runs the button's action directly, with the button as sender, instead of tapping it.
    close->action()(close.get());
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // Pushed after another screen it offers no close button.
    auto pushed = std::make_shared<KRLegalPrivacyViewController>();
    // The stack already holds another screen, whose back button leads away from this one.
    root->pushViewController(pushed, false);
    settle();
    EXPECT_EQ(pushed->navigationItem()->rightBarButtonItem(), nullptr);
}

// The source makes its screen on the first request and gives the same one until it is told of the
// dismissal.
TEST_F(SettingsScreenTest, SettingsSourceKeepsItsPopoverScreenUntilDismissed)
{
    KRSettingsContentSource source;
    EXPECT_FALSE(source.icon().isNull());
    const auto first = source.contentControllerForViewInPopover();
    // This local pointer hides the fixture's member of the same name, which stays empty in this
    // test.
    auto *navigation = dynamic_cast<KRNavigationController *>(first.get());
    ASSERT_TRUE(navigation);
    EXPECT_TRUE(dynamic_cast<KRApplicationSettingsViewController *>(navigation->viewControllers().front().get()));
    EXPECT_EQ(source.contentControllerForViewInPopover(), first);
    source.contentSourceDidDismiss();
    EXPECT_EQ(source.navigationController(), nullptr);
    // The first screen is still held here, so its address cannot be reused and a different pointer
    // proves a new screen.
    EXPECT_NE(source.contentControllerForViewInPopover(), first);
}

} // namespace
