#pragma once

#include "OVPrintDelegate.h"
#include "OV_HttpConnection.h"
#include "PrintArguments.h"

#include "platform/OperationQueue.h"
#include "platform/Scheduler.h"

#include <QtCore/QMutex>

#include <utility>

namespace platform {
class RunLoop;
}

// One print to a location: creates the job, uploads its files several at a time while it reports
// the progress every 0.3 s, closes the job and reports one outcome. Runs on the print queue.
class MSVPrintTask : public Task, public HttpConnectionProtocol
{
public:
    static constexpr std::chrono::milliseconds ProgressInterval { 300 };
    static constexpr std::chrono::milliseconds CancelCheckInterval { 500 };

    ~MSVPrintTask() override;

    PrintArguments *args() const { return dynamic_cast<PrintArguments *>(arguments().get()); }
    // Read by cancellations from other threads.
    OVJobPtr job() const;
    void setJob(const OVJobPtr &job);
    const OVPrintDelegatePtr &delegate() const { return m_delegate; }
    void setDelegate(const OVPrintDelegatePtr &delegate) { m_delegate = delegate; }
    bool uploadIsRunning() const { return m_uploadIsRunning.load(); }
    qint32 numberOfFilesToUpload() const { return m_numberOfFilesToUpload; }

    void onStartingTask() override;
    bool onMain() override;
    void onCancelingTask() override;
    void totalBytesUploaded(quint64 bytes, const QString &fileId, const QString &name) override;

    // The percentage and the bytes sent over the job's files, each file's share counted from its
    // size and its (capped) progress.
    static std::pair<qint64, qint64> uploadProgress(const OVJobPtr &job);

private:
    bool isCancelled() const;
    void failWith(qint32 status);
    void createJob();
    void queuePendingFiles();
    bool uploadsPending() const;
    void waitForUploads();
    // Cancels the uploads without error, stops their exchanges and waits for their end.
    void stopUploads();
    void closeJob();
    void cancelJobOnService();
    void startProgressTimer();
    void stopProgressTimer();
    void progressTick();
    void tellDelegate(const std::function<void(OVPrintDelegate &)> &call);

    mutable QMutex m_jobMutex;
    OVJobPtr m_job;
    OVPrintDelegatePtr m_delegate;
    std::shared_ptr<platform::OperationQueue> m_queue;
    // Shared with the uploads: every change of the job's files and of their progress, and the
    // progress report's reading of them.
    std::shared_ptr<QMutex> m_uploadLock = std::make_shared<QMutex>();
    std::atomic<bool> m_uploadIsRunning { false };
    qint32 m_numberOfFilesToUpload = 0;
    platform::RunLoop *m_runLoop = nullptr;
    QMutex m_timerMutex;
    bool m_timerRunning = false;
    platform::Scheduler::TimerId m_timerId = 0;
    // Once the print was reported complete, a late cancellation reports nothing more.
    std::atomic<bool> m_completeReported { false };
};
