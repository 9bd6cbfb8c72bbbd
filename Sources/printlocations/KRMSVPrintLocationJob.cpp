/*
 * Takes a print from its documents to a job-history record. The constructor wraps the uploadable
 * documents, submit() waits for image files, and submitPrintRequest() sends everything as one
 * request. Status callbacks then supply the SDK job and lead to completion, or first to repeated
 * fetches while a release code is missing. Completion, failure and cancelling all set m_ended,
 * which later callbacks check before acting, and call invalidate(), which drops the documents and
 * any delayed calls.
 */
#include "KRMSVPrintLocationJob.h"

#include "KRAdjustedMSVDocument.h"
#include "KRMSVImageDocument.h"

#include "KRMSVPrintJobHistoryJob.h"
#include "KRPrintJobHistoryManager.h"
#include "Spoolcraft/PrintService/core/GBDocument.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "foundation/NumberExtension.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

namespace {

// These are compared with the SDK job's own statusCode(). The status passed to
// MSVPrintRequestDidUpdateStatus() arrives separately and is tested there by number.
constexpr qint32 MSVJobStatusProcessing = 1;
constexpr qint32 MSVJobStatusUploaded = 3;
constexpr qint32 MSVJobStatusCompleted = 4;
constexpr qint32 MSVJobStatusCancelled = 10;
constexpr qint32 MSVJobStatusAborted = 12;
constexpr qint32 MSVReleaseByCode = 1;

QString lastPathComponent(const QString &path)
{
    return path.section(QLatin1Char('/'), -1);
}

// The text after the last dot: "archive.tar.gz" gives "gz". A name without a dot, or with its only
// dot in front such as ".profile", has no extension.
QString pathExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : fileName.mid(dot + 1);
}

} // namespace

KRMSVPrintLocationJob::KRMSVPrintLocationJob(std::shared_ptr<GBPrintInfo> printInfo,
    KRMSVPrintService::Ptr printService, QList<std::shared_ptr<GBDocument>> documents)
    : GBPrintJobBase(std::move(printInfo))
    , m_printService(printService)
    , m_jobDocuments(std::move(documents))
{
    if (printService)
        printService->actForCurrentUser();
    const auto service = printService ? printService->service() : nullptr;
    const auto user = service ? service->user() : nullptr;
    // Public users (and anonymous ones) get percent-encoded file names, enterprise users plain ones.
    const bool encoding = !user || user->accountType() == OVUser::PublicAccount;
    // Documents of other types get no wrapper and so are not part of the upload, though they stay
    // in m_jobDocuments.
    for (const auto &document : std::as_const(m_jobDocuments))
        if (auto upload = std::dynamic_pointer_cast<KRMSVDocument>(document))
            m_adjustedDocuments.append(std::make_shared<KRAdjustedMSVDocument>(upload, encoding));
    if (m_adjustedDocuments.size() > 1) {
        for (const auto &wrapper : std::as_const(m_adjustedDocuments)) {
            // Each wrapper gets the list without itself: of three documents, each knows the other
            // two. A lone document is given no siblings.
            QList<std::shared_ptr<KRAdjustedMSVDocument>> siblings = m_adjustedDocuments;
            siblings.removeOne(wrapper);
            wrapper->setSiblingMSVDocuments(siblings);
        }
    }
}

KRMSVPrintLocationJob::~KRMSVPrintLocationJob()
{
    KRMSVServiceManager::cancelRequestsForDelegate(this);
    invalidate();
}

void KRMSVPrintLocationJob::setFetchRequest(const std::shared_ptr<KRMSVJobFetchRequest> &request)
{
    if (m_fetchRequest == request)
        return;
    // The old request is detached before it is replaced, so a late answer to it no longer has this
    // job as its delegate.
    if (m_fetchRequest)
        m_fetchRequest->setDelegate(nullptr);
    m_fetchRequest = request;
    if (m_fetchRequest)
        m_fetchRequest->setDelegate(this);
}

