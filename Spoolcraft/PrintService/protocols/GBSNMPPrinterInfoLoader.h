#pragma once

#include "GBStatusLoaderBase.h"

// Reads the printer's device ID, status, serial number and duplex paths over SNMP.
class GBSNMPPrinterInfoLoader : public GBStatusLoaderTVR, public GBPrinterInfoLoader
{
public:
    static inline const QString DeviceIDOID = QStringLiteral("1.3.6.1.4.1.47819.2.3.9.1.1.7.0");
    static inline const QString DeviceStatusOID = QStringLiteral("1.3.6.1.2.1.25.3.2.1.5.1");
    static inline const QString SerialNumberOID = QStringLiteral("1.3.6.1.4.1.47819.2.3.9.4.2.1.1.3.3.0");
    // Media path type column of the Printer MIB, device 1; a row per media path.
    static inline const QString MediaPathTypeOID = QStringLiteral("1.3.6.1.2.1.43.13.4.1.9.1");

    using GBStatusLoaderTVR::GBStatusLoaderTVR;

    void obtainStatusValueForKey(const QString &key) override { GBStatusLoaderTVR::obtainStatusValueForKey(key); }
    QMap<QString, QString> requestsMap() const override;

    void SNMPRequest(const GBSNMPRequestPtr &request, const GBSNMPResponcePtr &responce) override;
    void SNMPRequestTimeoutDidExpire(const GBSNMPRequestPtr &request) override;

    // The Host Resources device status as a GBPrinterStatus code (unknown 1 ... down 5 become 0 ... 4).
    static qint64 deviceStatusFromResponse(const GBSNMPResponcePtr &responce);
    static platform::ErrorPtr unknownError() { return makeStatusProviderError(GBStatusProviderErrorUnusableValue); }

    const QList<qint64> &duplexPathIndexes() const { return m_duplexPathIndexes; }
    void cancelObtainingValues() override
    {
        GBStatusLoaderTVR::cancelObtainingValues();
        m_duplexPathIndexes.clear();
    }

private:
    void finishDuplexWalk();

    QList<qint64> m_duplexPathIndexes;
};
