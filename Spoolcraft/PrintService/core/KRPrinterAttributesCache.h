#pragma once

#include "GBPrinter.h"

#include <QtCore/QHash>

// Values computed from a printer, kept until the printer's attributes stamp changes. Named caches
// live in a process-wide registry. Main thread only.
class KRPrinterAttributesCache
{
public:
    using Ptr = std::shared_ptr<KRPrinterAttributesCache>;

    // Made and registered on first request; none for an empty name.
    static Ptr printerAttributesCacheWithName(const QString &name);
    static void removePrinterAttributesCacheWithName(const QString &name);

    // A printer without a stamp leaves none, so its value is never found again.
    void cacheValue(const QVariant &value, const GBPrinter::Ptr &printer);
    // Invalid when nothing is cached or the printer changed since; a stale value is dropped.
    QVariant cachedValueForPrinter(const GBPrinter::Ptr &printer);
    void removeCachedValueForPrinter(const GBPrinter::Ptr &printer);

private:
    QHash<QString, QVariant> m_cache;
    QHash<QString, QString> m_cacheTimestamps;
};
