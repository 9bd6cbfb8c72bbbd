#pragma once

#include "platform/Error.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

class GBDocument;
class GBPrintableContentProtocol;
class GBPrintInfo;
class GBPrintJob;

// A job's listener. Every callback is optional and comes on the main thread, in the order the
// listeners were added.
class GBPrintJobDelegate
{
public:
    virtual ~GBPrintJobDelegate() = default;
    virtual void jobDidStart(GBPrintJob *job) { Q_UNUSED(job); }
    // The state is a job state dictionary (GBPrintJobState).
    virtual void jobStateDidChange(GBPrintJob *job, const QVariantMap &state)
    {
        Q_UNUSED(job);
        Q_UNUSED(state);
    }
    virtual void jobDidComplete(GBPrintJob *job) { Q_UNUSED(job); }
};

// One unit of work a print service makes from printable content and a print info. It is queued,
// started by a print service, reports states through its listeners and ends with exactly one
// jobDidComplete.
class GBPrintJob
{
public:
    virtual ~GBPrintJob() = default;

    virtual QString jobID() const = 0;
    virtual std::shared_ptr<GBPrintInfo> printInfo() const = 0;
    // The document the job prints; null when it carries several or none.
    virtual std::shared_ptr<GBDocument> jobDocument() const = 0;
    virtual QList<std::shared_ptr<GBDocument>> jobDocuments() const = 0;
    // What each document the job prints is made from, without making the documents (making an
    // image document decodes its image): for callers that need names, sizes or a count. By
    // default the contents of jobDocuments().
    virtual QList<std::shared_ptr<GBPrintableContentProtocol>> jobDocumentsContents() const;

    virtual void addDelegate(GBPrintJobDelegate *delegate) = 0;
    virtual void removeDelegate(GBPrintJobDelegate *delegate) = 0;
    virtual QList<GBPrintJobDelegate *> delegates() const = 0;

    virtual bool isPending() const = 0;
    virtual bool isHeld() const = 0;
    virtual bool isProcessing() const = 0;
    virtual bool isCompleted() const = 0;
    virtual bool isStopped() const = 0;
    virtual bool isCancelled() const = 0;
    virtual bool isAborted() const = 0;
    virtual bool isCompletedSuccessfully() const = 0;
    virtual platform::ErrorPtr jobError() const = 0;
    virtual quint64 printedPagesCount() const = 0;
    // The warning the job waits on, in job state dictionary form; nothing when there is none.
    virtual std::optional<QVariantMap> warningState() const = 0;

    // Stops the job; it reports its end through jobDidComplete, at once when it had not begun to send.
    virtual void cancel() = 0;
    // Stops rendering and sending at once.
    virtual void abort() = 0;
    // Acts on the user's answer to the pending warning.
    virtual void resolveWarning() = 0;

    // A job sent to a print location; that path's job class answers true.
    virtual bool isMSVPrintJob() const { return false; }

    virtual QString historyJobID() const { return m_historyJobID; }
    void setHistoryJobID(const QString &jobID) { m_historyJobID = jobID; }

    bool shouldIgnoreSettingsMismatch() const { return m_shouldIgnoreSettingsMismatch; }
    // A job kind may add effects (the raster job resumes after a settings mismatch).
    virtual void setShouldIgnoreSettingsMismatch(bool ignore) { m_shouldIgnoreSettingsMismatch = ignore; }

private:
    QString m_historyJobID;
    bool m_shouldIgnoreSettingsMismatch = false;
};
