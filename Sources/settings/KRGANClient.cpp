/*
 * Collects analytics hits as JSON and posts them in batches to a collector whose address is read
 * from the user defaults. A KRGANHit holds the fields of one report; a tracker merges them with
 * its own fields and hands the result to the client's bounded queue. dispatch, called directly or
 * by the repeating timer, empties the queue and has the post made on the main thread. Shared state
 * is guarded by mutexes, while the timer and the network manager are used on the main thread.
 */
#include "KRGANClient.h"

#include "platform/RunLoop.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <chrono>

namespace {

Q_LOGGING_CATEGORY(lcAnalytics, "orvio.analytics")

// A collector that does not answer does not keep a post open for ever.
constexpr std::chrono::seconds postTimeout(30);

// A null QString still makes a valid QVariant, so it needs the second test. An empty but non-null
// string, a zero and false count as given and are kept.
void setIfGiven(QVariantMap &fields, const QString &name, const QVariant &value)
{
    if (value.isValid() && !(value.typeId() == QMetaType::QString && value.toString().isNull()))
        fields.insert(name, value);
}

} // namespace

const QString KRGANClient::collectorURLKey = QStringLiteral("KRGANCollectorURL");

// A null name yields a hit without "&cd" of its own, so a value set on the tracker under that
// field shows through in send.
KRGANHit KRGANHit::screenView(const QString &screenName)
{
    KRGANHit hit { QStringLiteral("screenview"), {} };
    setIfGiven(hit.fields, QStringLiteral("&cd"), screenName);
    return hit;
}

KRGANHit KRGANHit::event(const QString &category, const QString &action, const QString &label, const QVariant &value)
{
    KRGANHit hit { QStringLiteral("event"), {} };
    setIfGiven(hit.fields, QStringLiteral("category"), category);
    setIfGiven(hit.fields, QStringLiteral("action"), action);
    setIfGiven(hit.fields, QStringLiteral("label"), label);
    setIfGiven(hit.fields, QStringLiteral("value"), value);
    return hit;
}

KRGANHit KRGANHit::transaction(const QString &transactionID, const QString &affiliation, const QVariant &revenue,
    const QVariant &tax, const QVariant &shipping, const QString &currencyCode)
{
    KRGANHit hit { QStringLiteral("transaction"), {} };
    setIfGiven(hit.fields, QStringLiteral("transactionID"), transactionID);
    setIfGiven(hit.fields, QStringLiteral("affiliation"), affiliation);
    setIfGiven(hit.fields, QStringLiteral("revenue"), revenue);
    setIfGiven(hit.fields, QStringLiteral("tax"), tax);
    setIfGiven(hit.fields, QStringLiteral("shipping"), shipping);
    setIfGiven(hit.fields, QStringLiteral("currencyCode"), currencyCode);
    return hit;
}

KRGANHit KRGANHit::item(const QString &transactionID, const QString &name, const QString &sku, const QString &category,
    const QVariant &price, const QVariant &quantity, const QString &currencyCode)
{
    KRGANHit hit { QStringLiteral("item"), {} };
    setIfGiven(hit.fields, QStringLiteral("transactionID"), transactionID);
    setIfGiven(hit.fields, QStringLiteral("name"), name);
    setIfGiven(hit.fields, QStringLiteral("sku"), sku);
    setIfGiven(hit.fields, QStringLiteral("category"), category);
    setIfGiven(hit.fields, QStringLiteral("price"), price);
    setIfGiven(hit.fields, QStringLiteral("quantity"), quantity);
    setIfGiven(hit.fields, QStringLiteral("currencyCode"), currencyCode);
    return hit;
}

KRGANClientTracker::KRGANClientTracker(KRGANClient *client, QString name, QString propertyIdentifier)
    : m_client(client)
    , m_name(std::move(name))
    , m_propertyIdentifier(std::move(propertyIdentifier))
{ }

