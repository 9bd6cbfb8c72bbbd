/*
 * Couples the operation base class with the search delegate interface, so the object that starts
 * an SDK search is also the one its result or failure is reported to.
 */
#pragma once

#include "KRMSVOperation.h"

#include "OVSearchDelegate.h"

// Serves one search request with an SDK search; never joined by another.
class KRMSVSearchOperation : public KRMSVOperation, public OVSearchDelegate
{
public:
    using KRMSVOperation::KRMSVOperation;
    static bool canHandleMSVRequest(const KRMSVRequest &request);
    bool canAppendRequest(const KRMSVRequest &request) const override;

    void searchComplete(const std::shared_ptr<OVUser> &user, const QList<std::shared_ptr<OVService>> &services,
        const QList<std::shared_ptr<OVService>> &acceleratedServices) override;
    void searchDidFail(
        const std::shared_ptr<OVUser> &user, qint32 searchFailedErrorEnum, const QString &errorDescription) override;

protected:
    // Gives the per-object check the same answer as the static one, which needs no operation.
    bool handlesRequest(const KRMSVRequest &request) const override { return canHandleMSVRequest(request); }
    void onStart() override;
    void onCancel() override;
};
