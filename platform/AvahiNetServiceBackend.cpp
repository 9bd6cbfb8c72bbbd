/*
 * Browses for and resolves DNS-SD services through the avahi client library, with the thread's own
 * event loop doing the polling. browse() and resolve() fetch the thread's shared client, start an
 * operation object on it and hand that object over; destroying it ends the lookup. Avahi asks for
 * watches and timeouts through the function table in ClientContext, where they become socket
 * notifiers and Scheduler timers. When these fire, control runs back into the library and on to
 * the static callback of Browse or Resolve, which tells the listener.
 */
#include "AvahiNetServiceBackend.h"

#include "RunLoop.h"
#include "Scheduler.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSocketNotifier>
#include <QtCore/QtEndian>

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/strlst.h>
#include <avahi-common/timeval.h>
#include <avahi-common/watch.h>

#include <chrono>
#include <cstring>

// The poll adapter's watch and timeout types: avahi only sees them as opaque pointers.
struct AvahiWatch : public QObject
{
    int fd = -1;
    AvahiWatchEvent lastEvents = AvahiWatchEvent(0);
    AvahiWatchCallback callback = nullptr;
    void *userdata = nullptr;
    QSocketNotifier *readNotifier = nullptr;
    QSocketNotifier *writeNotifier = nullptr;

    void update(AvahiWatchEvent events)
    {
        readNotifier->setEnabled(events & AVAHI_WATCH_IN);
        writeNotifier->setEnabled(events & AVAHI_WATCH_OUT);
    }

    // The event is recorded before the callback, which may ask for it through watch_get_events.
    // The callback may also bring down the client and this watch with it, so the QPointer decides
    // whether the field can still be reset.
    void fire(AvahiWatchEvent event)
    {
        lastEvents = event;
        QPointer<AvahiWatch> guard(this);
        callback(this, fd, event, userdata);
        if (guard)
            lastEvents = AvahiWatchEvent(0);
    }
};

struct AvahiTimeout
{
    QObject *context = nullptr;
    AvahiTimeoutCallback callback = nullptr;
    void *userdata = nullptr;
    platform::Scheduler::TimerId timer = 0;

    void arm(const struct timeval *tv)
    {
        platform::Scheduler::current().cancel(timer);
        timer = 0;
        if (!tv)
            return;
        // avahi_age is negative for a moment still ahead.
        const AvahiUsec age = avahi_age(tv);
        // Microseconds are rounded up, as a timer cut short would fire before its moment: an age
        // of -1500 gives (1500 + 999) / 1000 = 2 ms. A moment already past gives 0, which still
        // goes through the scheduler.
        const auto delay = std::chrono::milliseconds(age >= 0 ? 0 : (-age + 999) / 1000);
        timer = platform::Scheduler::current().schedule(delay, context, [this] {
            // Cleared first, because the callback may arm this timeout again or free it; nothing
            // here is touched afterwards.
            timer = 0;
            callback(this, userdata);
        });
    }
};

namespace platform {
namespace {

// One avahi client per thread, served by the thread's event loop.
struct ClientContext
{
    AvahiPoll poll {};
    QObject anchor;
    AvahiClient *client = nullptr;

    ClientContext()
    {
        poll.userdata = this;
        poll.watch_new = &watchNew;
        poll.watch_update = [](AvahiWatch *w, AvahiWatchEvent event) { w->update(event); };
        poll.watch_get_events = [](AvahiWatch *w) { return w->lastEvents; };
        poll.watch_free = [](AvahiWatch *w) {
            // May be called from inside the watch's own callback: leave deleting to the loop.
            w->readNotifier->setEnabled(false);
            w->writeNotifier->setEnabled(false);
            // Both notifier handlers test the callback, so an activation arriving between now and
            // the deletion does nothing.
            w->callback = nullptr;
            w->deleteLater();
        };
        poll.timeout_new = &timeoutNew;
        poll.timeout_update = [](AvahiTimeout *t, const struct timeval *tv) { t->arm(tv); };
        poll.timeout_free = [](AvahiTimeout *t) {
            // A pending timer holds the bare pointer and would otherwise call into the freed
            // timeout.
            Scheduler::current().cancel(t->timer);
            delete t;
        };
    }

