/*
 * Fetches map tiles over HTTP and hands them out as decoded images. A caller asks tile() while
 * drawing; a miss puts the key in the queue and returns a null image, startNext moves keys from
 * the queue to the network, and finished stores the image or the time of failure, starts the next
 * request and emits tileChanged so that the caller can ask again. A key thus passes from the queue
 * to the loading list and on to the image cache or the failure table. Memory, queue length,
 * connections and answer sizes are all bounded.
 */
#include "MapTileLoader.h"

#include "platform/ImageLimit.h"
#include "platform/Scheduler.h"
#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QImageReader>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkDiskCache>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <atomic>

namespace platform::ui {

namespace {

// A map tile is some tens of kilobytes; more is not a tile.
constexpr qint64 kMaxTileBytes = 2 * 1024 * 1024;
// Limits each side, and squared, the number of pixels the decoder may produce.
constexpr int kMaxTilePixels = 1024;
constexpr qint64 kTileDiskCacheBytes = 100 * 1024 * 1024;
// Decoded tiles kept in memory, by count.
constexpr int kTileMemoryCacheCount = 256;
// Tiles waiting beyond this are the oldest wishes: forgotten.
constexpr int kTileQueueLength = 64;

std::atomic<bool> &onlineTilesEnabled()
{
    static std::atomic<bool> enabled { false };
    return enabled;
}

} // namespace

void MapTileLoader::setOnlineTilesEnabled(bool enabled)
{
    onlineTilesEnabled() = enabled;
}

bool MapTileLoader::isOnlineTilesEnabled()
{
    return onlineTilesEnabled();
}

// Deletes the former loader when the configured template has changed, so callers should ask again
// rather than keep the pointer. A loader with an unusable template is kept as well, which saves
// building it anew on each call, but null is returned for it. The application object owns the
// loader; the QPointer turns null when it is destroyed.
MapTileLoader *MapTileLoader::shared()
{
    if (!isOnlineTilesEnabled())
        return nullptr;
    // One loader per template: a changed setting takes effect for the next map drawn.
    static QPointer<MapTileLoader> loader;
    const QString urlTemplate = configuredURLTemplate();
    if (loader && loader->m_template == urlTemplate)
        return loader->isValid() ? loader.data() : nullptr;
    delete loader.data();
    loader = new MapTileLoader(
        urlTemplate, StandardPaths::cachesDirectory() + QStringLiteral("/MapTiles"), QCoreApplication::instance());
    return loader->isValid() ? loader.data() : nullptr;
}

QString MapTileLoader::configuredURLTemplate()
{
    const QVariant value = UserDefaults::standard().objectForKey(URLTemplateKey);
    // An unset value and an empty one differ: unset falls back to the default, empty stays empty
    // and leads to no tiles.
    return value.isValid() ? value.toString().trimmed() : DefaultURLTemplate;
}

QString MapTileLoader::attributionForTemplate(const QString &urlTemplate)
{
    const QVariant value = UserDefaults::standard().objectForKey(AttributionKey);
    const QString configured = value.isValid() ? value.toString().trimmed() : QString();
    // The default server's terms ask for its credit: a setting may word it, not remove it.
    if (urlTemplate.trimmed() == DefaultURLTemplate)
        return configured.isEmpty() ? DefaultAttribution : configured;
    if (value.isValid())
        return configured;
    // Another server's tiles never carry the default server's credit.
    return tileURL(urlTemplate, 0, 0, 0).host();
}

QUrl MapTileLoader::tileURL(const QString &urlTemplate, int z, int x, int y)
{
    QString text = urlTemplate;
    text.replace(QLatin1String("{z}"), QString::number(z))
        .replace(QLatin1String("{x}"), QString::number(x))
        .replace(QLatin1String("{y}"), QString::number(y));
    // Parsed after the numbers are filled in, so the strict check sees the finished address
    // instead of the braces.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

QByteArray MapTileLoader::userAgent()
{
    const QString version = QCoreApplication::applicationVersion();
    return QByteArrayLiteral("Orvio/") + (version.isEmpty() ? QByteArrayLiteral("1.0") : version.toUtf8())
        + QByteArrayLiteral(" (printing app; map view)");
}

MapTileLoader::MapTileLoader(const QString &urlTemplate, const QString &cacheFolder, QObject *parent)
    : QObject(parent)
    , m_valid(tileURL(urlTemplate, 0, 0, 0).isValid())
    , m_template(urlTemplate)
    , m_network(new QNetworkAccessManager(this))
    , m_images(kTileMemoryCacheCount)
{
    // If the folder cannot be made, the loader still works, with its memory cache alone.
    if (StandardPaths::makePrivateDirectory(cacheFolder)) {
        auto *cache = new QNetworkDiskCache(m_network);
        cache->setCacheDirectory(cacheFolder);
        cache->setMaximumCacheSize(kTileDiskCacheBytes);
        m_network->setCache(cache);
    }
}

MapTileLoader::~MapTileLoader() = default;

MapTileLoader::State MapTileLoader::state(int z, int x, int y) const
{
    const Key key { z, x, y };
    // The order matters: a loaded or requested tile is reported as such before the failure table
    // is looked at. A waiting tile counts as Loading too, and one pushed out of the queue is
    // Missing again.
    if (m_images.contains(key))
        return State::Loaded;
    if (m_loading.contains(key) || m_queue.contains(key))
        return State::Loading;
    // An old failure simply runs out: noted at 1000 ms, it holds until 300999 ms, and from 301000
    // ms on the tile may be asked for again.
    if (const auto failed = m_failedAt.constFind(key);
        failed != m_failedAt.cend() && Scheduler::current().monotonicMilliseconds() - *failed < RetryAfterMilliseconds)
        return State::Failed;
    return State::Missing;
}

QImage MapTileLoader::tile(int z, int x, int y)
{
    const Key key { z, x, y };
    // object() also marks the tile as recently used, so tiles still being drawn are the last to be
    // evicted. The returned copy shares the pixels and outlives an eviction.
    if (const QImage *image = m_images.object(key))
        return *image;
    // A zoom level has 2^z tiles a side, so at z = 2 both x and y run from 0 to 3. The limit on z
    // is tested first because 1 << 31 would overflow an int.
    if (!m_valid || z < 0 || z > 30 || x < 0 || y < 0 || x >= (1 << z) || y >= (1 << z))
        return {};
    if (state(z, x, y) == State::Failed || m_loading.contains(key))
        return {};
    m_failedAt.remove(key);
    // Asking again moves a waiting tile to the end, where startNext takes from, so what was drawn
    // last is fetched first and appears in the queue once.
    m_queue.removeOne(key);
    m_queue.append(key);
    while (m_queue.size() > kTileQueueLength)
        m_queue.removeFirst();
    startNext();
    return {};
}

void MapTileLoader::startNext()
{
    while (m_inFlight < MaxConnections && !m_queue.isEmpty()) {
        const Key key = m_queue.takeLast();
        QNetworkRequest request(tileURL(m_template, key.z, key.x, key.y));
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
        // Lets the disk cache answer while its entry is fresh and has a stale one revalidated with
        // the server.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
        QNetworkReply *reply = m_network->get(request);
        ++m_inFlight;
        m_loading.append(key);
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
            // The total is -1 when the server does not announce it, so the bytes received are
            // checked as well. An abort still ends in finished(), which frees the slot and notes
            // the failure.
            if (received > kMaxTileBytes || total > kMaxTileBytes)
                reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply, key] { finished(reply, key); });
    }
}

