#include "NamedImageCache.h"

#include "Bundle.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>

namespace platform::NamedImageCache {
namespace {

QImage load(const QString &name, const Bundle &bundle)
{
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
    static QHash<QString, QImage> cache;
    const QString key = bundle.resourcePath() + QLatin1Char('\n') + name;
    QMutexLocker lock(&mutex);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const QImage image = load(name, bundle);
    if (!image.isNull())
        cache.insert(key, image);
    return image;
}

} // namespace platform::NamedImageCache
