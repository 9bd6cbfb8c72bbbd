// GLib headers come before Qt's, whose keyword macros clash with their field names.
#include <libsecret/secret.h>

#include "SecretServiceKeychainBackend.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>

namespace platform {
namespace {

// libsecret checks attributes against this list, so a name added to attributeName() needs an entry
// here too. The null name ends the list.
const SecretSchema *schema()
{
    // Items made by other tools with only "service" and "account" are found too.
    static const SecretSchema value = {
        "org.orvio.GenericPassword",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "generic", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "accessGroup", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "label", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "description", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &value;
}

// The service's attribute names are ours verbatim.
const char *attributeName(const QString &key)
{
    static const QHash<QString, const char *> names {
        { kSecAttrAccount, "account" },
        { kSecAttrService, "service" },
        { kSecAttrGeneric, "generic" },
        { kSecAttrAccessGroup, "accessGroup" },
        { kSecAttrLabel, "label" },
        { kSecAttrDescription, "description" },
    };
    return names.value(key, nullptr);
}

using HashTable = std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)>;

// Keys that attributeName() does not know are left out. The table frees its keys and values with
// g_free, hence the g_strdup copies, which also outlive the temporary UTF-8 text.
HashTable toTable(const QVariantMap &attributes)
{
    HashTable table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free), g_hash_table_unref);
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it) {
        if (const char *name = attributeName(it.key()))
            g_hash_table_insert(table.get(), g_strdup(name), g_strdup(it.value().toString().toUtf8().constData()));
    }
    return table;
}

// Each key from keychainAttributeKeys() needs a name in attributeName(): the lookup hashes the
// string and cannot take null. An attribute the item lacks gets no entry, so callers can tell
// missing from empty.
QVariantMap fromTable(GHashTable *table)
{
    QVariantMap attributes;
    for (const QString &key : keychainAttributeKeys()) {
        if (auto *value = static_cast<const char *>(g_hash_table_lookup(table, attributeName(key))))
            attributes.insert(key, QString::fromUtf8(value));
    }
    return attributes;
}

// Takes over the error and frees it, so callers must not touch it afterwards; null means success.
// Errors of the D-Bus domain become errSecNotAvailable, the others errSecIO.
OSStatus statusFor(GError *error)
{
    if (!error)
        return errSecSuccess;
    const OSStatus status = error->domain == G_DBUS_ERROR ? errSecNotAvailable : errSecIO;
    // The message names the failing call only, never the secret.
    qWarning("Secret Service: %s", error->message);
    g_error_free(error);
    return status;
}

// Held by search(), add(), update() and remove() for their whole length, so a lookup and the
// change that follows are one step among the threads of this process. It is not recursive: these
// methods must not call each other.
QMutex &serviceMutex()
{
    static QMutex mutex;
    return mutex;
}

// The items matching the attributes, unlocked, with their secrets when asked.
void freeItems(GList *items)
{
    g_list_free_full(items, g_object_unref);
}

QVariantMap attributesOfItem(SecretItem *secretItem)
{
    GHashTable *table = secret_item_get_attributes(secretItem);
    QVariantMap attributes = fromTable(table);
    g_hash_table_unref(table);
    // Items without a label attribute report their display label, so a match on the label can work
    // for them too.
    if (!attributes.contains(kSecAttrLabel)) {
        gchar *label = secret_item_get_label(secretItem);
        attributes.insert(kSecAttrLabel, QString::fromUtf8(label));
        g_free(label);
    }
    return attributes;
}

// Drops the found items that do not match every attribute.
GList *filtered(GList *found, const QVariantMap &match)
{
    // The successor is read before the node is unlinked, which frees it. The head may change, and
    // null comes back when nothing matches.
    GList *node = found;
    while (node) {
        GList *next = node->next;
        if (!KeychainBackend::matches(attributesOfItem(static_cast<SecretItem *>(node->data)), match)) {
            g_object_unref(node->data);
            found = g_list_delete_link(found, node);
        }
        node = next;
    }
    return found;
}

