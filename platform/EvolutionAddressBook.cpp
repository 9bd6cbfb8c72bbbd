// GLib headers come before Qt's, whose keyword macros clash with their field names.
#include "addressbook/EvolutionAddressBookLibrary.h"

#include "EvolutionAddressBook.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>
#include <QtCore/QStringList>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// The personal book is local: no waiting for it to come online (0 would wait without end).
constexpr guint32 kAddressBookNoOnlineWait = guint32(-1);
// The bus names the service answers under: its sources and its address books.
constexpr const char *kAddressBookServiceNames[]
    = { "org.gnome.evolution.dataserver.Sources5", "org.gnome.evolution.dataserver.AddressBook10" };
constexpr int kBusQueryTimeoutMs = 5000;

std::atomic<int> gCallDeadlineMs { EvolutionAddressBook::DefaultCallDeadlineMilliseconds };
std::atomic<int> gConnectDeadlineMs { EvolutionAddressBook::DefaultConnectDeadlineMilliseconds };

struct LoadedLibrary
{
    const EvolutionAddressBookLibrary *library = nullptr;
    QString failure;
};

// The service's client library, from the module in the folder of this library: loaded with the
// first connection and never unloaded. Null, with the reason, when it cannot be loaded.
const LoadedLibrary &clientLibrary()
{
    static const LoadedLibrary loaded = [] {
        QString folder;
        Dl_info info {};
        if (::dladdr(reinterpret_cast<void *>(&clientLibrary), &info) != 0 && info.dli_fname)
            folder = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
        QLibrary module(QDir(folder).filePath(QStringLiteral("libplatform_addressbook.so")));
        module.setLoadHints(QLibrary::PreventUnloadHint);
        LoadedLibrary result;
        if (const auto entry
            = reinterpret_cast<OrvioEvolutionAddressBookEntry>(module.resolve(ORVIO_EVOLUTION_ADDRESS_BOOK_ENTRY)))
            result.library = entry();
        if (!result.library)
            result.failure = module.errorString();
        return result;
    }();
    return loaded;
}

// Cancels the calls given its cancellable once the time is up, unless it is dropped first.
class CallDeadline
{
public:
    explicit CallDeadline(int milliseconds)
        : m_cancellable(g_cancellable_new())
        , m_watch([this, milliseconds] {
            std::unique_lock lock(m_mutex);
            if (!m_ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_done; })) {
                m_expired = true;
                g_cancellable_cancel(m_cancellable);
            }
        })
    { }
    ~CallDeadline()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_one();
        m_watch.join();
        g_object_unref(m_cancellable);
    }
    CallDeadline(const CallDeadline &) = delete;
    CallDeadline &operator=(const CallDeadline &) = delete;

    GCancellable *cancellable() const { return m_cancellable; }
    bool hasExpired()
    {
        std::lock_guard lock(m_mutex);
        return m_expired;
    }

private:
    GCancellable *m_cancellable;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    bool m_expired = false;
    std::thread m_watch; // last: starts once the rest is made
};

// Whether the failure is the service's absence or silence rather than a refusal of the request.
bool addressBookServiceFault(const GError *gerror)
{
    if (!gerror)
        return false;
    if (gerror->domain == G_DBUS_ERROR || gerror->domain == G_IO_ERROR)
        return true;
    // Failed calls come from a book, so the library is there.
    return gerror->domain == clientLibrary().library->clientErrorQuark()
        && (gerror->code == E_CLIENT_ERROR_REPOSITORY_OFFLINE || gerror->code == E_CLIENT_ERROR_BUSY
            || gerror->code == E_CLIENT_ERROR_DBUS_ERROR || gerror->code == E_CLIENT_ERROR_OTHER_ERROR);
}

ErrorPtr addressBookError(GError *gerror, const QString &what, EvolutionAddressBook::ErrorCode code)
{
    const QString reason = gerror ? QString::fromUtf8(gerror->message) : QString();
    if (gerror)
        g_error_free(gerror);
    return makeError(
        EvolutionAddressBook::ErrorDomain, code, reason.isEmpty() ? what : what + QStringLiteral(": ") + reason);
}

// A call that failed: the service was silent past the deadline, could not be asked, or refused.
ErrorPtr addressBookError(GError *gerror, const QString &what, CallDeadline &deadline)
{
    if (deadline.hasExpired())
        return addressBookError(gerror, what + QStringLiteral(" in time"), EvolutionAddressBook::NotAnswering);
    return addressBookError(gerror, what,
        addressBookServiceFault(gerror) ? EvolutionAddressBook::Unavailable : EvolutionAddressBook::Failed);
}

