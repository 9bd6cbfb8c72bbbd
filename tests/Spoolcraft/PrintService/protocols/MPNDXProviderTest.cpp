/*
 * Runs an MPNDXProvider against a fake printer on the local host and checks both sides of the
 * exchange: the paths the printer was asked for and the answers the delegate received. A test
 * creates a printer, connects a client through the fixture, schedules requests, waits for a number
 * of events and then reads the recorder. The recorder lives as long as the fixture, so its indexes
 * count from the start of the test and not from the latest request. Time for the provider is moved
 * by hand through the scheduler, which lets time-outs and the hold-off be tested without real
 * waiting. Waits must be asserted before events are indexed, because a wait can give up with the
 * list still short.
 */
#include "MPNDXProvider.h"

#include "GBNDXConsumableSubscriptionInfo.h"
#include "MPNDXOrvioConfigDyn.h"
#include "MPNDXProductConfigDyn.h"
#include "MPNDXProductStatusDyn.h"

#include "FakeNdxPrinter.h"
#include "TestSupport.h"

#include "platform/Scheduler.h"
#include "platform/URLConnection.h"

#include <gtest/gtest.h>

using testsupport::FakeNdxPrinter;
using testsupport::waitUntil;

namespace {

// One outcome of a request. Exactly one of response and error is filled in by the recorder's
// callbacks and the other stays null, so a test tells success from failure by which pointer is
// set.
struct Event
{
    MPNDXRequestPtr request;
    MPNDXResponsePtr response;
    platform::ErrorPtr error;
};

// Successes and failures go into one list, so an index gives the order of answers across both
// kinds. Requests announced before sending are kept apart and don't count towards waitForEvents.
struct ProviderRecorder : MPNDXProviderDelegate
{
    QList<MPNDXRequestPtr> willSend;
    QList<Event> events;
    void NDXProviderWillSendRequest(MPNDXProvider *, const MPNDXRequestPtr &request) override { willSend << request; }
    void NDXProviderDidReceiveResponse(
        MPNDXProvider *, const MPNDXResponsePtr &response, const MPNDXRequestPtr &request) override
    {
        events.append({ request, response, nullptr });
    }
    void NDXProviderDidFailWithError(
        MPNDXProvider *, const platform::ErrorPtr &error, const MPNDXRequestPtr &request) override
    {
        events.append({ request, nullptr, error });
    }
};

class MPNDXProviderTest : public ::testing::Test
{
protected:
    // The port is written into the address because an address without one gets 8080. The delegate
    // is a pointer to a fixture member, which outlasts the test body that holds the client.
    std::shared_ptr<MPNDXProvider> clientFor(const FakeNdxPrinter &printer)
    {
        auto client = MPNDXProvider::create(QStringLiteral("127.0.0.1:%1").arg(printer.port()));
        client->setDelegate(&recorder);
        return client;
    }
    // The count is the total since the test began, so a second wait after two answers asks for 3,
    // not 1. More events than asked for also satisfy it; tests that forbid extras compare the size
    // themselves.
    bool waitForEvents(qsizetype count)
    {
        return waitUntil([&] { return recorder.events.size() >= count; });
    }
    QString url(const FakeNdxPrinter &printer, const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(printer.port()).arg(path);
    }

    platform::ScopedManualScheduler scheduler;
    ProviderRecorder recorder;
};

} // namespace

TEST_F(MPNDXProviderTest, AddressesGetThePrintersPort)
{
    // An empty address yields a null pointer instead of a provider that can't connect, so the
    // result of create has to be checked when the address may be empty.
    EXPECT_FALSE(MPNDXProvider::create(QString()));
    EXPECT_EQ(MPNDXProvider::create(QStringLiteral("192.168.1.20"))->IPAddress(), QStringLiteral("192.168.1.20:8080"));
    EXPECT_EQ(
        MPNDXProvider::create(QStringLiteral("192.168.1.20:631"))->IPAddress(), QStringLiteral("192.168.1.20:631"));
    const auto client = MPNDXProvider::create(QStringLiteral("192.168.1.20"));
    EXPECT_DOUBLE_EQ(client->timeoutInterval(), 30.0);
    // A path a printer gives without its leading "/" stays on the printer.
    EXPECT_EQ(client->resourceURLForPath(QStringLiteral("http://elsewhere.example/x")).host(),
        QStringLiteral("192.168.1.20"));
    // An empty path gives an invalid URL, not the root of the printer.
    EXPECT_FALSE(client->resourceURLForPath(QString()).isValid());
}

