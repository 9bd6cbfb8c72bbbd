#pragma once

#include "KRMSVOperation.h"

#include "OVPrintDelegate.h"

// Serves job-fetch requests for one job with one SDK fetch; requests for an equal job join it.
class KRMSVJobFetchOperation : public KRMSVOperation, public OVPrintDelegate
{
public:
    using KRMSVOperation::KRMSVOperation;
    static bool canHandleMSVRequest(const KRMSVRequest &request);
    bool canAppendRequest(const KRMSVRequest &request) const override;

    // Cancelled while the SDK still fetches: the answer is awaited and dropped.
    bool isPendingRelease() const;

    void jobFetchComplete(const std::shared_ptr<OVJob> &job) override;
    void jobFetchDidFail(const std::shared_ptr<OVJob> &job, qint32 errorEnum, const QString &errorDescription) override;

protected:
    bool handlesRequest(const KRMSVRequest &request) const override { return canHandleMSVRequest(request); }
    void onStart() override;
    void onCancel() override;

private:
    // Equal jobs: the same object or the same non-empty job ID.
    static bool sameJob(const std::shared_ptr<OVJob> &a, const std::shared_ptr<OVJob> &b);
    // True when the answer belonged to a cancelled fetch (and was dropped).
    bool dropPendingRelease();

    bool m_pendingRelease = false;
    std::shared_ptr<KRMSVOperation> m_pendingSelf;
};
