/*
 * Checks a reset of the app data from the settings row through to its side effects. The section
 * hands the UI an alert with an action; running that action resets the registered objects, then
 * the registered classes, and goes on to analytics, reload, notification and the closing message.
 * The fake UI, the recording analytics and the consumers all write to one string list, so a single
 * comparison checks content and order together. A global pointer leads the consumers to that list
 * while a fixture is alive. The last test uses the real tracker with a local HTTP collector
 * instead.
 */
#include "KRResetAppDataTableViewSection.h"
#include "KRGANTracker.h"

#include "LocalHttpServer.h"
#include "MainQueue.h"
#include "RecordingAnalytics.h"

#include "foundation/KRResetAppDataHandler.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace std::chrono_literals;

namespace {

// Points at the log of the running fixture and is null outside it. A static class callback has no
// instance through which it could reach the log.
QStringList *sharedLog = nullptr;

// Stands in for the alert and the activity box: calls become log lines, and the reset action is
// kept so that a test can choose when, or whether, to confirm.
struct FakeUI : KRResetAppDataSectionUI
{
    QStringList &log;
    // Stays empty until showAlert has run, so tests assert on it before calling it; calling an
    // empty std::function throws.
    std::function<void()> resetAction;
    explicit FakeUI(QStringList &log)
        : log(log)
    { }

    void showAlert(const QString &title, const QString &message, const QString &cancelTitle, const QString &actionTitle,
        std::function<void()> action) override
    {
        // The five parts form one entry, for example "alert|title|message|cancel|reset", which
        // keeps one log line per call.
        log << QStringList { "alert", title, message, cancelTitle, actionTitle }.join('|');
        resetAction = std::move(action);
    }
    void showActivity(const QString &title, const QString &message) override
    {
        log << "activity " + title + (message.isEmpty() ? "" : " " + message);
    }
    void dismissActivity() override { log << "activity dismissed"; }
    void notifyDelegateNeedsReload() override { log << "reload"; }
};

// Consumer registered as an object. resetData uses sharedLog without a null check, so a holder may
// be registered only while a fixture has set the pointer.
struct PreviewHolder : KRResetAppDataConsumer
{
    // TearDown has already unregistered the fixture's holder when this runs, so unregistering the
    // same consumer a second time has to be harmless.
    ~PreviewHolder() override { KRResetAppDataHandler::unregisterResetConsumer(this); }
    void resetData() override { sharedLog->append("object reset"); }
};

struct LastUsedSettings
{
    // Stays registered for the whole process, like every consumer class.
    static void resetData()
    {
        // The registration outlives the fixture, so a reset in a test without one, such as the
        // analytics test below, can arrive here with a null pointer.
        if (sharedLog)
            sharedLog->append("class reset");
    }
};

// Registers one object and one class as consumers and routes analytics and the notification into
// the same log.
class KRResetAppDataTableViewSectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the consumers are registered, since both of them write through this pointer.
        sharedLog = &log;
        analytics->onRecord = [this](const QString &line) { log << line; };
        KRResetAppDataHandler::registerResetConsumer(&holder);
        // Runs again for each test under the same name. The expected logs hold "class reset" once,
        // so a repeated registration must not add a second call.
        KRResetAppDataHandler::registerResetConsumerClass("LastUsedSettings", &LastUsedSettings::resetData);
        platform::NotificationCenter::defaultCenter().addObserver(
            this, kKRApplicationDidResetSettingsNotification, [this](const platform::Notification &notification) {
                log << "notification";
                EXPECT_EQ(notification.object, QCoreApplication::instance());
                EXPECT_TRUE(notification.userInfo.isEmpty());
            });
    }
    void TearDown() override
    {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        // The object goes before the pointer is cleared: a reset between the two steps in reverse
        // order would make the holder write through null.
        KRResetAppDataHandler::unregisterResetConsumer(&holder);
        sharedLog = nullptr;
    }

    platform::ScopedManualScheduler clock;
    testsupport::ScopedRecordingAnalytics analytics;
    // Declared ahead of ui, which binds a reference to it in its initializer.
    QStringList log;
    FakeUI ui { log };
    PreviewHolder holder;
};

QString text(const char *key)
{
    return platform::localizedString(QString::fromLatin1(key));
}

} // namespace