void KRGANClientTracker::set(const QString &field, const QString &value)
{
    // A null value removes the field, while an empty one is stored and sent.
    QMutexLocker lock(&m_mutex);
    if (value.isNull())
        m_fields.remove(field);
    else
        m_fields.insert(field, value);
}

QString KRGANClientTracker::get(const QString &field) const
{
    QMutexLocker lock(&m_mutex);
    return m_fields.value(field);
}

void KRGANClientTracker::send(const KRGANHit &hit)
{
    QJsonObject fields;
    {
        // The lock covers just the copy and is released before enqueue takes the client's lock, so
        // the two are not held together.
        QMutexLocker lock(&m_mutex);
        for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
            fields.insert(it.key(), it.value());
    }
    // Inserted second, so a hit's value replaces the tracker's value of the same name for this hit
    // alone.
    for (auto it = hit.fields.cbegin(); it != hit.fields.cend(); ++it)
        fields.insert(it.key(), QJsonValue::fromVariant(it.value()));
    m_client->enqueue(QJsonObject { { QStringLiteral("type"), hit.type }, { QStringLiteral("tracker"), m_name },
        { QStringLiteral("property"), m_propertyIdentifier }, { QStringLiteral("fields"), fields } });
}

KRGANClient::KRGANClient(platform::UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{ }

KRGANClient::~KRGANClient() = default;

void KRGANClient::setDispatchInterval(double seconds)
{
    {
        // The scope releases the lock before restartDispatchTimer reads the interval back under
        // it. A queued restart therefore uses the value current when it runs.
        QMutexLocker lock(&m_mutex);
        m_dispatchInterval = seconds;
    }
    // The timer belongs to the main thread, where the posts are made.
    if (platform::isMainThread())
        restartDispatchTimer();
    else
        QMetaObject::invokeMethod(
            this, [this] { restartDispatchTimer(); }, Qt::QueuedConnection);
}

double KRGANClient::dispatchInterval() const
{
    QMutexLocker lock(&m_mutex);
    return m_dispatchInterval;
}

void KRGANClient::restartDispatchTimer()
{
    const double seconds = dispatchInterval();
    m_dispatchTimer.reset();
    // Written as a negation so that NaN stops the timer as well as zero and negative values;
    // dispatch then has to be called by hand.
    if (!(seconds > 0))
        return;
    // Capped at one day before the conversion to whole milliseconds: 2.5 seconds become 2500, and
    // a huge value cannot overflow.
    const auto interval = std::chrono::milliseconds(qint64(qMin(seconds, 86400.0) * 1000));
    m_dispatchTimer = std::make_unique<platform::Timer>(
        interval, true, [this] { dispatch(); }, this);
    m_dispatchTimer->start();
}

void KRGANClient::setTrackUncaughtExceptions(bool track)
{
    QMutexLocker lock(&m_mutex);
    m_trackUncaughtExceptions = track;
}

bool KRGANClient::trackUncaughtExceptions() const
{
    QMutexLocker lock(&m_mutex);
    return m_trackUncaughtExceptions;
}

void KRGANClient::setLogLevel(int level)
{
    QMutexLocker lock(&m_mutex);
    // Clamped to 0 to 4, so 7 becomes 4. Failed posts are logged from level 1, queueing and
    // posting at level 4.
    m_logLevel = qBound(0, level, 4);
}

int KRGANClient::logLevel() const
{
    QMutexLocker lock(&m_mutex);
    return m_logLevel;
}

std::shared_ptr<KRGANClientTracker> KRGANClient::trackerWithName(const QString &name, const QString &propertyIdentifier)
{
    QMutexLocker lock(&m_mutex);
    // The lookup inserts an empty entry for a new name, filled just below. A known name returns
    // its existing tracker, and the property identifier passed in is then ignored. Either way the
    // tracker becomes the default.
    auto &tracker = m_trackers[name];
    if (!tracker)
        tracker = std::make_shared<KRGANClientTracker>(this, name, propertyIdentifier);
    m_defaultTracker = tracker;
    return tracker;
}

std::shared_ptr<KRGANClientTracker> KRGANClient::defaultTracker() const
{
    QMutexLocker lock(&m_mutex);
    return m_defaultTracker;
}

void KRGANClient::removeTrackerByName(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    const auto removed = m_trackers.take(name);
    // The default is dropped if it is the removed tracker; an unknown name changes nothing.
    // Callers that still hold the removed tracker keep it alive.
    if (removed && removed == m_defaultTracker)
        m_defaultTracker.reset();
}

QString KRGANClient::customDimensionField(int index)
{
    // Index 3 gives "&cd3"; the bare "&cd" is the screen name's field.
    return QStringLiteral("&cd%1").arg(index);
}

QUrl KRGANClient::collectorURL() const
{
    // Read anew on each call, so a changed setting takes effect without a restart. A missing
    // entry, a malformed address, one without a host, or a scheme such as ftp gives an empty URL,
    // which callers take as no collector.
    const QUrl url(m_defaults.stringForKey(collectorURLKey), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

void KRGANClient::enqueue(const QJsonObject &hit)
{
    // Without a collector nothing is kept: there is nowhere to send it.
    if (collectorURL().isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_queue.append(hit);
    // Drops the oldest hits, so a queue that is not dispatched stays bounded and keeps the newest.
    if (m_queue.size() > maximumQueuedHits)
        m_queue.remove(0, m_queue.size() - maximumQueuedHits);
    if (m_logLevel >= 4)
        qCInfo(lcAnalytics) << "queued" << hit.value(QStringLiteral("type")).toString() << "hit";
}

int KRGANClient::queuedHitCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_queue.size();
}

void KRGANClient::dispatch()
{
    QList<QJsonObject> hits;
    {
        // Swapping empties the queue in one step under the lock, so two calls at once cannot send
        // the same hit twice, and new hits can queue up while these are posted.
        QMutexLocker lock(&m_mutex);
        hits.swap(m_queue);
    }
    const QUrl collector = collectorURL();
    // Hits taken out above are dropped if the collector has been removed from the settings since
    // they were queued.
    if (hits.isEmpty() || collector.isEmpty())
        return;
    if (platform::isMainThread())
        post(hits, collector);
    else
        QMetaObject::invokeMethod(
            this, [this, hits, collector] { post(hits, collector); }, Qt::QueuedConnection);
}

void KRGANClient::post(const QList<QJsonObject> &hits, const QUrl &collector)
{
    // Created on first use. A network manager has to be used on the thread it belongs to, which is
    // why dispatch moves the call to the main thread.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QJsonArray array;
    for (const QJsonObject &hit : hits)
        array.append(hit);
    const QByteArray body
        = QJsonDocument(QJsonObject { { QStringLiteral("hits"), array } }).toJson(QJsonDocument::Compact);

    QNetworkRequest request(collector);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Redirects are not followed, so a 302 counts as a refusal below and the hits go to no address
    // but the configured one.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_network->post(request, body);
    const int level = logLevel();
    if (level >= 4)
        qCInfo(lcAnalytics) << "posting" << hits.size() << "hits";
    // Aborting makes the reply emit finished, so a timeout ends in the same handler as an answer
    // and the reply is deleted there.
    platform::Scheduler::current().schedule(postTimeout, reply, [reply] { reply->abort(); });
    connect(reply, &QNetworkReply::finished, this, [reply, level] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Any 2xx status is a success: 204 / 100 is 2. Without an answer the attribute is missing
        // and the status reads 0. A failure is just logged; the hits have left the queue and are
        // not put back.
        if (level >= 1 && (reply->error() != QNetworkReply::NoError || status / 100 != 2))
            qCWarning(lcAnalytics) << "collector refused hits:" << status << reply->errorString();
        // Deleted later because the reply is still emitting its signal here.
        reply->deleteLater();
    });
}
