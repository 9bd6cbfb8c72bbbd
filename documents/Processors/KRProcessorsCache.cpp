/*
 * Keeps named caches in a process-wide table, each holding cache-wide properties as well as
 * properties and output documents per processor class. A cache is made on first request and stays
 * in the table until it is reset or the last token for its name is released. Nothing here locks,
 * so calls must not overlap between threads.
 */
#include "documents/Processors/KRProcessorsCache.h"

#include "documents/Processors/KRDocumentProcessorBase.h"

namespace {

QHash<QString, KRProcessorsCachePtr> &caches()
{
    static QHash<QString, KRProcessorsCachePtr> all;
    return all;
}

QHash<QString, int> &holders()
{
    static QHash<QString, int> counts;
    return counts;
}

} // namespace

KRProcessorsCachePtr KRProcessorsCache::processorsCacheWithName(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    KRProcessorsCachePtr &cache = caches()[name];
    if (!cache)
        cache = std::make_shared<KRProcessorsCache>();
    return cache;
}

void KRProcessorsCache::resetProcessorsCacheWithName(const QString &name)
{
    // Whoever still holds the old cache keeps it alive, but the next request for the name gets a
    // new, empty one.
    if (!name.isEmpty())
        caches().remove(name);
}

void KRProcessorsCache::resetProcessorsCaches()
{
    caches().clear();
}

std::shared_ptr<void> KRProcessorsCache::retainProcessorsCacheWithName(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    // Counts tokens without creating the cache. With two tokens the count is 2; releasing one
    // leaves 1 and the cache stays, releasing the other gives 0 and removes it.
    ++holders()[name];
    // The pointer is null, yet the deleter still runs when the last copy goes. The token therefore
    // tests as false even while it holds the cache.
    return std::shared_ptr<void>(nullptr, [name](void *) {
        auto it = holders().find(name);
        if (it == holders().end())
            return;
        if (--*it <= 0) {
            holders().erase(it);
            resetProcessorsCacheWithName(name);
        }
    });
}

QVariant KRProcessorsCache::cachedPropertyForKey(const QString &key) const
{
    return key.isEmpty() ? QVariant() : m_properties.value(key);
}

void KRProcessorsCache::cacheProperty(const QVariant &value, const QString &key)
{
    // An invalid value is ignored and leaves the earlier entry, whereas the per-processor overload
    // removes it.
    if (value.isValid() && !key.isEmpty())
        m_properties.insert(key, value);
}

void KRProcessorsCache::cacheProperty(
    const QVariant &value, const QString &key, const KRDocumentProcessorBase *processor)
{
    if (key.isEmpty() || !processor)
        return;
    QVariantMap &properties = m_classProperties[processorCacheKey(processor)];
    if (value.isValid())
        properties.insert(key, value);
    else
        properties.remove(key);
}

QVariant KRProcessorsCache::cachedPropertyForKey(const QString &key, const KRDocumentProcessorBase *processor) const
{
    if (key.isEmpty() || !processor)
        return {};
    return m_classProperties.value(processorCacheKey(processor)).value(key);
}

KRDocumentInfoPtr KRProcessorsCache::cacheDocumentInfo(
    const KRDocumentInfoPtr &documentInfo, const KRDocumentProcessorBase *processor)
{
    if (!documentInfo || !processor)
        return nullptr;
    const int policy = processor->cachePolicy();
    // Other policies store nothing and return null. Caching A and then B leaves only B under
    // policy 1, and A, B in that order under policy 2, duplicates included.
    if (policy != 1 && policy != 2)
        return nullptr;
    QList<KRDocumentInfoPtr> &list = m_documentInfos[processorCacheKey(processor)];
    if (policy == 1)
        list.clear();
    list.append(documentInfo);
    return documentInfo;
}

QList<KRDocumentInfoPtr> KRProcessorsCache::cachedDocumentInfoForProcessor(
    const KRDocumentProcessorBase *processor) const
{
    return processor ? m_documentInfos.value(processorCacheKey(processor)) : QList<KRDocumentInfoPtr>();
}

QString KRProcessorsCache::processorCacheKey(const KRDocumentProcessorBase *processor)
{
    // Keyed by class name, so different processors of one class share their entries.
    return processor ? processor->processorClass()->name() : QString();
}