void MapTileLoader::finished(QNetworkReply *reply, Key key)
{
    // Deleted later because this runs inside the reply's own signal.
    reply->deleteLater();
    --m_inFlight;
    m_loading.removeOne(key);
    QImage image;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status == 200) {
        // Reading one byte past the limit tells an answer of exactly the limit from a longer one.
        QByteArray bytes = reply->read(kMaxTileBytes + 1);
        if (bytes.size() <= kMaxTileBytes) {
            // A few bytes can declare huge dimensions: the header is checked before decoding.
            QBuffer buffer(&bytes);
            QImageReader reader(&buffer);
            image = platform::readImageWithinLimit(reader, qint64(kMaxTilePixels) * kMaxTilePixels);
        }
    }
    // The decoder's limit is on the pixel count, so a long thin image such as 4096 x 16 passes it
    // and is turned down here by its side. A null image, from a network error, another status or
    // failed decoding, also counts as a failure.
    if (!image.isNull() && image.width() <= kMaxTilePixels && image.height() <= kMaxTilePixels) {
        // The cache takes ownership; each image costs 1, so the maximum is a count of tiles.
        m_images.insert(key, new QImage(std::move(image)));
    } else {
        m_failedAt.insert(key, Scheduler::current().monotonicMilliseconds());
    }
    startNext();
    // Emitted last, when the tile's state is settled and the lists are up to date, as a handler
    // may call tile() straight away.
    Q_EMIT tileChanged(key.z, key.x, key.y);
}

} // namespace platform::ui
