/*
 * Keeps open browses and resolves as entries in one mutex-guarded State, each tied by id to the
 * operation object handed back to the caller. Destroying that object removes the entry, which is
 * how a search or resolution is cancelled. The test's calls copy the matching entries under the
 * lock, release it, and pass the callbacks to the run loop current when the operation began. The
 * entry is looked up again just before its callback runs, so an event already queued for a
 * cancelled operation is dropped.
 */
#include "FakeNetServiceBackend.h"

#include <QtCore/QtEndian>
#include <QtNetwork/QHostAddress>

#include <cstring>

namespace testsupport {

struct FakeNetServiceBackend::State
{
    struct Browse
    {
        quint64 id;
        QString type;
        QString domain;
        platform::RunLoop *loop;
        BrowseEvents events;
    };
    struct Resolve
    {
        quint64 id;
        QString name;
        platform::RunLoop *loop;
        ResolveEvents events;
    };
    mutable QMutex mutex;
    // Shared by browses and resolves, so an id is unique across both lists: a browse followed by a
    // resolve gets 1 and 2.
    quint64 nextId = 1;
    QList<Browse> browses;
    QList<Resolve> resolves;
    int resolveRequests = 0;
    int browseRequests = 0;
};

namespace {

class FakeOperation : public platform::NetServiceBackend::Operation
{
public:
    FakeOperation(std::weak_ptr<FakeNetServiceBackend::State> state, quint64 id)
        : m_state(std::move(state))
        , m_id(id)
    { }
    ~FakeOperation() override
    {
        // The operation holds State weakly and may outlive the backend; then there is no list left
        // to clean up.
        auto state = m_state.lock();
        if (!state)
            return;
        QMutexLocker lock(&state->mutex);
        // The id sits in at most one of the lists, so trying both spares the operation from
        // knowing its kind.
        state->browses.removeIf([this](const auto &b) { return b.id == m_id; });
        state->resolves.removeIf([this](const auto &r) { return r.id == m_id; });
    }

private:
    std::weak_ptr<FakeNetServiceBackend::State> m_state;
    quint64 m_id;
};

// Runs the event on the loop it belongs to, unless the operation was cancelled meanwhile.
template <class Check> void deliver(platform::RunLoop *loop, Check stillActive, std::function<void()> event)
{
    // The check sits inside the closure so that it runs when the loop gets to it, not when it is
    // queued. Both parts are captured by value because deliver() may return before that.
    auto run = [stillActive, event] {
        if (stillActive())
            event();
    };
    if (loop->isCurrent())
        run();
    else
        loop->perform(run);
}

// Whether the operation with the id is still in the list (its object not destroyed yet).
template <class List>
auto stillOpen(std::weak_ptr<FakeNetServiceBackend::State> weak, List FakeNetServiceBackend::State::*list, quint64 id)
{
    return [weak, list, id] {
        auto state = weak.lock();
        if (!state)
            return false;
        // The lock ends with this check, before the event runs. A callback can therefore destroy
        // its own operation or start another without blocking on the non-recursive mutex.
        QMutexLocker lock(&state->mutex);
        const List &open = (*state).*list;
        return std::any_of(open.begin(), open.end(), [id](const auto &x) { return x.id == id; });
    };
}

// Runs the event for every browse of the type, each on its own loop.
void tellBrowses(const std::shared_ptr<FakeNetServiceBackend::State> &d, const QString &type,
    std::function<void(const FakeNetServiceBackend::State::Browse &)> event)
{
    // Callbacks must not run under the mutex, and they may change the list, so the matches are
    // copied first. A browse that a callback starts is not among the targets of this call.
    QList<FakeNetServiceBackend::State::Browse> targets;
    {
        QMutexLocker lock(&d->mutex);
        for (const auto &b : d->browses)
            if (b.type == type)
                targets.append(b);
    }
    for (const auto &b : targets)
        deliver(b.loop, stillOpen(d, &FakeNetServiceBackend::State::browses, b.id), [b, event] { event(b); });
}

} // namespace

FakeNetServiceBackend::FakeNetServiceBackend()
    : d(std::make_shared<State>())
{
    install(this);
}

FakeNetServiceBackend::~FakeNetServiceBackend()
{
    install(nullptr);
}

std::unique_ptr<platform::NetServiceBackend::Operation> FakeNetServiceBackend::browse(
    const QString &type, const QString &domain, BrowseEvents events)
{
    QMutexLocker lock(&d->mutex);
    const quint64 id = d->nextId++;
    ++d->browseRequests;
    // The loop is taken from the calling thread, which decides where later events arrive.
    d->browses.append({ id, type, domain, platform::RunLoop::current(), std::move(events) });
    return std::make_unique<FakeOperation>(d, id);
}

std::unique_ptr<platform::NetServiceBackend::Operation> FakeNetServiceBackend::resolve(
    const QString &name, const QString &type, const QString &domain, ResolveEvents events)
{
    // Only the name identifies a resolve here, so two for the same name with different types are
    // answered in the order they were started.
    Q_UNUSED(type);
    Q_UNUSED(domain);
    QMutexLocker lock(&d->mutex);
    const quint64 id = d->nextId++;
    ++d->resolveRequests;
    d->resolves.append({ id, name, platform::RunLoop::current(), std::move(events) });
    return std::make_unique<FakeOperation>(d, id);
}

void FakeNetServiceBackend::announce(const QString &name, const QString &type)
{
    // Nothing is remembered: a browse started after this call does not hear of the service. The
    // type must match exactly, trailing dot included, while the domain reported is the browse's
    // own.
    tellBrowses(d, type, [name](const State::Browse &b) { b.events.found(name, b.type, b.domain); });
}

void FakeNetServiceBackend::withdraw(const QString &name, const QString &type)
{
    tellBrowses(d, type, [name](const State::Browse &b) { b.events.removed(name, b.type, b.domain); });
}

static bool answer(const std::shared_ptr<FakeNetServiceBackend::State> &d, const QString &name,
    std::function<void(const platform::NetServiceBackend::ResolveEvents &)> reply)
{
    FakeNetServiceBackend::State::Resolve target;
    {
        QMutexLocker lock(&d->mutex);
        auto it = std::find_if(d->resolves.begin(), d->resolves.end(), [&](const auto &r) { return r.name == name; });
        if (it == d->resolves.end())
            return false;
        // A copy keeps the callbacks alive even if the reply destroys the operation and with it
        // the list entry. The entry itself stays until then, so answering does not remove it.
        target = *it;
    }
    deliver(target.loop, stillOpen(d, &FakeNetServiceBackend::State::resolves, target.id),
        [target, reply] { reply(target.events); });
    // True means a matching resolve was found. On another thread's loop the reply may still be
    // waiting, and it is dropped if the operation goes first.
    return true;
}

bool FakeNetServiceBackend::completeResolve(const QString &name, const platform::NetServiceResolution &resolution)
{
    return answer(d, name, [resolution](const ResolveEvents &events) { events.resolved(resolution); });
}

bool FakeNetServiceBackend::failResolve(const QString &name, int errorCode)
{
    return answer(d, name, [errorCode](const ResolveEvents &events) { events.failed(errorCode); });
}

QStringList FakeNetServiceBackend::activeBrowses() const
{
    QMutexLocker lock(&d->mutex);
    QStringList list;
    for (const auto &b : d->browses)
        list.append(b.type + QStringLiteral(" in ") + b.domain);
    return list;
}

QStringList FakeNetServiceBackend::pendingResolves() const
{
    QMutexLocker lock(&d->mutex);
    QStringList list;
    for (const auto &r : d->resolves)
        list.append(r.name);
    return list;
}

int FakeNetServiceBackend::resolveRequests() const
{
    QMutexLocker lock(&d->mutex);
    return d->resolveRequests;
}

int FakeNetServiceBackend::browseRequests() const
{
    QMutexLocker lock(&d->mutex);
    return d->browseRequests;
}

platform::NetServiceResolution makeResolution(const QStringList &txtEntries, const QString &ipv4, int port)
{
    platform::NetServiceResolution resolution;
    resolution.hostName = QStringLiteral("printer.local.");
    resolution.port = port;
    for (const QString &entry : txtEntries) {
        // Each entry is prefixed by one length byte, hence the cut at 255 bytes of UTF-8. "ty=X"
        // becomes the byte 4 followed by its four characters.
        const QByteArray bytes = entry.toUtf8().left(255);
        resolution.TXTRecordData.append(char(bytes.size()));
        resolution.TXTRecordData.append(bytes);
    }
    QByteArray address(16, '\0');
    address[0] = char(16);
    address[1] = char(2);
    const quint16 networkPort = qToBigEndian(quint16(port));
    std::memcpy(address.data() + 2, &networkPort, 2);
    const quint32 ip = qToBigEndian(QHostAddress(ipv4).toIPv4Address());
    std::memcpy(address.data() + 4, &ip, 4);
    resolution.addresses.append(address);
    return resolution;
}

} // namespace testsupport