bool haveSessionBus()
{
    // Without a session bus GLib would try to start one for an X display; there is nothing to find.
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        || QFileInfo(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus")).exists();
}

// One bus call's answer; null on any failure.
GVariant *busCall(GDBusConnection *bus, const char *method, GVariant *parameters, const GVariantType *replyType)
{
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        method, parameters, replyType, G_DBUS_CALL_FLAGS_NONE, kBusQueryTimeoutMs, nullptr, nullptr);
}

} // namespace

struct EvolutionAddressBook::Private
{
    const EvolutionAddressBookLibrary *library = nullptr;
    ESourceRegistry *registry = nullptr;
    EBookClient *client = nullptr;
    ~Private()
    {
        if (client)
            g_object_unref(client);
        if (registry)
            g_object_unref(registry);
    }
};

EvolutionAddressBook::EvolutionAddressBook(std::unique_ptr<Private> data)
    : d(std::move(data))
{ }

EvolutionAddressBook::~EvolutionAddressBook() = default;

void EvolutionAddressBook::setDeadlines(int callMilliseconds, int connectMilliseconds)
{
    gCallDeadlineMs = callMilliseconds > 0 ? callMilliseconds : DefaultCallDeadlineMilliseconds;
    gConnectDeadlineMs = connectMilliseconds > 0 ? connectMilliseconds : DefaultConnectDeadlineMilliseconds;
}

bool EvolutionAddressBook::isServiceKnown()
{
    if (!haveSessionBus())
        return false;
    // A connection of its own, closed again: the shared one stays as the service's library uses it.
    gchar *address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!address)
        return false;
    GDBusConnection *bus = g_dbus_connection_new_for_address_sync(address,
        GDBusConnectionFlags(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    if (!bus)
        return false;
    QStringList activatable;
    if (GVariant *reply = busCall(bus, "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"))) {
        GVariantIter *names = nullptr;
        const gchar *name = nullptr;
        g_variant_get(reply, "(as)", &names);
        while (g_variant_iter_loop(names, "&s", &name))
            activatable << QString::fromUtf8(name);
        g_variant_iter_free(names);
        g_variant_unref(reply);
    }
    bool known = true;
    for (const char *name : kAddressBookServiceNames) {
        if (activatable.contains(QLatin1String(name)))
            continue;
        gboolean owned = false;
        if (GVariant *reply = busCall(bus, "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"))) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
        }
        known = known && owned;
    }
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return known;
}

namespace {

// A connection made on a thread of its own: the service's registry waits for the bus without
// heeding a cancellation, so the caller waits for the thread only up to the deadline. Once it has
// gone, the thread ends when the bus answers or gives up, and lets go of what it made. (Cancelling
// it would not be quicker, and the next connection would find that cancellation.)
struct PendingConnection
{
    const EvolutionAddressBookLibrary *library = nullptr;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool abandoned = false;
    ESourceRegistry *registry = nullptr;
    EBookClient *client = nullptr;
    ErrorPtr error;

    void make()
    {
        GError *gerror = nullptr;
        ErrorPtr failure;
        // The library speaks over the process's shared session bus connection, which by default
        // ends the whole program (SIGTERM) once its bus goes away: here that only takes the
        // address book away. Held while the library takes it up, so that it gets this one.
        GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (bus)
            g_dbus_connection_set_exit_on_close(bus, FALSE);
        ESourceRegistry *madeRegistry = library->sourceRegistryNewSync(nullptr, &gerror);
        if (bus)
            g_object_unref(bus);
        EBookClient *madeClient = nullptr;
        if (!madeRegistry) {
            failure = addressBookError(
                gerror, QStringLiteral("The address book service does not answer"), EvolutionAddressBook::Unavailable);
        } else if (ESource *source = library->sourceRegistryRefBuiltinAddressBook(madeRegistry)) {
            EClient *client = library->bookClientConnectSync(source, kAddressBookNoOnlineWait, nullptr, &gerror);
            g_object_unref(source);
            if (client)
                madeClient = G_TYPE_CHECK_INSTANCE_CAST(client, library->bookClientGetType(), EBookClient);
            else
                failure = addressBookError(
                    gerror, QStringLiteral("The address book cannot be opened"), EvolutionAddressBook::Unavailable);
        } else {
            failure = makeError(EvolutionAddressBook::ErrorDomain, EvolutionAddressBook::Unavailable,
                QStringLiteral("The service has no personal address book"));
        }
        std::lock_guard lock(mutex);
        if (abandoned) {
            if (madeClient)
                g_object_unref(madeClient);
            if (madeRegistry)
                g_object_unref(madeRegistry);
            return;
        }
        registry = madeRegistry;
        client = madeClient;
        error = failure;
        done = true;
        ended.notify_one();
    }
};

} // namespace

