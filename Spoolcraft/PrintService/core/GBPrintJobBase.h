#pragma once

#include "GBPrintJob.h"

#include "foundation/GBDelegateMultiplexer.h"

// The base every print path's job derives from: the print info, a job ID and the listeners.
class GBPrintJobBase : public GBPrintJob
{
public:
    // A job with a new upper-case UUID and no print info.
    GBPrintJobBase();
    // Only with a print info: a null one gives no job (see create).
    explicit GBPrintJobBase(std::shared_ptr<GBPrintInfo> printInfo);

    // Null for a null print info.
    template <class Job, class... Args>
    static std::shared_ptr<Job> create(std::shared_ptr<GBPrintInfo> printInfo, Args &&...args)
    {
        if (!printInfo)
            return nullptr;
        return std::make_shared<Job>(std::move(printInfo), std::forward<Args>(args)...);
    }

    QString jobID() const override { return m_jobID; }
    std::shared_ptr<GBPrintInfo> printInfo() const override { return m_printInfo; }
    QString historyJobID() const override { return m_jobID; }
    // The job's document, when it has one.
    QList<std::shared_ptr<GBDocument>> jobDocuments() const override;

    void addDelegate(GBPrintJobDelegate *delegate) override { m_delegateHolder.addDelegate(delegate); }
    void removeDelegate(GBPrintJobDelegate *delegate) override { m_delegateHolder.removeDelegate(delegate); }
    void removeAllDelegates() { m_delegateHolder.removeAllDelegates(); }
    QList<GBPrintJobDelegate *> delegates() const override { return m_delegateHolder.delegates(); }

    std::optional<QVariantMap> warningState() const override { return std::nullopt; }

    void notifyJobStarted();
    void notifyJobStateChanged(const QVariantMap &state);
    void notifyJobCompleted();

    // The print service was lost; a job kind that can lose its service overrides this.
    virtual void handleServiceError() { }

    // A lost connection to the printer: domain NSPOSIXErrorDomain, code 32.
    static platform::ErrorPtr formatJobError();

private:
    GBDelegateMultiplexer<GBPrintJobDelegate> m_delegateHolder;
    std::shared_ptr<GBPrintInfo> m_printInfo;
    QString m_jobID;
};
