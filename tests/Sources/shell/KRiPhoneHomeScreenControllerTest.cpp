/*
 * Tests the phone home screen inside its navigation controller: a table with the current printer
 * above the content sources, and bar buttons for settings and job history. Tests register fake
 * sources or change the installed services, then showHome builds a new window with a new screen,
 * which taps, notifications and calls on the fakes' delegates drive. Results are read from the
 * navigation stack, the table, the recorded alerts and the fakes that the screen had made. Sources
 * have to be registered before showHome, as the screen collects them while it is being set up.
 */
#include "ShellUIFixture.h"

#include "Sources/shell/KRApplicationDelegate.h"
#include "Sources/shell/KRApplicationMain.h"
#include "Sources/shell/KRContentSourcesRegistry.h"
#include "Sources/shell/KRPrintJobProgressNotifications.h"
#include "Sources/shell/KRiPhoneHomeScreenController.h"
#include "Sources/ui/KRBarButton.h"
#include "Sources/ui/KRBarButtonItem.h"
#include "foundation/MPNetworkTasksManager.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include "ui/InputSynthesis.h"

using platform::ui::IndexPath;
using platform::ui::ViewController;
using shelltest::TestContentSource;

namespace {

class KRiPhoneHomeScreenControllerTest : public ShellUITest
{
protected:
    ~KRiPhoneHomeScreenControllerTest() override
    {
        // The registry is static and outlives the fixture, while the factories in it hold this
        // fixture's address, so they must be gone before it is. A name registered twice, or
        // already removed by a test, is simply unregistered again.
        for (const QString &name : m_registered)
            KRContentSourcesRegistry::unregisterContentSource(name);
    }
    // Registers a source class; the instances the home screen makes are kept to look at.
    void registerSource(const QString &name, double weight, bool listed = true, bool modal = false)
    {
        m_registered << name;
        // The factory runs when a home screen asks for its sources, not here, so sources stays
        // empty until showHome. A second home screen appends new instances after the old ones.
        KRContentSourcesRegistry::registerContentSource(name, [this, weight, listed, modal] {
            auto source = std::make_shared<TestContentSource>(weight, listed, modal);
            sources << source;
            return source;
        });
    }
    KRiPhoneHomeScreenController *showHome()
    {
        // The returned pointer belongs to this window's controllers: it dangles once the window is
        // reset or showHome is called again.
        window = std::make_unique<platform::ui::Window>();
        KRApplicationMain::showHomeScreen(*window);
        settle();
        return KRiPhoneHomeScreenController::fromNavigationController(window->rootViewController());
    }
    platform::ui::NavigationController *navigation() const
    {
        return dynamic_cast<platform::ui::NavigationController *>(window->rootViewController());
    }
    void tapRow(KRiPhoneHomeScreenController *home, int section, int row)
    {
        platform::ui::TableView *table = home->tableView();
        // The row's rectangle is in table coordinates; the null view turns it into window
        // coordinates for the tap.
        const QRectF rect
            = table->convertRectToView(table->rectForRowAtIndexPath(IndexPath::forRow(row, section)), nullptr);
        testsupport::tap(*window, rect.center());
    }
    QStringList rowTitles(KRiPhoneHomeScreenController *home, int section) const
    {
        QStringList titles;
        platform::ui::TableView *table = home->tableView();
        // A row without a cell at the moment, such as one scrolled out of view, is left out, so
        // the list can be shorter than the number of rows.
        for (int row = 0; row < table->numberOfRowsInSection(section); ++row)
            if (auto *cell = table->cellForRowAtIndexPath(IndexPath::forRow(row, section)))
                titles << cell->textLabel()->text();
        return titles;
    }
    static void postPrintEnd(bool success)
    {
        // Posted with no sender, as the way a print's end reaches the home screen; the flag under
        // the success key tells it how the print went.
        platform::NotificationCenter::defaultCenter().postNotificationName(KRPrintJobProgressDidFinishNotification,
            nullptr, { { KRPrintJobProgressDidFinishNotificationSuccessKey, success } });
    }
    int noInternetAlerts() const
    {
        // The alerts pile up over the test, so this is a running total that includes those already
        // dismissed. Comparing titles keeps other alerts out of it.
        int shown = 0;
        for (const auto &alert : interface.alerts)
            shown += alert.title == platform::localizedString(QStringLiteral("cNoInternetConnectionTitile"));
        return shown;
    }

