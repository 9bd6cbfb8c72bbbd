#pragma once

#include "GBPrintInfo.h"
#include "GBPrintJob.h"
#include "GBPrintService.h"
#include "GBPrinterBinding.h"

#include "foundation/GBDelegateMultiplexer.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QtCore/QSet>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

class GBPrinter;
class KRPrintJobQueueItem;

// A printer's listener; every callback is optional and comes on the main thread.
class GBPrinterDelegate
{
public:
    virtual ~GBPrinterDelegate() = default;
    // The services or the current service changed; the flag is isAvailable() at the time.
    virtual void printerDidBecomeAvailable(GBPrinter *printer, bool available)
    {
        Q_UNUSED(printer);
        Q_UNUSED(available);
    }
    // Each changed state key maps to {"old", "new"} (either absent when there is none); a rename
    // maps "humanReadableName" to the new name. Nothing when a cleared name leaves none at all.
    virtual void printerAttributesDidChange(GBPrinter *printer, const std::optional<QVariantMap> &changes)
    {
        Q_UNUSED(printer);
        Q_UNUSED(changes);
    }
    virtual void printerJobDidStart(GBPrinter *printer, GBPrintJob *job)
    {
        Q_UNUSED(printer);
        Q_UNUSED(job);
    }
    virtual void printerJobStateDidChange(GBPrinter *printer, GBPrintJob *job, const QVariantMap &state)
    {
        Q_UNUSED(printer);
        Q_UNUSED(job);
        Q_UNUSED(state);
    }
    virtual void printerJobDidComplete(GBPrinter *printer, GBPrintJob *job)
    {
        Q_UNUSED(printer);
        Q_UNUSED(job);
    }
};

