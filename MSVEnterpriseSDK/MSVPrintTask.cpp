/*
 * Runs a print from start to end: it creates the job, uploads its partial files side by side,
 * waits for them, closes the job and tells the delegate of each stage. onMain drives these steps,
 * while the uploads run in a queue and report their bytes back to this task. A timer turns those
 * reports into progress messages. Three locks divide the shared state: one for the job pointer,
 * one for the files' progress and one for the timer.
 */
#include "MSVPrintTask.h"

#include "ExecutionService.h"
#include "MSVCancelPrintJobTask.h"
#include "MSVClosePrintJobTask.h"
#include "MSVContentUploadTask.h"
#include "MSVCreatePrintJobTask.h"
#include "OVConstants.h"

#include "platform/RunLoop.h"

#include <algorithm>

namespace {

bool isPartialFile(const OVFileInfoPtr &file)
{
    return file && file->status().compare(QLatin1String("PARTIAL"), Qt::CaseInsensitive) == 0;
}

} // namespace

MSVPrintTask::~MSVPrintTask()
{
    // A scheduled tick captures this task, so none may be left behind when its members go.
    stopProgressTimer();
    // Uploads still going report their progress to this task: they end before it does.
    stopUploads();
}

// Returns its own shared pointer, so the job stays alive for the caller even if setJob replaces
// it. The lock is taken while m_uploadLock or m_timerMutex is held, so neither of those may be
// acquired under it.
OVJobPtr MSVPrintTask::job() const
{
    QMutexLocker lock(&m_jobMutex);
    return m_job;
}

void MSVPrintTask::setJob(const OVJobPtr &job)
{
    QMutexLocker lock(&m_jobMutex);
    m_job = job;
}

bool MSVPrintTask::isCancelled() const
{
    return !executor() || executor()->isCancelled();
}

void MSVPrintTask::failWith(qint32 status)
{
    // The status has to be set before cancelling, because onCancelingTask reads it for the report
    // to the delegate.
    setErrorStatus(status);
    if (executor())
        executor()->cancelTaskWithError(true);
}

void MSVPrintTask::tellDelegate(const std::function<void(OVPrintDelegate &)> &call)
{
    if (!m_delegate)
        return;
    // The call captures the delegate and not the task, so it stays valid whenever it is run.
    const OVPrintDelegatePtr delegate = m_delegate;
    callTaskDelegate([delegate, call] { call(*delegate); });
}

void MSVPrintTask::onStartingTask()
{
    const PrintArguments *arguments = args();
    if (!arguments || !arguments->service())
        failWith(PrintServiceMissing);
    else if (arguments->service()->directoryId().isEmpty())
        failWith(PrintDirectoryMissing);
}

bool MSVPrintTask::onMain()
{
    // Stops here after a failed onStartingTask. The code below relies on that, since it uses the
    // arguments without a null check.
    if (isCancelled())
        return true;
    PrintArguments *arguments = args();
    if (!user() || user()->accountType() != OVUser::EnterpriseAccount) {
        // Without an enterprise account the files are numbered in list order, three files getting
        // 1, 2 and 3. This comes before createJob, whose task matches answered files to contents
        // by these IDs.
        double next = 1;
        for (const OVPrintableContentPtr &content : arguments->files())
            content->setFileId(next++);
    }
    m_queue = std::make_shared<platform::OperationQueue>();
    m_queue->setMaxConcurrentOperationCount(ExecutionService::sharedExecutionService().concurrentUploads());
    m_runLoop = platform::RunLoop::current();

    // A job set beforehand is not created again; only its files that are still partial are
    // uploaded.
    if (!job()) {
        createJob();
        if (isCancelled())
            return true;
    }
    if (isCancelled())
        return true;
    m_uploadIsRunning = true;
    startProgressTimer();
    queuePendingFiles();
    waitForUploads();
    stopProgressTimer();
    m_uploadIsRunning = false;
    if (isCancelled())
        return true;

    // The files' status decides, not the outcome of the single uploads: one file still "PARTIAL"
    // fails the print, whatever the reason.
    const OVJobPtr current = job();
    const QList<OVFileInfoPtr> files = current->files();
    if (std::any_of(files.cbegin(), files.cend(), isPartialFile)) {
        failWith(PrintUploadFailed);
        return true;
    }
    tellDelegate([current](OVPrintDelegate &delegate) { delegate.printStatusUpdate(current, PrintFilesUploaded); });
    if (isCancelled())
        return true;

    // The answer is parsed into the object that current points to, so the status tested next is
    // the one after closing.
    closeJob();
    if (current->statusCode() >= OVJob::Processing) {
        // A cancellation that came while closing is too late: the job is printing.
        m_completeReported = true;
        tellDelegate([current](OVPrintDelegate &delegate) {
            delegate.printStatusUpdate(current, PrintJobProcessing);
            delegate.printComplete(current);
        });
        return true;
    }
    // Cancelled while closing: the failure report deletes the job and tells of the cancel.
    if (!(isCancelled() && errorStatus() == PrintCancelled))
        failWith(PrintJobNotProcessing);
    return true;
}

