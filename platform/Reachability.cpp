/*
 * Tells whether a host or address can be reached and reports changes on the main run loop. A
 * ReachabilitySource computes flags and notifies its observers; a scheduled Reachability observes
 * one source, queues a check on the main loop for each notification and calls back only when its
 * own flags differ from the last ones seen. The system source relies on Qt's network information
 * where a backend loads, and otherwise on a netlink socket for changes and an interface scan for
 * the flags.
 */
#include "Reachability.h"

#include "RunLoop.h"

#include <QtCore/QAtomicPointer>
#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>
#include <QtNetwork/QNetworkInformation>
#include <QtNetwork/QNetworkInterface>

#include <atomic>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

using namespace ReachabilityFlag;

// Null selects the system source. The pointer is not owned.
QAtomicPointer<ReachabilitySource> installedSource;

// Whether any interface that is up has an address beyond its own link.
bool anyRoutableInterface()
{
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            if (!entry.ip().isLinkLocal() && !entry.ip().isLoopback())
                return true;
        }
    }
    return false;
}

class SystemReachabilitySource : public ReachabilitySource
{
public:
    // Until start() has run, general() answers from the interface scan, so the source can be
    // queried straight after construction from any thread.
    SystemReachabilitySource()
    {
        // The network information object and the socket notifier belong to the main thread.
        if (isMainThread())
            start();
        else
            RunLoop::main()->perform([this] { start(); });
    }

    quint32 flagsForHost(const QString &host) override
    {
        QHostAddress literal;
        if (literal.setAddress(host))
            return flagsForAddress(literal);
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            return Reachable | IsLocalAddress | IsDirect;
        // Other names are not resolved; they get the general state of the network.
        return general();
    }

    quint32 flagsForAddress(const QHostAddress &address) override
    {
        if (address.isLoopback())
            return Reachable | IsLocalAddress | IsDirect;
        // A null or wildcard address names no particular destination to match against the
        // interfaces.
        if (address.isNull() || address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6
            || address == QHostAddress::Any)
            return general();
        const quint32 base = general();
        for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
            if (!(interface.flags() & QNetworkInterface::IsUp))
                continue;
            for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
                // One of the machine's own addresses counts as local, even on an interface that is
                // up but not running.
                if (entry.ip() == address)
                    return Reachable | IsLocalAddress | IsDirect;
                if (entry.prefixLength() > 0 && address.isInSubnet(entry.ip(), entry.prefixLength())
                    && (interface.flags() & QNetworkInterface::IsRunning))
                    return Reachable | IsDirect | (base & IsWWAN);
            }
        }
        return base;
    }

private:
    void start()
    {
        if (QNetworkInformation::loadDefaultBackend() && QNetworkInformation::instance()) {
            QNetworkInformation *info = QNetworkInformation::instance();
            // Fills the cached flags once before listening, as the signals report only later
            // changes.
            update();
            QObject::connect(info, &QNetworkInformation::reachabilityChanged, info, [this] { update(); });
            QObject::connect(info, &QNetworkInformation::transportMediumChanged, info, [this] { update(); });
            return;
        }
        watchNetlink();
    }

    // Runs on the main thread; readers on other threads see the last word.
    void update()
    {
        QNetworkInformation *info = QNetworkInformation::instance();
        quint32 flags = 0;
        bool known = true;
        switch (info->reachability()) {
        case QNetworkInformation::Reachability::Online:
        case QNetworkInformation::Reachability::Site:
            flags = Reachable;
            break;
        case QNetworkInformation::Reachability::Local:
        case QNetworkInformation::Reachability::Disconnected:
            flags = 0;
            break;
        case QNetworkInformation::Reachability::Unknown:
            // Unknown is not taken as offline: general() then scans the interfaces.
            known = false;
            break;
        }
        if (flags && info->transportMedium() == QNetworkInformation::TransportMedium::Cellular)
            flags |= IsWWAN;
        // The flags are stored before they are marked known; the other way round, a reader could
        // take the initial 0 as a real answer. Observers are told last, because they ask for the
        // flags again.
        m_flags.store(flags);
        m_known.store(known);
        notifyChanged();
    }

    void watchNetlink()
    {
        const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
        // Without the socket no changes are announced, but flags are still computed on request.
        if (fd < 0)
            return;
        sockaddr_nl address = {};
        address.nl_family = AF_NETLINK;
        address.nl_groups
            = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            return;
        }
        auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, fd] {
            // Any message means links or addresses changed; the contents are not needed.
            char buffer[8192];
            // The socket is non-blocking, so this empties it and stops, and a burst of messages
            // gives one notification.
            while (::recv(fd, buffer, sizeof buffer, 0) > 0) { }
            notifyChanged();
        });
    }

    // The scan cannot tell the medium, so IsWWAN appears only when the cached flags are known.
    quint32 general()
    {
        if (m_known.load())
            return m_flags.load();
        return anyRoutableInterface() ? Reachable : 0;
    }

    std::atomic<quint32> m_flags { 0 };
    std::atomic<bool> m_known { false };
};

} // namespace

ReachabilitySource::~ReachabilitySource() = default;

int ReachabilitySource::addObserver(std::function<void()> observer)
{
    QMutexLocker lock(&m_mutex);
    // Ids count upwards and are not reused, so removing an old id cannot hit a newer observer.
    m_observers.emplace(++m_next, std::move(observer));
    return m_next;
}

