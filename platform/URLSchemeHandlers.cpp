// GLib headers come before Qt's, whose keyword macros clash with their field names.
#include <gio/gio.h>

#include "URLSchemeHandlers.h"

#include "Dispatch.h"

#include <QtCore/QPromise>

#include <memory>

namespace platform {

bool desktopHandlesURLScheme(const QString &scheme)
{
    if (scheme.isEmpty())
        return false;
    // GIO reads the applications folders and their default lists once, then keeps them in step
    // with the folders; later answers cost a table look-up.
    GAppInfo *handler = g_app_info_get_default_for_uri_scheme(scheme.toUtf8().constData());
    if (!handler)
        return false;
    g_object_unref(handler);
    return true;
}

QFuture<void> readURLSchemeHandlersInBackground()
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    Dispatch::async([promise] {
        // Any scheme will do: the first question reads every table.
        desktopHandlesURLScheme(QStringLiteral("x-orvio-tables"));
        promise->finish();
    });
    return future;
}

} // namespace platform
