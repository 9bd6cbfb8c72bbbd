#pragma once

#include "KRMSVPrintServiceDirectory.h"

#include "KRMSVServiceManager.h"
#include "Spoolcraft/PrintService/core/GBPrintServiceBase.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Scheduler.h"

#include <QtCore/QObject>

#include <optional>

// A print location as a print service: one SDK service and its directory. Only the attributes
// survive archiving; the SDK service comes back by resolving. Main thread.
class KRMSVPrintService : public GBPrintServiceBase,
                          public platform::Coding,
                          public KRMSVRequestDelegate,
                          public std::enable_shared_from_this<KRMSVPrintService>
{
public:
    using Ptr = std::shared_ptr<KRMSVPrintService>;

    static inline const QString ArchiveClassName = QStringLiteral("KRMSVPrintService");
    static inline const QString AttributesArchiveKey = QStringLiteral("KRMSVPrintServiceAttributesKey");
    static inline const QString IdentifierKey = QStringLiteral("KRMSVPrintServiceIdentifierKey");
    static inline const QString DisplayKey = QStringLiteral("KRMSVPrintServiceDisplayKey");
    static inline const QString DirectoryIdKey = QStringLiteral("KRMSVPrintServiceDirectoryIdKey");
    static inline const QString NameKey = QStringLiteral("KRMSVPrintServiceNameKey");
    static inline const QString ModelNameKey = QStringLiteral("KRMSVPrintServiceModelNameKey");
    static inline const QString ServiceErrorDomain = QStringLiteral("MSVServiceErrorDomain");
    static inline const QString OnlineStatus = QStringLiteral("online");
    static inline const QString ImportantSectionType = QStringLiteral("IMPORTANT");
    static inline const QString PhoneLinkType = QStringLiteral("PHONE");

    KRMSVPrintService();
    // Cancels its outstanding requests.
    ~KRMSVPrintService() override;

    // Null for a service without an ID.
    template <class Service = KRMSVPrintService>
    static std::shared_ptr<Service> create(
        const OVServicePtr &service, const KRMSVPrintServiceDirectory::Ptr &directory)
    {
        if (!service || service->serviceId().isEmpty())
            return nullptr;
        auto made = std::make_shared<Service>();
        made->initWithOVService(service, directory);
        return made;
    }

    const OVServicePtr &service() const { return m_service; }
    // Gives the SDK service this print service's user when it carries another: a location found
    // before sign-in carries the anonymous user, which the SDK does not know, and after sign-in
    // what is on screen is resolved and printed to as the signed-in user.
    void actForCurrentUser() const;
    const KRMSVPrintServiceDirectory::Ptr &directory() const { return m_directory; }
    void setDirectory(const KRMSVPrintServiceDirectory::Ptr &directory) { m_directory = directory; }
    bool isSecureQueue() const { return m_secureQueue; }
    void setSecureQueue(bool secure) { m_secureQueue = secure; }
    bool isResolving() const override { return m_resolving; }
    const QVariantMap &attributes() const { return m_attributes; }
    // The SDK user it acts for; none here.
    virtual OVUserPtr user() const { return nullptr; }

    // The type followed by the ID, or the ID alone without a type.
    QString identifierForServiceID(const QString &serviceID) const;
    QString identifier() const override;
    QString serviceID() const { return m_attributes.value(IdentifierKey).toString(); }
    QString directoryID() const { return m_attributes.value(DirectoryIdKey).toString(); }

    // Takes a service of the same identifier; false leaves everything as it was.
    bool updateWithOVService(const OVServicePtr &service);
    void resolve() override;
    void resolveWithOVService(const OVServicePtr &service);

    QString name() const override;
    QString humanReadableName() const override { return m_attributes.value(NameKey).toString(); }
    QString makeAndModelName() const override { return m_attributes.value(ModelNameKey).toString(); }
    QString smallIconPath() const override { return m_service ? m_service->smallIcon() : QString(); }
    QString iconPath() const override { return m_service ? m_service->icon() : QString(); }
    bool isAvailable() const override;
    bool isMonochrome() const override { return m_service && !m_service->deviceColor(); }
    bool canPrintContentOfMIMEType(const QString &MIMEType) const override;
    bool supportsMultipleDocumentPrintingForMIMEType(const QString &) const override { return true; }
    std::optional<QStringList> namesOfChangeableSettings() const override;

    // Metres; none when neither the service nor the two positions give one.
    std::optional<double> distance() const;
    std::optional<quint64> distanceRank() const;
    std::optional<double> latitude() const;
    std::optional<double> longitude() const;
    QString phone() const;
    quint64 maxJobFileNumber() const { return m_directory ? m_directory->maxJobFileNumber() : 0; }
    // The texts of the "IMPORTANT" sections, one a line; empty for none.
    QString importantMessage() const;

    bool startJob(const JobPtr &job) override;

    bool isEqual(const GBPrintService &other) const override;

    QString archiveClassName() const override { return ArchiveClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    // Attributes only: no SDK service, no directory, not resolved.
    void initWithCoder(platform::KeyedUnarchiver &coder);

    void MSVRequestDidFinishWithResponse(
        KRMSVRequest *request, const std::shared_ptr<KRMSVResponse> &response) override;
    void MSVRequestDidFailWithError(KRMSVRequest *request, const platform::ErrorPtr &error) override;

protected:
    void initWithOVService(const OVServicePtr &service, const KRMSVPrintServiceDirectory::Ptr &directory);
    bool isKindOfClassOf(const GBPrintService &other) const override
    {
        return dynamic_cast<const KRMSVPrintService *>(&other) != nullptr;
    }

    JobPtr newJobWithPreviewJob(const PreviewJobPtr &, const PrintInfoPtr &) override { return nullptr; }
    JobPtr newJobWithPrintableContent(const PrintableContentPtr &content, const PrintInfoPtr &info) override;
    JobPtr newJobWithPrintableContents(const QList<PrintableContentPtr> &contents, const PrintInfoPtr &info) override;
    JobPtr newJobWithPrintJob(const JobPtr &, const PrintInfoPtr &) override { return nullptr; }
    std::optional<QList<GBPaper>> buildAvailablePapers() override { return QList<GBPaper>(); }

private:
    OVServicePtr m_service;
    KRMSVPrintServiceDirectory::Ptr m_directory;
    bool m_secureQueue = false;
    bool m_resolving = false;
    QVariantMap m_attributes;
    // Delayed reports end with the service.
    QObject m_timerContext;
};
