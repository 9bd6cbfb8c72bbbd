#pragma once

#include "TRAKPrintService.h"

#include "platform/KeyedArchiver.h"
#include "platform/SocketStream.h"

// The raster print service of a printer the user added by its address. Its whole state is an
// attribute dictionary, which is what it archives.
class TRAKIPPrintService : public TRAKPrintService, public platform::Coding
{
public:
    static inline const QString IPAddressesKey = QStringLiteral("TRAKrinterAttributesIPAddressesKey");
    static inline const QString AddedManuallyKey = QStringLiteral("TRAKrinterAttributesAddedManuallyKey");
    static inline const QString NameKey = QStringLiteral("TRAKPrintServiceNameKey");
    static inline const QString SerialNumberKey = QStringLiteral("TRAKPrintServiceSerialNumberKey");
    static inline const QString AttributesKey = QStringLiteral("TRAKPrintServiceAttributesKey");

    // Keeps the addresses the service can reach; null when none is left. The printer's identity
    // and state are read over SNMP, whose socket speaks IPv4 only, so an IPv6 address alone
    // gives no service rather than one that never resolves.
    static std::shared_ptr<TRAKIPPrintService> create(const QList<KRIPAddressPtr> &addresses, bool addedManually);
    static bool canReachAddress(const KRIPAddress &address) { return address.isIPv4Address(); }
    TRAKIPPrintService();

    QString IPAddress() const override;
    QList<KRIPAddressPtr> IPAddresses() const override;
    void setIPAddresses(const QList<KRIPAddressPtr> &addresses);
    bool isAddedManually() const override;
    void setAddedManually(bool manually);
    QString name() const override;
    void setName(const QString &name);
    QString humanReadableName() const override;
    QString serialNumber() const override;
    void setSerialNumber(const QString &serialNumber);
    QString makeAndModelName() const override;
    QString bonjourName() const override { return {}; }
    // The device ID's model: "MDL" as it is when it starts with "NQ", "NQ " and "MDL" when the
    // maker is "NQ", else "MDL" alone.
    QString deviceIDModelName() const;
    QString modelInfoName() const;
    std::shared_ptr<GBModelInfo> modelInfo() const override;

    // A byte stream pair to the first address; each only when asked for.
    bool getStreams(std::shared_ptr<platform::InputStream> *input, std::shared_ptr<platform::OutputStream> *output) const override;

    QString archiveClassName() const override { return QStringLiteral("TRAKIPPrintService"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    static std::shared_ptr<TRAKIPPrintService> decode(platform::KeyedUnarchiver &coder);

protected:
    bool isKindOfClassOf(const GBPrintService &other) const override
    {
        return dynamic_cast<const TRAKIPPrintService *>(&other) != nullptr;
    }
    // The address is known: resolution goes straight to the printer.
    void resolveAddress() override;
    void willFinishResolving() override;
    QString discoveryDeviceID() const override { return {}; }
    void startJobWithPrintContext(const std::shared_ptr<TRAKPrintJob> &job, std::shared_ptr<TRAKPrintContext> context) override;

private:
    QVariantMap m_attributes;
    QList<KRIPAddressPtr> m_addresses;
};
