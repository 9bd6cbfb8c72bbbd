#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>

// Thrift's binary protocol (strict message headers), enough for a client of remote calls over
// HTTP: a writer, and a reader that checks every length against what is left and its limits.
namespace platform::thrift {

enum Type : quint8 {
    Stop = 0,
    Bool = 2,
    Byte = 3,
    Double = 4,
    I16 = 6,
    I32 = 8,
    I64 = 10,
    String = 11,
    Struct = 12,
    Map = 13,
    Set = 14,
    List = 15,
};

enum MessageType : quint8 {
    Call = 1,
    Reply = 2,
    Exception = 3,
    Oneway = 4,
};

class Writer
{
public:
    void writeMessageBegin(const QString &name, MessageType type, qint32 sequenceId);
    void writeFieldBegin(Type type, qint16 id);
    void writeFieldStop();
    void writeBool(bool value);
    void writeByte(qint8 value);
    void writeI16(qint16 value);
    void writeI32(qint32 value);
    void writeI64(qint64 value);
    void writeString(const QString &value);
    void writeBinary(const QByteArray &value);
    void writeListBegin(Type elementType, qint32 size);

    // Field helpers: header and value.
    void writeStringField(qint16 id, const QString &value);
    void writeBinaryField(qint16 id, const QByteArray &value);
    void writeI32Field(qint16 id, qint32 value);
    void writeI64Field(qint16 id, qint64 value);
    void writeBoolField(qint16 id, bool value);

    const QByteArray &data() const { return m_data; }

private:
    QByteArray m_data;
};

// Reads from a buffer (shared, not copied). The first malformed value stops it: every later read
// answers a default, ok() turns false and errorText() says what was wrong and where.
class Reader
{
public:
    struct Limits
    {
        qint32 maxStringLength = 16 * 1024 * 1024;
        qint32 maxBinaryLength = 256 * 1024 * 1024;
        qint32 maxListSize = 1000000;
        int maxDepth = 32;
    };

    explicit Reader(const QByteArray &data) : Reader(data, Limits()) { }
    Reader(const QByteArray &data, Limits limits);

    bool ok() const { return m_error.isEmpty(); }
    const QString &errorText() const { return m_error; }
    qsizetype position() const { return m_position; }
    bool atEnd() const { return m_position >= m_data.size(); }

    bool readMessageBegin(QString *name, MessageType *type, qint32 *sequenceId);
    bool readBool();
    qint8 readByte();
    qint16 readI16();
    qint32 readI32();
    qint64 readI64();
    double readDouble();
    QString readString();
    QByteArray readBinary();
    // The element type and count; false (and count 0) when malformed.
    bool readListBegin(Type *elementType, qint32 *size);

    // Reads a struct's fields up to its stop; the handler reads the fields it knows (answering
    // true) and the rest are skipped. False when malformed or nested too deeply.
    bool readStruct(const std::function<bool(Type type, qint16 id)> &field);
    // Skips one value of the type, containers and structs included.
    bool skip(Type type);

    // Marks the input malformed (a caller's own check), keeping the first reason.
    void fail(const QString &reason);

private:
    bool take(qsizetype count, const char **bytes);
    qint32 readLength(qint32 limit, const char *what);
    bool enter();

    QByteArray m_data;
    Limits m_limits;
    qsizetype m_position = 0;
    int m_depth = 0;
    QString m_error;
};

// The minimum number of bytes one value of the type takes on the wire.
int minimumSize(Type type);

} // namespace platform::thrift