void MSVPrintTask::createJob()
{
    auto executor = Task::taskExecutorForThisTask<MSVCreatePrintJobTask>(arguments());
    auto create = std::static_pointer_cast<MSVCreatePrintJobTask>(executor->task());
    create->setUser(user());
    // The job is read straight after this call, so start() has to return only when the request is
    // over.
    executor->start();
    const OVJobPtr created = create->job();
    setJob(created);
    if (created && !created->jobId().isEmpty()
        && (created->statusCode() == OVJob::Created || created->statusCode() == OVJob::InProgress)) {
        tellDelegate([created](OVPrintDelegate &delegate) { delegate.printStatusUpdate(created, PrintJobCreated); });
        return;
    }
    // The creating task's own error status is passed on if it set one; the general status is used
    // only for 0.
    failWith(create->errorStatus() != 0 ? create->errorStatus() : qint32(PrintJobNotCreated));
}

void MSVPrintTask::queuePendingFiles()
{
    const OVJobPtr current = job();
    QList<OVFileInfoPtr> pending;
    for (const OVFileInfoPtr &file : current->files()) {
        // A partial file without a name is not queued. It keeps its status, so onMain then ends
        // with PrintUploadFailed.
        if (isPartialFile(file) && !file->name().isEmpty())
            pending.append(file);
    }
    if (pending.isEmpty())
        return;
    current->setUploadStartedAt(platform::Scheduler::current().now());
    if (isCancelled())
        return;
    m_numberOfFilesToUpload = qint32(pending.size());
    platform::RunLoop *loop = m_runLoop;
    for (const OVFileInfoPtr &file : std::as_const(pending)) {
        auto executor = Task::taskExecutorForThisTask<MSVContentUploadTask>(arguments());
        auto *upload = static_cast<MSVContentUploadTask *>(executor->task().get());
        upload->setFile(file);
        // If no content matches, the upload task cancels itself and the file stays "PARTIAL".
        upload->setContent(args()->matchingContent(file->fileId(), file->name()));
        upload->setUser(user());
        upload->setJob(current);
        upload->setProgressUpdate(this);
        upload->setUploadLock(m_uploadLock);
        // Wakes the waiting loop as soon as an upload ends.
        executor->setCompletionBlock([loop] { loop->stop(); });
        m_queue->addOperation(executor);
    }
}

bool MSVPrintTask::uploadsPending() const
{
    // An upload is over once it has finished: the queue lets go of it a moment later, after its
    // completion has woken this loop, and nothing wakes the loop again then.
    const auto operations = m_queue->operations();
    return std::any_of(operations.cbegin(), operations.cend(),
        [](const std::shared_ptr<platform::Operation> &operation) { return !operation->isFinished(); });
}

// Waits in rounds, each ended by a finished upload or by the tick, and looks for a cancellation
// after every round. On a cancellation it returns with uploads possibly still running; stopUploads
// is what ends them.
void MSVPrintTask::waitForUploads()
{
    platform::RunLoop *loop = m_runLoop;
    while (uploadsPending()) {
        // Each round has its own flag, shared with its tick, so a late tick from an earlier round
        // cannot end this one's condition or touch a flag that is gone.
        auto woke = std::make_shared<std::atomic<bool>>(false);
        const auto tick = platform::Scheduler::current().schedule(CancelCheckInterval, loop, [woke, loop] {
            woke->store(true);
            loop->stop();
        });
        // The slice only bounds each wait; the ticks and the uploads' ends stop the loop.
        loop->runWhile([this, &woke] { return !woke->load() && uploadsPending(); }, int(CancelCheckInterval.count()));
        platform::Scheduler::current().cancel(tick);
        if (isCancelled())
            return;
    }
}

void MSVPrintTask::closeJob()
{
    auto executor = Task::taskExecutorForThisTask<MSVClosePrintJobTask>(arguments());
    auto *close = static_cast<MSVClosePrintJobTask *>(executor->task().get());
    close->setUser(user());
    close->setJob(job());
    executor->start();
}

// Deletes the job unless there is none or it is already processing. In those cases the status
// changes to PrintNothingCancelled, which onCancelingTask then reports. The uploads are stopped
// first, so that none is still sending files to the job when the deletion is requested.
void MSVPrintTask::cancelJobOnService()
{
    const OVJobPtr current = job();
    if (!current || current->statusCode() >= OVJob::Processing) {
        setErrorStatus(PrintNothingCancelled);
        return;
    }
    if (executor())
        executor()->cancelTaskWithError(true);
    // The failure is reported once the stopped uploads have ended.
    stopUploads();
    auto executor = Task::taskExecutorForThisTask<MSVCancelPrintJobTask>();
    auto *cancel = static_cast<MSVCancelPrintJobTask *>(executor->task().get());
    cancel->setUser(user());
    cancel->setJob(current);
    executor->start();
}

