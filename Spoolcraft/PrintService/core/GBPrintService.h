#pragma once

#include "GBPaper.h"
#include "GBPrintPreset.h"
#include "GBPrintSettingsConstrains.h"
#include "MPServiceBase.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

class GBImagePrintableContent;
class GBPrintInfo;
class GBPrintJob;
class GBPrintableContentProtocol;
class KRPrintServiceOwner;
class MPPreviewJobBase;

// One way of reaching one printer: announced on the network, added by address, in the cloud or
// at a print location. A printer is the set of print services that share one identifier.
class GBPrintService : public MPServiceBase
{
public:
    // Type keys, one per transport; the printer prefers the raster one.
    static inline const QString TRAKPrintServiceType = QStringLiteral("TRAKPrintServiceType");
    static inline const QString GBCPPrintServiceType = QStringLiteral("GBCPPrintServiceType");
    static inline const QString MSRPrintServiceType = QStringLiteral("MSRPrintServiceType");

    using Ptr = std::shared_ptr<GBPrintService>;
    using PrintableContentPtr = std::shared_ptr<GBPrintableContentProtocol>;
    using PrintInfoPtr = std::shared_ptr<GBPrintInfo>;
    using JobPtr = std::shared_ptr<GBPrintJob>;
    using PreviewJobPtr = std::shared_ptr<MPPreviewJobBase>;

    // Set by the browser that resolves the service when an extended resolve is asked for.
    bool isExtendedResolving() const { return m_extendedResolving; }
    void setExtendedResolving(bool extended) { m_extendedResolving = extended; }

    // Free-form data that browsers and the services storage attach to the service.
    virtual QVariantMap &searchInfo() = 0;
    // The record of the browser that found the service.
    virtual std::shared_ptr<KRPrintServiceOwner> owner() const = 0;
    virtual bool isResolved() const { return false; }
    virtual bool isAddedManually() const { return false; }

    // Null for the base.
    virtual QString printServiceType() const { return {}; }

    // Each makes a job, registers it with the service and answers it without starting it; null
    // when the service made no job.
    virtual JobPtr submitJobWithPrintableContent(const PrintableContentPtr &content, const PrintInfoPtr &info) = 0;
    virtual JobPtr submitJobWithPrintableContents(const QList<PrintableContentPtr> &contents, const PrintInfoPtr &info)
        = 0;
    virtual JobPtr submitJobForPreviewJob(const PreviewJobPtr &previewJob, const PrintInfoPtr &info) = 0;
    virtual JobPtr submitJobWithPrintJob(const JobPtr &job, const PrintInfoPtr &info) = 0;
    virtual PreviewJobPtr previewJobWithMIMEType(const QString &MIMEType) = 0;
    // Starts a job this service made and answers true; any other job is left alone (false).
    virtual bool startJob(const JobPtr &job) = 0;

    virtual bool isNumericProgressReportingSupported() const { return false; }
    virtual bool isMonochrome() const { return false; }
    virtual bool isPageSizeSelectionSupported() const { return false; }
    virtual bool canPrintProtectedDocuments() const { return true; }
    virtual bool canPrintDocuments() const { return true; }
    virtual bool canPrintContentOfMIMEType(const QString &MIMEType) const
    {
        Q_UNUSED(MIMEType);
        return false;
    }
    virtual bool supportsMultipleDocumentPrintingForMIMEType(const QString &MIMEType) const
    {
        Q_UNUSED(MIMEType);
        return false;
    }

    // Identity and names; null for the base.
    QString identifier() const override { return {}; }
    virtual QString smallIconPath() const { return {}; }
    virtual QString iconPath() const { return {}; }
    virtual QString humanReadableName() const { return {}; }
    virtual QString makeAndModelName() const { return {}; }
    virtual QString productNumber() const { return {}; }
    virtual QString IPAddress() const { return {}; }
    virtual QString bonjourName() const { return {}; }
    virtual QString serialNumber() const { return {}; }
    // The key the services storage and the favourites keep the service under: "<identifier>_<type>",
    // null when either is null.
    virtual QString storageIdentifier() const;

    virtual bool isAvailable() const { return true; }
    virtual bool isReady() const { return isAvailable(); }
    virtual bool isInternetConnectionRequired() const { return false; }
    // The service left discovery; its running jobs must fail.
    virtual void printServiceBecameUnavailable() { }

    // Capabilities.
    virtual QList<GBPrintPresetPtr> supportedPresets() = 0;
    // Nothing while the service cannot tell.
    virtual std::optional<QList<GBPaper>> availablePapers() = 0;
    virtual std::optional<QStringList> namesOfChangeableSettings() const = 0;
    virtual std::optional<QVariantMap> defaultSettings() const = 0;
    virtual bool isAutoTraySupported() const = 0;
    virtual std::optional<QStringList> supportedTrays() const = 0;
    virtual bool isMediaMismatchSupported() const = 0;
    virtual std::shared_ptr<GBPrintSettingsConstrains> printSettingsConstrainsForPrintInfo(const GBPrintInfo &info)
    {
        Q_UNUSED(info);
        return nullptr;
    }
    virtual std::shared_ptr<GBPrintSettingsConstrains> printModesConstrainsForPrintInfo(const GBPrintInfo &info)
    {
        Q_UNUSED(info);
        return nullptr;
    }

    // Equal when the same object, or when the other service is of this service's class (or
    // derived from it) with an equal non-null identifier and an equal type key. Not symmetric
    // between a class and its subclass: the receiver's class decides. A class with its own
    // identity (a cloud printer's ID) overrides it, so every comparison through a base
    // reference follows that rule.
    virtual bool isEqual(const GBPrintService &other) const;

    virtual QString description() const;

protected:
    // Whether the other service is of this service's class or one derived from it. Every class
    // that refines identity overrides it: return dynamic_cast<const OwnClass *>(&other) != nullptr.
    virtual bool isKindOfClassOf(const GBPrintService &other) const
    {
        Q_UNUSED(other);
        return true;
    }

private:
    bool m_extendedResolving = false;
};
