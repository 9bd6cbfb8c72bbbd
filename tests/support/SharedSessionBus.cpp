// GLib's headers come before Qt's, whose keyword macros clash with their field names.
#include <gio/gio.h>

#include "SharedSessionBus.h"

#include "TestSupport.h"

#include <atomic>

namespace testsupport {

struct SharedSessionBus::Private
{
    GDBusConnection *bus = nullptr;
    gulong handler = 0;
    std::atomic<bool> closed { false };

    // Connected after GLib's own handler, so it runs once that one has.
    static void onClosed(GDBusConnection *, gboolean, GError *, gpointer data)
    {
        static_cast<Private *>(data)->closed = true;
    }
};

SharedSessionBus::SharedSessionBus()
    : d(std::make_unique<Private>())
{
    d->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (d->bus)
        d->handler = g_signal_connect_after(d->bus, "closed", G_CALLBACK(&Private::onClosed), d.get());
}

SharedSessionBus::~SharedSessionBus()
{
    if (!d->bus)
        return;
    g_signal_handler_disconnect(d->bus, d->handler);
    g_object_unref(d->bus);
}

bool SharedSessionBus::isConnected() const
{
    return d->bus && !g_dbus_connection_is_closed(d->bus);
}

bool SharedSessionBus::waitUntilClosed()
{
    // The end is announced in the main context of the thread that made the connection: the
    // default one, where the test made it.
    return d->bus && waitUntil([this] {
        while (g_main_context_iteration(nullptr, FALSE)) { }
        return d->closed.load();
    });
}

} // namespace testsupport