    ~ClientContext()
    {
        // Freeing the client releases its watches and timeouts through the poll table, so it has
        // to happen here, before poll and anchor are destroyed.
        if (client)
            avahi_client_free(client);
    }

    static AvahiWatch *watchNew(
        const AvahiPoll *api, int fd, AvahiWatchEvent event, AvahiWatchCallback callback, void *userdata)
    {
        auto *context = static_cast<ClientContext *>(api->userdata);
        auto *watch = new AvahiWatch;
        watch->setParent(&context->anchor);
        watch->fd = fd;
        watch->callback = callback;
        watch->userdata = userdata;
        watch->readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, watch);
        watch->writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, watch);
        QObject::connect(watch->readNotifier, &QSocketNotifier::activated, watch, [watch] {
            if (watch->callback)
                watch->fire(AVAHI_WATCH_IN);
        });
        QObject::connect(watch->writeNotifier, &QSocketNotifier::activated, watch, [watch] {
            if (watch->callback)
                watch->fire(AVAHI_WATCH_OUT);
        });
        // A QSocketNotifier starts out enabled. Without this, a socket with room to write would
        // wake the loop again and again although nobody asked for write events.
        watch->update(event);
        return watch;
    }

    static AvahiTimeout *timeoutNew(
        const AvahiPoll *api, const struct timeval *tv, AvahiTimeoutCallback callback, void *userdata)
    {
        auto *context = static_cast<ClientContext *>(api->userdata);
        auto *timeout = new AvahiTimeout;
        timeout->context = &context->anchor;
        timeout->callback = callback;
        timeout->userdata = userdata;
        timeout->arm(tv);
        return timeout;
    }
};

// Weak, so that the operations alone decide how long the client lives; after the last one, the
// next lookup builds a new client.
thread_local std::weak_ptr<ClientContext> threadContext;

std::shared_ptr<ClientContext> contextForCurrentThread()
{
    if (auto context = threadContext.lock())
        return context;
    auto context = std::make_shared<ClientContext>();
    int error = 0;
    // The client keeps the address of poll, so the context lives on the heap and must not move.
    // With no flags set, creation fails at once when the daemon is not running instead of waiting
    // for it.
    context->client = avahi_client_new(&context->poll, AvahiClientFlags(0), nullptr, nullptr, &error);
    if (!context->client) {
        // Say which bus was asked: a private one (of a test printer, say) may have gone away.
        const QByteArray bus = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        qWarning("DNS-SD unavailable: %s%s. Printers on the network are not found; printers added by their "
                 "address are.",
            avahi_strerror(error),
            bus.isEmpty() ? "" : qPrintable(QStringLiteral(" on the bus %1").arg(QString::fromLocal8Bit(bus))));
        // Nothing is stored in threadContext, so the next lookup tries again.
        return nullptr;
    }
    threadContext = context;
    return context;
}

QString withTrailingDot(const char *text)
{
    QString string = QString::fromUtf8(text);
    if (!string.endsWith(QLatin1Char('.')))
        string.append(QLatin1Char('.'));
    return string;
}

QByteArray withoutTrailingDot(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.endsWith('.'))
        bytes.chop(1);
    return bytes;
}

int errorCodeFor(int avahiError)
{
    switch (avahiError) {
    case AVAHI_ERR_TIMEOUT:
        return -72007;
    case AVAHI_ERR_NOT_FOUND:
        return -72002;
    default:
        return -72000;
    }
}

