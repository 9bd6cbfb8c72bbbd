/*
 * Runs the real tracker and its client against a local HTTP server and checks which hits arrive,
 * in what order and with which dimensions. Before a decision hits are held in the cache; starting
 * replays them, stopping discards them and counts as a decision too. Hits of a running tracker
 * queue in the client until a dispatch period passes or the tracker stops. The tests speak to the
 * KRGATracker facade as the application does and move a manual clock, so they don't wait for real
 * periods.
 */
#include "KRGANTracker.h"

#include "LocalHttpServer.h"
#include "MainQueue.h"

#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <thread>

using namespace std::chrono_literals;
using testsupport::flushMainQueue;
using testsupport::HttpRequest;
using testsupport::LocalHttpServer;
using testsupport::waitUntil;

namespace {

// One line a hit: "screen <path>" or "event <category>/<action>[/<label>][/<value>]" or
// "transaction <id>/<store>/<revenue>" or "item <id>/<sku>/<count>", then the version and custom
// dimensions the hit carried.
QString describe(const QJsonObject &hit)
{
    const QJsonObject fields = hit.value("fields").toObject();
    const QString type = hit.value("type").toString();
    QString line;
    if (type == "screenview") {
        line = "screen " + fields.value("&cd").toString();
    } else if (type == "event") {
        line = "event " + fields.value("category").toString() + '/' + fields.value("action").toString();
        if (fields.contains("label"))
            line += '/' + fields.value("label").toString();
        // The value is a JSON number, for which QJsonValue::toString() would give an empty string,
        // so it goes through a variant.
        if (fields.contains("value"))
            line += '/' + fields.value("value").toVariant().toString();
    } else if (type == "transaction") {
        line = QStringLiteral("transaction %1/%2/%3 %4")
                   .arg(fields.value("transactionID").toString(), fields.value("affiliation").toString(),
                       fields.value("revenue").toVariant().toString(), fields.value("currencyCode").toString());
    } else if (type == "item") {
        line = QStringLiteral("item %1/%2/%3 %4")
                   .arg(fields.value("transactionID").toString(), fields.value("sku").toString(),
                       fields.value("quantity").toVariant().toString(), fields.value("currencyCode").toString());
    } else {
        // A type not known here still makes a line, so an unexpected hit breaks the comparison
        // instead of vanishing.
        line = "unknown " + type;
    }
    for (const QString &key : fields.keys()) {
        // Plain "&cd" is the screen name and already in the line; only longer keys such as "&cd1"
        // are dimensions. QJsonObject returns its keys sorted, so the version comes before the
        // dimensions and these are in a fixed order.
        if (key == "&av" || (key.startsWith("&cd") && key.size() > 3))
            line += QStringLiteral(" %1=%2").arg(key, fields.value(key).toString());
    }
    return line;
}

class KRGANTrackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        server.route("/collect", [](const HttpRequest &) { return LocalHttpServer::text(204, {}); });
        // Naming the file after the test keeps a stored decision of one test from reaching
        // another, and removing it first makes each test start undecided even after an aborted
        // run.
        path = platform::StandardPaths::temporaryDirectory() + "/analytics-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".plist";
        QFile::remove(path);
        defaults = std::make_unique<platform::UserDefaults>(path);
        // The address is stored before the tracker becomes the backend, so a hit is never tracked
        // while the collector is still unset.
        defaults->setObject(server.url("/collect").toString(), KRGANClient::collectorURLKey);
        client = std::make_shared<KRGANClient>(*defaults);
        tracker = std::make_shared<KRGANTracker>(*defaults, client);
        KRGATracker::setBackend(tracker);
    }
    void TearDown() override
    {
        KRGATracker::setBackend(nullptr);
        // Work still waiting for the main thread runs here, after the tracker is detached and
        // while the members it may use still exist.
        flushMainQueue();
        QFile::remove(path);
    }

    // Every hit the collector received, in the order of the posts.
    QStringList received() const
    {
        // One post can carry several hits, so the lines are gathered across requests. The checks
        // are EXPECT ones because a fatal assertion can't be used in a function that returns a
        // value.
        QStringList lines;
        for (const HttpRequest &request : server.requests()) {
            EXPECT_EQ(request.method, "POST");
            EXPECT_EQ(request.path(), "/collect");
            EXPECT_EQ(request.header("content-type"), "application/json");
            const QJsonArray hits = QJsonDocument::fromJson(request.body).object().value("hits").toArray();
            for (const auto &hit : hits) {
                EXPECT_EQ(hit.toObject().value("tracker").toString(), "iOS NQ Orvio");
                EXPECT_EQ(hit.toObject().value("property").toString(), "orvio-phone");
                lines << describe(hit.toObject());
            }
        }
        return lines;
    }

    // Lets a dispatch period pass and the posts it makes reach the collector.
    bool dispatchAndWaitFor(int requests)
    {
        // `requests` is the total since the server started, not the number of new posts. The clock
        // jump makes the period elapse at once; what is really waited for is the transfer.
        clock.advance(10s);
        return waitUntil([&] { return server.requestCount() >= requests; });
    }
    // A dispatch period passes and nothing arrives.
    void expectNothingSent()
    {
        clock.advance(10s);
        flushMainQueue();
        platform::RunLoop::main()->runFor(50);
        // Compares with zero, so this helper fits only at points where no earlier post has reached
        // the server.
        EXPECT_EQ(server.requestCount(), 0);
    }

    // Members are destroyed in reverse order, so tracker and client go before the defaults they
    // were built on, and the manual clock goes last.
    platform::ScopedManualScheduler clock;
    LocalHttpServer server;
    QString path;
    std::unique_ptr<platform::UserDefaults> defaults;
    std::shared_ptr<KRGANClient> client;
    std::shared_ptr<KRGANTracker> tracker;
};

} // namespace

