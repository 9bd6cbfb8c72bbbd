#pragma once

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>

#include <functional>
#include <map>
#include <memory>

namespace platform {

// Bits of the reachability flag word.
namespace ReachabilityFlag {
constexpr quint32 TransientConnection = 1u << 0;
constexpr quint32 Reachable = 1u << 1;
constexpr quint32 ConnectionRequired = 1u << 2;
constexpr quint32 ConnectionOnTraffic = 1u << 3;
constexpr quint32 InterventionRequired = 1u << 4;
constexpr quint32 ConnectionOnDemand = 1u << 5;
constexpr quint32 IsLocalAddress = 1u << 16;
constexpr quint32 IsDirect = 1u << 17;
constexpr quint32 IsWWAN = 1u << 18;
} // namespace ReachabilityFlag

// Where the flags come from. The system's source follows the network state that Qt's network
// information reports, or the kernel's link and address changes when Qt has no backend; tests
// install a ManualReachabilitySource.
class ReachabilitySource
{
public:
    virtual ~ReachabilitySource();

    virtual quint32 flagsForHost(const QString &host) = 0;
    virtual quint32 flagsForAddress(const QHostAddress &address) = 0;

    // Observers hear, on any thread, that the flags may have changed.
    int addObserver(std::function<void()> observer);
    void removeObserver(int id);

    static ReachabilitySource &current();
    // Installs a source for the whole process; null goes back to the system's. The caller owns
    // it. Targets scheduled before keep listening to the source they started with.
    static void install(ReachabilitySource *source);

protected:
    void notifyChanged();

private:
    QMutex m_mutex;
    int m_next = 0;
    std::map<int, std::function<void()>> m_observers;
};

// Flags set by hand: one word for every target, or one for a given host name or address text.
class ManualReachabilitySource : public ReachabilitySource
{
public:
    explicit ManualReachabilitySource(quint32 flags = 0)
        : m_flags(flags)
    { }

    quint32 flagsForHost(const QString &host) override;
    quint32 flagsForAddress(const QHostAddress &address) override;

    void setFlags(quint32 flags);
    void setFlagsForTarget(const QString &hostOrAddress, quint32 flags);

private:
    QMutex m_lock;
    quint32 m_flags;
    QHash<QString, quint32> m_targets;
};

class ScopedReachabilitySource : public ManualReachabilitySource
{
public:
    explicit ScopedReachabilitySource(quint32 flags = 0)
        : ManualReachabilitySource(flags)
    {
        install(this);
    }
    ~ScopedReachabilitySource() override { install(nullptr); }
};

// The reachability of one host name or one address: flags on request and, while scheduled, a
// callback with the new flags on the main thread whenever they change.
class Reachability
{
public:
    // Null for an empty host name.
    static std::unique_ptr<Reachability> createWithName(const QString &hostName);
    // Null for a null address.
    static std::unique_ptr<Reachability> createWithAddress(const QHostAddress &address);
    ~Reachability();
    Reachability(const Reachability &) = delete;
    Reachability &operator=(const Reachability &) = delete;

    bool getFlags(quint32 *flags) const;
    // A null callback removes it.
    bool setCallback(std::function<void(quint32)> callback);
    bool scheduleWithMainRunLoop();
    bool unscheduleFromMainRunLoop();

private:
    struct State;
    explicit Reachability(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace platform
