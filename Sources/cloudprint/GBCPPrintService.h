#pragma once

#include "GBCPNameMatcher.h"
#include "GBCPPrinterAttributesResolver.h"
#include "GBCloudPrintSettingsConstrains.h"

#include "Spoolcraft/PrintService/core/GBPrintServiceBase.h"
#include "Spoolcraft/PrintService/core/GBPrintableContent.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

// The print service of one printer registered with the cloud print service. What it knows of the
// printer lives in the printer attributes record, filled by its resolver; papers, changeable
// settings and constraints are derived from it. Used on one thread at a time; a resolution and
// its callbacks run on the thread that calls resolve().
class GBCPPrintService : public GBPrintServiceBase,
                         public GBCPPrinterAttributesResolverDelegate,
                         public platform::Coding,
                         public std::enable_shared_from_this<GBCPPrintService>
{
public:
    static inline const QString ArchiveClassName = QStringLiteral("GBCPPrintService");
    static inline const QString AttributesArchiveKey = QStringLiteral("attributes");
    static inline const QString LinkArchiveKey = QStringLiteral("link");
    static inline const QString ColorArchiveKey = QStringLiteral("color");
    static inline const QString PrinterLinkFormat = QStringLiteral("/devices/printers/%1/");

    using Ptr = std::shared_ptr<GBCPPrintService>;

    GBCPPrintService();
    ~GBCPPrintService() override;
    GBCPPrintService(const GBCPPrintService &) = delete;
    GBCPPrintService &operator=(const GBCPPrintService &) = delete;

    // Each answers null where the matching initialiser gives none (a missing e-mail, link or ID).
    static Ptr createWithEmail(const QString &email, bool addedManually = false);
    static Ptr createWithLink(const QString &link);
    static Ptr createWithID(const QString &printerID);
    static Ptr createWithID(const QString &printerID, bool addedManually);
    // Null when both are empty; by e-mail alone when there is no ID.
    static Ptr createWithIDAndEmail(const QString &printerID, const QString &email);
    static Ptr createWithLink(
        const QString &link, const QString &name, const QString &modelNumber, const QString &serialNumber);

    // The attributes record (a copy).
    QVariantMap attributes() const { return m_attributes; }

    QString printServiceType() const override { return GBPrintService::GBCPPrintServiceType; }
    QString email() const;
    void setEmail(const QString &email);
    QString link() const;
    void setLink(const QString &link);
    // The cloud printer ID.
    QString orvioerID() const;
    void setOrvioerID(const QString &printerID);
    bool isAddedManually() const override;
    void setAddedManually(bool addedManually);

    QString name() const override { return email(); }
    QString humanReadableName() const override;
    QString makeAndModelName() const override;
    QString serialNumber() const override;
    QString storageIdentifier() const override { return orvioerID(); }
    // The same object, or another cloud print service with the same (known) printer ID.
    bool isEqual(const GBPrintService &other) const override;

    bool isAvailable() const override;
    bool isReady() const override;
    bool isInternetConnectionRequired() const override { return true; }
    bool isPageSizeSelectionSupported() const override { return true; }
    bool isMonochrome() const override { return !m_hasColorMode; }
    bool canPrintContentOfMIMEType(const QString &MIMEType) const override;
    bool supportsMultipleDocumentPrintingForMIMEType(const QString &) const override { return true; }

    // Submits a cloud print job; any other job is refused.
    bool startJob(const JobPtr &job) override;
    // A cloud print preview job for this service.
    PreviewJobPtr previewJobWithMIMEType(const QString &MIMEType) override;

    std::optional<QStringList> namesOfChangeableSettings() const override;
    std::shared_ptr<GBPrintSettingsConstrains> printSettingsConstrainsForPrintInfo(const GBPrintInfo &info) override;
    // The matcher chosen by the make and model known when first asked, kept for the service's life.
    std::shared_ptr<GBCPNameMatcher> nameMatcher() const;

    void resolve() override;
    bool isResolving() const override { return m_resolving; }
    bool isResolvingEmail() const { return m_resolvingEmail; }
    void setResolvingEmail(bool resolvingEmail) { m_resolvingEmail = resolvingEmail; }
    bool hasColorMode() const { return m_hasColorMode; }
    GBCPPrinterAttributesResolver *attributesResolver() const { return m_attributesResolver.get(); }

    std::optional<bool> printerAttributesResolverShouldResolveEmail(GBCPPrinterAttributesResolver *) override;
    std::optional<bool> printerAttributesResolverShouldResolveProcessingElements(
        GBCPPrinterAttributesResolver *) override;
    std::optional<bool> printerAttributesResolverShouldResolveStatus(GBCPPrinterAttributesResolver *) override;
    void printerAttributesResolverDidResolveAttributes(
        GBCPPrinterAttributesResolver *, const QVariantMap &attributes) override;
    void printerAttributesResolverDidFinishWithError(
        GBCPPrinterAttributesResolver *, const platform::ErrorPtr &error) override;

    QString archiveClassName() const override { return ArchiveClassName; }
    // The record without its status, the link and the colour flag.
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    static std::shared_ptr<platform::Coding> decode(platform::KeyedUnarchiver &coder);

protected:
    std::optional<QList<GBPaper>> buildAvailablePapers() override;
    // Takes over the processing job of a cloud print preview job; none for any other preview job.
    JobPtr newJobWithPreviewJob(const PreviewJobPtr &previewJob, const PrintInfoPtr &info) override;
    JobPtr newJobWithPrintableContent(const PrintableContentPtr &content, const PrintInfoPtr &info) override;
    // One document per file content; none when no document was made.
    JobPtr newJobWithPrintableContents(const QList<PrintableContentPtr> &contents, const PrintInfoPtr &info) override;
    // A queued job is not made again on the service.
    JobPtr newJobWithPrintJob(const JobPtr &, const PrintInfoPtr &) override { return nullptr; }
    // Each needs the printer's e-mail address.
    JobPtr newJobWithImagePrintableContent(
        const std::shared_ptr<GBImagePrintableContent> &content, const PrintInfoPtr &info);
    JobPtr newJobWithPDFPrintableContent(const std::shared_ptr<GBFilePrintableContent> &content, const PrintInfoPtr &info);
    JobPtr newJobWithFilePrintableContent(const std::shared_ptr<GBFilePrintableContent> &content, const PrintInfoPtr &info);
    bool isKindOfClassOf(const GBPrintService &other) const override
    {
        return dynamic_cast<const GBCPPrintService *>(&other) != nullptr;
    }

private:
    QString stringAttribute(const QString &key) const;
    void setStringAttribute(const QString &key, const QString &value);
    std::optional<QVariantMap> processingElements() const;
    // Known make and model that is not one of the maker's laser printers.
    bool isLegalDuplexDisabled() const;

    QVariantMap m_attributes;
    std::unique_ptr<GBCPPrinterAttributesResolver> m_attributesResolver;
    mutable std::shared_ptr<GBCPNameMatcher> m_nameMatcher;
    bool m_resolving = false;
    bool m_resolvingEmail = false;
    bool m_hasColorMode = false;
};