TEST_F(MPNDXProviderTest, TwoRequestsOneTreeFetchEachAnsweredInOrder)
{
    FakeNdxPrinter printer;
    auto client = clientFor(printer);
    auto config = MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXProductConfigDyn>();
    auto status = MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXProductStatusDyn>();
    client->scheduleRequest(config);
    client->scheduleRequest(status);
    // Both requests are still pending here, as scheduling returns before the first answer. The
    // second joins the queue while the tree is being fetched and doesn't start another fetch.
    EXPECT_EQ(client->unhandledOperations().size(), 2);
    ASSERT_TRUE(waitForEvents(2));

    EXPECT_EQ(printer.requestedPaths(),
        QByteArrayList(
            { "/DevMgmt/DiscoveryTree.xml", "/DevMgmt/ProductConfigDyn.xml", "/DevMgmt/ProductStatusDyn.xml" }));
    // Three HTTP requests went out but two were announced: the delegate hears of the caller's
    // requests, not of the tree fetch made on their behalf.
    EXPECT_EQ(recorder.willSend, QList<MPNDXRequestPtr>({ config, status }));
    ASSERT_EQ(recorder.events[0].request, config);
    const auto product = recorder.events[0].response->objectAs<MPNDXProductConfigDyn>();
    ASSERT_TRUE(product && product->productInformation());
    EXPECT_EQ(product->productInformation()->serialNumber(), QStringLiteral("CN62K1X0QP"));
    ASSERT_EQ(recorder.events[1].request, status);
    EXPECT_TRUE(recorder.events[1].response->objectAs<MPNDXProductStatusDyn>());
    EXPECT_TRUE(client->unhandledOperations().isEmpty());
    const auto header = printer.server().requests().last().header("Content-Type");
    EXPECT_EQ(header, QByteArray("text/xml"));

    // With the tree held, a request with a URL goes straight there; an undecodable body is still
    // an answer, without an object.
    printer.serve("/custom", "not xml");
    client->scheduleRequest(MPNDXRequest::requestToRetrieveObjectOfClass(
        MPNDXTree::of<MPNDXProductConfigDyn>(), QUrl(url(printer, QStringLiteral("/custom")))));
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(printer.requestedPaths().last(), QByteArray("/custom"));
    // One tree, two resources and /custom make four; fetching the tree again would make five.
    EXPECT_EQ(printer.server().requestCount(), 4);
    ASSERT_TRUE(recorder.events[2].response);
    EXPECT_FALSE(recorder.events[2].response->object());
}

// These types take two steps: the tree names a manifest, and the manifest names the resource. A
// base of "/OrvioMgmt/" and a node link of "/OrvioConfigDyn.xml" must join to
// "/OrvioMgmt/OrvioConfigDyn.xml", without a double slash.
TEST_F(MPNDXProviderTest, ManifestWalkJoinsPathsWithOneSlash)
{
    FakeNdxPrinter printer;
    auto client = clientFor(printer);
    client->scheduleRequest(MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXOrvioConfigDyn>());
    client->scheduleRequest(MPNDXRequest::requestToRetrieveObjectOfClass<GBNDXConsumableSubscriptionInfo>());
    client->scheduleRequest(MPNDXRequest::requestToResolveURLForObjectOfClass(MPNDXTree::of<MPNDXOrvioConfigDyn>()));
    ASSERT_TRUE(waitForEvents(3));

    // The manifest is fetched for each request that needs it; resolving fetches no resource.
    EXPECT_EQ(printer.requestedPaths(),
        QByteArrayList({ "/DevMgmt/DiscoveryTree.xml", "/OrvioMgmt/OrvioManifest.xml", "/OrvioMgmt/OrvioConfigDyn.xml",
            "/Subscription/SubscriptionManifest.xml", "/Subscription/ConsumableSubscriptionInfo.xml",
            "/OrvioMgmt/OrvioManifest.xml" }));
    const auto cloud = recorder.events[0].response->objectAs<MPNDXOrvioConfigDyn>();
    ASSERT_TRUE(cloud);
    EXPECT_EQ(cloud->printerID(), QStringLiteral("orvio-7f3a2b91c4"));
    const auto subscription = recorder.events[1].response->objectAs<GBNDXConsumableSubscriptionInfo>();
    ASSERT_TRUE(subscription);
    EXPECT_EQ(subscription->status(), QStringLiteral("Active"));
    // A resolve request succeeds with an address and no object, so a null object alone is no sign
    // of failure.
    EXPECT_FALSE(recorder.events[2].response->object());
    EXPECT_EQ(recorder.events[2].response->resolvedURL().toString(),
        url(printer, QStringLiteral("/OrvioMgmt/OrvioConfigDyn.xml")));
}

