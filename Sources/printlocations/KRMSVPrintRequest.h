#pragma once

#include "KRMSVRequest.h"

#include "OVJob.h"
#include "OVPrintableContent.h"
#include "OVService.h"

#include <QtCore/QList>
#include <QtCore/QMutex>

#include <optional>

class KRMSVPrintRequest;

// A print requester also hears of the print's steps and upload progress, on its thread.
class KRMSVPrintRequestDelegate : public KRMSVRequestDelegate
{
public:
    // status: the SDK's print status (1 job created, 3 files uploaded, 4 job closed).
    virtual void MSVPrintRequestDidUpdateStatus(KRMSVPrintRequest *request, qint32 status)
    {
        Q_UNUSED(request);
        Q_UNUSED(status);
    }
    virtual void MSVPrintRequestDidUploadBytes(KRMSVPrintRequest *request, qint64 bytes, qint64 percent)
    {
        Q_UNUSED(request);
        Q_UNUSED(bytes);
        Q_UNUSED(percent);
    }
};

// Prints contents at one print location; finishes with no response object. The user is the
// service's.
class KRMSVPrintRequest : public KRMSVRequest
{
public:
    // Null for an empty content list.
    static std::shared_ptr<KRMSVPrintRequest> requestWithService(
        const std::shared_ptr<OVService> &service, const QList<std::shared_ptr<OVPrintableContent>> &printableContent);
    KRMSVPrintRequest(std::shared_ptr<OVService> service, QList<std::shared_ptr<OVPrintableContent>> printableContent);

    const std::shared_ptr<OVService> &service() const { return m_service; }
    const QList<std::shared_ptr<OVPrintableContent>> &printableContent() const { return m_printableContent; }

    // The last SDK print status; 0 before the first.
    qint32 status() const;
    void setStatus(qint32 status);
    // The disclaimer acceptance handed to the SDK (1 accepted).
    qint32 disclaimer() const;
    void setDisclaimer(qint32 disclaimer);
    // Set once the SDK created the job.
    std::shared_ptr<OVJob> job() const;
    void setJob(const std::shared_ptr<OVJob> &job);
    std::optional<qint64> uploadedBytes() const;
    void setUploadedBytes(std::optional<qint64> bytes);
    std::optional<qint64> uploadedPercent() const;
    void setUploadedPercent(std::optional<qint64> percent);

    void notifyDelegateDidUpdateStatus(qint32 status);
    void notifyDelegateDidUploadBytes(qint64 bytes, qint64 percent);

private:
    std::shared_ptr<OVService> m_service;
    QList<std::shared_ptr<OVPrintableContent>> m_printableContent;
    // Written on the SDK's callback thread, read by the requester.
    mutable QMutex m_mutex;
    qint32 m_status = 0;
    qint32 m_disclaimer = 0;
    std::shared_ptr<OVJob> m_job;
    std::optional<qint64> m_uploadedBytes;
    std::optional<qint64> m_uploadedPercent;
};
