#pragma once

#include <QtCore/QString>

#include <memory>

class KRProcessorsContext;
using KRProcessorsContextPtr = std::shared_ptr<KRProcessorsContext>;

// What a document processor works in; the cache name selects the cache of its outputs (the spool
// generator uses the document's ID).
class KRProcessorsContext
{
public:
    KRProcessorsContext() = default;
    virtual ~KRProcessorsContext() = default;

    const QString &cacheName() const { return m_cacheName; }
    void setCacheName(const QString &name) { m_cacheName = name; }
    // A new context of the same class.
    virtual KRProcessorsContextPtr copy() const { return std::make_shared<KRProcessorsContext>(*this); }

    KRProcessorsContext(const KRProcessorsContext &) = default;

private:
    QString m_cacheName;
};