// The clock runs as follows: the request starts at 0, fails at 10, a second one is refused at 39,
// and a third is let through at 40. The hold-off of 30 seconds therefore counts from the failure,
// not from the start of the request.
TEST_F(MPNDXProviderTest, TreeTimeOutHoldsThePrinterOffForThirtySeconds)
{
    FakeNdxPrinter printer(FakeNdxPrinter::Mode::Timeout);
    auto client = clientFor(printer);
    client->setTimeoutInterval(10.0);
    client->scheduleRequest(MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXProductConfigDyn>());
    // The request has to be at the server before the clock moves, so that the time-out strikes a
    // transfer under way and the later count of one request holds.
    ASSERT_TRUE(waitUntil([&] { return printer.server().heldCount() == 1; }));
    scheduler.advance(std::chrono::seconds(10));
    ASSERT_TRUE(waitForEvents(1));
    ASSERT_TRUE(recorder.events[0].error);
    EXPECT_EQ(recorder.events[0].error->domain(), platform::Error::URLDomain);
    EXPECT_EQ(recorder.events[0].error->code(), -1001);
    // The time is set although the fetch failed, so having a value here doesn't mean that a tree
    // is held.
    EXPECT_TRUE(client->discoveryTreeObtainTime().has_value());

    // Within 30 seconds: failed at once, nothing sent, no user info.
    scheduler.advance(std::chrono::seconds(29));
    client->scheduleRequest(MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXProductConfigDyn>());
    // There is no wait before this check: a refused request reports its error from within
    // scheduleRequest, so a delegate must cope with being called before that call returns.
    ASSERT_EQ(recorder.events.size(), 2);
    EXPECT_EQ(recorder.events[1].error->domain(), platform::Error::URLDomain);
    EXPECT_EQ(recorder.events[1].error->code(), -1001);
    EXPECT_TRUE(recorder.events[1].error->userInfo().isEmpty());
    EXPECT_EQ(printer.server().requestCount(), 1);

    // Afterwards the tree is fetched again.
    scheduler.advance(std::chrono::seconds(1));
    // Holding is switched off before the old response is released, so the next tree request is
    // answered and not held as well.
    printer.server().setHoldResponses(false);
    printer.server().releaseAll();
    client->scheduleRequest(MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXProductConfigDyn>());
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_TRUE(recorder.events[2].response);
    // Index 0 is the fetch that timed out. The new tree fetch comes directly after it, because the
    // refused request never reached the printer.
    EXPECT_EQ(printer.requestedPaths().mid(1).first(), QByteArray("/DevMgmt/DiscoveryTree.xml"));
}