std::shared_ptr<EvolutionAddressBook> EvolutionAddressBook::connect(ErrorPtr *error)
{
    if (!haveSessionBus()) {
        setError(error, makeError(ErrorDomain, Unavailable, QStringLiteral("No session bus")));
        return nullptr;
    }
    const LoadedLibrary &loaded = clientLibrary();
    if (!loaded.library) {
        setError(error,
            makeError(ErrorDomain, Unavailable,
                QStringLiteral("The address book service's library cannot be loaded: ") + loaded.failure));
        return nullptr;
    }
    auto pending = std::make_shared<PendingConnection>();
    pending->library = loaded.library;
    std::thread([pending] { pending->make(); }).detach();
    std::unique_lock lock(pending->mutex);
    if (!pending->ended.wait_for(
            lock, std::chrono::milliseconds(gConnectDeadlineMs), [&pending] { return pending->done; })) {
        pending->abandoned = true;
        setError(error,
            makeError(ErrorDomain, NotAnswering, QStringLiteral("The address book service does not answer in time")));
        return nullptr;
    }
    auto d = std::make_unique<Private>();
    d->library = pending->library;
    d->registry = pending->registry;
    d->client = pending->client;
    if (!d->client) {
        setError(error, pending->error);
        return nullptr;
    }
    return std::shared_ptr<EvolutionAddressBook>(new EvolutionAddressBook(std::move(d)));
}

QString EvolutionAddressBook::addContact(const QByteArray &vCard, ErrorPtr *error)
{
    EContact *contact = d->library->contactNewFromVcard(vCard.constData());
    if (!contact) {
        setError(error, makeError(ErrorDomain, Failed, QStringLiteral("Not a contact")));
        return {};
    }
    GError *gerror = nullptr;
    gchar *uid = nullptr;
    CallDeadline deadline(gCallDeadlineMs);
    const gboolean added = d->library->bookClientAddContactSync(
        d->client, contact, E_BOOK_OPERATION_FLAG_NONE, &uid, deadline.cancellable(), &gerror);
    g_object_unref(contact);
    if (!added || !uid) {
        g_free(uid);
        setError(error, addressBookError(gerror, QStringLiteral("The contact cannot be added"), deadline));
        return {};
    }
    const QString result = QString::fromUtf8(uid);
    g_free(uid);
    return result;
}

bool EvolutionAddressBook::removeContact(const QString &uid, ErrorPtr *error)
{
    GError *gerror = nullptr;
    CallDeadline deadline(gCallDeadlineMs);
    if (!d->library->bookClientRemoveContactByUidSync(
            d->client, uid.toUtf8().constData(), E_BOOK_OPERATION_FLAG_NONE, deadline.cancellable(), &gerror)) {
        setError(error, addressBookError(gerror, QStringLiteral("The contact cannot be removed"), deadline));
        return false;
    }
    return true;
}

std::optional<QByteArray> EvolutionAddressBook::contact(const QString &uid, ErrorPtr *error) const
{
    if (uid.isEmpty())
        return std::nullopt;
    GError *gerror = nullptr;
    EContact *contact = nullptr;
    CallDeadline deadline(gCallDeadlineMs);
    if (!d->library->bookClientGetContactSync(
            d->client, uid.toUtf8().constData(), &contact, deadline.cancellable(), &gerror)) {
        // Only the book's own "no such contact" says it is gone; anything else leaves it unknown.
        if (gerror && gerror->domain == d->library->bookClientErrorQuark()
            && gerror->code == E_BOOK_CLIENT_ERROR_CONTACT_NOT_FOUND) {
            g_error_free(gerror);
            return std::nullopt;
        }
        setError(error,
            addressBookError(gerror, QStringLiteral("The address book does not answer"),
                deadline.hasExpired() ? NotAnswering : Unavailable));
        return std::nullopt;
    }
    gchar *text = d->library->vcardToString(
        G_TYPE_CHECK_INSTANCE_CAST(contact, d->library->vcardGetType(), EVCard), EVC_FORMAT_VCARD_30);
    QByteArray card(text);
    g_free(text);
    g_object_unref(contact);
    return card;
}

} // namespace platform