QString KRMSVPrintLocationJob::name() const
{
    return printInfo() ? printInfo()->jobName() : QString();
}

std::shared_ptr<GBDocument> KRMSVPrintLocationJob::jobDocument() const
{
    // Null for several documents, and also once the job has ended, because invalidate() empties
    // the list.
    return m_jobDocuments.size() == 1 ? m_jobDocuments.constFirst() : nullptr;
}

QString KRMSVPrintLocationJob::historyJobID() const
{
    return m_historyJobID.isEmpty() ? GBPrintJobBase::historyJobID() : m_historyJobID;
}

bool KRMSVPrintLocationJob::isProcessing() const
{
    return m_job && (m_job->statusCode() == MSVJobStatusProcessing || m_job->statusCode() == MSVJobStatusUploaded);
}

bool KRMSVPrintLocationJob::isCompleted() const
{
    // A job completed with its record is done even when the SDK job's own status lags behind.
    return m_completedSuccessfully || isCancelled() || isAborted() || isStopped()
        || (m_job && m_job->statusCode() == MSVJobStatusCompleted);
}

bool KRMSVPrintLocationJob::isCancelled() const
{
    // A local cancel counts at once, without waiting for the SDK job's status to follow.
    return m_shouldCancel || (m_job && m_job->statusCode() == MSVJobStatusCancelled);
}

bool KRMSVPrintLocationJob::isAborted() const
{
    return m_job && m_job->statusCode() == MSVJobStatusAborted;
}

bool KRMSVPrintLocationJob::hasReleaseCode() const
{
    return m_job && m_job->releaseTypeId() == MSVReleaseByCode;
}

QString KRMSVPrintLocationJob::progressMessage() const
{
    if (m_totalBytes) {
        const double total = double(*m_totalBytes);
        // The bytes sent are worked out from the percentage: 25 percent of 2,000,000 bytes is
        // 500,000. Until a total is known, the message names the location instead.
        const double sent = total * m_totalPercent.value_or(0) / 100.0;
        return platform::localizedString(QStringLiteral("cTransferringNumberOfNumber"))
            .arg(KRExtension::fileSizeStringRepresentation(quint64(std::max(0.0, sent))),
                KRExtension::fileSizeStringRepresentation(quint64(std::max(0.0, total))));
    }
    const auto printService = m_printService.lock();
    return platform::localizedString(QStringLiteral("cSendingPrintJobLocation"))
        .arg(printService ? printService->humanReadableName() : QString());
}

void KRMSVPrintLocationJob::submit()
{
    if (m_job || m_ended || m_documentsPreparing > 0)
        return;
    m_pending = false;
    m_shouldCancel = false;
    // An image's PDF is drawn, compressed and written on the background queue, not here on the
    // interface thread; the print goes up once every file is there. Cancelling or invalidating
    // the job meanwhile drops the continuation with the timer context.
    QList<std::shared_ptr<KRMSVImageDocument>> images;
    for (const auto &document : std::as_const(m_jobDocuments))
        if (auto image = std::dynamic_pointer_cast<KRMSVImageDocument>(document))
            images.append(std::move(image));
    if (images.isEmpty()) {
        submitPrintRequest();
        return;
    }
    // The full count is set before the first preparation starts, so a continuation that ran
    // immediately could not bring it to 0 while others are outstanding. With three images it goes
    // 2, 1, 0, and only the last one submits.
    m_documentsPreparing = images.size();
    const QPointer<QObject> context = m_timerContext.get();
    for (const auto &image : std::as_const(images)) {
        image->prepareDocumentURL([this, context] {
            // The context is tested before any member is touched, since the job itself may be gone
            // by then.
            if (context && --m_documentsPreparing == 0)
                submitPrintRequest();
        });
    }
}