TEST_F(MPNDXProviderTest, NotFoundFailsEveryQueuedRequestWithoutHoldOff)
{
    FakeNdxPrinter printer(FakeNdxPrinter::Mode::NotFound);
    auto client = clientFor(printer);
    QList<MPNDXRequestPtr> requests { MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXProductConfigDyn>(),
        MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXProductStatusDyn>(),
        MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXOrvioConfigDyn>() };
    for (const auto &request : requests)
        client->scheduleRequest(request);
    ASSERT_TRUE(waitForEvents(3));

    // Every caller hears of the failure, in order, with the same error.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(recorder.events[i].request, requests[i]);
        ASSERT_TRUE(recorder.events[i].error);
        // The pointers are compared: the queued requests share one error object and don't get
        // copies of it.
        EXPECT_EQ(recorder.events[i].error, recorder.events[0].error);
    }
    // This reference points into the event list, and appending can move the elements. It must not
    // be used after the next request below has been answered.
    const auto &error = recorder.events[0].error;
    EXPECT_EQ(error->domain(), QStringLiteral("kMPNDXProviderDomain"));
    EXPECT_EQ(error->code(), 1);
    EXPECT_EQ(error->localizedDescription(), QStringLiteral("NDX response is not valid."));
    const QVariantMap info = error->userInfo();
    EXPECT_EQ(info.value(platform::ErrorFailingURLKey).toUrl().toString(),
        url(printer, QStringLiteral("/DevMgmt/DiscoveryTree.xml")));
    // The value under this key is an HTTP request here because an HTTP exchange failed. When a
    // walk through the tree fails, the same key holds an MPNDXRequestPtr, so readers must ask for
    // the right type.
    const auto httpRequest = info.value(QStringLiteral("HTTPRequestErrorKey")).value<GBHTTPRequestPtr>();
    ASSERT_TRUE(httpRequest);
    EXPECT_EQ(httpRequest->URL().path(), QStringLiteral("/DevMgmt/DiscoveryTree.xml"));
    const auto httpResponse = info.value(QStringLiteral("HTTPResponseErrorKey")).value<GBHTTPResponsePtr>();
    ASSERT_TRUE(httpResponse);
    EXPECT_EQ(httpResponse->statusCode(), 404);
    EXPECT_TRUE(client->unhandledOperations().isEmpty());

    // No hold-off after a 404: the next request asks the printer again.
    client->scheduleRequest(MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXProductConfigDyn>());
    ASSERT_TRUE(waitForEvents(4));
    // One fetch served the three queued requests and a second one the fourth.
    EXPECT_EQ(printer.server().requestCount(), 2);
}

// A body that can't be decoded is treated like a time-out and not like a 404: the next request is
// refused without asking the printer.
TEST_F(MPNDXProviderTest, BodyThatIsNotXMLStartsTheHoldOff)
{
    FakeNdxPrinter printer(FakeNdxPrinter::Mode::NotXML);
    auto client = clientFor(printer);
    client->scheduleRequest(MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXProductConfigDyn>());
    ASSERT_TRUE(waitForEvents(1));
    const auto &error = recorder.events[0].error;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), QStringLiteral("kMPNDXProviderDomain"));
    EXPECT_EQ(error->code(), 1);
    EXPECT_EQ(error->localizedDescription(), QStringLiteral("Failed to retrive discovery tree"));
    EXPECT_TRUE(error->userInfo().value(QStringLiteral("HTTPResponseErrorKey")).value<GBHTTPResponsePtr>());

    client->scheduleRequest(MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXProductConfigDyn>());
    // The clock hasn't moved, so the second request falls inside the hold-off and gets the
    // time-out code, not the code 1 of the first failure.
    ASSERT_EQ(recorder.events.size(), 2);
    EXPECT_EQ(recorder.events[1].error->code(), -1001);
    EXPECT_EQ(printer.server().requestCount(), 1);
}

TEST_F(MPNDXProviderTest, ABodyPastTheSizeLimitFailsTheRequest)
{
    FakeNdxPrinter printer(FakeNdxPrinter::Mode::NotFound);
    // The body is well-formed and exceeds the limit by its two tags, 15 + 16 = 31 bytes, whatever
    // the limit is. Size is thus the one ground for refusing it.
    printer.serve("/DevMgmt/DiscoveryTree.xml",
        "<DiscoveryTree>" + QByteArray(MPNDXProvider::MaximumResponseSize, ' ') + "</DiscoveryTree>");
    auto client = clientFor(printer);
    client->scheduleRequest(MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXProductConfigDyn>());
    ASSERT_TRUE(waitForEvents(1));
    const auto &error = recorder.events[0].error;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 1);
    EXPECT_EQ(error->localizedDescription(), QStringLiteral("NDX response is too large."));
    EXPECT_FALSE(client->discoveryTree());
    // Nothing more is reported for the cancelled transfer.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(recorder.events.size(), 1);
}