    shelltest::ScopedAppServices services;
    shelltest::ScopedJobHistory jobs;
    shelltest::FakeOAuthBackend signIn;
    QList<std::shared_ptr<TestContentSource>> sources;

private:
    // Kept in order of registration, duplicates included.
    QStringList m_registered;
};

} // namespace

TEST_F(KRiPhoneHomeScreenControllerTest, RowsAreThePrinterAndTheListedSourcesInWeightOrder)
{
    registerSource("Cloud", 4);
    registerSource("Documents", 0, false); // no cell, no row
    registerSource("Photos", -1);
    registerSource("Mail", 3);
    registerSource("Web", 2);
    // The second registration under the same name must not add a source: six calls with five names
    // give five sources below.
    registerSource("Photos", -1);
    auto *home = showHome();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->title(), platform::localizedString(QStringLiteral("cNQOrvio")));
    EXPECT_EQ(rowTitles(home, 0), QStringList { platform::localizedString(QStringLiteral("cNoPrinterFound")) });
    // Registered with weights 4, 0, -1, 3, 2 and listed as -1, 2, 3, 4, so the order comes from
    // the weights. The unlisted one with weight 0 is missing here but still counts among the five
    // sources.
    EXPECT_EQ(rowTitles(home, 1), (QStringList { "Source -1", "Source 2", "Source 3", "Source 4" }));
    EXPECT_EQ(sources.size(), 5);
    EXPECT_EQ(home->contentSourceSection()->contentSources().size(), 5);
    EXPECT_EQ(home->tableView()->rectForRowAtIndexPath(IndexPath::forRow(0, 1)).height(), 75);
    EXPECT_TRUE(screensReported().contains("screen /home"));
    // The current printer's row opens nothing until there is a printer selection screen.
    tapRow(home, 0, 0);
    settle();
    EXPECT_EQ(navigation()->viewControllers().size(), 1u);
    // A tap that opens nothing must leave the table answering, or the home screen would be stuck
    // with no screen to come back from.
    EXPECT_TRUE(home->tableView()->isUserInteractionEnabled());
}

TEST_F(KRiPhoneHomeScreenControllerTest, TwoQuickTapsOpenOneScreen)
{
    registerSource("Photos", -1);
    registerSource("Web", 2);
    auto *home = showHome();
    tapRow(home, 1, 0);
    tapRow(home, 1, 1); // while the first screen slides in
    settle();
    // The sum does not depend on the order in which the registry made the two sources; it would be
    // 2 if the second tap had got through.
    EXPECT_EQ(sources[0]->screensMade + sources[1]->screensMade, 1);
    ASSERT_EQ(navigation()->viewControllers().size(), 2u);
    EXPECT_EQ(navigation()->topViewController()->title(), "Screen -1");
    EXPECT_EQ(home->contentViewController().get(), navigation()->topViewController());

    // Back home, every source hears it (as on the first appearance) and the rows answer again.
    EXPECT_EQ(sources[0]->dismissals, 1);
    // Without animation, yet settle is still needed before the counts are read. They go from 1,
    // heard on the first appearance, to 2, also for the source whose screen was not opened.
    navigation()->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(sources[0]->dismissals, 2);
    EXPECT_EQ(sources[1]->dismissals, 2);
    // The screen on record is dropped on the way back, and the next tap opens the other source's
    // screen.
    EXPECT_EQ(home->contentViewController(), nullptr);
    tapRow(home, 1, 1);
    settle();
    EXPECT_EQ(navigation()->topViewController()->title(), "Screen 2");
}