void ReachabilitySource::removeObserver(int id)
{
    QMutexLocker lock(&m_mutex);
    m_observers.erase(id);
}

void ReachabilitySource::notifyChanged()
{
    std::vector<std::function<void()>> observers;
    {
        QMutexLocker lock(&m_mutex);
        for (const auto &entry : m_observers)
            observers.push_back(entry.second);
    }
    // Called on a copy without the lock, so an observer may add or remove observers. One removed
    // in the meantime can still be called once.
    for (const auto &observer : observers)
        observer();
}

ReachabilitySource &ReachabilitySource::current()
{
    if (ReachabilitySource *source = installedSource.loadAcquire())
        return *source;
    // Never destroyed: targets held by other statics unschedule from it while the process ends.
    static auto *system = new SystemReachabilitySource;
    return *system;
}

// Passing null goes back to the system source. Targets already scheduled keep the source they
// started with, so it has to outlive their scheduling.
void ReachabilitySource::install(ReachabilitySource *source)
{
    installedSource.storeRelease(source);
}

quint32 ManualReachabilitySource::flagsForHost(const QString &host)
{
    QMutexLocker lock(&m_lock);
    return m_targets.value(host, m_flags);
}

quint32 ManualReachabilitySource::flagsForAddress(const QHostAddress &address)
{
    QMutexLocker lock(&m_lock);
    // Matches by text, so a target must be set in the form toString() gives, such as "::1" rather
    // than the long spelling.
    return m_targets.value(address.toString(), m_flags);
}

void ManualReachabilitySource::setFlags(quint32 flags)
{
    {
        QMutexLocker lock(&m_lock);
        m_flags = flags;
    }
    // Notified after the lock is released, since an observer may read the flags, which takes the
    // same lock.
    notifyChanged();
}

void ManualReachabilitySource::setFlagsForTarget(const QString &hostOrAddress, quint32 flags)
{
    {
        QMutexLocker lock(&m_lock);
        m_targets.insert(hostOrAddress, flags);
    }
    notifyChanged();
}

// Shared with the queued change calls, which may still be on their way when the target goes.
struct Reachability::State
{
    QMutex mutex;
    QString hostName;
    QHostAddress address;
    std::function<void(quint32)> callback;
    // Not null exactly while the target is scheduled.
    ReachabilitySource *source = nullptr;
    int observer = -1;
    quint32 lastFlags = 0;

    // The factories refuse an empty name and a null address, so an empty name means the target was
    // made from an address.
    quint32 flags(ReachabilitySource &from) const
    {
        return hostName.isEmpty() ? from.flagsForAddress(address) : from.flagsForHost(hostName);
    }

    void changed()
    {
        std::function<void(quint32)> callback;
        quint32 flags = 0;
        {
            QMutexLocker lock(&mutex);
            // The target may have been unscheduled after this call was queued.
            if (!source)
                return;
            flags = this->flags(*source);
            // Several notifications can collapse: if the flags drop and recover before the main
            // loop gets here, nothing is reported.
            if (flags == lastFlags)
                return;
            lastFlags = flags;
            callback = this->callback;
        }
        // Runs without the lock, so the callback may replace itself, unschedule or destroy the
        // target; the queued call keeps the State alive meanwhile.
        if (callback)
            callback(flags);
    }
};

std::unique_ptr<Reachability> Reachability::createWithName(const QString &hostName)
{
    if (hostName.isEmpty())
        return nullptr;
    auto state = std::make_shared<State>();
    state->hostName = hostName;
    return std::unique_ptr<Reachability>(new Reachability(state));
}

std::unique_ptr<Reachability> Reachability::createWithAddress(const QHostAddress &address)
{
    if (address.isNull())
        return nullptr;
    auto state = std::make_shared<State>();
    state->address = address;
    return std::unique_ptr<Reachability>(new Reachability(state));
}

Reachability::Reachability(std::shared_ptr<State> state)
    : m_state(std::move(state))
{ }

Reachability::~Reachability()
{
    unscheduleFromMainRunLoop();
}

bool Reachability::getFlags(quint32 *flags) const
{
    // Computes the flags afresh and leaves lastFlags alone, so polling does not swallow a pending
    // callback.
    QMutexLocker lock(&m_state->mutex);
    *flags = m_state->flags(m_state->source ? *m_state->source : ReachabilitySource::current());
    return true;
}

bool Reachability::setCallback(std::function<void(quint32)> callback)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->callback = std::move(callback);
    return true;
}

bool Reachability::scheduleWithMainRunLoop()
{
    QMutexLocker lock(&m_state->mutex);
    if (m_state->source)
        return true;
    m_state->source = &ReachabilitySource::current();
    // The baseline for changed(): the state at scheduling time is not itself reported.
    m_state->lastFlags = m_state->flags(*m_state->source);
    std::weak_ptr<State> weak = m_state;
    // The observer only queues work, as notifications may come from any thread. Weak pointers let
    // calls still queued after the target is gone do nothing.
    m_state->observer = m_state->source->addObserver([weak] {
        RunLoop::main()->perform([weak] {
            if (auto state = weak.lock())
                state->changed();
        });
    });
    return true;
}

bool Reachability::unscheduleFromMainRunLoop()
{
    QMutexLocker lock(&m_state->mutex);
    if (!m_state->source)
        return false;
    // Removed from the remembered source, which may no longer be the current one.
    m_state->source->removeObserver(m_state->observer);
    m_state->source = nullptr;
    m_state->observer = -1;
    return true;
}

} // namespace platform