// Packs the entries as a TXT record holds them, each behind a length byte: "a=1" and "bc" take 4 +
// 3 = 7 bytes. Because one byte carries the length, an entry counts for at most 255. A null list
// gives an empty array.
QByteArray TXTRecordData(AvahiStringList *list)
{
    size_t size = 0;
    for (AvahiStringList *entry = list; entry; entry = avahi_string_list_get_next(entry))
        size += 1 + std::min<size_t>(avahi_string_list_get_size(entry), 255);
    if (size == 0)
        return {};
    QByteArray data(qsizetype(size), '\0');
    const size_t written = avahi_string_list_serialize(list, data.data(), size);
    data.truncate(qsizetype(std::min(written, size)));
    return data;
}

// Builds the bytes by hand in the BSD socket address layout, with the length in byte 0 and the
// family in byte 1. Linux uses both bytes for the family, so the result cannot be cast to its
// sockaddr. The port is put into network order (631 becomes the bytes 02 77), while avahi's
// addresses are in that order already.
QByteArray socketAddressData(const AvahiAddress *address, uint16_t port, AvahiIfIndex interface)
{
    const quint16 networkPort = qToBigEndian(port);
    if (address->proto == AVAHI_PROTO_INET) {
        QByteArray data(16, '\0');
        data[0] = char(16);
        data[1] = char(2);
        std::memcpy(data.data() + 2, &networkPort, 2);
        std::memcpy(data.data() + 4, &address->data.ipv4.address, 4);
        return data;
    }
    if (address->proto == AVAHI_PROTO_INET6) {
        QByteArray data(28, '\0');
        data[0] = char(28);
        data[1] = char(30);
        std::memcpy(data.data() + 2, &networkPort, 2);
        std::memcpy(data.data() + 8, address->data.ipv6.address, 16);
        // A link-local IPv6 address is only reachable together with its interface. The index stays
        // in host byte order, and an unspecified interface, which avahi gives as a negative
        // number, becomes 0.
        const quint32 scope = interface > 0 ? quint32(interface) : 0;
        std::memcpy(data.data() + 24, &scope, 4);
        return data;
    }
    return {};
}

class Browse : public NetServiceBackend::Operation
{
public:
    Browse(std::shared_ptr<ClientContext> context, NetServiceBackend::BrowseEvents events)
        : m_context(std::move(context))
        , m_events(std::move(events))
    { }
    ~Browse() override
    {
        if (m_browser)
            avahi_service_browser_free(m_browser);
    }

    bool start(const QString &type, const QString &domain)
    {
        m_browser = avahi_service_browser_new(m_context->client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
            withoutTrailingDot(type).constData(), withoutTrailingDot(domain).constData(), AvahiLookupFlags(0),
            &Browse::callback, this);
        return m_browser != nullptr;
    }

private:
    static void callback(AvahiServiceBrowser *, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event, const char *name,
        const char *type, const char *domain, AvahiLookupResultFlags, void *userdata)
    {
        auto *self = static_cast<Browse *>(userdata);
        switch (event) {
        case AVAHI_BROWSER_NEW: {
            // One announcement per interface and protocol; the name counts once.
            const QString key = QString::fromUtf8(name);
            if (++self->m_seen[key] != 1)
                return;
            auto found = self->m_events.found;
            if (found)
                found(key, withTrailingDot(type), withTrailingDot(domain));
            return;
        }
        case AVAHI_BROWSER_REMOVE: {
            const QString key = QString::fromUtf8(name);
            auto it = self->m_seen.find(key);
            // With one name seen on two interfaces the count goes to 1 (found) and 2 (silent),
            // then back to 1 (silent) and 0 (removed). A removal of an unknown name is ignored.
            if (it == self->m_seen.end() || --it.value() > 0)
                return;
            self->m_seen.erase(it);
            auto removed = self->m_events.removed;
            if (removed)
                removed(key, withTrailingDot(type), withTrailingDot(domain));
            return;
        }
        case AVAHI_BROWSER_FAILURE: {
            auto failed = self->m_events.failed;
            const int code = errorCodeFor(avahi_client_errno(self->m_context->client));
            if (failed)
                failed(code);
            return;
        }
        default:
            return;
        }
    }