TEST_F(KRGANTrackerTest, HitsHeldBackWhileUndecidedAreSentAfterConsentInReplayOrder)
{
    KRGATracker::setCustomVariableAtIndex(1, "WiFi");
    KRGATracker::setCustomVariableAtIndex(3, "NQ Corin 2200dn");
    // Index 9 is outside the accepted dimensions and is dropped silently; the key list below holds
    // just 1 and 3.
    KRGATracker::setCustomVariableAtIndex(9, "not a dimension");
    KRGATracker::trackScreen("/home");
    KRGATracker::trackEventWithCategory("Print", "Start");
    // An empty screen name is ignored, which leaves two held screens.
    KRGATracker::trackScreen(QString());
    KRGATracker::trackScreen("/settings");
    KRGATracker::trackEventWithCategory("Print", "Done", "Photo", 3);
    KRGATracker::trackAddTransaction("t0", 1.0, "Store", {}, {}); // lost, not held back

    EXPECT_FALSE(KRGATracker::isTrackingEnabled());
    EXPECT_FALSE(tracker->isTrackingInitialized());
    EXPECT_EQ(tracker->GANCache().cachedScreens(), (QStringList { "/home", "/settings" }));
    EXPECT_EQ(tracker->GANCache().cachedEvents().size(), 2);
    EXPECT_EQ(tracker->GANCache().cachedCustomVariables().keys(), (QList<int> { 1, 3 }));
    EXPECT_EQ(tracker->GANCache().cachedCustomVariables().value(3).value, "NQ-Corin-2200dn");
    expectNothingSent();

    // Consent: the decision is stored and the held hits move from the cache to the client, events
    // first and then screens, each group in its own order.
    KRGATracker::startTrackerWithAccountID(QStringLiteral("orvio-phone"), KRGANTracker::dispatchPeriod);
    EXPECT_TRUE(KRGATracker::isTrackingEnabled());
    EXPECT_TRUE(defaults->objectForKey("KRGANEnable").toBool());
    EXPECT_TRUE(tracker->GANCache().cachedScreens().isEmpty());
    EXPECT_TRUE(tracker->GANCache().cachedEvents().isEmpty());
    EXPECT_EQ(tracker->GANCache().cachedCustomVariables().size(), 2); // dimensions stay

    KRGATracker::trackScreen("/printers");
    // A live value keeps its spaces on the tracker; the cache keeps the hyphenated form.
    KRGATracker::setCustomVariableAtIndex(3, "NQ Corin 2200dn");
    KRGATracker::trackScreen("/printers/list");
    EXPECT_EQ(tracker->GANCache().cachedCustomVariables().value(3).value, "NQ-Corin-2200dn");

    ASSERT_TRUE(dispatchAndWaitFor(1));
    // All six hits arrive in one post. The four replayed ones carry the dimensions but no version,
    // the live ones carry both. Only the last line shows the model name with spaces, as it alone
    // follows the live update.
    EXPECT_EQ(received(),
        (QStringList {
            "event Print/Start &cd1=WiFi &cd3=NQ-Corin-2200dn",
            "event Print/Done/Photo/3 &cd1=WiFi &cd3=NQ-Corin-2200dn",
            "screen /home &cd1=WiFi &cd3=NQ-Corin-2200dn",
            "screen /settings &cd1=WiFi &cd3=NQ-Corin-2200dn",
            "screen /printers &av=NQ Orvio 0.1.0 &cd1=WiFi &cd3=NQ-Corin-2200dn",
            "screen /printers/list &av=NQ Orvio 0.1.0 &cd1=WiFi &cd3=NQ Corin 2200dn",
        }));
}

