/*
 * Converts property lists to and from QVariant by way of libplist's node tree. Reading screens the
 * raw bytes, lets the library parse them and copies the tree into Qt values; writing builds a tree
 * from the value and serialises it. Both directions recurse with a depth limit, and one element
 * that cannot be converted fails the whole conversion. A NodePtr owns the root of a tree, and
 * containers own their children.
 */
#include "PropertyList.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTimeZone>
#include <QtCore/QUrl>

#include <plist/plist.h>

#include <cstdlib>
#include <limits>

namespace platform::PropertyList {
namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

// plist_free() releases a node together with its children, so only the root of a tree, or a
// container still being built, needs an owner.
struct NodeDeleter
{
    void operator()(plist_t node) const { plist_free(node); }
};
using NodePtr = std::unique_ptr<void, NodeDeleter>;

// The root is at depth 0 and a depth above this is refused, which bounds the recursion of both
// toVariant() and fromVariant().
constexpr int MaxPropertyListDepth = 512;

// Folds the bytes in from the most significant end: 01 02 gives 1 * 256 + 2 = 258. The size must
// not exceed 8, or the high bytes are shifted out.
quint64 bigEndian(const uchar *p, int size)
{
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | p[i];
    return value;
}

// Whether a binary property list is free of strings with a NUL inside. The library reads such
// strings (and dictionary keys) but then aborts the process on an assertion when a key is asked
// for, so they are refused before it parses them. Objects this walk cannot place are left to the
// library's own checks.
bool binaryStringsHoldNoNul(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const quint64 size = quint64(bytes.size());
    // A binary list has at least its 8-byte header and 32-byte trailer.
    if (size < 8 + 32)
        return true;
    const uchar *trailer = data + size - 32;
    // The trailer holds the width of an offset table entry at byte 6, the object count at bytes 8
    // to 15 and the table's position at bytes 24 to 31.
    const int offsetSize = trailer[6];
    const quint64 objects = bigEndian(trailer + 8, 8);
    const quint64 table = bigEndian(trailer + 24, 8);
    // The table position is checked before it is subtracted, so the difference cannot wrap, and
    // dividing avoids an overflowing product. With 100 bytes, a table at 60 and 1-byte offsets,
    // 100 - 32 - 60 = 8 objects fit at most.
    if (offsetSize < 1 || offsetSize > 8 || table >= size - 32 || objects > (size - 32 - table) / quint64(offsetSize))
        return true;
    const quint64 end = table;
    for (quint64 i = 0; i < objects; ++i) {
        const quint64 at = bigEndian(data + table + i * quint64(offsetSize), offsetSize);
        // Objects lie between the header and the offset table.
        if (at < 8 || at >= end)
            continue;
        const uchar marker = data[at];
        // The high half of the marker byte is the object's type: 5 is an ASCII string, 6 a UTF-16
        // one. The low half is the length, or 15 when the length is stored separately.
        const int kind = marker >> 4;
        if (kind != 0x5 && kind != 0x6)
            continue;
        quint64 count = marker & 0x0f;
        quint64 start = at + 1;
        if (count == 0x0f) {
            // The count follows as an integer object of 1, 2, 4 or 8 bytes.
            if (start >= end || (data[start] & 0xf0) != 0x10)
                continue;
            // The low half of the integer's marker is a power of two. For 5F 10 14 the size is 1
            // << 0 = 1 byte, the count is 0x14 = 20, and the text starts three bytes after the
            // string's marker.
            const int countSize = 1 << (data[start] & 0x0f);
            if (countSize > 8 || start + 1 + quint64(countSize) > end)
                continue;
            count = bigEndian(data + start + 1, countSize);
            start += 1 + quint64(countSize);
        }
        // UTF-16 lengths count two-byte units, not bytes.
        const quint64 unit = kind == 0x6 ? 2 : 1;
        if (count > (end - start) / unit)
            continue;
        for (quint64 c = 0; c < count; ++c) {
            const uchar *character = data + start + c * unit;
            // In UTF-16 a single zero byte is ordinary, as in 00 41 for "A"; only a unit with both
            // bytes zero is a NUL.
            if (character[0] == 0 && (unit == 1 || character[1] == 0))
                return false;
        }
    }
    return true;
}

// Borrows the node and copies what it holds, so the result stays valid after the tree is freed. An
// unsupported child makes its container, and so the root, come back as nothing.
std::optional<QVariant> toVariant(plist_t node, int depth)
{
    if (!node || depth > MaxPropertyListDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // Integers are stored as 64 bits; read them signed, as they were written.
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        // Read with its length: the library's copying accessor aborts on a NUL inside.
        uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        if (!text || length > uint64_t(std::numeric_limits<int>::max()))
            return std::nullopt;
        return QVariant(QString::fromUtf8(text, qsizetype(length)));
    }
    case PLIST_KEY: {
        // The library returns an allocated copy of the key, which has to be freed here.
        char *text = nullptr;
        plist_get_key_val(node, &text);
        QString value = QString::fromUtf8(text ? text : "");
        std::free(text);
        return QVariant(value);
    }
    case PLIST_DATA: {
        char *bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        if (length > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
            std::free(bytes);
            return std::nullopt;
        }
        QByteArray value(bytes, static_cast<qsizetype>(length));
        std::free(bytes);
        return QVariant(value);
    }
    case PLIST_DATE: {
        int32_t sec = 0;
        int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Microseconds are cut to milliseconds: 10 s and 500000 us become 10500 ms after the
        // reference date.
        return QVariant(referenceDate().addMSecs(qint64(sec) * 1000 + usec / 1000));
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        // A UID becomes a plain integer, so writing the value back produces an integer node, not a
        // UID.
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        list.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            auto item = toVariant(plist_array_get_item(node, i), depth + 1);
            if (!item)
                return std::nullopt;
            list.append(*item);
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        QVariantMap map;
        // The iterator is allocated by the library and must be freed on each way out of this case.
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        for (;;) {
            // The key's type is looked at before it is read: the library's key accessor aborts
            // on a node of another type.
            plist_t value = nullptr;
            // The end of the dictionary shows as a null value; no key is requested here, since its
            // node is checked first.
            plist_dict_next_item(node, iter, nullptr, &value);
            if (!value)
                break;
            plist_t keyNode = plist_dict_item_get_key(value);
            if (!keyNode || plist_get_node_type(keyNode) != PLIST_KEY) {
                std::free(iter);
                return std::nullopt;
            }
            char *key = nullptr;
            plist_get_key_val(keyNode, &key);
            const QString name = QString::fromUtf8(key ? key : "");
            std::free(key);
            auto item = toVariant(value, depth + 1);
            if (!item) {
                std::free(iter);
                return std::nullopt;
            }
            // The map sorts by key, so the order in the source is not kept, and a repeated key
            // keeps its last value.
            map.insert(name, *item);
        }
        std::free(iter);
        return QVariant(map);
    }
    default:
        return std::nullopt;
    }
}

