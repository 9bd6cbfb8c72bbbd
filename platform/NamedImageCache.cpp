/*
 * Loads PNG pictures from a bundle by name and keeps them in memory for the process. The first
 * caller for a picture decodes it outside the lock, while later callers for the same one wait for
 * the result.
 */
#include "NamedImageCache.h"

#include "Bundle.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QWaitCondition>

namespace platform::NamedImageCache {
namespace {

QImage load(const QString &name, const Bundle &bundle)
{
    // The double-size file is preferred; at ratio 2, 40 pixels take up 20 units. A missing or
    // unreadable one falls back to the plain file.
    for (const auto &[suffix, ratio] : { std::pair { QStringLiteral("@2x"), 2.0 }, std::pair { QString(), 1.0 } }) {
        const QString path = bundle.pathForResource(name + suffix, QStringLiteral("png"));
        if (path.isEmpty())
            continue;
        QImage image(path);
        if (image.isNull())
            continue;
        image.setDevicePixelRatio(ratio);
        return image;
    }
    return {};
}

} // namespace

QImage imageNamed(const QString &name)
{
    return imageNamed(name, Bundle::main());
}

QImage imageNamed(const QString &name, const Bundle &bundle)
{
    if (name.isEmpty())
        return {};
    static QMutex mutex;
    static QWaitCondition loaded;
    static QHash<QString, QImage> cache;
    static QSet<QString> loading;
    const QString key = bundle.resourcePath() + QLatin1Char('\n') + name;
    QMutexLocker lock(&mutex);
    // A picture being decoded on another thread is waited for, not decoded twice; other
    // pictures are not held up by it.
    for (;;) {
        const auto found = cache.constFind(key);
        if (found != cache.constEnd())
            return *found;
        if (!loading.contains(key))
            break;
        loaded.wait(&mutex);
    }
    loading.insert(key);
    lock.unlock();
    const QImage image = load(name, bundle);
    lock.relock();
    loading.remove(key);
    // A failure is not cached, so a woken waiter that finds no entry tries the load itself.
    if (!image.isNull())
        cache.insert(key, image);
    loaded.wakeAll();
    return image;
}

} // namespace platform::NamedImageCache
