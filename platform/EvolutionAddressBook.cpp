// GLib headers come before Qt's, whose keyword macros clash with their field names.
#include <libebook/libebook.h>

#include "EvolutionAddressBook.h"

#include <QtCore/QFileInfo>

namespace platform {

namespace {

// The personal book is local: no waiting for it to come online (0 would wait without end).
constexpr guint32 kAddressBookNoOnlineWait = guint32(-1);

ErrorPtr addressBookError(GError *gerror, const QString &what)
{
    const QString reason = gerror ? QString::fromUtf8(gerror->message) : QString();
    const int code = gerror ? gerror->code : 0;
    if (gerror)
        g_error_free(gerror);
    return makeError(
        EvolutionAddressBook::ErrorDomain, code, reason.isEmpty() ? what : what + QStringLiteral(": ") + reason);
}

} // namespace

struct EvolutionAddressBook::Private
{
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

std::shared_ptr<EvolutionAddressBook> EvolutionAddressBook::connect(ErrorPtr *error)
{
    // Without a session bus GLib would try to start one for an X display; there is nothing to find.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        && !QFileInfo(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus")).exists()) {
        setError(error, makeError(ErrorDomain, 0, QStringLiteral("No session bus")));
        return nullptr;
    }
    auto d = std::make_unique<Private>();
    GError *gerror = nullptr;
    d->registry = e_source_registry_new_sync(nullptr, &gerror);
    if (!d->registry) {
        setError(error, addressBookError(gerror, QStringLiteral("The address book service does not answer")));
        return nullptr;
    }
    ESource *source = e_source_registry_ref_builtin_address_book(d->registry);
    if (!source) {
        setError(error, makeError(ErrorDomain, 0, QStringLiteral("The service has no personal address book")));
        return nullptr;
    }
    EClient *client = e_book_client_connect_sync(source, kAddressBookNoOnlineWait, nullptr, &gerror);
    g_object_unref(source);
    if (!client) {
        setError(error, addressBookError(gerror, QStringLiteral("The address book cannot be opened")));
        return nullptr;
    }
    d->client = E_BOOK_CLIENT(client);
    return std::shared_ptr<EvolutionAddressBook>(new EvolutionAddressBook(std::move(d)));
}

QString EvolutionAddressBook::addContact(const QByteArray &vCard, ErrorPtr *error)
{
    EContact *contact = e_contact_new_from_vcard(vCard.constData());
    if (!contact) {
        setError(error, makeError(ErrorDomain, 0, QStringLiteral("Not a contact")));
        return {};
    }
    GError *gerror = nullptr;
    gchar *uid = nullptr;
    const gboolean added
        = e_book_client_add_contact_sync(d->client, contact, E_BOOK_OPERATION_FLAG_NONE, &uid, nullptr, &gerror);
    g_object_unref(contact);
    if (!added || !uid) {
        g_free(uid);
        setError(error, addressBookError(gerror, QStringLiteral("The contact cannot be added")));
        return {};
    }
    const QString result = QString::fromUtf8(uid);
    g_free(uid);
    return result;
}

bool EvolutionAddressBook::removeContact(const QString &uid, ErrorPtr *error)
{
    GError *gerror = nullptr;
    if (!e_book_client_remove_contact_by_uid_sync(
            d->client, uid.toUtf8().constData(), E_BOOK_OPERATION_FLAG_NONE, nullptr, &gerror)) {
        setError(error, addressBookError(gerror, QStringLiteral("The contact cannot be removed")));
        return false;
    }
    return true;
}

std::optional<QByteArray> EvolutionAddressBook::contact(const QString &uid) const
{
    if (uid.isEmpty())
        return std::nullopt;
    GError *gerror = nullptr;
    EContact *contact = nullptr;
    if (!e_book_client_get_contact_sync(d->client, uid.toUtf8().constData(), &contact, nullptr, &gerror)) {
        if (gerror)
            g_error_free(gerror);
        return std::nullopt;
    }
    gchar *text = e_vcard_to_string(E_VCARD(contact), EVC_FORMAT_VCARD_30);
    QByteArray card(text);
    g_free(text);
    g_object_unref(contact);
    return card;
}

} // namespace platform
