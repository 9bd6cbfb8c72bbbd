/*
 * Checks how a word of reachability flags is judged, and how changes to it reach delegates. A
 * scoped source stands in for the system's flags, so tests can change them at will; queued
 * notifications arrive when the main queue is flushed. The same flags also feed the connection
 * type sent to analytics and the stricter connected check of GBNetworkSettings.
 */
#include "foundation/MPReachability.h"
#include "foundation/GBNetworkSettings.h"
#include "foundation/UIApplicationAdditions.h"

#include "MainQueue.h"

#include "RecordingAnalytics.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

using namespace platform::ReachabilityFlag;
using testsupport::flushMainQueue;

namespace {

// Counts changes and remembers whether they all came on the main thread; one call from elsewhere
// leaves the flag false.
struct ReachabilityListener : MPReachabilityDelegate
{
    int changes = 0;
    bool onMainThread = true;
    void reachabilityDidChange(MPReachability *) override
    {
        ++changes;
        onMainThread = onMainThread && platform::isMainThread();
    }
};

} // namespace

TEST(MPReachability, JudgementsFollowTheFlagWord)
{
    // A path that still needs a connection counts if it comes up on demand or on traffic without
    // intervention. Reachable with ConnectionRequired gives NONE, adding ConnectionOnDemand gives
    // WiFi, adding InterventionRequired gives NONE again, and adding IsWWAN gives 3G, because the
    // cellular bit settles it by itself.
    struct Case
    {
        quint32 flags;
        bool reachable, viaWiFi;
        const char *type;
    } cases[] = {
        { 0, false, false, "NONE" },
        { Reachable, true, true, "WiFi" },
        { IsWWAN, true, false, "3G" }, // a cellular path counts even without the reachable bit
        { Reachable | IsWWAN, true, false, "3G" },
        { Reachable | ConnectionRequired, false, false, "NONE" },
        { Reachable | ConnectionRequired | ConnectionOnDemand, true, true, "WiFi" },
        { Reachable | ConnectionRequired | ConnectionOnTraffic, true, true, "WiFi" },
        { Reachable | ConnectionRequired | ConnectionOnDemand | InterventionRequired, false, false, "NONE" },
        { Reachable | ConnectionRequired | ConnectionOnDemand | InterventionRequired | IsWWAN, true, false, "3G" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(MPReachability::isReachable(c.flags), c.reachable);
        EXPECT_EQ(MPReachability::isReachableViaWiFi(c.flags), c.viaWiFi);
        EXPECT_EQ(UIApplicationAdditions::connectionTypeForFlags(c.flags), c.type);
    }

    // IsDirect is set and the local address bit is not, so the flag getters below are seen to read
    // separate bits.
    platform::ScopedReachabilitySource source(Reachable | IsWWAN | IsDirect);
    auto internet = MPReachability::reachabilityForInternetConnection();
    ASSERT_TRUE(internet);
    EXPECT_TRUE(internet->reachableFlag());
    EXPECT_TRUE(internet->WWANReachableFlag());
    EXPECT_TRUE(internet->directFlag());
    EXPECT_FALSE(internet->localAddressFlag());
    EXPECT_TRUE(internet->isCellNetworkReachable());
    EXPECT_TRUE(internet->hostName().isEmpty());
    // An empty host name or a null address gives no object, so callers have to check the result
    // before using it.
    EXPECT_FALSE(MPReachability::createWithHostName(QString()));
    EXPECT_FALSE(MPReachability::createWithAddress(QHostAddress()));
}

TEST(MPReachability, ConnectionTypeGoesToTheAnalyticsVariableOne)
{
    testsupport::ScopedRecordingAnalytics analytics;
    platform::ScopedReachabilitySource source(Reachable);
    UIApplicationAdditions::setupGANConnectionTypeCustomVariable();
    source.setFlags(IsWWAN);
    // The type is read at the moment of each call; changing the flags writes nothing, hence three
    // calls and three lines.
    UIApplicationAdditions::setupGANConnectionTypeCustomVariable();
    source.setFlags(0);
    UIApplicationAdditions::setupGANConnectionTypeCustomVariable();
    EXPECT_EQ(analytics.lines(), QStringList({ "var 1=WiFi", "var 1=3G", "var 1=NONE" }));
}

TEST(MPReachability, TracksChangesOnTheMainThreadOnceEach)
{
    platform::ScopedReachabilitySource source(0);
    auto host = MPReachability::createWithHostName("signin.example.test");
    ASSERT_TRUE(host);
    ReachabilityListener listener;
    host->addDelegate(&listener);
    host->startTracking();
    // A second start must not register twice, or the first change below would be counted as 2.
    host->startTracking();
    EXPECT_TRUE(host->isTracking());

    source.setFlags(Reachable);
    ASSERT_TRUE(flushMainQueue());
    EXPECT_EQ(listener.changes, 1);
    EXPECT_TRUE(listener.onMainThread);

    // A change reported from another thread still reaches the delegate on the main thread.
    QThread *worker = QThread::create([&] { source.setFlagsForTarget("signin.example.test", Reachable | IsWWAN); });
    worker->start();
    // The thread must have finished before the flush, so that its change is already queued, and
    // before the source it refers to can go away.
    worker->wait();
    delete worker;
    ASSERT_TRUE(flushMainQueue());
    EXPECT_EQ(listener.changes, 2);
    EXPECT_TRUE(listener.onMainThread);
    EXPECT_TRUE(host->isCellNetworkReachable());

    // Another target's change, or no change at all, tells nobody.
    source.setFlagsForTarget("other.example.test", 0);
    ASSERT_TRUE(flushMainQueue());
    EXPECT_EQ(listener.changes, 2);

    // Returns false here, yet tracking goes on and the host name is kept: the next change still
    // brings the count to 3.
    EXPECT_FALSE(host->reset());
    EXPECT_TRUE(host->isTracking());
    EXPECT_EQ(host->hostName(), "signin.example.test");
    // The last flags for this host were Reachable and IsWWAN, so 0 is a real change and is
    // reported.
    source.setFlagsForTarget("signin.example.test", 0);
    ASSERT_TRUE(flushMainQueue());
    EXPECT_EQ(listener.changes, 3);

    host->stopTracking();
    // Stopping twice is allowed, and changes made after it are not counted.
    host->stopTracking();
    EXPECT_FALSE(host->isTracking());
    source.setFlagsForTarget("signin.example.test", Reachable);
    ASSERT_TRUE(flushMainQueue());
    EXPECT_EQ(listener.changes, 3);

    // A change already queued when the object goes is dropped.
    host->startTracking();
    source.setFlagsForTarget("signin.example.test", 0);
    // This resets the shared pointer and so destroys the object, unlike the object's own reset()
    // called above through the arrow.
    host.reset();
    ASSERT_TRUE(flushMainQueue());
    EXPECT_EQ(listener.changes, 3);
}

TEST(GBNetworkSettings, ConnectedMeansReachableWithoutAConnectionToMake)
{
    platform::ScopedReachabilitySource source(Reachable);
    EXPECT_TRUE(GBNetworkSettings::isConnectedToTheNetwork());
    // Stricter than isReachable: a path that would come up on demand is reachable there, but not
    // connected here. IsWWAN without the reachable bit is refused below as well.
    source.setFlags(Reachable | ConnectionRequired | ConnectionOnDemand);
    EXPECT_FALSE(GBNetworkSettings::isConnectedToTheNetwork());
    source.setFlags(IsWWAN);
    EXPECT_FALSE(GBNetworkSettings::isConnectedToTheNetwork());
    // The address depends on the machine running the test, so the check merely rules out the
    // loopback address.
    EXPECT_NE(GBNetworkSettings::systemIPAddress(), "127.0.0.1");
    const QVariantMap proxies = GBNetworkSettings::systemProxySettings();
    // The values depend on the system's settings; what callers can rely on is that both keys are
    // present.
    EXPECT_TRUE(proxies.contains("HTTPEnable"));
    EXPECT_TRUE(proxies.contains("HTTPSEnable"));
}
