#pragma once

#include "KRMSVRequest.h"
#include "KRMSVServiceCache.h"

#include "platform/Error.h"
#include "platform/Operation.h"

#include <QtCore/QList>
#include <QtCore/QRecursiveMutex>

#include <atomic>
#include <functional>
#include <memory>

// One SDK call serving one request or a group of compatible ones, on its user's queue. It is
// asynchronous: it stays executing from its start until an SDK callback finishes it.
class KRMSVOperation : public platform::Operation
{
public:
    using Maker = std::function<std::shared_ptr<KRMSVOperation>(const std::shared_ptr<KRMSVRequest> &)>;
    using Handles = std::function<bool(const KRMSVRequest &)>;

    // Operation classes register from their own files; the first whose test accepts a request
    // makes its operation.
    static bool registerMSVOperationClass(Handles canHandleMSVRequest, Maker make);
    template <class T> static bool registerMSVOperationClass()
    {
        return registerMSVOperationClass([](const KRMSVRequest &request) { return T::canHandleMSVRequest(request); },
            [](const std::shared_ptr<KRMSVRequest> &request) { return std::make_shared<T>(request); });
    }
    // Null when no registered class handles the request.
    static std::shared_ptr<KRMSVOperation> MSVOperationForRequest(const std::shared_ptr<KRMSVRequest> &request);
    // "MSVSDKErrorDomain" with the SDK's number; the text, when given, as localized description.
    static platform::ErrorPtr errorWithEnum(qint32 code, const QString &description = {});

    explicit KRMSVOperation(const std::shared_ptr<KRMSVRequest> &request);
    ~KRMSVOperation() override;

    // The last request, and all of them in the order they arrived.
    std::shared_ptr<KRMSVRequest> request() const;
    QList<std::shared_ptr<KRMSVRequest>> requests() const;
    // The user of the first request.
    const std::shared_ptr<OVUser> &user() const { return m_user; }
    std::shared_ptr<KRMSVServiceCache> cache() const;
    void setCache(const std::shared_ptr<KRMSVServiceCache> &cache);

    bool isReady() const override;
    bool isAsynchronous() const override { return true; }
    void setReady(bool ready);

    // Takes the request when canAppendRequest() allows it.
    bool appendRequest(const std::shared_ptr<KRMSVRequest> &request);
    // Not executing, not cancelled, a request this class handles, of the same user; then the
    // class's own rule.
    virtual bool canAppendRequest(const KRMSVRequest &request) const;
    // The request (or every request of the delegate) leaves the operation and hears nothing more;
    // an operation left with none is cancelled.
    void cancelRequest(const std::shared_ptr<KRMSVRequest> &request);
    void cancelRequestsForDelegate(KRMSVRequestDelegate *delegate);

    // Ignored once cancelled or finished; a running operation runs onCancel(), any other finishes
    // without running.
    void cancel() override;
    // Releases the requests (their delegate threads cleared) and the cache.
    void finish();
    // Tells every request of the failure unless cancelled, then finishes.
    void finishWithError(const platform::ErrorPtr &error);

protected:
    void main() override;
    // Whether this class serves the request at all.
    virtual bool handlesRequest(const KRMSVRequest &request) const = 0;
    // The SDK call; nothing in the base.
    virtual void onStart() { }
    // Finishes in the base.
    virtual void onCancel() { finish(); }

    // The SDK keeps only a plain pointer to some delegates: the operation keeps itself alive from
    // its SDK call until the SDK answers, even when it finished (cancelled) before.
    void holdUntilSDKAnswers();
    // Drops that hold; keep the result until the callback returns.
    std::shared_ptr<KRMSVOperation> releaseSDKHold();
    // The SDK refused the call itself (a missing argument): the requests fail with
    // "MSVSDKErrorDomain" 0.
    void finishWithRefusedCall();
    // Whom the SDK's search cancel names: the user, else the anonymous user, whose searches all
    // come from this one queue. No user there would cancel every user's searches.
    static std::shared_ptr<OVUser> searchOwner(const std::shared_ptr<OVUser> &user);

    // Guards the request list and the start/cancel steps; the subclasses' state too.
    mutable QRecursiveMutex m_lock;

private:
    static bool sameUser(const std::shared_ptr<OVUser> &a, const std::shared_ptr<OVUser> &b);

    QList<std::shared_ptr<KRMSVRequest>> m_mutableRequests;
    std::shared_ptr<OVUser> m_user;
    std::shared_ptr<KRMSVServiceCache> m_cache;
    std::atomic<bool> m_ready { true };
    bool m_started = false;
    std::shared_ptr<KRMSVOperation> m_sdkHold;
};

using KRMSVOperationPtr = std::shared_ptr<KRMSVOperation>;
