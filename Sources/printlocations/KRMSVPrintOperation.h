#pragma once

#include "KRMSVOperation.h"

#include "OVPrintDelegate.h"

// Serves one print request with an SDK print. A cancel waits for the SDK's answer to its own
// cancel, holding the user's queue until then.
class KRMSVPrintOperation : public KRMSVOperation, public OVPrintDelegate
{
public:
    using KRMSVOperation::KRMSVOperation;
    static bool canHandleMSVRequest(const KRMSVRequest &request);
    bool canAppendRequest(const KRMSVRequest &request) const override;

    std::shared_ptr<OVJob> job() const;
    bool isWaitingForJob() const;
    bool isWaitingForError() const;

    void printStatusUpdate(const std::shared_ptr<OVJob> &job, qint32 statusEnum) override;
    void printUploadProgress(const std::shared_ptr<OVJob> &job, qint64 totalPercent, qint64 totalBytes) override;
    void printComplete(const std::shared_ptr<OVJob> &job) override;
    void printDidFail(const std::shared_ptr<OVJob> &job, qint32 errorEnum, const QString &errorDescription) override;

protected:
    bool handlesRequest(const KRMSVRequest &request) const override { return canHandleMSVRequest(request); }
    void onStart() override;
    void onCancel() override;

private:
    std::shared_ptr<OVJob> m_job;
    bool m_waitingForJob = false;
    bool m_waitingForError = false;
};