// Searches the service with the attributes it can match itself; the caller checks the rest
// (the label, which may be the item's display label, and empty values, which match a missing
// attribute).
OSStatus findItems(const QVariantMap &match, bool withSecrets, GList **found)
{
    GError *error = nullptr;
    QVariantMap native;
    for (auto it = match.constBegin(); it != match.constEnd(); ++it) {
        // With account "a" and an empty generic, for example, the service is asked for the account
        // alone and filtered() tests both.
        if (it.key() != kSecAttrLabel && !it.value().toString().isEmpty())
            native.insert(it.key(), it.value());
    }
    HashTable table = toTable(native);
    // Without SECRET_SEARCH_ALL the search would give one item at most, and filtered() might then
    // drop the only one. Unlocking may prompt the user, and the call blocks meanwhile.
    int flags = SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK;
    if (withSecrets)
        flags |= SECRET_SEARCH_LOAD_SECRETS;
    *found = secret_service_search_sync(nullptr, schema(), table.get(), SecretSearchFlags(flags), nullptr, &error);
    // On failure the list is null, so callers return without freeing. Success with null means
    // nothing matched.
    const OSStatus status = statusFor(error);
    *found = status == errSecSuccess ? filtered(*found, match) : nullptr;
    return status;
}

} // namespace

// The service counts as available when it already has an owner on the session bus, or when the bus
// can start it on demand. A call that fails or takes over 5000 ms counts as a no.
bool SecretServiceKeychainBackend::isAvailable()
{
    GError *error = nullptr;
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    bool available = false;
    GVariant *owned = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (owned) {
        gboolean has = FALSE;
        g_variant_get(owned, "(b)", &has);
        available = has;
        g_variant_unref(owned);
    }
    if (!available) {
        GVariant *names = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
            5000, nullptr, nullptr);
        if (names) {
            GVariantIter *iter = nullptr;
            const char *name = nullptr;
            g_variant_get(names, "(as)", &iter);
            while (g_variant_iter_loop(iter, "&s", &name))
                available = available || g_strcmp0(name, "org.freedesktop.secrets") == 0;
            g_variant_iter_free(iter);
            g_variant_unref(names);
        }
    }
    g_object_unref(bus);
    return available;
}

// No match is success with an empty list here, where update() and remove() return
// errSecItemNotFound.
OSStatus SecretServiceKeychainBackend::search(const QVariantMap &match, QList<Item> *items)
{
    QMutexLocker lock(&serviceMutex());
    items->clear();
    GList *found = nullptr;
    const OSStatus status = findItems(match, true, &found);
    if (status != errSecSuccess)
        return status;
    for (GList *node = found; node; node = node->next) {
        auto *secretItem = static_cast<SecretItem *>(node->data);
        Item item;
        item.attributes = attributesOfItem(secretItem);
        if (SecretValue *value = secret_item_get_secret(secretItem)) {
            gsize length = 0;
            const gchar *bytes = secret_value_get(value, &length);
            // Copied by length, so secrets with zero bytes stay whole and the bytes outlive the
            // value released next.
            item.data = QByteArray(bytes, qsizetype(length));
            secret_value_unref(value);
        }
        items->append(item);
    }
    freeItems(found);
    return errSecSuccess;
}

