/*
 * Drives a KRLocationManager with a fake position source, a manual clock and recorded analytics,
 * so that fixes, refusals and waits happen just when a test asks for them. The fixture installs
 * the source factory before it builds the manager, because building the manager creates the
 * source. A fix reaches the current location handler at once but the delegates only through their
 * run loops, so the tests flush the main queue before looking at what a listener was told.
 */
#include "foundation/KRLocationManager.h"

#include "platform/RunLoop.h"

#include "MainQueue.h"

#include "RecordingAnalytics.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>
#include <QtPositioning/QGeoPositionInfoSource>

using namespace std::chrono_literals;
using testsupport::flushMainQueue;
using testsupport::waitUntil;

namespace {

class FakeSource : public QGeoPositionInfoSource
{
public:
    explicit FakeSource(QObject *parent)
        : QGeoPositionInfoSource(parent)
    { }

    // Counted apart from the running flag, so a test can tell a restart from updates that simply
    // went on.
    int starts = 0;
    bool running = false;
    QGeoPositionInfo last;

    QGeoPositionInfo lastKnownPosition(bool = false) const override { return last; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    void startUpdates() override
    {
        ++starts;
        running = true;
    }
    void stopUpdates() override { running = false; }
    void requestUpdate(int) override { }

    void deliver(double latitude, double longitude, double accuracy)
    {
        QGeoPositionInfo info(QGeoCoordinate(latitude, longitude), QDateTime::currentDateTimeUtc());
        // A negative accuracy leaves the attribute out altogether, which is how a test delivers a
        // fix without one.
        if (accuracy >= 0)
            info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, accuracy);
        last = info;
        emit positionUpdated(info);
    }
    void refuse() { emit errorOccurred(AccessError); }
};

struct LocationManagerListener : KRLocationManagerDelegate
{
    std::atomic<int> told { 0 };
    std::atomic<QThread *> thread { nullptr };
    double accuracy = 0;
    void locationManagerDidUpdateLocation(KRLocationManager *, const platform::LocationPtr &location) override
    {
        thread = QThread::currentThread();
        accuracy = location->horizontalAccuracy;
        // Counted last: a test that waits for the count from another thread then finds the thread
        // and accuracy already set.
        ++told;
    }
};

class FixedGeocoder : public platform::Geocoder
{
public:
    void reverseGeocodeLocation(const platform::LocationPtr &, Completion completion) override
    {
        // Completes on a later turn of the run loop, not inside the call. The two placemarks
        // differ so that a test can see which one is used.
        platform::RunLoop::current()->perform([completion] {
            completion({ { { "City", "Nowhere" } }, { { "City", "Springfield" } } }, nullptr);
        });
    }
    void cancelGeocode() override { }
};

struct KRLocationManagerTest : ::testing::Test
{
    void SetUp() override
    {
        platform::LocationManager::setSourceFactory([this](QObject *parent) {
            source = new FakeSource(parent);
            return source;
        });
        KRLocationManager::setCurrentLocationHandler([this](const platform::LocationPtr &location) {
            // -2 stands for a null location and differs from every accuracy the tests deliver.
            passedOn << (location ? location->horizontalAccuracy : -2);
        });
        manager = std::make_unique<KRLocationManager>();
        manager->addDelegate(&listener);
        // Drops whatever was passed on during construction, so each test starts with an empty
        // list.
        passedOn.clear();
    }

    void TearDown() override
    {
        // The manager goes while its listener still exists. The factory and the handler capture
        // this fixture and are not owned by it, so they must not stay behind for the next test.
        manager.reset();
        platform::LocationManager::setSourceFactory(nullptr);
        platform::Geocoder::setFactory(nullptr);
        KRLocationManager::setCurrentLocationHandler(nullptr);
    }

    platform::ScopedManualScheduler clock;
    FakeSource *source = nullptr;
    std::unique_ptr<KRLocationManager> manager;
    LocationManagerListener listener;
    QList<double> passedOn;
    testsupport::ScopedRecordingAnalytics analytics;
};

} // namespace

// Starts are counted: the source starts once for two calls and runs until the second stop. A
// further stop leaves the counter at 0, not -1.
TEST_F(KRLocationManagerTest, StartAndStopNest)
{
    manager->start();
    manager->start();
    manager->stop();
    EXPECT_TRUE(manager->isStarted());
    EXPECT_TRUE(source->running);
    EXPECT_EQ(source->starts, 1);
    manager->stop();
    EXPECT_FALSE(manager->isStarted());
    EXPECT_FALSE(source->running);
    manager->stop();
    EXPECT_EQ(manager->startCounter(), 0);
}

