#pragma once

#include "GBHTTPRequest.h"
#include "GBHTTPResponse.h"

#include "platform/Error.h"
#include "platform/RunLoop.h"
#include "platform/URLConnection.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>

class GBRequestScheduler;

// What the scheduler tells about each request; every operation is optional.
class GBRequestSchedulerDelegate
{
public:
    virtual ~GBRequestSchedulerDelegate() = default;

    // The request is about to start; it may still be changed (headers, signing).
    virtual void requestSchedulerWillSendRequest(GBRequestScheduler *, const GBHTTPRequestPtr &) { }
    // Upload progress: the number of body bytes written so far.
    virtual void requestSchedulerDidSendBodyBytes(GBRequestScheduler *, quint64, const GBHTTPRequestPtr &) { }
    virtual void requestSchedulerDidReceiveResponse(
        GBRequestScheduler *, const GBHTTPResponsePtr &, const GBHTTPRequestPtr &)
    { }
    // True when the delegate took care of the data; otherwise it is added to the response's body.
    virtual bool requestSchedulerDidReceiveData(
        GBRequestScheduler *, const QByteArray &, const GBHTTPRequestPtr &, const GBHTTPResponsePtr &)
    {
        return false;
    }
    // The request ended; the error is null on success. An HTTP status of 400 or more is an error
    // of Error::URLDomain whose code is the status, with the server's document in the body.
    virtual void requestSchedulerDidFinishLoadingRequest(
        GBRequestScheduler *, const GBHTTPRequestPtr &, const GBHTTPResponsePtr &, const platform::ErrorPtr &)
    { }
    // Nothing is queued or running any more.
    virtual void requestSchedulerDidFinish(GBRequestScheduler *) { }
};

// One running request.
class GBSchedulerQueueEntry
{
public:
    std::unique_ptr<platform::URLConnection> connection;
    GBHTTPRequestPtr request;
    GBHTTPResponsePtr response;
};

using GBSchedulerQueueEntryPtr = std::shared_ptr<GBSchedulerQueueEntry>;

// Runs HTTP requests first in, first out, at most a fixed number at once, and reports each
// request's progress to one delegate on the run loop its connections are scheduled on. Not
// thread-safe: create, feed and destroy it on one thread. The delegate may destroy the scheduler
// from inside any of its calls.
class GBRequestScheduler : private platform::URLConnectionDelegate
{
public:
    static constexpr quint64 DefaultMaxActiveRequestCount = 5;

    GBRequestScheduler();
    // 0 gives the default of 5.
    explicit GBRequestScheduler(quint64 maxActiveRequestCount);
    ~GBRequestScheduler() override;
    GBRequestScheduler(const GBRequestScheduler &) = delete;
    GBRequestScheduler &operator=(const GBRequestScheduler &) = delete;

    // A null request is ignored.
    void scheduleRequest(const GBHTTPRequestPtr &request);
    // Drops the waiting requests and cancels the running ones without telling the delegate.
    void cancel();
    bool isLoading() const { return !m_queue.isEmpty() || !m_activeEntries.isEmpty(); }

    // Requests started from now on are served by this loop; a null mode is the default mode.
    void scheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode);
    // Clears the loop and mode only when both are the ones set.
    void unscheduleFromRunLoop(platform::RunLoop *runLoop, const QString &mode);

    GBRequestSchedulerDelegate *delegate() const { return m_delegate; }
    void setDelegate(GBRequestSchedulerDelegate *delegate) { m_delegate = delegate; }
    platform::RunLoop *runLoop() const { return m_runLoop.data(); }
    void setRunLoop(platform::RunLoop *runLoop) { m_runLoop = runLoop; }
    const QString &runLoopMode() const { return m_runLoopMode; }
    void setRunLoopMode(const QString &mode) { m_runLoopMode = mode; }
    quint64 maxAllowedConnectionCount() const { return m_maxAllowedConnectionCount; }

    const QList<GBHTTPRequestPtr> &queue() const { return m_queue; }
    const QList<GBSchedulerQueueEntryPtr> &activeEntries() const { return m_activeEntries; }

protected:
    void processRequestsIfNeeded();
    GBSchedulerQueueEntryPtr schedulerEntryForConnection(platform::URLConnection *connection) const;

private:
    using Alive = std::weak_ptr<bool>;

    // Offers the shared credential storage's default credential for the server's protection
    // space, once; without one, or after it was refused, the request goes on without.
    void connectionDidReceiveAuthenticationChallenge(
        platform::URLConnection *, platform::URLAuthenticationChallenge &challenge) override;
    void connectionDidReceiveResponse(platform::URLConnection *, const platform::HTTPURLResponsePtr &) override;
    void connectionDidSendBodyData(platform::URLConnection *, qint64, qint64, qint64) override;
    void connectionDidReceiveData(platform::URLConnection *, const QByteArray &) override;
    void connectionDidFinishLoading(platform::URLConnection *) override;
    void connectionDidFailWithError(platform::URLConnection *, const platform::ErrorPtr &) override;

    void removeEntry(const GBSchedulerQueueEntryPtr &entry);

    // Each answers false when the scheduler was destroyed during the delegate's call.
    bool notifyDelegateWillSendRequestForEntry(const GBSchedulerQueueEntryPtr &entry);
    bool notifyDelegateDidSendBodyBytes(quint64 count, const GBSchedulerQueueEntryPtr &entry);
    bool notifyDelegateDidReceiveResponseForEntry(const GBSchedulerQueueEntryPtr &entry);
    bool notifyDelegateDidReceiveData(const QByteArray &data, const GBSchedulerQueueEntryPtr &entry, bool *handled);
    bool notifyDelegateDidFinishLoadingRequestForEntry(
        const GBSchedulerQueueEntryPtr &entry, const platform::ErrorPtr &error);
    bool notifyDelegateDidFinish();

    QList<GBHTTPRequestPtr> m_queue;
    QList<GBSchedulerQueueEntryPtr> m_activeEntries;
    GBRequestSchedulerDelegate *m_delegate = nullptr;
    QPointer<platform::RunLoop> m_runLoop;
    QString m_runLoopMode;
    quint64 m_maxAllowedConnectionCount;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