TEST_F(KRiPhoneHomeScreenControllerTest, SectionHeadersAreTighterOnShortScreens)
{
    const struct
    {
        qreal screenHeight;
        qreal header;
    } cases[] = { { 480, 16 }, { 568, 30 }, { 667, 30 } };
    // One registration serves the whole loop, since its factory makes a new source for the home
    // screen of each round.
    registerSource("Photos", -1);
    for (const auto &c : cases) {
        // The size is set before the home screen is built. The cases put the change from 16 to 30
        // somewhere above 480 and no higher than 568.
        setDevice(platform::Device::UserInterfaceIdiom::Phone, QSizeF(320, c.screenHeight));
        auto *home = showHome();
        EXPECT_EQ(home->tableView()->sectionHeaderHeight(), c.header) << c.screenHeight;
        EXPECT_EQ(home->tableView()->rectForHeaderInSection(1).height(), c.header) << c.screenHeight;
        // No job runs: the printer's section has no header.
        EXPECT_EQ(home->tableView()->rectForHeaderInSection(0).height(), 0) << c.screenHeight;
        // Takes the old home screen away before the device changes size under it.
        window.reset();
    }
}

TEST_F(KRiPhoneHomeScreenControllerTest, TheNoInternetAlertShowsOnceUntilReArmed)
{
    KRApplicationDelegate delegate(&application); // hands the foreground to the background tasks
    showHome();
    MPNetworkTasksManager &network = MPNetworkTasksManager::sharedInternetTasksManager();
    // The request is handled through the main queue, so without the flush the count would be read
    // before the alert could appear.
    const auto required = [&] {
        network.notifyConnectionRequired();
        testsupport::flushMainQueue();
    };
    // Closing the alert does not re-arm it: the count stays at 1 for the request that follows the
    // first dismissal.
    const auto dismiss = [&] {
        ASSERT_TRUE(interface.tapAlertButton(0));
        settle();
    };

    required();
    EXPECT_EQ(noInternetAlerts(), 1);
    EXPECT_TRUE(screensReported().contains("screen /error-no-internet-connection"));
    required(); // while it shows
    dismiss();
    required(); // told already
    EXPECT_EQ(noInternetAlerts(), 1);

    // A trip to the background and back re-arms the alert. The application passes both changes on
    // to the delegate made above.
    application.handleApplicationStateChange(Qt::ApplicationHidden);
    application.handleApplicationStateChange(Qt::ApplicationActive);
    required();
    EXPECT_EQ(noInternetAlerts(), 2);
    dismiss();

    // A connection that came up in between re-arms it as well, without leaving the foreground.
    network.notifyConnectionEstablished();
    testsupport::flushMainQueue();
    required();
    EXPECT_EQ(noInternetAlerts(), 3);
    dismiss();

    // An operation that insists is heard once more, and the insistence is used up.
    network.setForceConnectionRequired(true);
    required();
    EXPECT_EQ(noInternetAlerts(), 4);
    EXPECT_FALSE(network.forceConnectionRequired());
    dismiss();
    // With the flag used up and nothing else to re-arm the alert, the total stays at 4.
    required();
    EXPECT_EQ(noInternetAlerts(), 4);
}