OSStatus SecretServiceKeychainBackend::add(const Item &item)
{
    QMutexLocker lock(&serviceMutex());
    // Account, service and access group decide what counts as a duplicate; a missing one goes in
    // as empty text, which findItems() keeps out of the query and leaves to filtered().
    QVariantMap key;
    for (const QString &name : { kSecAttrAccount, kSecAttrService, kSecAttrAccessGroup })
        key.insert(name, item.attributes.value(name).toString());
    GList *found = nullptr;
    OSStatus status = findItems(key, false, &found);
    if (status != errSecSuccess)
        return status;
    // libsecret's store call replaces an item with the same attributes, so a duplicate has to be
    // caught before it.
    const bool duplicate = found != nullptr;
    freeItems(found);
    if (duplicate)
        return errSecDuplicateItem;

    // The display label falls back to the service, then to the account: for service "mail" and no
    // label it is "mail", which attributesOfItem() later reports as the label.
    QString label = item.attributes.value(kSecAttrLabel).toString();
    if (label.isEmpty())
        label = item.attributes.value(kSecAttrService).toString();
    if (label.isEmpty())
        label = item.attributes.value(kSecAttrAccount).toString();
    HashTable table = toTable(item.attributes);
    SecretValue *value = secret_value_new(item.data.constData(), gssize(item.data.size()), "application/octet-stream");
    GError *error = nullptr;
    secret_password_storev_binary_sync(
        schema(), table.get(), SECRET_COLLECTION_DEFAULT, label.toUtf8().constData(), value, nullptr, &error);
    secret_value_unref(value);
    return statusFor(error);
}

// Works through the matches in turn and stops at the first failure; items done before it keep
// their new values.
OSStatus SecretServiceKeychainBackend::update(
    const QVariantMap &match, const QVariantMap &attributes, const std::optional<QByteArray> &data)
{
    QMutexLocker lock(&serviceMutex());
    GList *found = nullptr;
    OSStatus status = findItems(match, false, &found);
    if (status != errSecSuccess)
        return status;
    if (!found)
        return errSecItemNotFound;
    for (GList *node = found; node && status == errSecSuccess; node = node->next) {
        auto *secretItem = static_cast<SecretItem *>(node->data);
        GError *error = nullptr;
        if (!attributes.isEmpty()) {
            // Keeps attributes that other tools put on the item.
            GHashTable *current = secret_item_get_attributes(secretItem);
            // Setting attributes writes the whole set, so the changes are merged into the current
            // one: {account a, service s, x 1} with {service t} becomes {account a, service t, x
            // 1}.
            HashTable changes = toTable(attributes);
            GHashTableIter iter;
            gpointer name, value;
            g_hash_table_iter_init(&iter, changes.get());
            while (g_hash_table_iter_next(&iter, &name, &value))
                g_hash_table_replace(
                    current, g_strdup(static_cast<char *>(name)), g_strdup(static_cast<char *>(value)));
            secret_item_set_attributes_sync(secretItem, nullptr, current, nullptr, &error);
            g_hash_table_unref(current);
            // An empty label is stored as an attribute but leaves the display label as it was.
            if (!error && attributes.contains(kSecAttrLabel) && !attributes.value(kSecAttrLabel).toString().isEmpty())
                secret_item_set_label_sync(
                    secretItem, attributes.value(kSecAttrLabel).toString().toUtf8().constData(), nullptr, &error);
        }
        // No data leaves the secret alone, while an empty array replaces it with an empty one.
        if (!error && data) {
            SecretValue *value = secret_value_new(data->constData(), gssize(data->size()), "application/octet-stream");
            secret_item_set_secret_sync(secretItem, value, nullptr, &error);
            secret_value_unref(value);
        }
        // A failure ends the loop through its condition instead of returning, so the list is still
        // freed.
        status = statusFor(error);
    }
    freeItems(found);
    return status;
}

// Deletes all the matches, not just the first; a failure ends the loop, and what was deleted
// before it stays deleted.
OSStatus SecretServiceKeychainBackend::remove(const QVariantMap &match)
{
    QMutexLocker lock(&serviceMutex());
    GList *found = nullptr;
    OSStatus status = findItems(match, false, &found);
    if (status != errSecSuccess)
        return status;
    if (!found)
        return errSecItemNotFound;
    for (GList *node = found; node && status == errSecSuccess; node = node->next) {
        GError *error = nullptr;
        secret_item_delete_sync(static_cast<SecretItem *>(node->data), nullptr, &error);
        status = statusFor(error);
    }
    freeItems(found);
    return status;
}

} // namespace platform