// Cancels every upload first and only then waits for them all. Never call this with m_uploadLock
// held: a running upload may need that lock to finish, and the wait would not end. Before onMain
// has made the queue there is nothing to stop.
void MSVPrintTask::stopUploads()
{
    if (!m_queue)
        return;
    for (const auto &operation : m_queue->operations()) {
        const auto upload = std::dynamic_pointer_cast<TaskExecutor>(operation);
        if (!upload)
            continue;
        upload->cancelTaskWithError(false);
        if (const auto connection = upload->http())
            connection->cancel();
    }
    m_queue->waitUntilAllOperationsAreFinished();
}

void MSVPrintTask::onCancelingTask()
{
    // Once completion has been reported, the delegate must not be told of a failure too.
    if (m_completeReported)
        return;
    if (errorStatus() == PrintCancelled)
        cancelJobOnService();
    const OVJobPtr current = job();
    // Read after cancelJobOnService, which may have changed it.
    const qint32 code = errorStatus();
    tellDelegate([current, code](OVPrintDelegate &delegate) {
        delegate.printDidFail(current, code, OVConstants::getOVErrorDescription(code));
    });
}

void MSVPrintTask::totalBytesUploaded(quint64 bytes, const QString &fileId, const QString &name)
{
    QMutexLocker lock(m_uploadLock.get());
    const OVJobPtr current = job();
    if (!current)
        return;
    bool numeric = false;
    const double id = fileId.toDouble(&numeric);
    const OVFileInfoPtr file
        = current->matchingFile(!fileId.isEmpty() && numeric ? std::optional<double>(id) : std::nullopt, name);
    if (!file || bytes == 0 || file->fileSize().isEmpty())
        return;
    const qint64 size = file->fileSize().toLongLong();
    // Whole percents, rounded down: 512 of 2000 bytes give 25. A size of 0 gives 0 instead of a
    // division by zero.
    file->setProgress(size > 0 ? double(qint64(bytes) * 100 / size) : 0.0);
}

// Weighs each file by its size: 1000 bytes at 50 and 3000 at 100 percent give 3500 of 4000, so 87
// percent. The bytes come from whole percents and are therefore approximate. The caller holds the
// upload lock.
std::pair<qint64, qint64> MSVPrintTask::uploadProgress(const OVJobPtr &job)
{
    qint64 sent = 0;
    qint64 total = 0;
    if (job) {
        for (const OVFileInfoPtr &file : job->files()) {
            const qint64 size = file->fileSize().toLongLong();
            sent += size * qint64(file->progress()) / 100;
            total += size;
        }
    }
    return { total > 0 ? sent * 100 / total : 0, sent };
}

void MSVPrintTask::startProgressTimer()
{
    QMutexLocker lock(&m_timerMutex);
    m_timerRunning = true;
    m_timerId = platform::Scheduler::current().schedule(ProgressInterval, m_runLoop, [this] { progressTick(); });
}

void MSVPrintTask::stopProgressTimer()
{
    // The flag and the cancel share one lock. A tick that is waiting for it then sees the flag and
    // does not schedule another; a tick that came first has stored its new ID, which is cancelled
    // here.
    QMutexLocker lock(&m_timerMutex);
    m_timerRunning = false;
    if (m_timerId)
        platform::Scheduler::current().cancel(m_timerId);
    m_timerId = 0;
}

void MSVPrintTask::progressTick()
{
    OVJobPtr current;
    OVPrintDelegatePtr delegate;
    std::shared_ptr<QMutex> uploadLock;
    {
        QMutexLocker lock(&m_timerMutex);
        if (!m_timerRunning)
            return;
        // Each schedule is renewed by the tick itself, under the lock, so that stopProgressTimer
        // sees the newest ID.
        m_timerId = platform::Scheduler::current().schedule(ProgressInterval, m_runLoop, [this] { progressTick(); });
        current = job();
        delegate = m_delegate;
        uploadLock = m_uploadLock;
    }
    // Past the timer's lock the task may be stopping: only the copies are used. The files'
    // progress is written by the uploads under their lock.
    std::pair<qint64, qint64> progress;
    {
        QMutexLocker lock(uploadLock.get());
        progress = uploadProgress(current);
    }
    // A lambda cannot capture structured bindings directly in C++17, hence the named copies in the
    // capture below.
    const auto [percent, bytes] = progress;
    if (delegate)
        callTaskDelegate([delegate, current, percent = percent, bytes = bytes] {
            delegate->printUploadProgress(current, percent, bytes);
        });
}