// One physical printer as the user sees it: the print services that share one identifier, one
// of them current. It answers for the printer through the current service, submits jobs through
// it to the print job queue, relays the jobs' progress and keeps a saved state (names, identity,
// flags) that outlives its services. Main thread only.
class GBPrinter : public GBPrinterBinding,
                  public MPServiceDelegate,
                  public GBPrintJobDelegate,
                  public platform::Coding,
                  public std::enable_shared_from_this<GBPrinter>
{
public:
    using Ptr = std::shared_ptr<GBPrinter>;
    // Reads one saved-state attribute of a printer; invalid for none.
    using StateAccessor = std::function<QVariant(const GBPrinter &)>;

    // Capabilities read from the current service; each is present only when the service told it.
    struct DeviceCapabilities
    {
        std::optional<QList<GBPaper>> availablePapers;
        std::optional<QList<GBPrintPresetPtr>> supportedPresets;
        std::optional<QStringList> namesOfChangeableSettings;
        std::optional<QVariantMap> defaultSettings;
    };

    // The service becomes the first and current one; null for a null service.
    static Ptr printerWithPrintService(const GBPrintService::Ptr &service);
    explicit GBPrinter(const GBPrintService::Ptr &service);
    ~GBPrinter() override;
    GBPrinter(const GBPrinter &) = delete;
    GBPrinter &operator=(const GBPrinter &) = delete;

    // Identity: fixed when the printer is made.
    QString identifier() const { return m_identifier; }
    QString serialNumber() const { return m_serialNumber; }
    // Same object, or another printer with an equal non-null identifier.
    bool isEqual(const GBPrinter &other) const;
    size_t hash() const { return qHash(m_identifier); }

    void addDelegate(GBPrinterDelegate *delegate) { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(GBPrinterDelegate *delegate) { m_delegatesHolder.removeDelegate(delegate); }
    QList<GBPrinterDelegate *> delegates() const { return m_delegatesHolder.delegates(); }

    // Services.
    const QList<GBPrintService::Ptr> &printServices() const { return m_printServices; }
    GBPrintService::Ptr currentPrintService() const { return m_currentPrintService; }
    // Folds the service in when it belongs here; false when it belongs to another printer.
    bool addPrintService(const GBPrintService::Ptr &service);
    // False when no held service is equal to it. A held service is told it became unavailable.
    bool removePrintService(const GBPrintService::Ptr &service);
    void removeAllPrintServices();
    bool containsPrintService(const GBPrintService::Ptr &service) const;
    // The first available service of the type, else the last of that type, else null.
    GBPrintService::Ptr printServiceWithType(const QString &type) const;
    bool hasManuallyAddedServices() const;
    bool removeManuallyAddedServices();
    void setCurrentPrintService(const GBPrintService::Ptr &service);
    void updateCurrentPrintService();
    // The raster service over the printer's data stream is preferred.
    static QString defaultServiceType() { return GBPrintService::TRAKPrintServiceType; }

    // Answers of the current service; false or null without one.
    QString IPAddress() const;
    bool isAvailable() const;
    bool isReady() const;
    bool isInternetConnectionRequired() const;
    bool isNumericProgressReportingSupported() const;
    bool isPageSizeSelectionSupported() const;
    bool isAutoTraySupported() const override;
    QStringList supportedTrays() const override;
    bool isMediaMismatchSupported() const;
    bool canPrintContentOfMIMEType(const QString &MIMEType) const;
    bool supportsMultipleDocumentPrintingForMIMEType(const QString &MIMEType) const;
    QUrl smallIconURL() const;
    QUrl iconURL() const;
    // Never null: the empty constraints when the service has none.
    std::shared_ptr<GBPrintSettingsConstrains> printSettingsConstrainsForPrintInfo(const GBPrintInfo &info) override;
    std::shared_ptr<GBPrintSettingsConstrains> printModesConstrainsForPrintInfo(const GBPrintInfo &info);

    // Answers that fall back to the saved state.
    QString name() const override;
    QString bonjourName() const;
    QString makeAndModelName() const;
    QString productNumber() const;
    // The user's name, the Bonjour name, the service's own name, the saved one, in that order.
    QString humanReadableName() const override;
    QVariant canPrintDocumentsNumber() const;
    QVariant canPrintProtectedDocumentsNumber() const;
    bool canPrintDocuments() const { return canPrintDocumentsNumber().toBool(); }
    bool canPrintProtectedDocuments() const { return canPrintProtectedDocumentsNumber().toBool(); }
    bool isMonochrome() const;

    // The user's own name for the printer, kept in the saved state and the printer-state store.
    QString customHumanReadableName() const;
    void setHumanReadableName(const QString &name);

    // Capabilities, read from the current service when none are cached.
    void readDeviceCapabilities() const;
    const DeviceCapabilities &deviceCapabilities() const { return m_deviceCapabilities; }
    QList<GBPaper> papers() const override;
    QList<GBPrintPresetPtr> presets() const;
    QStringList namesOfChangeableSettings() const override;
    QVariantMap defaultSettings() const override;

    // Jobs: submitted through the current service and queued for this printer. A null answer
    // sets the error (domain "PrinterDomain", code 0) when one is asked for.
    GBPrintService::JobPtr printContent(const GBPrintService::PrintableContentPtr &content,
        const GBPrintService::PrintInfoPtr &info, platform::ErrorPtr *error = nullptr);
    GBPrintService::JobPtr printContents(const QList<GBPrintService::PrintableContentPtr> &contents,
        const GBPrintService::PrintInfoPtr &info, platform::ErrorPtr *error = nullptr);
    GBPrintService::JobPtr printPreviewJob(const GBPrintService::PreviewJobPtr &previewJob,
        const GBPrintService::PrintInfoPtr &info, platform::ErrorPtr *error = nullptr);
    // A new job made from the earlier one, queued right after it; the earlier job is cancelled
    // in every case.
    GBPrintService::JobPtr restartPrintJob(const GBPrintService::JobPtr &job, const GBPrintService::PrintInfoPtr &info,
        platform::ErrorPtr *error = nullptr);
    bool registerJob(const GBPrintService::JobPtr &job, const GBPrintService::PrintInfoPtr &info,
        platform::ErrorPtr *error = nullptr);
    bool registerJob(const GBPrintService::JobPtr &job, const std::shared_ptr<KRPrintJobQueueItem> &afterItem,
        const GBPrintService::PrintInfoPtr &info, platform::ErrorPtr *error = nullptr);
    bool isPrinting() const;
    void cancelJob();
    void resolveJobWarning();
    std::optional<quint64> numberOfQueuedJobs() const { return m_numberOfQueuedJobs; }

    // Forwarded by the queue for the printer's running job.
    void jobDidStart(GBPrintJob *job) override;
    void jobStateDidChange(GBPrintJob *job, const QVariantMap &state) override;
    void jobDidComplete(GBPrintJob *job) override;

    // Saves the state on the main thread; services resolve on the browsing thread.
    void serviceDidResolveAttributes(MPService *service) override;

    // Analytics custom variables 3 (the printer) and 2 (the print path).
    static void setupGANPrinterCustomVariables(const GBPrinter *printer);
    static void setupGANPrintPathCustomVariables(const GBPrinter *printer);

    QString attributesTimestamp() const { return m_attributesTimestamp; }
    void setupAttributesTimestamp();
    QString description() const;

    // Saved state.
    static const QString PrintersLastUsedSettingsKey; // "printers-last-used-settings"
    static const QString CustomHumanReadableNameKey; // "customHumanReadableName"
    // Adds a key; its value is read through the accessor (none for a key the printer cannot read).
    static void registerStateKey(const QString &key, StateAccessor accessor = {});
    static QSet<QString> stateKeysRegistry();
    static QSet<QString> persistentStateKeysRegistry();
    static QSet<QString> dynamicStateKeysRegistry();
    // The placeholder a merge leaves under a persistent key it has no value for; reads as none.
    static QVariant nullPlaceholder();
    // Forgets the last-used settings of every printer.
    static void resetData();

    QVariantMap savedState() const { return m_savedState; }
    void savePrinterState();
    void mergeWithSavedPrinterState(const std::optional<QVariantMap> &state);
    void setupNewPrinterState(const QVariantMap &state);
    static QVariantMap stateChangeListWithOldState(const QVariantMap &oldState, const QVariantMap &newState);
    // Nothing for a missing value or the placeholder.
    static QVariant stateValueForKey(const QString &key, const QVariantMap &state);
    // The printer's current value under each key that has one.
    QVariantMap dictionaryWithValuesForKeyPaths(const QStringList &keys) const;
    // The current value under a state key; invalid for none.
    QVariant valueForStateKey(const QString &key) const;

    // Last-used settings, per printer name and preset category.
    void savePrintInfoAsLastUsed(const GBPrintInfo &info);
    GBPrintInfo::Ptr lastUsedPrintInfoForCategory(const QString &category) const;
    void mergePrintInfoWithLastUsed(GBPrintInfo &info);

    QString archiveClassName() const override { return QStringLiteral("GBPrinter"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    // A printer with the archived state and identity and no services.
    static Ptr decode(platform::KeyedUnarchiver &coder);

private:
    struct Archived
    {
    };
    explicit GBPrinter(Archived);

    void appendService(const GBPrintService::Ptr &service);
    void dropService(const GBPrintService::Ptr &service);
    void notifyDidBecomeAvailable();
    void notifyAttributesDidChange(const std::optional<QVariantMap> &changes);
    // While the state is refreshed the printer tells only what it knows now, so values that only
    // the saved state still holds are dropped (the persistent names are kept by the refresh itself).
    QVariant savedValue(const QString &key) const
    {
        return m_refreshingState ? QVariant() : stateValueForKey(key, m_savedState);
    }
    QString lastUsedSettingsKey(const QString &category) const;
    GBPrintService::JobPtr registerSubmitted(
        const GBPrintService::JobPtr &job, const GBPrintService::PrintInfoPtr &info, platform::ErrorPtr *error);

    GBPrintService::Ptr m_currentPrintService;
    QList<GBPrintService::Ptr> m_printServices;
    QString m_serialNumber;
    mutable DeviceCapabilities m_deviceCapabilities;
    GBDelegateMultiplexer<GBPrinterDelegate> m_delegatesHolder;
    std::optional<quint64> m_numberOfQueuedJobs;
    QString m_attributesTimestamp;
    // Reading the user's name may copy it in from the printer-state store.
    mutable QVariantMap m_savedState;
    QString m_identifier;
    bool m_refreshingState = false;
};