// The caller owns the returned node. Null means an unsupported type, including an invalid
// QVariant, or too much nesting.
plist_t fromVariant(const QVariant &value, int depth)
{
    if (depth > MaxPropertyListDepth)
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        // Negative numbers keep their 64-bit pattern, which toVariant() casts back to signed, so
        // -1 reads back as -1.
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::QUrl:
        // URLs are stored as strings and therefore read back as QString.
        return plist_new_string(value.toUrl().toString().toUtf8().constData());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 ms = referenceDate().msecsTo(value.toDateTime());
        // Rounds down, so the fraction is never negative. For -1500 ms, (1500 + 999) / 1000 = 2
        // gives -2 s, and the remaining 500 ms become 500000 us.
        const qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>((ms - sec * 1000) * 1000));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        // Held by a NodePtr so that an early return frees the items appended so far; each appended
        // node belongs to the array.
        NodePtr array(plist_new_array());
        for (const QVariant &item : value.toList()) {
            plist_t node = fromVariant(item, depth + 1);
            if (!node)
                return nullptr;
            plist_array_append_item(array.get(), node);
        }
        return array.release();
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        NodePtr dict(plist_new_dict());
        // Going through a sorted map gives hashes a stable key order in the output.
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            plist_t node = fromVariant(it.value(), depth + 1);
            if (!node)
                return nullptr;
            plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), node);
        }
        return dict.release();
    }
    default:
        return nullptr;
    }
}

} // namespace

std::optional<QVariant> read(const QByteArray &bytes)
{
    // The library takes a 32-bit length, so larger input is refused before the cast below.
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    // No NUL may reach a key (see binaryStringsHoldNoNul); XML never holds one, though the
    // library's XML reader takes raw NUL bytes into its text.
    const bool binary = bytes.startsWith("bplist00");
    if (binary ? !binaryStringsHoldNoNul(bytes) : bytes.contains('\0'))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    // When parsing fails the root stays null, which toVariant() turns into nothing.
    NodePtr owner(root);
    return toVariant(root, 0);
}

std::optional<QVariant> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return read(file.readAll());
}

QByteArray write(const QVariant &value, Format format)
{
    NodePtr root(fromVariant(value, 0));
    if (!root)
        return {};
    char *out = nullptr;
    uint32_t length = 0;
    QByteArray bytes;
    if (format == Format::XML) {
        plist_to_xml(root.get(), &out, &length);
        // Copied by length, and the library's buffer is then released with the library's own
        // function.
        bytes = QByteArray(out, static_cast<qsizetype>(length));
        plist_to_xml_free(out);
    } else {
        plist_to_bin(root.get(), &out, &length);
        bytes = QByteArray(out, static_cast<qsizetype>(length));
        plist_to_bin_free(out);
    }
    return bytes;
}

bool writeFile(const QVariant &value, const QString &path, Format format)
{
    // Conversion comes before the file is opened, so a value that cannot be written leaves an
    // existing file untouched.
    const QByteArray bytes = write(value, format);
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    // QSaveFile replaces the target only on commit, which also reports an earlier write error.
    return file.commit();
}

} // namespace platform::PropertyList