TEST_F(KRGANTrackerTest, DecliningDropsHeldBackHitsAndKeepsTheDimensionsForALaterStart)
{
    KRGATracker::setCustomVariableAtIndex(2, "WiFi");
    KRGATracker::trackScreen("/welcome");
    KRGATracker::trackEventWithCategory("Welcome", "Shown");

    // Stopping a tracker that never ran is how a user declines. It counts as a decision, so
    // isTrackingInitialized turns true while tracking stays disabled.
    KRGATracker::stopTracker();
    EXPECT_TRUE(tracker->isTrackingInitialized());
    EXPECT_FALSE(KRGATracker::isTrackingEnabled());
    EXPECT_FALSE(defaults->objectForKey("KRGANEnable").toBool());
    EXPECT_TRUE(tracker->GANCache().cachedScreens().isEmpty());
    EXPECT_TRUE(tracker->GANCache().cachedEvents().isEmpty());

    // Off: nothing is held back or sent.
    KRGATracker::trackScreen("/settings");
    KRGATracker::trackEventWithCategory("Settings", "Open");
    KRGATracker::trackAddTransaction("t0", 1.0, "Store", {}, {});
    KRGATracker::trackAddItem("t0", "sku-0", 1.0, 1, "Photo", "Prints");
    EXPECT_TRUE(tracker->GANCache().cachedScreens().isEmpty());
    expectNothingSent();

    // Starting after a refusal finds no old hits to replay, but the dimension set before it is
    // still there and shows up as &cd2=WiFi in each line below.
    KRGATracker::startTrackerWithAccountID(QStringLiteral("orvio-phone"), KRGANTracker::dispatchPeriod);
    KRGATracker::trackScreen("/settings/diagnostics");
    KRGATracker::trackAddTransaction("t1", 9.5, "Store", {}, {});
    KRGATracker::trackAddItem("t1", "sku-1", 9.5, 2, "Photo", "Prints");
    ASSERT_TRUE(dispatchAndWaitFor(1));
    // The currency isn't passed in by the calls above, yet both the transaction and its item
    // arrive with USD.
    EXPECT_EQ(received(),
        (QStringList {
            "screen /settings/diagnostics &av=NQ Orvio 0.1.0 &cd2=WiFi",
            "transaction t1/Store/9.5 USD &av=NQ Orvio 0.1.0 &cd2=WiFi",
            "item t1/sku-1/2 USD &av=NQ Orvio 0.1.0 &cd2=WiFi",
        }));
}

