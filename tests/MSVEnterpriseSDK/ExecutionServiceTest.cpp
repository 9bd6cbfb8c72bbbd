/*
 * Exercises the one shared ExecutionService and the header values built from its state. OVConfig
 * changes the upload limit and debug mode, and the tests read the effect back through the service,
 * while a KRLocationManager hands it a position that HttpRequestHeaders then turns into text.
 * Since the service lives on between tests, a test that changes the limit, the mode or the
 * location sets it back before it ends. The last two tests need only HttpRequestHeaders.
 */
#include "ExecutionService.h"
#include "HttpRequestHeaders.h"
#include "OVConfig.h"

#include "foundation/KRLocationManager.h"
#include "platform/RunLoop.h"
#include "platform/Scheduler.h"

#include <gtest/gtest.h>

#include <QtPositioning/QGeoPositionInfoSource>

namespace {

// A position source that only knows one earlier fix.
class SdkKnownFixSource : public QGeoPositionInfoSource
{
public:
    SdkKnownFixSource(QObject *parent, const QGeoPositionInfo &fix)
        : QGeoPositionInfoSource(parent)
        , m_fix(fix)
    { }
    QGeoPositionInfo lastKnownPosition(bool = false) const override { return m_fix; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    // Starting, stopping and requesting do nothing, so the last known fix is the one position this
    // source can deliver.
    void startUpdates() override { }
    void stopUpdates() override { }
    void requestUpdate(int) override { }

private:
    QGeoPositionInfo m_fix;
};

} // namespace

TEST(ExecutionService, QueuesAndDefaults)
{
    ExecutionService &service = ExecutionService::sharedExecutionService();
    EXPECT_EQ(&service, &ExecutionService::sharedExecutionService());
    EXPECT_EQ(service.authenticationQueue()->maxConcurrentOperationCount(), 1);
    EXPECT_EQ(service.searchQueue()->maxConcurrentOperationCount(), 4);
    EXPECT_EQ(service.printQueue()->maxConcurrentOperationCount(), 1);
    EXPECT_EQ(service.syncQueue()->maxConcurrentOperationCount(), 1);
    EXPECT_EQ(service.queue(ExecutionService::SyncQueue), service.syncQueue());
    // An index that stands for no queue gives null, so a caller must check before using the
    // result.
    EXPECT_EQ(service.queue(4), nullptr);
    EXPECT_EQ(service.concurrentUploads(), 2);
    EXPECT_FALSE(service.MSVDebugMode());
}

TEST(ExecutionService, ConcurrentUploadsAcceptsOneToNine)
{
    ExecutionService &service = ExecutionService::sharedExecutionService();
    // 0 and 10 lie just outside the accepted range of 1 to 9; -1 shows that a negative number is
    // refused too.
    for (const qint32 refused : { 0, 10, -1 }) {
        platform::ErrorPtr error;
        EXPECT_FALSE(OVConfig::setConcurrentUploads(refused, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->localizedDescription(),
            QStringLiteral(
                "Invalid argument provided. Concurrent updloads should be greater than 0 and smaller than 10."));
        // A refused value must leave the stored limit as it was.
        EXPECT_EQ(service.concurrentUploads(), 2);
    }
    EXPECT_TRUE(OVConfig::setConcurrentUploads(9));
    EXPECT_EQ(service.concurrentUploads(), 9);
    // The limit goes back to 2, which the defaults test and the loop above both expect of the
    // shared service.
    EXPECT_TRUE(OVConfig::setConcurrentUploads(2));
}

TEST(ExecutionService, PublicAddressFollowsDebugModeWhenMade)
{
    ExecutionService &service = ExecutionService::sharedExecutionService();
    const QUrl production = service.publicServiceURL();
    EXPECT_EQ(production.scheme(), QStringLiteral("https"));
    EXPECT_EQ(production.path(), QStringLiteral("/msv"));
    OVConfig::setMSVDebugMode(true);
    // The address depends on the mode at the moment of the call. Both results are held as copies,
    // so the mode can be switched back before they are compared.
    const QUrl test = service.publicServiceURL();
    OVConfig::setMSVDebugMode(false);
    EXPECT_EQ(test.scheme(), QStringLiteral("http"));
    EXPECT_EQ(test.path(), QStringLiteral("/msv"));
    EXPECT_NE(test.host(), production.host());
}

TEST(ExecutionService, WaitTurnsTheLoopUntilTheQueueIsEmpty)
{
    ExecutionService &service = ExecutionService::sharedExecutionService();
    bool ran = false;
    // The operation needs the main loop, so the wait must turn it.
    service.syncQueue()->addOperation([&ran] { platform::RunLoop::main()->performAndWait([&ran] { ran = true; }); });
    // A wait that merely blocked this thread would never end: the operation waits for the main
    // loop, and the main loop would be waiting for the operation.
    service.waitUntillAllOperationsAreFinished(ExecutionService::SyncQueue);
    EXPECT_TRUE(ran);
    EXPECT_EQ(service.syncQueue()->operationCount(), 0);
    service.waitUntillAllOperationsAreFinished(7); // nothing to wait for
}

// The library itself hands the device's positions to the SDK: no program has to wire it.
TEST(ExecutionService, FollowsTheDevicePositionWithoutFurtherWiring)
{
    platform::ScopedManualScheduler clock;
    QGeoPositionInfo fix(QGeoCoordinate(48.858844, 2.294351), QDateTime::currentDateTimeUtc());
    fix.setAttribute(QGeoPositionInfo::HorizontalAccuracy, 65.9);
    platform::LocationManager::setSourceFactory([&fix](QObject *parent) { return new SdkKnownFixSource(parent, fix); });
    ExecutionService &service = ExecutionService::sharedExecutionService();
    // Clearing the location first means that a position found later must have come from the
    // manager.
    service.setCurrentLocation(nullptr);
    {
        // The inner scope ends the manager before the factory, which refers to the local fix, is
        // taken away.
        KRLocationManager manager; // passes its known fix on when made
        const platform::LocationPtr passed = service.currentLocation();
        ASSERT_TRUE(passed);
        EXPECT_EQ(HttpRequestHeaders().location(), QStringLiteral("48.858845/2.294351/65"));
    }
    platform::LocationManager::setSourceFactory(nullptr);
    service.setCurrentLocation(nullptr);
}

TEST(HttpRequestHeaders, LocationValues)
{
    struct Case
    {
        double latitude;
        double longitude;
        std::optional<double> accuracy;
        QString expected;
    };
    // The nearest float to 48.858844 is about 48.8588448, which gives 48.858845 at six decimals.
    // Accuracy loses its fraction instead of being rounded, so 65.9 becomes 65 and 0.4 becomes 0;
    // without an accuracy the last slash is dropped as well.
    const Case cases[] = {
        { 48.858844, 2.294351, 65.9, "48.858845/2.294351/65" },
        { 48.858844, 2.294351, std::nullopt, "48.858845/2.294351" },
        { -33.5, -70.25, 0.4, "-33.500000/-70.250000/0" },
    };
    for (const Case &row : cases)
        EXPECT_EQ(HttpRequestHeaders::locationLatitude(row.latitude, row.longitude, row.accuracy), row.expected);
}

TEST(HttpRequestHeaders, AccessorsStoreEmptyTextsAsTheTableSays)
{
    // An empty text is not handled alike for each header: the user tag and the authorization stay
    // in the table with an empty value, while an empty cookie leaves no entry. The last three
    // names were never set here and must be absent.
    HttpRequestHeaders headers;
    headers.userTag(QString());
    headers.authentication(QString());
    headers.cookie(QString());
    EXPECT_TRUE(headers.headers().contains(QStringLiteral("X-Orvio-UserTag")));
    EXPECT_TRUE(headers.userTag().isEmpty());
    EXPECT_TRUE(headers.headers().contains(QStringLiteral("Authorization")));
    EXPECT_FALSE(headers.headers().contains(QStringLiteral("Cookie")));
    EXPECT_FALSE(headers.headers().contains(QStringLiteral("Accept-Language")));
    EXPECT_FALSE(headers.headers().contains(QStringLiteral("X-Orvio-ApiVersion")));
    EXPECT_FALSE(headers.headers().contains(QStringLiteral("From")));
}
