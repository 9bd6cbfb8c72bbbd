#pragma once

#include "GBSNMPValueIterator.h"
#include "GBStatusLoaderBase.h"

#include <QtCore/QStringList>

// Reads the standard Printer MIB marker supplies table: description, type, maximum capacity and
// level of each row, walked column by column side by side.
class GBSNMPSuppliesStateLoader : public GBStatusLoaderBase, public GBSNMPValueIteratorDelegate
{
public:
    explicit GBSNMPSuppliesStateLoader(const QList<KRIPAddressPtr> &IPAddresses);
    ~GBSNMPSuppliesStateLoader() override;

    void cancelObtainingValues() override;
    void SNMPValueIteratorDidFinish(GBSNMPValueIterator *iterator) override;

    GBSNMPValueIterator &names() { return m_names; }
    GBSNMPValueIterator &capacities() { return m_capacities; }
    GBSNMPValueIterator &levels() { return m_levels; }
    GBSNMPValueIterator &types() { return m_types; }

    // The Printer MIB's supplies-type name of a value; 21 is "toner", unknown values "unknown".
    static QString supplyTypeName(qint64 type);
    // The colour code of the first known colour name that occurs in the lower-cased name.
    static QString supplyColorName(const QString &name);
    static const QStringList &supportedSupplyTypes();

protected:
    void scheduleRequestForKey(const QString &key) override;

private:
    void processCompletion();

    GBSNMPValueIterator m_names;
    GBSNMPValueIterator m_capacities;
    GBSNMPValueIterator m_levels;
    GBSNMPValueIterator m_types;
    int m_entriesToLoad = 0;
};
