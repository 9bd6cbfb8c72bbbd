/*
 * Holds what one print needs and what is known of its progress, and passes that progress to a
 * delegate that understands prints. Getters and setters take m_mutex for one field at a time. The
 * notify methods do not hold it, so a delegate may call the getters from its callback; a delegate
 * of another kind is skipped.
 */
#include "KRMSVPrintRequest.h"

std::shared_ptr<KRMSVPrintRequest> KRMSVPrintRequest::requestWithService(
    const std::shared_ptr<OVService> &service, const QList<std::shared_ptr<OVPrintableContent>> &printableContent)
{
    if (printableContent.isEmpty())
        return nullptr;
    return std::make_shared<KRMSVPrintRequest>(service, printableContent);
}

// The base is initialised before the members, so the user is read before std::move empties the
// service pointer. A null service gives a null user.
KRMSVPrintRequest::KRMSVPrintRequest(
    std::shared_ptr<OVService> service, QList<std::shared_ptr<OVPrintableContent>> printableContent)
    : KRMSVRequest(service ? service->user() : nullptr)
    , m_service(std::move(service))
    , m_printableContent(std::move(printableContent))
{ }

qint32 KRMSVPrintRequest::status() const
{
    QMutexLocker lock(&m_mutex);
    return m_status;
}

void KRMSVPrintRequest::setStatus(qint32 status)
{
    QMutexLocker lock(&m_mutex);
    m_status = status;
}

qint32 KRMSVPrintRequest::disclaimer() const
{
    QMutexLocker lock(&m_mutex);
    return m_disclaimer;
}

void KRMSVPrintRequest::setDisclaimer(qint32 disclaimer)
{
    QMutexLocker lock(&m_mutex);
    m_disclaimer = disclaimer;
}

std::shared_ptr<OVJob> KRMSVPrintRequest::job() const
{
    QMutexLocker lock(&m_mutex);
    return m_job;
}

void KRMSVPrintRequest::setJob(const std::shared_ptr<OVJob> &job)
{
    QMutexLocker lock(&m_mutex);
    m_job = job;
}

std::optional<qint64> KRMSVPrintRequest::uploadedBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_uploadedBytes;
}

void KRMSVPrintRequest::setUploadedBytes(std::optional<qint64> bytes)
{
    QMutexLocker lock(&m_mutex);
    m_uploadedBytes = bytes;
}

std::optional<qint64> KRMSVPrintRequest::uploadedPercent() const
{
    QMutexLocker lock(&m_mutex);
    return m_uploadedPercent;
}

// Percent and bytes are stored under separate locks, so a reader can catch a new percent beside
// the old byte count.
void KRMSVPrintRequest::setUploadedPercent(std::optional<qint64> percent)
{
    QMutexLocker lock(&m_mutex);
    m_uploadedPercent = percent;
}

void KRMSVPrintRequest::notifyDelegateDidUpdateStatus(qint32 status)
{
    // The status travels in the lambda, so the delegate hears the reported step even if m_status
    // has moved on.
    performDelegateInvocation([this, status](KRMSVRequestDelegate *delegate) {
        if (auto *printDelegate = dynamic_cast<KRMSVPrintRequestDelegate *>(delegate))
            printDelegate->MSVPrintRequestDidUpdateStatus(this, status);
    });
}

void KRMSVPrintRequest::notifyDelegateDidUploadBytes(qint64 bytes, qint64 percent)
{
    performDelegateInvocation([this, bytes, percent](KRMSVRequestDelegate *delegate) {
        if (auto *printDelegate = dynamic_cast<KRMSVPrintRequestDelegate *>(delegate))
            printDelegate->MSVPrintRequestDidUploadBytes(this, bytes, percent);
    });
}
