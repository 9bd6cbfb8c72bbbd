#pragma once

#include "GBModelInfo.h"
#include "GBPrintJob.h"
#include "GBPrintService.h"

// The common implementation of every concrete print service: its jobs, creation hooks for them,
// default capabilities, the model info and the owner record.
class GBPrintServiceBase : public GBPrintService, public GBPrintJobDelegate
{
public:
    GBPrintServiceBase() = default;
    // Running jobs are cancelled.
    ~GBPrintServiceBase() override;

    bool isPrinting() const { return !m_jobs.isEmpty(); }
    bool canPrintContentOfMIMEType(const QString &MIMEType) const override;
    // The serial number, else the name.
    QString identifier() const override;
    // The model table's entry for the make and model name; null when it has none.
    std::shared_ptr<GBModelInfo> modelInfo() const;

    JobPtr submitJobWithPrintableContent(const PrintableContentPtr &content, const PrintInfoPtr &info) override;
    JobPtr submitJobWithPrintableContents(
        const QList<PrintableContentPtr> &contents, const PrintInfoPtr &info) override;
    JobPtr submitJobForPreviewJob(const PreviewJobPtr &previewJob, const PrintInfoPtr &info) override;
    JobPtr submitJobWithPrintJob(const JobPtr &job, const PrintInfoPtr &info) override;
    PreviewJobPtr previewJobWithMIMEType(const QString &MIMEType) override
    {
        Q_UNUSED(MIMEType);
        return nullptr;
    }

    // The service's jobs in order of submission; it is a listener of each.
    const QList<JobPtr> &jobs() const { return m_jobs; }
    void addJob(const JobPtr &job);
    void removeJob(const JobPtr &job);
    // Stops listening to every job and cancels those that are processing.
    void removeAllJobs();
    void jobDidComplete(GBPrintJob *job) override;

    // Every job is told it lost its service.
    void printServiceBecameUnavailable() override;

    QVariantMap &searchInfo() override { return m_searchInfo; }
    std::shared_ptr<KRPrintServiceOwner> owner() const override { return m_owner; }
    void setOwner(std::shared_ptr<KRPrintServiceOwner> owner) { m_owner = std::move(owner); }
    bool isResolved() const override { return m_resolved; }
    void setResolved(bool resolved) { m_resolved = resolved; }

    // Built anew on every call.
    QList<GBPrintPresetPtr> supportedPresets() override { return buildSupportedPresets(); }
    // Built on first call and kept; nothing built is asked for again next time.
    std::optional<QList<GBPaper>> availablePapers() override;
    std::optional<QStringList> namesOfChangeableSettings() const override { return std::nullopt; }
    std::optional<QVariantMap> defaultSettings() const override { return std::nullopt; }
    bool isAutoTraySupported() const override { return false; }
    std::optional<QStringList> supportedTrays() const override { return std::nullopt; }
    bool isMediaMismatchSupported() const override { return false; }

protected:
    // Each answers a new job, or null when the service makes none.
    virtual JobPtr newJobWithPreviewJob(const PreviewJobPtr &previewJob, const PrintInfoPtr &info) = 0;
    virtual JobPtr newJobWithPrintableContent(const PrintableContentPtr &content, const PrintInfoPtr &info) = 0;
    virtual JobPtr newJobWithPrintableContents(const QList<PrintableContentPtr> &contents, const PrintInfoPtr &info)
        = 0;
    virtual JobPtr newJobWithPrintJob(const JobPtr &job, const PrintInfoPtr &info) = 0;

    // The default presets of every category.
    virtual QList<GBPrintPresetPtr> buildSupportedPresets();
    virtual std::optional<QList<GBPaper>> buildAvailablePapers() = 0;

private:
    JobPtr registered(JobPtr job);

    QList<JobPtr> m_jobs;
    std::optional<QList<GBPaper>> m_availablePapers;
    QVariantMap m_searchInfo;
    std::shared_ptr<KRPrintServiceOwner> m_owner;
    bool m_resolved = true;
};