TEST_F(KRGANTrackerTest, NothingLeavesWithoutAUsableCollector)
{
    // The application's defaults name no collector.
    platform::UserDefaults bundleDefaults(path + ".bundle");
    bundleDefaults.registerDefaults(platform::Bundle::main().propertyListForResource("Defaults")->toMap());
    // The key is present in the bundle's defaults, so the empty collector address below comes from
    // its value and not from a missing setting.
    EXPECT_TRUE(bundleDefaults.objectForKey(KRGANClient::collectorURLKey).isValid());
    EXPECT_TRUE(KRGANClient(bundleDefaults).collectorURL().isEmpty());

    // Four ways for an address to be unusable: empty, no address at all, a scheme other than HTTP,
    // and no host name.
    for (const QString &address : { QString(), QStringLiteral("not an address"),
             server.url("/collect").toString().replace("http:", "ftp:"), QStringLiteral("http:///collect") }) {
        SCOPED_TRACE(address.toStdString());
        defaults->setObject(address, KRGANClient::collectorURLKey);
        // The client was built in SetUp with a usable address; it reports none now, so it reads
        // the setting anew instead of keeping the first value.
        EXPECT_TRUE(client->collectorURL().isEmpty());
        KRGATracker::startTrackerWithAccountID(QStringLiteral("orvio-phone"), KRGANTracker::dispatchPeriod);
        KRGATracker::trackScreen("/printers");
        KRGATracker::trackEventWithCategory("Print", "Start");
        // Without a collector hits are dropped as they are tracked, so the queue can't grow while
        // the tracker runs.
        EXPECT_EQ(client->queuedHitCount(), 0);
        // Stopping ends each round, so the next address is tried with a fresh start.
        KRGATracker::stopTracker();
    }
    expectNothingSent();
}

TEST_F(KRGANTrackerTest, ScreensKeepMainThreadOrderAndStopSendsWhatIsQueued)
{
    KRGATracker::startTrackerWithAccountID(QStringLiteral("orvio-phone"), KRGANTracker::dispatchPeriod);
    // The join makes sure that the background calls were made before "/main" is tracked. They
    // still end up behind it, because they are passed to the main thread and wait there until its
    // queue is flushed.
    std::thread([] {
        KRGATracker::trackScreen("/background");
        KRGATracker::trackEventWithCategory("Background", "Done");
    }).join();
    KRGATracker::trackScreen("/main"); // reaches the main thread first
    ASSERT_TRUE(flushMainQueue());
    // Two hits from the background thread and one from the main thread are queued, and none has
    // been sent, as the clock hasn't moved.
    EXPECT_EQ(client->queuedHitCount(), 3);

    // Stopping sends at once, without waiting for the period; nothing after it is sent.
    KRGATracker::stopTracker();
    KRGATracker::trackScreen("/after");
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    // One more period gives a late hit the chance to show itself; "/after" must not appear in the
    // lines below.
    clock.advance(10s);
    flushMainQueue();
    platform::RunLoop::main()->runFor(50);
    EXPECT_EQ(received(),
        (QStringList { "screen /main &av=NQ Orvio 0.1.0", "screen /background &av=NQ Orvio 0.1.0",
            "event Background/Done &av=NQ Orvio 0.1.0" }));
    EXPECT_EQ(client->defaultTracker(), nullptr);
}

TEST(KRGANTrackerInstallTest, PutsTheSharedServiceBehindTheFacadeWithTheBundleDefaults)
{
    // Works on the shared tracker and the standard defaults, not on a fixture with its own file,
    // so what it changes in shared objects is set back at the end.
    KRGANTracker::install();
    EXPECT_EQ(KRGATracker::backend(), KRGANTracker::sharedInstance());
    EXPECT_TRUE(platform::UserDefaults::standard().objectForKey(KRGANClient::collectorURLKey).isValid());
    EXPECT_TRUE(KRGANTracker::sharedInstance()->client().collectorURL().isEmpty());
    EXPECT_FALSE(KRGATracker::isTrackingEnabled()); // a fresh installation is undecided

    // The property identifiers are settings of the bundle's defaults.
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    EXPECT_EQ(KRGANTracker::propertyIdentifierForCurrentDevice(), "orvio-tablet");
    // A device of no stated kind is treated as a phone.
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Unspecified);
    EXPECT_EQ(KRGANTracker::propertyIdentifierForCurrentDevice(), "orvio-phone");
    // The device is shared by the whole process, so the phone idiom is set again for the tests
    // that follow, and the shared tracker is taken out of the facade.
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
    KRGATracker::setBackend(nullptr);
}
