#pragma once

#include "documents/DocumentInfos/KRDocumentInfo.h"

#include <QtCore/QHash>
#include <QtCore/QVariantMap>

class KRDocumentProcessorBase;
class KRProcessorsCache;
using KRProcessorsCachePtr = std::shared_ptr<KRProcessorsCache>;

// The named caches of the processors' outputs and of properties kept for a whole document. A cache
// lives until it is reset by name or all caches are reset, or, once a holder has retained it, until
// its last holder lets go (the spool generators of the document hold it). Destroying a processor
// never drops a cache. Main thread only.
class KRProcessorsCache
{
public:
    static inline const QString DocumentInfoKey = QStringLiteral("DocumentInfo");

    // Made empty when missing; null for an empty name.
    static KRProcessorsCachePtr processorsCacheWithName(const QString &name);
    static void resetProcessorsCacheWithName(const QString &name);
    static void resetProcessorsCaches();
    // Keeps the named cache while the returned holder lives; the last holder to go drops it.
    static std::shared_ptr<void> retainProcessorsCacheWithName(const QString &name);

    QVariant cachedPropertyForKey(const QString &key) const;
    void cacheProperty(const QVariant &value, const QString &key);
    // Per processor class; an invalid value removes the key.
    void cacheProperty(const QVariant &value, const QString &key, const KRDocumentProcessorBase *processor);
    QVariant cachedPropertyForKey(const QString &key, const KRDocumentProcessorBase *processor) const;
    // Stores by the class's cache policy; the stored document, or null when nothing was stored.
    KRDocumentInfoPtr cacheDocumentInfo(
        const KRDocumentInfoPtr &documentInfo, const KRDocumentProcessorBase *processor);
    QList<KRDocumentInfoPtr> cachedDocumentInfoForProcessor(const KRDocumentProcessorBase *processor) const;
    static QString processorCacheKey(const KRDocumentProcessorBase *processor);

private:
    QVariantMap m_properties;
    QHash<QString, QVariantMap> m_classProperties;
    QHash<QString, QList<KRDocumentInfoPtr>> m_documentInfos;
};