void KRMSVPrintLocationJob::submitPrintRequest()
{
    if (m_job || m_ended)
        return;
    QList<std::shared_ptr<OVPrintableContent>> contents;
    for (const auto &wrapper : std::as_const(m_adjustedDocuments)) {
        auto content = std::make_shared<OVPrintableContent>();
        const QUrl url = wrapper->documentURL();
        content->setFilePath(url.toLocalFile());
        const QString title = wrapper->title();
        QString fileName;
        if (!title.isEmpty()) {
            fileName = lastPathComponent(title);
            // A title ending in a slash has an empty last component, so the whole title is used
            // rather than no name.
            if (fileName.isEmpty())
                fileName = title;
        } else {
            fileName = lastPathComponent(url.path());
        }
        content->setFileName(fileName);
        content->setFileExtension(pathExtension(fileName));
        contents.append(content);
    }
    const auto printService = m_printService.lock();
    if (printService)
        printService->actForCurrentUser();
    const auto service = printService ? printService->service() : nullptr;
    auto request = KRMSVPrintRequest::requestWithService(service, contents);
    // After this block a non-null error means exactly that the print was refused: success clears
    // it, and a refusal without a reason gets a general error.
    platform::ErrorPtr refused;
    if (request) {
        request->setDisclaimer(1);
        request->setDelegate(this);
        if (KRMSVServiceManager::submitRequest(request, &refused))
            refused = nullptr;
        else if (!refused)
            refused = platform::makeError(KRMSVServiceManager::MSVSDKErrorDomain, 0);
    } else {
        refused = platform::makeError(KRMSVServiceManager::MSVSDKErrorDomain, 0);
    }
    // Even with no delay this runs after submit() has returned, and listeners hear of the start
    // before any failure. Cancelling first drops both notices.
    platform::Scheduler::current().schedule(std::chrono::milliseconds(0), m_timerContext.get(), [this, refused] {
        notifyJobStarted();
        // A print that never reached the SDK would otherwise wait for ever.
        if (refused)
            failWithError(refused);
    });
}

void KRMSVPrintLocationJob::MSVPrintRequestDidUpdateStatus(KRMSVPrintRequest *request, qint32 status)
{
    if (m_ended || !request)
        return;
    if (status == 1)
        m_job = request->job();
    // Updates are ignored until status 1 has supplied the job, and afterwards if they concern a
    // different one.
    if (!m_job || request->job() != m_job)
        return;
    if (status == 4) {
        // A job released by code is not finished for the user until the code is known, so it goes
        // on to fetching.
        if (m_job->releaseTypeId() == MSVReleaseByCode && m_job->releaseCode().isEmpty())
            fetchJobState();
        else
            didCompleteJob();
        return;
    }
    notifyJobStateChanged();
}

void KRMSVPrintLocationJob::MSVPrintRequestDidUploadBytes(KRMSVPrintRequest *request, qint64, qint64 percent)
{
    if (m_ended || !request || !m_job || request->job() != m_job)
        return;
    m_totalPercent = double(std::clamp<qint64>(percent, 0, 100));
    const auto files = m_job->files();
    if (!files.isEmpty()) {
        qint64 total = 0;
        // Missing files are skipped, and negative or unreadable sizes count as 0, so one bad entry
        // cannot lower the total.
        for (const auto &file : files)
            if (file)
                total += std::max<qint64>(0, file->fileSize().toLongLong());
        m_totalBytes = total;
    }
    notifyJobStateChanged();
}

void KRMSVPrintLocationJob::fetchJobState()
{
    if (!m_job || m_ended)
        return;
    const auto user = KRMSVServiceManager::MSRUser();
    auto request = user ? KRMSVJobFetchRequest::requestWithUser(user, m_job) : nullptr;
    platform::ErrorPtr refused;
    if (request) {
        // Stored before submission, because answers are accepted only from the request held in
        // m_fetchRequest.
        setFetchRequest(request);
        if (KRMSVServiceManager::submitRequest(request, &refused))
            return;
    }
    // The user signed out while the job waited for its code: the job went up and was closed, so
    // its record stays, but no code will come.
    const auto printService = m_printService.lock();
    registerHistoryRecord(printService && printService->service() ? printService->service()->user() : nullptr);
    failWithError(refused ? refused : platform::makeError(KRMSVServiceManager::MSVSDKErrorDomain, 0));
}

