/*
 * Writes and reads Thrift's binary encoding: the writer appends big-endian values to one growing
 * buffer, and the reader walks a buffer by a single position. Bytes are consumed through take(),
 * which refuses once an error is recorded, so a caller may make several reads and check ok()
 * afterwards. Lengths and counts are compared with the bytes left before they are used.
 * readStruct() and skip() call each other and share one depth counter, which bounds the recursion.
 */
#include "ThriftBinary.h"

#include <QtCore/QtEndian>

#include <cstring>

namespace platform::thrift {

namespace {

constexpr quint32 kThriftVersionMask = 0xffff0000u;
constexpr quint32 kThriftVersion1 = 0x80010000u;

// The width on the wire is that of T, so the argument's type decides the format: a qint16 of 258
// becomes the bytes 01 02.
template <class T>
void appendBigEndian(QByteArray &out, T value)
{
    char bytes[sizeof(T)];
    qToBigEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

} // namespace

void Writer::writeMessageBegin(const QString &name, MessageType type, qint32 sequenceId)
{
    // The type goes into the lowest byte of the version word, so a Call starts with 0x80010001.
    appendBigEndian<quint32>(m_data, kThriftVersion1 | type);
    writeString(name);
    writeI32(sequenceId);
}

void Writer::writeFieldBegin(Type type, qint16 id)
{
    m_data.append(char(type));
    writeI16(id);
}

void Writer::writeFieldStop()
{
    m_data.append(char(Stop));
}

void Writer::writeBool(bool value)
{
    m_data.append(char(value ? 1 : 0));
}

void Writer::writeByte(qint8 value)
{
    m_data.append(char(value));
}

void Writer::writeI16(qint16 value)
{
    appendBigEndian(m_data, value);
}

void Writer::writeI32(qint32 value)
{
    appendBigEndian(m_data, value);
}

void Writer::writeI64(qint64 value)
{
    appendBigEndian(m_data, value);
}

void Writer::writeString(const QString &value)
{
    writeBinary(value.toUtf8());
}

void Writer::writeBinary(const QByteArray &value)
{
    // The length counts bytes, not characters: writeString() sends "é" with length 2.
    writeI32(qint32(value.size()));
    m_data.append(value);
}

// Nothing closes a list, so the caller must write exactly size elements of this type next.
void Writer::writeListBegin(Type elementType, qint32 size)
{
    m_data.append(char(elementType));
    writeI32(size);
}

void Writer::writeStringField(qint16 id, const QString &value)
{
    writeFieldBegin(String, id);
    writeString(value);
}

void Writer::writeBinaryField(qint16 id, const QByteArray &value)
{
    writeFieldBegin(String, id);
    writeBinary(value);
}

void Writer::writeI32Field(qint16 id, qint32 value)
{
    writeFieldBegin(I32, id);
    writeI32(value);
}

void Writer::writeI64Field(qint16 id, qint64 value)
{
    writeFieldBegin(I64, id);
    writeI64(value);
}

void Writer::writeBoolField(qint16 id, bool value)
{
    writeFieldBegin(Bool, id);
    writeBool(value);
}

// Zero doubles as the answer for an unknown type, which the reader tests before it uses a type
// byte. A map's 6 is two type bytes and a four-byte count; a list's 5 is one type byte and the
// count.
int minimumSize(Type type)
{
    switch (type) {
    case Bool:
    case Byte:
    case Struct: // its stop
        return 1;
    case I16:
        return 2;
    case I32:
    case String: // its length
        return 4;
    case Double:
    case I64:
        return 8;
    case Map:
        return 6;
    case Set:
    case List:
        return 5;
    case Stop:
        break;
    }
    return 0;
}

Reader::Reader(const QByteArray &data, Limits limits) : m_data(data), m_limits(limits) { }

void Reader::fail(const QString &reason)
{
    // For truncated input the position is where the refused read began, as take() has not advanced
    // it; after a bad length it is just past the length field.
    if (m_error.isEmpty())
        m_error = QStringLiteral("%1 at byte %2").arg(reason).arg(m_position);
}

bool Reader::take(qsizetype count, const char **bytes)
{
    if (!ok())
        return false;
    // Comparing with the remainder avoids adding count to the position, which could overflow.
    if (count < 0 || count > m_data.size() - m_position) {
        fail(QStringLiteral("truncated input"));
        return false;
    }
    *bytes = m_data.constData() + m_position;
    m_position += count;
    return true;
}

bool Reader::readMessageBegin(QString *name, MessageType *type, qint32 *sequenceId)
{
    const quint32 header = quint32(readI32());
    if (!ok())
        return false;
    if ((header & kThriftVersionMask) != kThriftVersion1) {
        fail(QStringLiteral("not a strict message header"));
        return false;
    }
    const quint8 messageType = header & 0xff;
    if (messageType < Call || messageType > Oneway) {
        fail(QStringLiteral("unknown message type %1").arg(messageType));
        return false;
    }
    *name = readString();
    *sequenceId = readI32();
    *type = MessageType(messageType);
    // The outputs have been assigned even if the name or the sequence id failed to read, so they
    // count only when this is true.
    return ok();
}

bool Reader::readBool()
{
    return readByte() != 0;
}

qint8 Reader::readByte()
{
    const char *bytes = nullptr;
    return take(1, &bytes) ? qint8(bytes[0]) : 0;
}

qint16 Reader::readI16()
{
    const char *bytes = nullptr;
    return take(2, &bytes) ? qFromBigEndian<qint16>(bytes) : 0;
}

qint32 Reader::readI32()
{
    const char *bytes = nullptr;
    return take(4, &bytes) ? qFromBigEndian<qint32>(bytes) : 0;
}

qint64 Reader::readI64()
{
    const char *bytes = nullptr;
    return take(8, &bytes) ? qFromBigEndian<qint64>(bytes) : 0;
}

double Reader::readDouble()
{
    const quint64 bits = quint64(readI64());
    double value = 0;
    // The integer holds the double's bit pattern; a cast would convert the number instead.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Failure is -1 because 0 is a valid length, that of an empty value. The check against the bytes
// left comes before the callers allocate anything.
qint32 Reader::readLength(qint32 limit, const char *what)
{
    const qint32 length = readI32();
    if (!ok())
        return -1;
    if (length < 0 || length > limit) {
        fail(QStringLiteral("%1 length %2 out of range").arg(QLatin1String(what)).arg(length));
        return -1;
    }
    if (length > m_data.size() - m_position) {
        fail(QStringLiteral("%1 of %2 bytes past the end").arg(QLatin1String(what)).arg(length));
        return -1;
    }
    return length;
}

QString Reader::readString()
{
    const qint32 length = readLength(m_limits.maxStringLength, "string");
    const char *bytes = nullptr;
    if (length < 0 || !take(length, &bytes))
        return {};
    return QString::fromUtf8(bytes, length);
}

QByteArray Reader::readBinary()
{
    const qint32 length = readLength(m_limits.maxBinaryLength, "binary");
    const char *bytes = nullptr;
    if (length < 0 || !take(length, &bytes))
        return {};
    return QByteArray(bytes, length);
}

bool Reader::readListBegin(Type *elementType, qint32 *size)
{
    *size = 0;
    const quint8 type = quint8(readByte());
    const qint32 count = readI32();
    if (!ok())
        return false;
    // A list of I64 with a count of 3 needs 24 bytes left; the product below is taken in 64 bits
    // so that it cannot wrap.
    const int each = minimumSize(Type(type));
    if (each == 0) {
        fail(QStringLiteral("list of unknown type %1").arg(type));
        return false;
    }
    // Every element takes at least a few bytes: a count beyond what is left is a lie.
    if (count < 0 || count > m_limits.maxListSize || qint64(count) * each > m_data.size() - m_position) {
        fail(QStringLiteral("list size %1 out of range").arg(count));
        return false;
    }
    *elementType = Type(type);
    *size = count;
    return true;
}

// A true result must be matched by one decrement of m_depth; on false the depth is unchanged and
// must not be lowered.
bool Reader::enter()
{
    if (m_depth >= m_limits.maxDepth) {
        fail(QStringLiteral("nested too deeply"));
        return false;
    }
    ++m_depth;
    return true;
}

bool Reader::readStruct(const std::function<bool(Type type, qint16 id)> &field)
{
    if (!ok() || !enter())
        return false;
    while (ok()) {
        const quint8 type = quint8(readByte());
        // A failed read also gives 0, the value of Stop, so ok() at the end tells a real stop from
        // truncated input. A stop has no id after it.
        if (!ok() || type == Stop)
            break;
        if (minimumSize(Type(type)) == 0) {
            fail(QStringLiteral("field of unknown type %1").arg(type));
            break;
        }
        const qint16 id = readI16();
        if (!ok())
            break;
        // A handler that answers false must have read nothing, since skip() then reads the whole
        // value from here. With an empty handler all fields are skipped, which is how skip()
        // passes over a struct.
        if (!field || !field(Type(type), id))
            skip(Type(type));
    }
    --m_depth;
    return ok();
}

bool Reader::skip(Type type)
{
    switch (type) {
    case Bool:
    case Byte:
        readByte();
        break;
    case I16:
        readI16();
        break;
    case I32:
        readI32();
        break;
    case Double:
    case I64:
        readI64();
        break;
    case String: {
        // Text and binary share one wire type, so the binary limit applies here to both.
        const qint32 length = readLength(m_limits.maxBinaryLength, "binary");
        const char *bytes = nullptr;
        if (length >= 0)
            take(length, &bytes);
        break;
    }
    case Struct:
        readStruct({});
        break;
    case Set:
    case List: {
        Type elementType = Stop;
        qint32 size = 0;
        if (!readListBegin(&elementType, &size) || !enter())
            break;
        for (qint32 i = 0; i < size && ok(); ++i)
            skip(elementType);
        --m_depth;
        break;
    }
    case Map: {
        const quint8 keyType = quint8(readByte());
        const quint8 valueType = quint8(readByte());
        const qint32 size = readI32();
        if (!ok())
            break;
        // The types are also tested one by one, as the sum hides an unknown one: an unknown key
        // with an I32 value still adds up to 4. I32 keys with I64 values take 12 bytes an entry,
        // so 10 entries need 120 bytes left.
        const int each = minimumSize(Type(keyType)) + minimumSize(Type(valueType));
        if (minimumSize(Type(keyType)) == 0 || minimumSize(Type(valueType)) == 0 || size < 0
            || size > m_limits.maxListSize || qint64(size) * each > m_data.size() - m_position) {
            fail(QStringLiteral("map size %1 out of range").arg(size));
            break;
        }
        if (!enter())
            break;
        for (qint32 i = 0; i < size && ok(); ++i) {
            skip(Type(keyType));
            skip(Type(valueType));
        }
        --m_depth;
        break;
    }
    case Stop:
        fail(QStringLiteral("value of unknown type"));
        break;
    default:
        fail(QStringLiteral("value of unknown type %1").arg(int(type)));
        break;
    }
    return ok();
}

} // namespace platform::thrift
