#pragma once

#include "Spoolcraft/PrintService/core/KRNetPrintService.h"
#include "Spoolcraft/PrintService/protocols/GBPrinterInfo.h"
#include "Spoolcraft/PrintService/protocols/GBStatusProvider.h"

#include "foundation/KRIPAddress.h"

#include <QtCore/QMutex>

#include <functional>

class GBFilePrintableContent;
class GBImagePrintableContent;
class GBModelInfo;
class TRAKPrintContext;
class TRAKPrintJob;
namespace platform {
class InputStream;
class OutputStream;
}

// The print service of a printer that takes a raw byte stream on the network: it chooses, while
// resolving, the kit printer family that drives the printer, reads the printer's identity, status,
// duplex unit and supplies, and offers the settings the family supports.
class TRAKPrintService : public KRNetPrintService, public GBStatusProviderDelegate
{
public:
    static inline const QString ErrorDomain = QStringLiteral("TRAKPrintServiceDomain");
    static constexpr qint64 ErrorNotSupported = 1;
    static QString className() { return QStringLiteral("TRAKPrintService"); }
    static QString netServiceType() { return QStringLiteral("_pdl-datastream._tcp."); }

    // Makes the status loaders of a service: the printer-info loader (keys of identity and status)
    // and the supplies loader. Tests replace it; null restores the real loaders.
    using LoaderFactory = std::function<std::shared_ptr<GBStatusProvider>(const QList<KRIPAddressPtr> &addresses, bool supplies)>;
    static void setLoaderFactory(LoaderFactory factory);
    // Registers the class with the network browser and the raster addresses with the loaders;
    // done once when the library loads.
    static void registerClass();

    explicit TRAKPrintService(NetServicePtr netService);
    ~TRAKPrintService() override;

    QString printServiceType() const override { return GBPrintService::TRAKPrintServiceType; }

    // Capabilities.
    bool isMonochrome() const override;
    bool isNumericProgressReportingSupported() const override { return true; }
    bool isPageSizeSelectionSupported() const override { return true; }
    bool supportsPrinterInfo() const { return true; }
    bool isMultipleDocumentPrintingSupported() const { return true; }
    bool supportsMultipleDocumentPrintingForMIMEType(const QString &MIMEType) const override;
    bool canPrintContentOfMIMEType(const QString &MIMEType) const override;
    bool canPrintDocuments() const override;
    bool isAutoTraySupported() const override;
    std::optional<QStringList> supportedTrays() const override;
    bool isMediaMismatchSupported() const override;
    bool shouldTrackInputData() const;
    QString trakPrinterType() const;
    std::shared_ptr<GBPrintSettingsConstrains> printSettingsConstrainsForPrintInfo(const GBPrintInfo &info) override;
    std::shared_ptr<GBPrintSettingsConstrains> printModesConstrainsForPrintInfo(const GBPrintInfo &info) override;
    bool isReady() const override { return m_ready; }

    // Identity.
    virtual std::shared_ptr<GBModelInfo> modelInfo() const;
    QString makeAndModelName() const override;
    QString productNumber() const override;
    QString serialNumber() const override;
    virtual QList<KRIPAddressPtr> IPAddresses() const;

    // Settings.
    std::optional<QStringList> namesOfChangeableSettings() const override;
    std::optional<QVariantMap> defaultSettings() const override;

    std::shared_ptr<TRAKPrintContext> printContext() const;
    void setPrintContext(std::shared_ptr<TRAKPrintContext> context);
    const QVariantMap &parsedDeviceID() const { return m_parsedDeviceID; }
    // Made empty on first use; the same object for every reader.
    std::shared_ptr<GBPrinterInfo> lastLoadedPrinterInfo() const;
    // Unknown until a colour supply is seen; never set back to false.
    std::optional<bool> suppliesAreColor() const { return m_suppliesAreColor; }

    void statusProvider(GBStatusProvider *provider, const QVariant &value, const QString &key, const platform::ErrorPtr &error) override;

    bool startJob(const JobPtr &job) override;
    // A byte stream pair to the first address; each only when asked for.
    virtual bool getStreams(std::shared_ptr<platform::InputStream> *input, std::shared_ptr<platform::OutputStream> *output) const;

protected:
    bool isKindOfClassOf(const GBPrintService &other) const override
    {
        return dynamic_cast<const TRAKPrintService *>(&other) != nullptr;
    }
    void resolveCapabilities() override;
    void finishResolvingWithError(const platform::ErrorPtr &error) override;
    // Before the service reports it resolved (the manual service keeps its name here).
    virtual void willFinishResolving() { }
    // The TXT record's device ID; the manual service has none.
    virtual QString discoveryDeviceID() const;

    JobPtr newJobWithPreviewJob(const PreviewJobPtr &, const PrintInfoPtr &) override { return nullptr; }
    JobPtr newJobWithPrintableContent(const PrintableContentPtr &content, const PrintInfoPtr &info) override;
    JobPtr newJobWithPrintableContents(const QList<PrintableContentPtr> &contents, const PrintInfoPtr &info) override;
    JobPtr newJobWithPrintJob(const JobPtr &job, const PrintInfoPtr &info) override;
    std::optional<QList<GBPaper>> buildAvailablePapers() override;
    JobPtr newJobWithImagePrintableContent(const std::shared_ptr<GBImagePrintableContent> &content, const PrintInfoPtr &info);
    JobPtr newJobWithFilePrintableContent(const std::shared_ptr<GBFilePrintableContent> &content, const PrintInfoPtr &info);
    // Hands the job its context and where the printer is.
    virtual void startJobWithPrintContext(const std::shared_ptr<TRAKPrintJob> &job, std::shared_ptr<TRAKPrintContext> context);

    void applyDeviceID();

private:
    GBStatusProvider *localPrinterInfoLoader();
    GBStatusProvider *localSuppliesStateLoader();
    void resetLocalPrinterInfoLoader();
    void resetLocalSuppliesStateLoader();
    void askPrinterInfo(const QString &key);

    mutable QMutex m_lock;
    std::shared_ptr<TRAKPrintContext> m_printContext;
    QVariantMap m_parsedDeviceID;
    mutable std::shared_ptr<GBPrinterInfo> m_lastLoadedPrinterInfo;
    bool m_ready = false;
    std::shared_ptr<GBStatusProvider> m_localPrinterInfoLoader;
    std::shared_ptr<GBStatusProvider> m_localSuppliesStateLoader;
    std::optional<bool> m_suppliesAreColor;
};