void KRMSVPrintLocationJob::scheduleFetch()
{
    // The wait begins after an answer without a code, so fetches follow one another and do not
    // overlap.
    platform::Scheduler::current().schedule(FetchInterval, m_timerContext.get(), [this] { fetchJobState(); });
}

void KRMSVPrintLocationJob::MSVRequestDidFinishWithResponse(
    KRMSVRequest *request, const std::shared_ptr<KRMSVResponse> &response)
{
    if (m_ended || !request || request != m_fetchRequest.get())
        return;
    // An answer without a job leaves the known one in place, and its code is then checked as
    // before.
    if (const auto *fetched = dynamic_cast<const KRMSVJobFetchResponse *>(response.get()); fetched && fetched->job)
        m_job = fetched->job;
    if (!m_job->releaseCode().isEmpty())
        didCompleteJob();
    else
        scheduleFetch();
}

void KRMSVPrintLocationJob::MSVRequestDidFailWithError(KRMSVRequest *request, const platform::ErrorPtr &error)
{
    if (m_ended)
        return;
    // A fetch answered after a newer one was made is not heeded.
    if (dynamic_cast<KRMSVJobFetchRequest *>(request) && request != m_fetchRequest.get())
        return;
    // A failed print request and a failed current fetch both end the job; a fetch is not retried.
    failWithError(error ? error : platform::makeError(KRMSVServiceManager::MSVSDKErrorDomain, 0));
}

void KRMSVPrintLocationJob::registerHistoryRecord(const std::shared_ptr<OVUser> &user)
{
    if (!m_job)
        return;
    auto record = std::make_shared<KRMSVPrintJobHistoryJob>(m_job, user);
    m_historyJobID = record->jobID();
    KRPrintJobHistoryManager::defaultManager().registerJob(record);
}

void KRMSVPrintLocationJob::didCompleteJob()
{
    // The record comes first so that historyJobID() already gives its ID when listeners are told.
    // The documents are dropped last, so they can still be read during that notice.
    registerHistoryRecord(KRMSVServiceManager::MSRUser());
    m_completedSuccessfully = true;
    m_ended = true;
    notifyJobCompleted();
    invalidate();
}

void KRMSVPrintLocationJob::failWithError(const platform::ErrorPtr &error)
{
    if (m_ended)
        return;
    // Setting the error is what makes isStopped(), and with it isCompleted(), true for the
    // listeners notified below.
    m_errorInfo = error;
    m_ended = true;
    KRMSVServiceManager::cancelRequestsForDelegate(this);
    notifyJobCompleted();
    invalidate();
}

void KRMSVPrintLocationJob::cancel()
{
    if (m_ended)
        return;
    KRMSVServiceManager::cancelRequestsForDelegate(this);
    m_shouldCancel = true;
    m_ended = true;
    // Unlike the other endings, this clears the documents before the notice, so listeners find
    // jobDocuments() empty. No history record is made here.
    invalidate();
    notifyJobCompleted();
}

void KRMSVPrintLocationJob::notifyJobStateChanged()
{
    QVariantMap state {
        { QStringLiteral("name"), name() },
        { QStringLiteral("progressMessage"), progressMessage() },
        { QStringLiteral("progressLevel"), progressLevel() },
        { QStringLiteral("isCompleted"), isCompleted() },
        { QStringLiteral("isCancelled"), isCancelled() },
    };
    if (m_errorInfo)
        state.insert(QStringLiteral("errorInfo"), QVariant::fromValue(m_errorInfo));
    GBPrintJobBase::notifyJobStateChanged(state);
}

void KRMSVPrintLocationJob::invalidate()
{
    m_adjustedDocuments.clear();
    m_jobDocuments.clear();
    // Goes through the setter so that the request also loses its delegate.
    setFetchRequest(nullptr);
    // Destroying the context drops the pending start notice and fetch.
    m_timerContext = std::make_unique<QObject>();
}
