#include "platform/GeoLocation.h"

#include "platform/UserDefaults.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtPositioning/QNmeaPositionInfoSource>

using namespace platform;
using testsupport::waitUntil;

namespace {

QString dataFile(const QString &name)
{
    QString root = qEnvironmentVariable("ORVIO_SOURCE_DIR");
    if (root.isEmpty())
        root = QCoreApplication::applicationDirPath() + "/../..";
    return root + "/tests/platform/data/" + name;
}

struct Recorder : LocationManagerDelegate
{
    QList<LocationPtr> fixes;
    QList<LocationPtr> previous;
    QList<int> statuses;
    void locationManagerDidUpdateToLocation(LocationManager *, const LocationPtr &fix, const LocationPtr &old) override
    {
        fixes << fix;
        previous << old;
    }
    void locationManagerDidChangeAuthorizationStatus(LocationManager *, int status) override { statuses << status; }
};

} // namespace

TEST(LocationManager, ReplaysAnNmeaRecordingThroughQtsNmeaSource)
{
    QFile *file = new QFile(dataFile("walk.nmea"));
    ASSERT_TRUE(file->open(QIODevice::ReadOnly)) << file->fileName().toStdString();
    LocationManager::setSourceFactory([file](QObject *parent) {
        auto *source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, parent);
        file->setParent(source);
        source->setDevice(file);
        source->setUserEquivalentRangeError(4.0);
        return source;
    });
    Recorder recorder;
    {
        LocationManager manager;
        LocationManager::setSourceFactory(nullptr);
        manager.setDelegate(&recorder);
        EXPECT_EQ(manager.authorizationStatus(), LocationManager::NotDetermined);
        manager.startUpdatingLocation();
        ASSERT_TRUE(waitUntil([&] { return recorder.fixes.size() >= 3; }));
        manager.stopUpdatingLocation();
        EXPECT_FALSE(manager.isUpdating());
        EXPECT_EQ(manager.authorizationStatus(), LocationManager::Authorized);
        EXPECT_EQ(manager.location(), recorder.fixes.last());
    }
    EXPECT_EQ(recorder.statuses, QList<int>({ LocationManager::Authorized }));
    EXPECT_FALSE(recorder.previous.first());
    EXPECT_EQ(recorder.previous.at(1), recorder.fixes.at(0));
    const LocationPtr last = recorder.fixes.last();
    EXPECT_NEAR(last->coordinate.latitude(), 48.0 + 51.02 / 60.0, 1e-6);
    EXPECT_NEAR(last->coordinate.longitude(), 2.0 + 21.0 / 60.0, 1e-6);
    // Accuracy follows the dilution of precision of each fix: the walk gets more precise.
    ASSERT_GT(recorder.fixes.first()->horizontalAccuracy, 0);
    EXPECT_GT(recorder.fixes.first()->horizontalAccuracy, last->horizontalAccuracy);
}

// A person names the position source in the settings: an NMEA log replayed by Qt's plugin, its
// fixes' accuracy from the dilution of precision and the range error given beside it.
TEST(LocationManager, TakesThePositionSourceTheUserDefaultsName)
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setObject(QVariantMap { { LocationManager::SourcePluginKey, QStringLiteral("nmea") },
                           { LocationManager::SourceParametersKey,
                               QVariantMap { { QStringLiteral("nmea.source"), dataFile("walk.nmea") } } },
                           { LocationManager::SourceRangeErrorKey, 4.0 } },
        LocationManager::SourceDefaultsKey);
    Recorder recorder;
    {
        LocationManager manager;
        manager.setDelegate(&recorder);
        manager.startUpdatingLocation();
        ASSERT_TRUE(waitUntil([&] { return recorder.fixes.size() >= 3; }));
        manager.stopUpdatingLocation();
    }
    defaults.removeObjectForKey(LocationManager::SourceDefaultsKey);
    EXPECT_EQ(recorder.statuses, QList<int>({ LocationManager::Authorized }));
    const LocationPtr first = recorder.fixes.first();
    EXPECT_NEAR(first->coordinate.latitude(), 48.0 + 51.0 / 60.0, 1e-6);
    EXPECT_NEAR(first->coordinate.longitude(), 2.0 + 21.0 / 60.0, 1e-6);
    // Qt's NMEA source: twice the first fix's HDOP (2.5) times the 4 m range error.
    EXPECT_NEAR(first->horizontalAccuracy, 20.0, 1e-6);
    EXPECT_LT(recorder.fixes.last()->horizontalAccuracy, first->horizontalAccuracy);
}

// What the settings name is made only when it can be; the system's source serves otherwise.
TEST(LocationManager, NamesNoSourceWhenTheSettingIsMissingOrUnusable)
{
    const QList<QVariant> settings = {
        QVariant(),
        QVariant(QStringLiteral("nmea")),
        QVariantMap { { LocationManager::SourcePluginKey, QString() } },
        QVariantMap { { LocationManager::SourcePluginKey, QStringLiteral("no-such-positioning-plugin") } },
    };
    UserDefaults &defaults = UserDefaults::standard();
    QObject parent;
    for (const QVariant &setting : settings) {
        defaults.setObject(setting, LocationManager::SourceDefaultsKey);
        EXPECT_EQ(LocationManager::createConfiguredSource(&parent), nullptr) << qPrintable(setting.toString());
    }
    defaults.removeObjectForKey(LocationManager::SourceDefaultsKey);
    EXPECT_TRUE(parent.children().isEmpty());
}

TEST(Geocoder, AnswersNoAddressOfflineAndNothingOnceCancelled)
{
    auto location = std::make_shared<Location>(Location { QGeoCoordinate(1, 2), 5, {} });
    auto geocoder = Geocoder::create();
    bool answered = false;
    ErrorPtr error;
    geocoder->reverseGeocodeLocation(location, [&](const QList<QVariantMap> &placemarks, const ErrorPtr &e) {
        answered = true;
        error = e;
        EXPECT_TRUE(placemarks.isEmpty());
    });
    EXPECT_FALSE(answered);
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), Geocoder::ErrorDomain);
    EXPECT_EQ(error->code(), Geocoder::GeocodeFoundNoResult);

    bool cancelledAnswered = false;
    geocoder->reverseGeocodeLocation(
        location, [&](const QList<QVariantMap> &, const ErrorPtr &) { cancelledAnswered = true; });
    geocoder->cancelGeocode();
    bool marker = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { marker = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return marker; }));
    EXPECT_FALSE(cancelledAnswered);
}
