#pragma once

#include "OVUser.h"

#include "platform/Error.h"
#include "platform/RunLoop.h"

#include <QtCore/QMutex>
#include <QtCore/QPointer>

#include <atomic>
#include <functional>
#include <memory>

class KRMSVRequest;

// An answer of the print-location client; the request's kind decides the subclass.
class KRMSVResponse
{
public:
    KRMSVResponse() = default;
    explicit KRMSVResponse(std::shared_ptr<OVUser> user)
        : m_user(std::move(user))
    { }
    virtual ~KRMSVResponse() = default;
    const std::shared_ptr<OVUser> &user() const { return m_user; }

private:
    std::shared_ptr<OVUser> m_user;
};

// A requester of the print-location client. Every call is optional and comes on the thread that
// submitted the request.
class KRMSVRequestDelegate
{
public:
    virtual ~KRMSVRequestDelegate() = default;
    virtual void MSVRequestDidStart(KRMSVRequest *request) { Q_UNUSED(request); }
    virtual void MSVRequestDidFinishWithResponse(KRMSVRequest *request, const std::shared_ptr<KRMSVResponse> &response)
    {
        Q_UNUSED(request);
        Q_UNUSED(response);
    }
    virtual void MSVRequestDidFailWithError(KRMSVRequest *request, const platform::ErrorPtr &error)
    {
        Q_UNUSED(request);
        Q_UNUSED(error);
    }
};

// What a caller wants from the print-location SDK. Requests are shared objects (make them with
// std::make_shared or their factories) so that a call queued to the delegate's thread can keep its
// request alive. Neither the delegate nor the delegate thread is owned.
class KRMSVRequest : public std::enable_shared_from_this<KRMSVRequest>
{
public:
    // May be null: an anonymous search.
    explicit KRMSVRequest(std::shared_ptr<OVUser> user);
    virtual ~KRMSVRequest();
    KRMSVRequest(const KRMSVRequest &) = delete;
    KRMSVRequest &operator=(const KRMSVRequest &) = delete;

    const std::shared_ptr<OVUser> &user() const { return m_user; }
    KRMSVRequestDelegate *delegate() const { return m_delegate.load(); }
    void setDelegate(KRMSVRequestDelegate *delegate) { m_delegate.store(delegate); }
    // The run loop of the thread every delegate call is delivered on; null delivers on the
    // notifying thread.
    platform::RunLoop *delegateThread() const;
    void setDelegateThread(platform::RunLoop *thread);

    // A new, empty response of the request's kind for its user on every call; null for kinds
    // that answer with none.
    virtual std::shared_ptr<KRMSVResponse> response() const { return nullptr; }

    // Called by the operation serving the request, on any thread.
    void notifyDelegateDidStart();
    void notifyDelegateDidFailWithError(const platform::ErrorPtr &error);
    void notifyDelegateDidFinishWithResponse(const std::shared_ptr<KRMSVResponse> &response);

protected:
    // Runs the call on the delegate as it is when the call runs: queued to the delegate thread
    // when there is one and it is not the current thread, else at once. A cleared delegate hears
    // nothing.
    void performDelegateInvocation(std::function<void(KRMSVRequestDelegate *)> invocation);

private:
    std::shared_ptr<OVUser> m_user;
    std::atomic<KRMSVRequestDelegate *> m_delegate { nullptr };
    mutable QMutex m_threadMutex;
    QPointer<platform::RunLoop> m_delegateThread;
};
