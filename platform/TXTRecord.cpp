/*
 * Turns the raw bytes of a TXT record into a map, walking avahi's string list in announced order
 * so that the first of repeated keys wins.
 */
#include "TXTRecord.h"

#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>

namespace platform::TXTRecord {

std::optional<QVariantMap> dictionaryFromTXTRecordData(const QByteArray &data)
{
    AvahiStringList *list = nullptr;
    if (avahi_string_list_parse(data.constData(), size_t(data.size()), &list) != 0)
        return std::nullopt;
    // The parser hands the strings back last first.
    list = avahi_string_list_reverse(list);
    QVariantMap dictionary;
    for (AvahiStringList *item = list; item; item = avahi_string_list_get_next(item)) {
        char *key = nullptr;
        char *value = nullptr;
        size_t size = 0;
        if (avahi_string_list_get_pair(item, &key, &value, &size) != 0)
            continue;
        const QString name = QString::fromUtf8(key);
        // A null value means the string had no "=" and gives an invalid QVariant, while "key="
        // gives an empty byte array.
        if (!name.isEmpty() && !dictionary.contains(name))
            dictionary.insert(name, value ? QVariant(QByteArray(value, qsizetype(size))) : QVariant());
        // Key and value are copies made for this pair, so they are freed apart from the list.
        avahi_free(key);
        avahi_free(value);
    }
    avahi_string_list_free(list);
    return dictionary;
}

} // namespace platform::TXTRecord
