#pragma once

#include "GBSNMPService.h"

#include <QtCore/QVariantList>

class GBSNMPValueIterator;

class GBSNMPValueIteratorDelegate
{
public:
    virtual ~GBSNMPValueIteratorDelegate() = default;
    virtual void SNMPValueIteratorDidFinish(GBSNMPValueIterator *iterator) = 0;
};

// Collects the values of one column of an SNMP table in row order with GETNEXT requests, until
// the first object outside the column, an error status, a failed send or a time-out.
class GBSNMPValueIterator : public GBSNMPRequestDelegate
{
public:
    enum class ValuesClass { String, Number };

    GBSNMPValueIterator(const QString &areaOID, const QVariant &defaultValue, ValuesClass valuesClass);
    ~GBSNMPValueIterator() override;

    // Ignored while iterating.
    void startIteration(const QList<KRIPAddressPtr> &addresses) { startIteration(addresses, m_areaOID); }
    void startIteration(const QList<KRIPAddressPtr> &addresses, const QString &fromOID);
    // No completion is reported for a stopped iteration.
    void stopIteration();
    bool isIterating() const { return m_iterating; }

    int valuesCount() const { return int(m_values.size()); }
    // The default for rows beyond those collected.
    QVariant valueAtIndex(int index) const;
    void clearValues() { m_values.clear(); }
    const QVariantList &values() const { return m_values; }

    // The OID (one leading "." allowed) is the area or lies below it.
    bool isOIDBelongsToArea(const QString &OID) const;

    const QString &areaOID() const { return m_areaOID; }
    GBSNMPValueIteratorDelegate *delegate() const { return m_delegate; }
    void setDelegate(GBSNMPValueIteratorDelegate *delegate) { m_delegate = delegate; }

    void SNMPRequest(const GBSNMPRequestPtr &request, const GBSNMPResponcePtr &responce) override;
    void SNMPRequestTimeoutDidExpire(const GBSNMPRequestPtr &request) override;

private:
    bool requestNext(const QString &OID);
    void reportCompletion();
    bool isOfValuesClass(const QVariant &value) const;
    std::shared_ptr<GBSNMPService> SNMPService();

    QString m_areaOID;
    QVariant m_defaultValue;
    ValuesClass m_valuesClass;
    QVariantList m_values;
    bool m_iterating = false;
    GBSNMPValueIteratorDelegate *m_delegate = nullptr;
    QList<KRIPAddressPtr> m_IPAddresses;
    std::shared_ptr<GBSNMPService> m_SNMPService;
};
