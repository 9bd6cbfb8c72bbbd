#pragma once

#include "GBDelegateMultiplexer.h"

#include "platform/Reachability.h"

#include <memory>

class MPReachability;

class MPReachabilityDelegate
{
public:
    virtual ~MPReachabilityDelegate() = default;
    virtual void reachabilityDidChange(MPReachability *) { }
};

// The reachability of one host name or one address: the current flags, judgements made from
// them, and, while tracking, a call to every delegate on the main thread at each change.
class MPReachability
{
public:
    // The all-zero IPv4 address, which stands for the Internet in general.
    static std::shared_ptr<MPReachability> reachabilityForInternetConnection();
    // Null when no target can be made (an empty name, a null address).
    static std::shared_ptr<MPReachability> createWithHostName(const QString &hostName);
    static std::shared_ptr<MPReachability> createWithAddress(const QHostAddress &address);
    static std::shared_ptr<MPReachability> createWithReachabilityRef(std::unique_ptr<platform::Reachability> target);

    explicit MPReachability(std::unique_ptr<platform::Reachability> target);
    ~MPReachability();
    MPReachability(const MPReachability &) = delete;
    MPReachability &operator=(const MPReachability &) = delete;

    // Read now from the target; all clear when they cannot be read.
    quint32 reachabilityFlags() const;
    bool transientConnectionFlag() const
    {
        return reachabilityFlags() & platform::ReachabilityFlag::TransientConnection;
    }
    bool reachableFlag() const { return reachabilityFlags() & platform::ReachabilityFlag::Reachable; }
    bool connectionRequiredFlag() const { return reachabilityFlags() & platform::ReachabilityFlag::ConnectionRequired; }
    bool connectionOnTrafficFlag() const
    {
        return reachabilityFlags() & platform::ReachabilityFlag::ConnectionOnTraffic;
    }
    bool interventionRequiredFlag() const
    {
        return reachabilityFlags() & platform::ReachabilityFlag::InterventionRequired;
    }
    bool connectionOnDemandFlag() const { return reachabilityFlags() & platform::ReachabilityFlag::ConnectionOnDemand; }
    bool localAddressFlag() const { return reachabilityFlags() & platform::ReachabilityFlag::IsLocalAddress; }
    bool directFlag() const { return reachabilityFlags() & platform::ReachabilityFlag::IsDirect; }
    bool WWANReachableFlag() const { return reachabilityFlags() & platform::ReachabilityFlag::IsWWAN; }

    // The judgements on a flag word; a path over the cellular network counts as reachable.
    static bool isReachable(quint32 flags);
    static bool isReachableViaWiFi(quint32 flags);
    bool isReachable() const { return isReachable(reachabilityFlags()); }
    bool isReachableViaWiFi() const { return isReachableViaWiFi(reachabilityFlags()); }
    bool isCellNetworkReachable() const { return WWANReachableFlag(); }

    void startTracking();
    void stopTracking();
    // Makes a new target from the host name (else the all-zero address), keeping the tracking
    // state; answers false.
    bool reset();

    void addDelegate(MPReachabilityDelegate *delegate) { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(MPReachabilityDelegate *delegate) { m_delegatesHolder.removeDelegate(delegate); }
    GBDelegateMultiplexer<MPReachabilityDelegate> &delegatesHolder() { return m_delegatesHolder; }
    void notifyReachabilityChanged();

    platform::Reachability *reachabilityRef() const { return m_reachabilityRef.get(); }
    bool isTracking() const { return m_tracking; }
    void setTracking(bool tracking) { m_tracking = tracking; }
    const QString &hostName() const { return m_hostName; }
    void setHostName(const QString &hostName) { m_hostName = hostName; }

private:
    std::unique_ptr<platform::Reachability> m_reachabilityRef;
    GBDelegateMultiplexer<MPReachabilityDelegate> m_delegatesHolder;
    bool m_tracking = false;
    QString m_hostName;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

using MPReachabilityPtr = std::shared_ptr<MPReachability>;