// Walks the whole confirmed path, then the timed removal of the message.
TEST_F(KRResetAppDataTableViewSectionTest, ConfirmedResetTellsEveryConsumerReportsStopsAnalyticsAndNotifies)
{
    KRResetAppDataTableViewSection section(&ui);
    EXPECT_EQ(section.numberOfRows(), 1);
    EXPECT_EQ(section.cellHeightForRowIndex(0), 45);
    EXPECT_EQ(KRResetAppDataTableViewSection::cellReuseIdentifier, "KRResetAppDataCellIdentifier");
    // The expected log is built from these same texts. If a key gave an empty string on both sides
    // the comparison would still match, so each one is checked for content first.
    for (const char *key : { "cResetAppDataTitle", "cResetAppData", "cResetAppDataDescription", "cCancel", "cReset",
             "cYourDataHasBeenReset" })
        EXPECT_FALSE(text(key).isEmpty()) << key;
    EXPECT_EQ(section.cellTitle(), text("cResetAppDataTitle"));

    // Opening the row logs the screen and the alert; nothing is reset until the stored action
    // runs.
    section.contentViewControllerForRowAtIndex(0);
    ASSERT_TRUE(ui.resetAction);
    ui.resetAction();
    // The order matters: the success screen is recorded before "stop", because a hit tracked after
    // the stop is dropped, and reload and notification come after the consumers have cleared their
    // data.
    EXPECT_EQ(log,
        (QStringList {
            "screen /settings/reset",
            QStringList {
                "alert", text("cResetAppData"), text("cResetAppDataDescription"), text("cCancel"), text("cReset") }
                .join('|'),
            "screen /settings/reset/reseting",
            "object reset", // objects before classes
            "class reset",
            "screen /settings/reset/success",
            "stop",
            "reload",
            "notification",
            "activity " + text("cYourDataHasBeenReset"),
        }));

    // The message goes after three seconds; registrations stay for a later reset.
    log.clear();
    // Probes both sides of the limit: at 2999 ms the log is still empty, and 1 ms more makes 3000
    // ms and dismisses the message.
    clock.advance(2999ms);
    EXPECT_TRUE(log.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(log, QStringList { "activity dismissed" });
    EXPECT_TRUE(KRResetAppDataHandler::resetConsumersList().contains(&holder));
    EXPECT_TRUE(KRResetAppDataHandler::resetConsumersClassList().contains("LastUsedSettings"));
}

TEST_F(KRResetAppDataTableViewSectionTest, CancellingOrLeavingChangesNothing)
{
    {
        // The inner scope destroys the section while the fake UI still holds the action it was
        // given, which imitates an alert that outlives its screen.
        KRResetAppDataTableViewSection section(&ui);
        section.contentViewControllerForRowAtIndex(0);
    }
    // Cancel is the alert's own: the section is not called. A late choice after the section is
    // gone does nothing either.
    ASSERT_TRUE(ui.resetAction);
    // The action runs without its section, so it must notice that the section is gone instead of
    // using it.
    ui.resetAction();
    clock.advance(10s);
    // The two entries are the screen and the alert from opening the row. Neither the late action
    // nor ten seconds of timers added a third.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log.first(), "screen /settings/reset");
}

TEST_F(KRResetAppDataTableViewSectionTest, WelcomeFlowResetErasesTheSameDataWithoutReporting)
{
    // Calls the handler directly, without a section or UI. Both consumers run in the usual order,
    // while the log shows no screen, stop, reload, notification or message.
    KRResetAppDataHandler::resetAppData();
    EXPECT_EQ(log, (QStringList { "object reset", "class reset" }));
}

// With the real analytics service and a collector: the success screen is the last hit sent, at
// once, and consent is stored as declined.
TEST(KRResetAppDataAnalyticsTest, TheSuccessScreenIsTheLastHitSent)
{
    platform::ScopedManualScheduler clock;
    testsupport::LocalHttpServer collector;
    collector.route(
        "/collect", [](const testsupport::HttpRequest &) { return testsupport::LocalHttpServer::text(204, {}); });
    const QString path = platform::StandardPaths::temporaryDirectory() + "/reset-analytics.plist";
    // This test ends with tracking declined in the stored settings, so a file left by an
    // interrupted run could start the tracker in that state.
    QFile::remove(path);
    platform::UserDefaults defaults(path);
    // The collector address is stored before the client is created from the same defaults.
    defaults.setObject(collector.url("/collect").toString(), KRGANClient::collectorURLKey);
    auto tracker = std::make_shared<KRGANTracker>(defaults, std::make_shared<KRGANClient>(defaults));
    KRGATracker::setBackend(tracker);
    KRGATracker::startTrackerWithAccountID(QStringLiteral("orvio-phone"), KRGANTracker::dispatchPeriod);

    QStringList log;
    FakeUI ui(log);
    KRResetAppDataTableViewSection section(&ui);
    section.contentViewControllerForRowAtIndex(0);
    ui.resetAction();
    KRGATracker::trackScreen("/settings"); // after the stop: dropped
    // The manual clock has not been advanced since the tracker started, so this request cannot
    // come from the periodic dispatch. It has to carry all the hits in one go.
    ASSERT_TRUE(testsupport::waitUntil([&] { return collector.requestCount() == 1; }));
    // Advancing past further timers and then serving the queue and run loop gives a stray later
    // hit the chance to arrive before the requests are read.
    clock.advance(10s);
    testsupport::flushMainQueue();
    platform::RunLoop::main()->runFor(50);

    QStringList screens;
    for (const auto &request : collector.requests()) {
        // Each request body holds a "hits" array, and the screen name sits under "fields" and
        // "&cd". All requests are gathered, so a second one would show up as extra names.
        for (const auto &hit : QJsonDocument::fromJson(request.body).object().value("hits").toArray())
            screens << hit.toObject().value("fields").toObject().value("&cd").toString();
    }
    EXPECT_EQ(screens, (QStringList { "/settings/reset", "/settings/reset/reseting", "/settings/reset/success" }));
    EXPECT_FALSE(KRGATracker::isTrackingEnabled());
    // Stopping turns tracking off but leaves the tracker initialized; the two states are separate.
    EXPECT_TRUE(tracker->isTrackingInitialized());
    // The backend is set through a static call and would otherwise remain in place for tests that
    // run later.
    KRGATracker::setBackend(nullptr);
    QFile::remove(path);
}
