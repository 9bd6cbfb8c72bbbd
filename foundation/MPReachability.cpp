/*
 * Wraps a platform reachability target: reads its flags on request, judges them, and passes its
 * change callbacks on to the delegates. The factories give null when there is no target, while
 * reading and tracking also cope with an empty one, which reset() may leave behind. Tracking is
 * scheduled on one particular target, so replacing that target means stopping first and starting
 * again.
 */
#include "MPReachability.h"

using namespace platform::ReachabilityFlag;

std::shared_ptr<MPReachability> MPReachability::reachabilityForInternetConnection()
{
    return createWithAddress(QHostAddress(QHostAddress::AnyIPv4));
}

std::shared_ptr<MPReachability> MPReachability::createWithHostName(const QString &hostName)
{
    auto reachability = createWithReachabilityRef(platform::Reachability::createWithName(hostName));
    if (reachability)
        reachability->setHostName(hostName);
    return reachability;
}

std::shared_ptr<MPReachability> MPReachability::createWithAddress(const QHostAddress &address)
{
    return createWithReachabilityRef(platform::Reachability::createWithAddress(address));
}

std::shared_ptr<MPReachability> MPReachability::createWithReachabilityRef(
    std::unique_ptr<platform::Reachability> target)
{
    if (!target)
        return nullptr;
    return std::make_shared<MPReachability>(std::move(target));
}

MPReachability::MPReachability(std::unique_ptr<platform::Reachability> target)
    : m_reachabilityRef(std::move(target))
{ }

MPReachability::~MPReachability()
{
    stopTracking();
}

quint32 MPReachability::reachabilityFlags() const
{
    quint32 flags = 0;
    // Zero fails both judgements below, so a target that cannot be read counts as unreachable.
    if (!m_reachabilityRef || !m_reachabilityRef->getFlags(&flags))
        return 0;
    return flags;
}

namespace {

bool reachableTest(quint32 flags)
{
    if (!(flags & Reachable))
        return false;
    if (!(flags & ConnectionRequired))
        return true;
    // A connection still to be made counts if traffic or demand can bring it up without the user.
    // Reachable, ConnectionRequired and ConnectionOnDemand together give true; adding
    // InterventionRequired gives false.
    return !(flags & InterventionRequired) && (flags & (ConnectionOnTraffic | ConnectionOnDemand));
}

} // namespace

bool MPReachability::isReachable(quint32 flags)
{
    return reachableTest(flags) || (flags & IsWWAN);
}

bool MPReachability::isReachableViaWiFi(quint32 flags)
{
    return reachableTest(flags) && !(flags & IsWWAN);
}

void MPReachability::startTracking()
{
    if (m_tracking || !m_reachabilityRef)
        return;
    std::weak_ptr<bool> alive = m_alive;
    // The flags passed in are ignored; a delegate gets the object and can read them afresh from
    // it.
    const bool installed = m_reachabilityRef->setCallback([this, alive](quint32) {
        if (!alive.expired())
            notifyReachabilityChanged();
    });
    // Set only if both steps worked, so a later call can try again after a failure.
    m_tracking = installed && m_reachabilityRef->scheduleWithMainRunLoop();
}

void MPReachability::stopTracking()
{
    if (!m_tracking)
        return;
    if (m_reachabilityRef)
        m_reachabilityRef->unscheduleFromMainRunLoop();
    m_tracking = false;
}

bool MPReachability::reset()
{
    // Saved first, because stopTracking() clears the flag that decides on the restart.
    const bool wasTracking = m_tracking;
    stopTracking();
    m_reachabilityRef.reset();
    m_reachabilityRef = m_hostName.isEmpty()
        ? platform::Reachability::createWithAddress(QHostAddress(QHostAddress::AnyIPv4))
        : platform::Reachability::createWithName(m_hostName);
    if (wasTracking)
        startTracking();
    return false;
}

void MPReachability::notifyReachabilityChanged()
{
    m_delegatesHolder.makeDelegatesPerform(&MPReachabilityDelegate::reachabilityDidChange, this);
}
