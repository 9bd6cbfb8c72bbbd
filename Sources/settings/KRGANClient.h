#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include <memory>

class QNetworkAccessManager;
class KRGANClient;

namespace platform {
class Timer;
class UserDefaults;
} // namespace platform

// One hit: its kind ("screenview", "event", "transaction", "item") and its own fields.
struct KRGANHit
{
    QString type;
    QVariantMap fields;

    static KRGANHit screenView(const QString &screenName);
    // Label and value may be none (null, invalid).
    static KRGANHit event(const QString &category, const QString &action, const QString &label, const QVariant &value);
    static KRGANHit transaction(const QString &transactionID, const QString &affiliation, const QVariant &revenue,
        const QVariant &tax, const QVariant &shipping, const QString &currencyCode);
    static KRGANHit item(const QString &transactionID, const QString &name, const QString &sku, const QString &category,
        const QVariant &price, const QVariant &quantity, const QString &currencyCode);
};

// A named tracker of the client: fields set on it go with every later hit it sends.
class KRGANClientTracker
{
public:
    KRGANClientTracker(KRGANClient *client, QString name, QString propertyIdentifier);

    QString name() const { return m_name; }
    QString propertyIdentifier() const { return m_propertyIdentifier; }

    // A null value clears the field.
    void set(const QString &field, const QString &value);
    QString get(const QString &field) const;
    // Queues the hit with the tracker's fields beneath its own.
    void send(const KRGANHit &hit);

private:
    KRGANClient *m_client;
    QString m_name;
    QString m_propertyIdentifier;
    mutable QMutex m_mutex;
    QMap<QString, QString> m_fields;
};

// The analytics client: queues hits and posts them as JSON to the collector whose address is the
// user default collectorURLKey, every dispatch interval and when asked to. With no collector
// (the default), hits are dropped as they come and nothing leaves the machine. Safe to call from
// any thread; the network work runs on the main thread. Create it on the main thread.
//
// A post is one JSON object {"hits": [...]}, each hit {"type", "tracker", "property", "fields"}.
// A post that fails is not tried again.
class KRGANClient : public QObject
{
    Q_OBJECT
public:
    // The user-defaults key of the collector's address (http or https).
    static const QString collectorURLKey;
    // Hits waiting for the next dispatch beyond this are dropped, oldest first.
    static constexpr int maximumQueuedHits = 1000;

    explicit KRGANClient(platform::UserDefaults &defaults, QObject *parent = nullptr);
    ~KRGANClient() override;

    // Seconds between dispatches; 0 or less sends only when dispatch() is called.
    void setDispatchInterval(double seconds);
    double dispatchInterval() const;
    void setTrackUncaughtExceptions(bool track);
    bool trackUncaughtExceptions() const;
    // 0 none .. 4 everything.
    void setLogLevel(int level);
    int logLevel() const;

    // The tracker of that name (made with the identifier when there is none), now the default.
    std::shared_ptr<KRGANClientTracker> trackerWithName(const QString &name, const QString &propertyIdentifier);
    std::shared_ptr<KRGANClientTracker> defaultTracker() const;
    void removeTrackerByName(const QString &name);

    // Posts everything queued now.
    void dispatch();
    int queuedHitCount() const;

    // The field of custom dimension number index ("&cd1").
    static QString customDimensionField(int index);

    // The collector's address, or an empty one when none (or no usable one) is set.
    QUrl collectorURL() const;

private:
    friend class KRGANClientTracker;
    void enqueue(const QJsonObject &hit);
    void restartDispatchTimer();
    void post(const QList<QJsonObject> &hits, const QUrl &collector);

    platform::UserDefaults &m_defaults;
    mutable QMutex m_mutex;
    double m_dispatchInterval = 0;
    bool m_trackUncaughtExceptions = false;
    int m_logLevel = 0;
    QMap<QString, std::shared_ptr<KRGANClientTracker>> m_trackers;
    std::shared_ptr<KRGANClientTracker> m_defaultTracker;
    QList<QJsonObject> m_queue;
    // Main thread only.
    std::unique_ptr<platform::Timer> m_dispatchTimer;
    QNetworkAccessManager *m_network = nullptr;
};
