#pragma once

#include "KRMSVOperation.h"

#include "OVSearchDelegate.h"

class KRMSVDirectoriesFindRequest;
class KRMSVJobsFindRequest;
class KRMSVServiceFindRequest;

// Serves service-, directories- and jobs-find requests of one user together, with one SDK sync or,
// when a single service's directory is already cached, one service fetch.
class KRMSVFindOperation : public KRMSVOperation, public OVSearchDelegate, public OVSyncDelegate
{
public:
    using KRMSVOperation::KRMSVOperation;
    static bool canHandleMSVRequest(const KRMSVRequest &request);

    QList<std::shared_ptr<KRMSVServiceFindRequest>> serviceFindRequests() const;
    QList<std::shared_ptr<KRMSVDirectoriesFindRequest>> directoriesFindRequests() const;
    QList<std::shared_ptr<KRMSVJobsFindRequest>> jobsFindRequests() const;
    // The SDK call chosen at start.
    bool isSearching() const;
    bool isSynching() const;

    void syncComplete(const std::shared_ptr<OVUser> &user, const QList<std::shared_ptr<OVJob>> &jobs,
        const QList<std::shared_ptr<OVDirectory>> &directories, const QList<std::shared_ptr<OVService>> &services,
        const QList<std::shared_ptr<OVService>> &accelerators) override;
    void syncDidFail(
        const std::shared_ptr<OVUser> &user, qint32 syncErrorEnum, const QString &errorDescription) override;
    void serviceFetchComplete(const std::shared_ptr<OVUser> &user, const std::shared_ptr<OVService> &service) override;
    void serviceFetchDidFail(
        const std::shared_ptr<OVUser> &user, qint32 serviceFetchErrorEnum, const QString &errorDescription) override;

protected:
    bool handlesRequest(const KRMSVRequest &request) const override { return canHandleMSVRequest(request); }
    void onStart() override;
    void onCancel() override;

private:
    // The services of the service-find requests, each once, in order of arrival.
    QList<std::shared_ptr<OVService>> distinctServices() const;
    void failServiceFind(const std::shared_ptr<KRMSVServiceFindRequest> &request);

    bool m_searching = false;
    bool m_synching = false;
};