    std::shared_ptr<ClientContext> m_context;
    NetServiceBackend::BrowseEvents m_events;
    AvahiServiceBrowser *m_browser = nullptr;
    QHash<QString, int> m_seen;
};

// Reports once, with the first answer or failure. Avahi keeps a resolver running and may call
// again for another interface or protocol or after a change, and m_reported swallows those calls;
// a resolution therefore carries at most one address.
class Resolve : public NetServiceBackend::Operation
{
public:
    Resolve(std::shared_ptr<ClientContext> context, NetServiceBackend::ResolveEvents events)
        : m_context(std::move(context))
        , m_events(std::move(events))
    { }
    ~Resolve() override
    {
        if (m_resolver)
            avahi_service_resolver_free(m_resolver);
    }

    bool start(const QString &name, const QString &type, const QString &domain)
    {
        // Only type and domain lose a trailing dot; in a service name it is part of the name.
        m_resolver = avahi_service_resolver_new(m_context->client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
            name.toUtf8().constData(), withoutTrailingDot(type).constData(), withoutTrailingDot(domain).constData(),
            AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0), &Resolve::callback, this);
        return m_resolver != nullptr;
    }

private:
    static void callback(AvahiServiceResolver *, AvahiIfIndex interface, AvahiProtocol, AvahiResolverEvent event,
        const char *, const char *, const char *, const char *hostName, const AvahiAddress *address, uint16_t port,
        AvahiStringList *txt, AvahiLookupResultFlags, void *userdata)
    {
        auto *self = static_cast<Resolve *>(userdata);
        if (self->m_reported)
            return;
        // The listener may drop this operation, and with it the last hold on the client, while
        // the client library is still inside this call: the client goes on the loop's next turn.
        RunLoop::current()->perform([context = self->m_context] {});
        if (event == AVAHI_RESOLVER_FOUND) {
            NetServiceResolution resolution;
            resolution.hostName = QString::fromUtf8(hostName ? hostName : "");
            resolution.port = port;
            resolution.TXTRecordData = TXTRecordData(txt);
            if (address) {
                const QByteArray data = socketAddressData(address, port, interface);
                if (!data.isEmpty())
                    resolution.addresses.append(data);
            }
            // Set before the listener runs, since the listener may destroy this object. For the
            // same reason the listener is called through a copy, and self is not used after it.
            self->m_reported = true;
            auto resolved = self->m_events.resolved;
            if (resolved)
                resolved(resolution);
            return;
        }
        self->m_reported = true;
        auto failed = self->m_events.failed;
        const int code = errorCodeFor(avahi_client_errno(self->m_context->client));
        if (failed)
            failed(code);
    }

    std::shared_ptr<ClientContext> m_context;
    NetServiceBackend::ResolveEvents m_events;
    AvahiServiceResolver *m_resolver = nullptr;
    bool m_reported = false;
};

} // namespace

// Null means that no client or no browser could be made. A Browse whose start() failed has a null
// m_browser, which its destructor skips.
std::unique_ptr<NetServiceBackend::Operation> AvahiNetServiceBackend::browse(
    const QString &type, const QString &domain, BrowseEvents events)
{
    auto context = contextForCurrentThread();
    if (!context)
        return nullptr;
    auto operation = std::make_unique<Browse>(context, std::move(events));
    if (!operation->start(type, domain))
        return nullptr;
    return operation;
}

std::unique_ptr<NetServiceBackend::Operation> AvahiNetServiceBackend::resolve(
    const QString &name, const QString &type, const QString &domain, ResolveEvents events)
{
    auto context = contextForCurrentThread();
    if (!context)
        return nullptr;
    auto operation = std::make_unique<Resolve>(context, std::move(events));
    if (!operation->start(name, type, domain))
        return nullptr;
    return operation;
}

} // namespace platform
