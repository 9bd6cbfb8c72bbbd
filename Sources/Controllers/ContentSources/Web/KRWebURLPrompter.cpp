/*
 * Keeps a map from address text to the time it was last remembered, read from a property list at
 * construction and written back after each addition. The map is ordered by address, not by time,
 * so the newest and oldest entries are found by scanning all dates. The newest answers which
 * address to reopen; the oldest is the one dropped when the store is full.
 */
#include "KRWebURLPrompter.h"

#include "platform/PropertyList.h"
#include "platform/Scheduler.h"
#include "platform/StandardPaths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <memory>

KRWebURLPrompter *KRWebURLPrompter::defaultPrompter()
{
    // The initialiser runs once per process, so a folder that could not be made then leaves the
    // answer null until the next start.
    static std::unique_ptr<KRWebURLPrompter> shared = []() -> std::unique_ptr<KRWebURLPrompter> {
        const QString folder = storageFolderPath();
        if (folder.isEmpty())
            return nullptr;
        return std::make_unique<KRWebURLPrompter>(folder);
    }();
    return shared.get();
}

QString KRWebURLPrompter::storageFolderPath()
{
    const QString support = platform::StandardPaths::applicationSupportDirectory();
    if (support.isEmpty())
        return {};
    const QString folder
        = support + QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral("/History");
    return platform::StandardPaths::makePrivateDirectory(folder) ? folder : QString();
}

KRWebURLPrompter::KRWebURLPrompter(const QString &folder)
    : m_URLCachePath(folder + QStringLiteral("/cachedURLs.plist"))
{
    if (const auto stored = platform::PropertyList::readFile(m_URLCachePath)) {
        // Only dated entries count; anything else in the file is dropped.
        const QVariantMap read = stored->toMap();
        for (auto it = read.cbegin(); it != read.cend(); ++it) {
            if (it.value().typeId() == QMetaType::QDateTime && !it.key().isEmpty())
                m_cachedURLs.insert(it.key(), it.value());
        }
    }
}

// The list follows the map's key order, not the dates. A key that fails strict parsing is left out
// here but stays stored.
QList<QUrl> KRWebURLPrompter::allURLs() const
{
    QList<QUrl> URLs;
    for (auto it = m_cachedURLs.cbegin(); it != m_cachedURLs.cend(); ++it) {
        const QUrl URL(it.key(), QUrl::StrictMode);
        if (URL.isValid() && !URL.isEmpty())
            URLs << URL;
    }
    return URLs;
}

QUrl KRWebURLPrompter::lastRememberedURL() const
{
    const QString newest = newestURLString();
    return newest.isEmpty() ? QUrl() : QUrl(newest);
}

QString KRWebURLPrompter::newestURLString() const
{
    QString found;
    QDateTime latest;
    for (auto it = m_cachedURLs.cbegin(); it != m_cachedURLs.cend(); ++it) {
        const QDateTime date = it.value().toDateTime();
        // An empty found marks the first round, which is reliable because neither the constructor
        // nor rememberURL lets an empty key in. Of two equal dates the earlier key wins.
        if (found.isEmpty() || date > latest) {
            found = it.key();
            latest = date;
        }
    }
    return found;
}

QString KRWebURLPrompter::oldestURLString() const
{
    QString found;
    QDateTime earliest;
    for (auto it = m_cachedURLs.cbegin(); it != m_cachedURLs.cend(); ++it) {
        const QDateTime date = it.value().toDateTime();
        if (found.isEmpty() || date < earliest) {
            found = it.key();
            earliest = date;
        }
    }
    return found;
}

void KRWebURLPrompter::rememberURL(const QUrl &URL)
{
    const QString key = URL.toString(QUrl::FullyEncoded);
    if (key.isEmpty())
        return;
    // Room is made before the insert: with 30 stored, the oldest goes and a new address brings the
    // count back to 30.
    if (m_cachedURLs.size() >= MaximumCachedURLs)
        m_cachedURLs.remove(oldestURLString());
    m_cachedURLs.insert(key, platform::Scheduler::current().now());
    save();
}

void KRWebURLPrompter::removeAllURLs()
{
    m_cachedURLs.clear();
    if (QFile::exists(m_URLCachePath))
        QFile::remove(m_URLCachePath);
}

void KRWebURLPrompter::save() const
{
    // Written whole through a temporary file, so that a crash mid-write leaves the old history.
    // A failed write loses only this change's persistence.
    platform::PropertyList::writeFile(m_cachedURLs, m_URLCachePath);
}
