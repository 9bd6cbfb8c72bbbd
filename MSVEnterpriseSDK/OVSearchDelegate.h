#pragma once

#include "OVDirectory.h"
#include "OVJob.h"
#include "OVService.h"

// Told of the outcome of searches and service fetches, on the main thread. Every method is
// optional.
class OVSearchDelegate
{
public:
    virtual ~OVSearchDelegate() = default;
    virtual void searchComplete(
        const OVUserPtr &user, const QList<OVServicePtr> &services, const QList<OVServicePtr> &acceleratedServices)
    {
        Q_UNUSED(user);
        Q_UNUSED(services);
        Q_UNUSED(acceleratedServices);
    }
    virtual void searchDidFail(const OVUserPtr &user, qint32 searchFailedErrorEnum, const QString &errorDescription)
    {
        Q_UNUSED(user);
        Q_UNUSED(searchFailedErrorEnum);
        Q_UNUSED(errorDescription);
    }
    virtual void serviceFetchComplete(const OVUserPtr &user, const OVServicePtr &service)
    {
        Q_UNUSED(user);
        Q_UNUSED(service);
    }
    virtual void serviceFetchDidFail(
        const OVUserPtr &user, qint32 serviceFetchErrorEnum, const QString &errorDescription)
    {
        Q_UNUSED(user);
        Q_UNUSED(serviceFetchErrorEnum);
        Q_UNUSED(errorDescription);
    }
};

// Told of the outcome of a sync, on the main thread. Every method is optional.
class OVSyncDelegate
{
public:
    virtual ~OVSyncDelegate() = default;
    virtual void syncComplete(const OVUserPtr &user, const QList<OVJobPtr> &jobs,
        const QList<OVDirectoryPtr> &directories, const QList<OVServicePtr> &services,
        const QList<OVServicePtr> &accelerators)
    {
        Q_UNUSED(user);
        Q_UNUSED(jobs);
        Q_UNUSED(directories);
        Q_UNUSED(services);
        Q_UNUSED(accelerators);
    }
    virtual void syncDidFail(const OVUserPtr &user, qint32 syncErrorEnum, const QString &errorDescription)
    {
        Q_UNUSED(user);
        Q_UNUSED(syncErrorEnum);
        Q_UNUSED(errorDescription);
    }
};

// SDK status codes of the read operations.
enum OVSearchError : qint32 {
    SearchFailed = 301,
    ServiceFetchFailed = 302,
    ServiceFetchRefused = 303,
    ServiceNotFound = 304,
    ServiceIdsMissing = 306,
    SearchPositionInvalid = 307,
    SyncFailed = 401,
    SyncCancelled = 402,
};