TEST_F(KRLocationManagerTest, AGoodFixTellsEachDelegateOnItsThreadAndRestsForAMinute)
{
    QThread worker;
    worker.start();
    QObject context;
    context.moveToThread(&worker);
    LocationManagerListener remote;
    // The context object lives on the worker thread, so the delegate is registered from there and
    // must be told there. The blocking call makes sure it is registered before the test goes on.
    QMetaObject::invokeMethod(
        &context, [&] { manager->addDelegate(&remote); }, Qt::BlockingQueuedConnection);
    manager->addDelegate(&listener); // already registered: still one entry
    EXPECT_EQ(manager->delegatesHolder().size(), 2);

    manager->start();
    EXPECT_EQ(passedOn, QList<double>({ -2 })); // starting passes the (missing) fix on
    passedOn.clear();
    source->deliver(48.85, 2.35, 5);
    EXPECT_FALSE(source->running);
    EXPECT_EQ(passedOn, QList<double>({ 5 }));
    EXPECT_EQ(listener.told, 0); // delivered through the run loop, later
    ASSERT_TRUE(flushMainQueue());
    // Flushing the main queue says nothing about the worker's, so the remote listener is polled.
    ASSERT_TRUE(waitUntil([&] { return remote.told == 1; }));
    EXPECT_EQ(listener.told, 1);
    EXPECT_EQ(listener.thread, QThread::currentThread());
    EXPECT_EQ(remote.thread, &worker);
    EXPECT_EQ(listener.accuracy, 5);

    // 59 seconds are not enough; one more completes the 60 after which the source is started
    // again.
    clock.advance(59s);
    EXPECT_FALSE(source->running);
    clock.advance(1s);
    EXPECT_TRUE(source->running);
    EXPECT_EQ(source->starts, 2);

    // The source hands back the same fix after the restart: a repetition, so it rests again.
    source->deliver(48.85, 2.35, 5);
    EXPECT_FALSE(source->running);
    ASSERT_TRUE(flushMainQueue());
    EXPECT_EQ(listener.told, 1);
    clock.advance(60s);
    EXPECT_TRUE(source->running);

    // Stopping cancels the pending restart.
    source->deliver(48.86, 2.35, 3);
    manager->stop();
    clock.advance(120s);
    EXPECT_FALSE(source->running);
    // One start by the test and one after each of the two rests make 3; the 120 seconds after the
    // stop add none.
    EXPECT_EQ(source->starts, 3);

    // Removed before the worker ends, because the listener is a local and its thread is about to
    // go.
    manager->removeDelegate(&remote);
    worker.quit();
    worker.wait();
}

TEST_F(KRLocationManagerTest, CoarseWorseAndInvalidFixes)
{
    manager->start();
    passedOn.clear();
    source->deliver(10, 10, 65);
    EXPECT_EQ(manager->location()->horizontalAccuracy, 65);
    EXPECT_TRUE(source->running); // updates go on
    EXPECT_EQ(passedOn, QList<double>({ 65 }));

    source->deliver(10.1, 10, 80); // worse than the kept fix: ignored, the kept one passed on again
    EXPECT_EQ(manager->location()->horizontalAccuracy, 65);
    EXPECT_EQ(passedOn, QList<double>({ 65, 65 }));

    source->deliver(10.2, 10, -1); // no accuracy: not a usable fix
    EXPECT_EQ(passedOn.size(), 2);
    // Still the latitude of the first fix, so neither 10.1 nor 10.2 was taken.
    EXPECT_EQ(manager->location()->coordinate.latitude(), 10);

    source->deliver(10.3, 10, 20);
    EXPECT_EQ(manager->location()->horizontalAccuracy, 20);
    ASSERT_TRUE(flushMainQueue());
    EXPECT_EQ(listener.told, 0);
    // No restart is pending because the source never rested: an accuracy of 20 is kept but is not
    // good enough to tell delegates, while 5 was.
    EXPECT_EQ(clock.pendingCount(), 0);
}

// The delivery is already queued when the delegate is removed, so being registered has to count at
// the time of delivery too.
TEST_F(KRLocationManagerTest, ADelegateRemovedBeforeItsDeliveryIsNotTold)
{
    manager->start();
    source->deliver(1, 1, 4);
    manager->removeDelegate(&listener);
    ASSERT_TRUE(flushMainQueue());
    EXPECT_EQ(listener.told, 0);
}

// The status is 0 before an answer, 3 once a fix arrives and 2 after a refusal. Whichever comes
// first decides, and the opposite signal after it changes neither the status nor the analytics.
TEST_F(KRLocationManagerTest, OnlyTheFirstPermissionAnswerIsReported)
{
    EXPECT_EQ(manager->authorizationStatus(), 0);
    manager->start();
    source->deliver(1, 1, 50);
    source->refuse();
    EXPECT_EQ(manager->authorizationStatus(), 3);
    EXPECT_EQ(analytics.lines(), QStringList({ "screen /location/request", "event Location Request/Allow" }));

    manager.reset();
    analytics->clear();
    // A new manager starts without an answer. Building it also points source at a new fake, which
    // is why refuse() works without a start.
    manager = std::make_unique<KRLocationManager>();
    source->refuse();
    source->deliver(1, 1, 50);
    EXPECT_EQ(manager->authorizationStatus(), 2);
    EXPECT_EQ(analytics.lines(), QStringList({ "screen /location/request", "event Location Request/Don't Allow" }));
}

TEST_F(KRLocationManagerTest, TheAddressComesFromTheLastPlacemarkAndOfflineThereIsNone)
{
    manager->start();
    source->deliver(2, 2, 30);
    ASSERT_TRUE(flushMainQueue());
    EXPECT_TRUE(manager->addressDictionary().isEmpty()); // no geocoding service here

    platform::Geocoder::setFactory([] { return std::make_unique<FixedGeocoder>(); });
    // Moved a little and more accurate than the last fix, 25 against 30, so it is neither a
    // repetition nor a worse fix to be ignored.
    source->deliver(2, 2.1, 25);
    ASSERT_TRUE(flushMainQueue());
    EXPECT_EQ(manager->addressDictionary().value("City").toString(), "Springfield");
}
