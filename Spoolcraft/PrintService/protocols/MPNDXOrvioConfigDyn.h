/*
 * Holds the printer identifier read from a cloud configuration document, together with the type
 * names used to find that document.
 */
#pragma once

#include "MPNDXTree.h"

// The printer's cloud configuration, listed through the cloud manifest.
class MPNDXOrvioConfigDyn : public MPNDXRecord
{
public:
    // The provider looks this type up in the discovery tree, then searches the manifest for
    // resourceType().
    static QString manifestResourceType() { return QStringLiteral("ndx:nqOrvioManifest"); }
    static QString resourceType() { return QStringLiteral("OrvioConfigDyn"); }
    static QString name() { return QStringLiteral("OrvioConfigDyn"); }
    static std::shared_ptr<MPNDXOrvioConfigDyn> createWithXMLCoder(MPXMLCoder &coder);

    QString printerID() const { return m_printerID; }
    void setPrinterID(const QString &printerID) { m_printerID = printerID; }

private:
    QString m_printerID;
};

using MPNDXOrvioConfigDynPtr = std::shared_ptr<MPNDXOrvioConfigDyn>;