TEST_F(KRiPhoneHomeScreenControllerTest, APrintsEndClosesTheContentScreenWhenItSucceededOrTheSourceAsked)
{
    // In each row closed equals success or sourceAsks, whether the screen was pushed or presented:
    // a failed print closes it just when the source asked.
    const struct
    {
        const char *what;
        bool modal;
        bool sourceAsks;
        bool success;
        bool closed;
    } cases[] = {
        { "pushed, succeeded", false, false, true, true },
        { "pushed, failed", false, false, false, false },
        { "pushed, failed, the source asked", false, true, false, true },
        { "presented, succeeded", true, false, true, true },
        { "presented, failed", true, false, false, false },
        { "presented, failed, the source asked", true, true, false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sources.clear();
        // The modal choice is fixed inside the factory, so the old one has to go before the name
        // is registered with the next case's value. In the first round there is nothing to remove
        // yet.
        KRContentSourcesRegistry::unregisterContentSource("Source");
        registerSource("Source", 1, true, c.modal);
        auto *home = showHome();
        tapRow(home, 1, 0);
        settle();
        ASSERT_NE(home->contentViewController(), nullptr);
        // A modal source leaves the stack at 1 and shows up as the root's presented controller; a
        // pushed one makes the stack 2. The later checks tell the two ways apart by the same
        // signs.
        const bool presented = window->rootViewController()->presentedViewController() != nullptr;
        EXPECT_EQ(presented, c.modal);
        EXPECT_EQ(navigation()->viewControllers().size(), c.modal ? 1u : 2u);

        // Marks a print as running. From here on a request by the source is remembered instead of
        // carried out, which is why the screen must still be there after settle.
        platform::NotificationCenter::defaultCenter().postNotificationName(KRPrintJobProgressWillStartNotification);
        if (c.sourceAsks)
            sources.last()->notifyShouldDismissContentViewController(true); // waits for the print's end
        settle();
        EXPECT_NE(home->contentViewController(), nullptr);
        EXPECT_EQ(window->rootViewController()->presentedViewController() != nullptr, c.modal);

        postPrintEnd(c.success);
        settle();
        const bool stillShown = c.modal ? window->rootViewController()->presentedViewController() != nullptr
                                        : navigation()->viewControllers().size() == 2u;
        EXPECT_EQ(stillShown, !c.closed);
        // Both flags fall back even when the screen stays open after a failure, so one print's
        // request cannot close the screen at the end of the next.
        EXPECT_FALSE(home->printJobProgressDidStart());
        EXPECT_FALSE(home->shouldDismissViewControllerOnPrintJobFinish());
        window.reset();
    }
    // Outside a print the source's request closes the screen at once.
    sources.clear();
    KRContentSourcesRegistry::unregisterContentSource("Source");
    registerSource("Source", 1);
    auto *home = showHome();
    tapRow(home, 1, 0);
    settle();
    // The argument decides: false leaves the stack at 2, true takes it back to 1, with no
    // notification involved.
    sources.last()->notifyShouldDismissContentViewController(false);
    settle();
    EXPECT_EQ(navigation()->viewControllers().size(), 2u);
    sources.last()->notifyShouldDismissContentViewController(true);
    settle();
    EXPECT_EQ(navigation()->viewControllers().size(), 1u);
}

TEST_F(KRiPhoneHomeScreenControllerTest, BarButtonsOpenSettingsAndHistoryAndTheBadgeFollowsTheJobs)
{
    auto *home = showHome();
    // One manager and one badge for the one home screen, so first() below is sure to be the pair
    // it uses.
    ASSERT_EQ(jobs.managers.size(), 1);
    ASSERT_EQ(jobs.badges.size(), 1);
    EXPECT_EQ(jobs.badges.first()->numberOfPendingJobs(), 0);
    const auto right = home->navigationItem()->rightBarButtonItem();
    const auto left = home->navigationItem()->leftBarButtonItem();
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(left->customView(), nullptr);
    EXPECT_TRUE(jobs.badges.first()->isDescendantOfView(left->customView()));

    // Counts reach the badge while the home screen shows.
    jobs.managers.first()->recount(3);
    EXPECT_EQ(jobs.badges.first()->numberOfPendingJobs(), 3);

    right->trigger();
    settle();
    ASSERT_EQ(services.settingsScreens.size(), 1);
    EXPECT_EQ(navigation()->topViewController(), services.settingsScreens.first().data());
    // The count goes from 3 to 1 behind the settings screen and the badge keeps 3. It catches up
    // on return without another recount, so appearing must fetch the current number.
    jobs.managers.first()->recount(1); // not while another screen shows
    EXPECT_EQ(jobs.badges.first()->numberOfPendingJobs(), 3);
    navigation()->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(jobs.badges.first()->numberOfPendingJobs(), 1); // brought up to date on appearing

    left->trigger();
    settle();
    ASSERT_EQ(jobs.historyScreens.size(), 1);
    EXPECT_EQ(navigation()->topViewController(), jobs.historyScreens.first().data());
    navigation()->popViewControllerAnimated(false);
    settle();

    // Without the settings installed the gear opens nothing and the rows still answer.
    KRAppServicesBinding::setApplicationSettingsViewControllerFactory(nullptr);
    // The home screen and its gear were made while the factory was still there, so the lookup has
    // to happen at the tap. Coming back empty, it must not leave the rows switched off.
    right->trigger();
    settle();
    EXPECT_EQ(navigation()->viewControllers().size(), 1u);
    EXPECT_TRUE(home->tableView()->isUserInteractionEnabled());
}

TEST_F(KRiPhoneHomeScreenControllerTest, WithoutTheJobHistoryThereIsNoBadgeAndNoHeader)
{
    // Removed before showHome, because the home screen asks for these helpers while it is being
    // built.
    KRJobNotificationsManagerBinding::setFactory(nullptr);
    KRPendingJobsBadgeViewBinding::setFactory(nullptr);
    KRPrintJobNotificationControllerBinding::setFactory(nullptr);
    auto *home = showHome();
    EXPECT_EQ(home->notificationsManager(), nullptr);
    // The left item carries the badge and leads to the history, so without the history it is left
    // out altogether, while the gear stays.
    EXPECT_EQ(home->navigationItem()->leftBarButtonItem(), nullptr);
    EXPECT_NE(home->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(home->currentPrinterSection()->headerView(), nullptr);
}

TEST_F(KRiPhoneHomeScreenControllerTest, ARunningJobShowsItsProgressAboveThePrinter)
{
    auto *home = showHome();
    ASSERT_EQ(jobs.progresses.size(), 1);
    shelltest::FakeJobProgress *progress = jobs.progresses.first();
    EXPECT_EQ(home->currentPrinterSection()->headerView(), nullptr);
    // Setting the flag tells nobody; the update call after it is what makes the home screen look
    // again and take the progress view as its header.
    progress->active = true;
    progress->delegate->printJobNotificationControllerDidUpdate(progress);
    EXPECT_EQ(home->currentPrinterSection()->headerView(), progress->view());
    // The table must have been told too: the height goes from 0 without a job to 40, and the
    // header shown is the progress view itself, not a copy.
    EXPECT_EQ(home->tableView()->rectForHeaderInSection(0).height(), 40);
    EXPECT_EQ(home->tableView()->headerViewForSection(0), progress->view());

    // Its detail screen opens on the home screen's stack and closes again.
    progress->delegate->printJobNotificationControllerWantToShowController(
        progress, std::make_shared<shelltest::NamedScreen>("Job"));
    settle();
    EXPECT_EQ(navigation()->topViewController()->title(), "Job");
    // The fake asks through the delegate and does not touch the stack, so the home screen has to
    // do the popping.
    progress->delegate->printJobNotificationControllerWantsToDismissController(progress);
    settle();
    EXPECT_EQ(navigation()->topViewController(), home);
}

// The gear is drawn whole, inside the bar, a few points from its right edge.
TEST_F(KRiPhoneHomeScreenControllerTest, TheGearSitsWhollyInsideTheBar)
{
    auto *home = showHome();
    ASSERT_NE(home, nullptr);
    auto gear = std::dynamic_pointer_cast<KRBarButtonItem>(home->navigationItem()->rightBarButtonItem());
    ASSERT_TRUE(gear);
    KRBarButton *button = gear->button();
    platform::ui::NavigationBar *bar = navigation()->navigationBar();
    // The button sits directly on the bar, so its frame is in bar coordinates and the content
    // rectangle needs just one shift by the frame's corner to be compared with the bar.
    ASSERT_EQ(button->superview(), bar);
    const QRectF drawn = button->contentRectForBounds(button->bounds()).translated(button->frame().topLeft());
    EXPECT_GE(drawn.left(), 0);
    EXPECT_LE(drawn.right(), bar->bounds().width() - 5);
    // On screen: the gear's blue spans its whole picture, clear of the window's edge.
    const QImage shot = window->screenshot(1);
    // Starting values for a search that may find nothing: in a shot 320 wide the span would be -1
    // - 320 + 1 = -320, which fails the check for at least 20.
    int left = shot.width(), right = -1;
    // Rows down to the bar's height and the right half of the shot only, which keeps the history
    // button on the left out of the measurement.
    for (int y = 0; y < int(bar->bounds().height()); ++y)
        for (int x = shot.width() / 2; x < shot.width(); ++x) {
            const QColor colour = shot.pixelColor(x, y);
            // High blue alone would also match white, whose red is 255; the limit on red leaves
            // blue pixels.
            if (colour.blue() > 150 && colour.red() < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    EXPECT_GE(right - left + 1, 20);
    // Columns count from 0, so in a shot 320 wide the last blue one may be 314, leaving 315 to 319
    // free: the same 5 points as asked of the drawn rectangle above.
    EXPECT_LE(right, shot.width() - 6);
}
