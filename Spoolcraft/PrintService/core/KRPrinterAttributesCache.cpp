/*
 * Remembers one computed value per printer identifier together with the attributes stamp the
 * printer had at that time. A lookup returns the value only while the printer still reports that
 * stamp, and otherwise drops both. The registry hands every caller of the same name the same
 * cache.
 */
#include "KRPrinterAttributesCache.h"

namespace {
QHash<QString, KRPrinterAttributesCache::Ptr> &attributesCacheRegistry()
{
    static QHash<QString, KRPrinterAttributesCache::Ptr> caches;
    return caches;
}
} // namespace

KRPrinterAttributesCache::Ptr KRPrinterAttributesCache::printerAttributesCacheWithName(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    // operator[] inserts a null pointer for an unknown name, and the reference lets the new cache
    // be stored in that very slot.
    Ptr &cache = attributesCacheRegistry()[name];
    if (!cache)
        cache = std::make_shared<KRPrinterAttributesCache>();
    return cache;
}

void KRPrinterAttributesCache::removePrinterAttributesCacheWithName(const QString &name)
{
    attributesCacheRegistry().remove(name);
}

void KRPrinterAttributesCache::cacheValue(const QVariant &value, const GBPrinter::Ptr &printer)
{
    if (!value.isValid() || !printer)
        return;
    const QString identifier = printer->identifier();
    m_cache.insert(identifier, value);
    const QString stamp = printer->attributesTimestamp();
    // An older stamp must go too, or it could later vouch for this newer value.
    if (stamp.isNull())
        m_cacheTimestamps.remove(identifier);
    else
        m_cacheTimestamps.insert(identifier, stamp);
}

QVariant KRPrinterAttributesCache::cachedValueForPrinter(const GBPrinter::Ptr &printer)
{
    if (!printer)
        return {};
    const QString identifier = printer->identifier();
    const auto stamp = m_cacheTimestamps.constFind(identifier);
    if (stamp == m_cacheTimestamps.constEnd())
        return {};
    // Stored under stamp "5" and asked for at "6", the value is dropped and the caller has to
    // compute it again.
    if (*stamp == printer->attributesTimestamp())
        return m_cache.value(identifier);
    removeCachedValueForPrinter(printer);
    return {};
}

void KRPrinterAttributesCache::removeCachedValueForPrinter(const GBPrinter::Ptr &printer)
{
    if (!printer)
        return;
    m_cache.remove(printer->identifier());
    m_cacheTimestamps.remove(printer->identifier());
}
