#pragma once

#include "foundation/GBDelegateMultiplexer.h"
#include "platform/HTTPURLResponse.h"
#include "platform/URLRequest.h"

#include <QtCore/QList>

#include <mutex>

class KRWebURLProtocolManager;

// Told on the main thread about loads of the addresses web views decided to navigate to.
class KRWebURLProtocolManagerDelegate
{
public:
    virtual ~KRWebURLProtocolManagerDelegate() = default;
    virtual void webURLProtocolManagerWillLoadRequest(KRWebURLProtocolManager *, const platform::URLRequest &) { }
    virtual void webURLProtocolManagerDidReceiveResponse(
        KRWebURLProtocolManager *, const platform::HTTPURLResponsePtr &, const platform::URLRequest &)
    { }
};

// The one catcher of document loads in the process: whether catching is on, the pool of requests
// web views allowed as navigations (so that a navigation can be told from a page's sub-resource),
// and the listeners, told on the main thread. Safe to use from any thread.
class KRWebURLProtocolManager
{
public:
    static KRWebURLProtocolManager &webURLProtocolManager();

    KRWebURLProtocolManager(const KRWebURLProtocolManager &) = delete;
    KRWebURLProtocolManager &operator=(const KRWebURLProtocolManager &) = delete;

    // Catching on: the protocol takes loads. Off: the pool is emptied first.
    void start();
    void stop();
    bool isStarted() const;

    void addDelegate(KRWebURLProtocolManagerDelegate *delegate);
    void removeDelegate(KRWebURLProtocolManagerDelegate *delegate);

    // A request matches a pooled one with an equal address and the same method.
    void addRequest(const platform::URLRequest &request);
    // Removes the first match only.
    void removeRequest(const platform::URLRequest &request);
    void removeAllRequests();
    // When the pool holds a match for the first, that match gives way to the second, appended.
    void replaceRequest(const platform::URLRequest &request, const platform::URLRequest &withRequest);
    bool containsRequest(const platform::URLRequest &request) const;
    QList<platform::URLRequest> requestsPool() const;

    // From the protocol: tell the listeners, on the main thread, when the request is pooled.
    void willStartLoadRequest(const platform::URLRequest &request);
    void didReceiveResponse(const platform::HTTPURLResponsePtr &response, const platform::URLRequest &request);

private:
    KRWebURLProtocolManager() = default;
    qsizetype indexOfMatch(const platform::URLRequest &request) const;

    mutable std::recursive_mutex m_lock;
    QList<platform::URLRequest> m_requestsPool;
    GBDelegateMultiplexer<KRWebURLProtocolManagerDelegate> m_delegatesHolder;
    bool m_started = false;
};
