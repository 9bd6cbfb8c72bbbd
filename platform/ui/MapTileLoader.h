#pragma once

#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QImage>

class QNetworkAccessManager;
class QNetworkReply;

namespace platform::ui {

// Raster tiles of the tile server the user defaults name, fetched as its usage rules ask: a
// User-Agent naming the application, a disk cache that keeps each answer as long as its expiry
// allows (and revalidates it after), and at most two requests (so two connections) at a time.
// Tiles asked for last are fetched first; a tile that cannot be had is given up for a while.
// Main thread.
class MapTileLoader : public QObject
{
    Q_OBJECT

public:
    // The tile address, with "{z}", "{x}" and "{y}" in it; an empty value means no tiles.
    static inline const QString URLTemplateKey = QStringLiteral("MapTileURLTemplate");
    // The line the map shows over the tiles of a tile server of the user's choice.
    static inline const QString AttributionKey = QStringLiteral("MapTileAttribution");
    static inline const QString DefaultURLTemplate = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    static inline const QString DefaultAttribution = QStringLiteral("© OpenStreetMap contributors");
    static constexpr int MaxConnections = 2;
    // How long a tile that could not be had is not asked for again.
    static constexpr qint64 RetryAfterMilliseconds = 5 * 60 * 1000;

    // Maps use the shared loader only once the application has switched tiles on: a program
    // that draws maps without a person looking (a screenshot) stays off the network.
    static void setOnlineTilesEnabled(bool enabled);
    static bool isOnlineTilesEnabled();
    // Null while online tiles are off or the template is empty or not an http(s) address.
    static MapTileLoader *shared();

    // Tiles from the template, cached on disk in the folder.
    MapTileLoader(const QString &urlTemplate, const QString &cacheFolder, QObject *parent = nullptr);
    ~MapTileLoader() override;

    // The template of the user defaults, or the default one; empty when set empty.
    static QString configuredURLTemplate();
    // The line shown over the tiles of a template: the default server's own credit for it; for
    // another server the setting when there is one (empty: none), else the server's host name.
    static QString attributionForTemplate(const QString &urlTemplate);
    QString attribution() const { return attributionForTemplate(m_template); }
    // The address of a tile; invalid for a template that is not an http(s) address.
    static QUrl tileURL(const QString &urlTemplate, int z, int x, int y);
    static QByteArray userAgent();

    bool isValid() const { return m_valid; }

    enum class State { Missing, Loading, Loaded, Failed };
    // The tile when loaded; asks for it otherwise (unless it failed lately).
    QImage tile(int z, int x, int y);
    State state(int z, int x, int y) const;
    int requestsInFlight() const { return m_inFlight; }

Q_SIGNALS:
    // A tile was loaded or given up.
    void tileChanged(int z, int x, int y);

private:
    struct Key
    {
        int z, x, y;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed) { return qHashMulti(seed, key.z, key.x, key.y); }
    };

    void startNext();
    void finished(QNetworkReply *reply, Key key);

    bool m_valid = false;
    QString m_template;
    QNetworkAccessManager *m_network = nullptr;
    QCache<Key, QImage> m_images;
    QHash<Key, qint64> m_failedAt;
    QList<Key> m_queue; // most wanted last
    QList<Key> m_loading;
    int m_inFlight = 0;
};

} // namespace platform::ui