// Well-formed XML with a foreign root still decodes, into a tree without entries. Since a tree is
// then held, later requests fail from it locally, with no new fetch and no hold-off.
TEST_F(MPNDXProviderTest, EmptyTreeIsKeptAndEveryWalkFails)
{
    FakeNdxPrinter printer(FakeNdxPrinter::Mode::NotFound);
    printer.serve("/DevMgmt/DiscoveryTree.xml", "<?xml version=\"1.0\"?><Other/>");
    auto client = clientFor(printer);
    auto config = MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXProductConfigDyn>();
    client->scheduleRequest(config);
    ASSERT_TRUE(waitForEvents(1));
    ASSERT_TRUE(client->discoveryTree());
    auto error = recorder.events[0].error;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 1);
    EXPECT_EQ(error->localizedDescription(),
        QStringLiteral("Failed to resolve resource URI with type ndx:nqNdxProductConfigDyn"));
    // No path was found for the type, so the failing URL is the printer's root.
    EXPECT_EQ(
        error->userInfo().value(platform::ErrorFailingURLKey).toUrl().toString(), url(printer, QStringLiteral("/")));
    EXPECT_EQ(error->userInfo().value(QStringLiteral("HTTPRequestErrorKey")).value<MPNDXRequestPtr>(), config);
    EXPECT_FALSE(error->userInfo().contains(QStringLiteral("HTTPResponseErrorKey")));

    client->scheduleRequest(MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXOrvioConfigDyn>());
    ASSERT_TRUE(waitForEvents(2));
    // This type goes through a manifest, so its walk already stops at the tree, before any
    // manifest is fetched.
    EXPECT_EQ(recorder.events[1].error->localizedDescription(),
        QStringLiteral("Failed to resolve manifest URI with type ndx:nqOrvioManifest"));
    EXPECT_EQ(printer.server().requestCount(), 1);
}

// The manifest has a base link but no nodes, so the walk passes the tree and stops one step later.
// The message gives the type as manifest nodes write it, without the "ndx:" prefix used in the
// tree.
TEST_F(MPNDXProviderTest, ManifestWithoutTheNodeFailsTheRequest)
{
    FakeNdxPrinter printer;
    printer.serve("/Subscription/SubscriptionManifest.xml",
        "<Manifest><ResourceMap><ResourceLink><ResourceURI>/S</ResourceURI></ResourceLink></ResourceMap></Manifest>");
    auto client = clientFor(printer);
    client->scheduleRequest(MPNDXRequest::requestToRetrieveObjectOfClass<GBNDXConsumableSubscriptionInfo>());
    ASSERT_TRUE(waitForEvents(1));
    ASSERT_TRUE(recorder.events[0].error);
    EXPECT_EQ(recorder.events[0].error->localizedDescription(),
        QStringLiteral("Failed to resolve resource URI with type ConsumableSubscriptionInfo"));
}

TEST_F(MPNDXProviderTest, RawBodyAndLocationWithoutRecordClass)
{
    FakeNdxPrinter printer;
    printer.server().route("/jobs", [](const testsupport::HttpRequest &) {
        auto response = testsupport::LocalHttpServer::text(201, "<Job/>", "text/xml");
        // The address has no port, unlike the printer's own URLs, so the check on resolvedURL
        // shows that the header's value is reported as it came.
        response.headers.append(qMakePair(QByteArray("Location"), QByteArray("http://127.0.0.1/jobs/7")));
        return response;
    });
    auto client = clientFor(printer);
    client->scheduleRequest(
        std::make_shared<MPNDXRequest>(QUrl(url(printer, QStringLiteral("/jobs"))), QStringLiteral("POST")));
    ASSERT_TRUE(waitForEvents(1));
    ASSERT_TRUE(recorder.events[0].response);
    EXPECT_EQ(recorder.events[0].response->data(), QByteArray("<Job/>"));
    EXPECT_EQ(recorder.events[0].response->resolvedURL().toString(), QStringLiteral("http://127.0.0.1/jobs/7"));
    EXPECT_EQ(printer.server().requests().last().method, QByteArray("POST"));

    // Cancelling drops the queue without a word; the tree is kept.
    client->scheduleRequest(MPNDXRequest::requestToRetrieveObjectOfClass<MPNDXProductConfigDyn>());
    // Nothing waits between scheduling and cancelling, so the request is still queued at this
    // point.
    client->cancel();
    EXPECT_TRUE(client->unhandledOperations().isEmpty());
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(recorder.events.size(), 1);
    // The tree must have come with the first request, as the second was cancelled straight away:
    // even a request with its own URL has the tree fetched first.
    EXPECT_TRUE(client->discoveryTree());
}
