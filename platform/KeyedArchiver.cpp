/*
 * Writes object graphs as nested CBOR maps and builds them again through registered factories.
 * Encoding gives each object a coder of its own, whose values are stored with the class name under
 * a tag; nested objects go through the same step. Decoding checks that envelope, looks up the
 * factory by class name and gives it a coder over the stored values, from which it may decode
 * further objects one level deeper. A class must therefore be registered before its objects are
 * read; until then they decode as null.
 */
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

#include <QtCore/QCborArray>
#include <QtCore/QCborValue>
#include <QtCore/QHash>
#include <QtCore/QMutex>

#include <cmath>
#include <limits>

namespace platform {
namespace {

const QString ArchiverKey = QStringLiteral("$archiver");
const QString ArchiverName = QStringLiteral("orvio.KeyedArchiver");
const QString VersionKey = QStringLiteral("$version");
const QString TopKey = QStringLiteral("$top");
const QString ClassKey = QStringLiteral("$class");
const QString ValuesKey = QStringLiteral("$values");
// The root is at depth 0, so an object at depth 256 still decodes and one at 257 reads as null;
// this bounds the recursion on deeply nested input.
constexpr int MaxArchiveDepth = 256;

struct ClassRegistry
{
    QMutex mutex;
    QHash<QString, KeyedUnarchiver::Factory> factories;
};

// Made on first use, so classes can be registered from static initialisers in any order.
ClassRegistry &classRegistry()
{
    static ClassRegistry instance;
    return instance;
}

bool isObject(const QCborValue &value)
{
    return value.isTag() && value.tag() == QCborTag(KeyedArchiver::ObjectTag);
}

} // namespace

// The fresh coder keeps an object's keys apart from its parent's. Objects are not tracked by
// identity: one referenced twice is written twice, and the references must form no cycle.
QCborValue KeyedArchiver::encodedObject(const Coding &object)
{
    KeyedArchiver coder;
    object.encodeWithCoder(coder);
    QCborMap map;
    map.insert(ClassKey, object.archiveClassName());
    map.insert(ValuesKey, coder.m_values);
    return QCborValue(QCborTag(ObjectTag), map);
}

QByteArray KeyedArchiver::archivedData(const Coding &root)
{
    QCborMap archive;
    archive.insert(ArchiverKey, ArchiverName);
    archive.insert(VersionKey, 1);
    archive.insert(TopKey, encodedObject(root));
    return archive.toCborValue().toCbor();
}

void KeyedArchiver::encodeValue(const QVariant &value, const QString &key)
{
    if (!value.isValid()) {
        // Removing the key also discards what an earlier call stored under it.
        m_values.remove(key);
        return;
    }
    m_values.insert(key, QCborValue::fromVariant(value));
}

void KeyedArchiver::encodeObject(const Coding *object, const QString &key)
{
    if (!object) {
        m_values.remove(key);
        return;
    }
    m_values.insert(key, encodedObject(*object));
}

void KeyedArchiver::encodeObjectList(const QList<const Coding *> &objects, const QString &key)
{
    QCborArray array;
    // Null entries are skipped, so positions can shift: three entries with a null in the middle
    // give two elements. An empty list still stores an array.
    for (const Coding *object : objects)
        if (object)
            array.append(encodedObject(*object));
    m_values.insert(key, array);
}

void KeyedUnarchiver::registerClass(const QString &className, Factory factory)
{
    ClassRegistry &r = classRegistry();
    QMutexLocker lock(&r.mutex);
    r.factories.insert(className, std::move(factory));
}

KeyedUnarchiver::KeyedUnarchiver(QString className, QCborMap values, int depth)
    : m_className(std::move(className)), m_values(std::move(values)), m_depth(depth)
{
}

std::shared_ptr<Coding> KeyedUnarchiver::decodeObjectValue(const QCborValue &value, int depth)
{
    if (depth > MaxArchiveDepth || !isObject(value))
        return nullptr;
    const QCborValue body = value.taggedValue();
    if (!body.isMap())
        return nullptr;
    const QCborMap map = body.toMap();
    const QCborValue className = map.value(ClassKey);
    const QCborValue values = map.value(ValuesKey);
    if (!className.isString() || !values.isMap())
        return nullptr;
    // The factory is copied under the lock and called after it is released: it may decode nested
    // objects, which lock the same non-recursive mutex.
    Factory factory;
    {
        ClassRegistry &r = classRegistry();
        QMutexLocker lock(&r.mutex);
        factory = r.factories.value(className.toString());
    }
    if (!factory)
        return nullptr;
    // This coder lives just for the call, so a factory must not keep a reference to it.
    KeyedUnarchiver coder(className.toString(), values.toMap(), depth);
    return factory(coder);
}

std::shared_ptr<Coding> KeyedUnarchiver::unarchiveObject(const QByteArray &data)
{
    if (data.isEmpty())
        return nullptr;
    QCborParserError error;
    const QCborValue root = QCborValue::fromCbor(data, &error);
    if (error.error != QCborError::NoError || !root.isMap())
        return nullptr;
    const QCborMap archive = root.toMap();
    if (archive.value(ArchiverKey).toString() != ArchiverName)
        return nullptr;
    return decodeObjectValue(archive.value(TopKey), 0);
}

QVariant KeyedUnarchiver::decodeValue(const QString &key) const
{
    const QCborValue value = m_values.value(key);
    // An archived object is not a plain value and is read through decodeObject.
    if (value.isUndefined() || isObject(value))
        return {};
    return value.toVariant();
}

bool KeyedUnarchiver::decodeBool(const QString &key) const
{
    const QCborValue value = m_values.value(key);
    if (value.isBool())
        return value.toBool();
    return value.isInteger() && value.toInteger() != 0;
}

qint64 KeyedUnarchiver::decodeInteger(const QString &key) const
{
    const QCborValue value = m_values.value(key);
    if (value.isInteger())
        return value.toInteger();
    if (value.isDouble()) {
        // A double outside the integer range saturates, NaN reads as 0: converting them is
        // undefined.
        const double number = value.toDouble();
        // 2^63 is exact as a double while the largest qint64 is not, so the upper test includes
        // equality; -2^63 is itself a valid qint64, so the lower test is strict.
        constexpr double limit = 9223372036854775808.0; // 2^63
        if (std::isnan(number))
            return 0;
        if (number >= limit)
            return std::numeric_limits<qint64>::max();
        if (number < -limit)
            return std::numeric_limits<qint64>::min();
        // Drops the fraction: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<qint64>(number);
    }
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    return 0;
}

double KeyedUnarchiver::decodeDouble(const QString &key) const
{
    const QCborValue value = m_values.value(key);
    return value.isInteger() || value.isDouble() ? value.toDouble() : 0.0;
}

QString KeyedUnarchiver::decodeString(const QString &key) const
{
    return m_values.value(key).toString();
}

QByteArray KeyedUnarchiver::decodeData(const QString &key) const
{
    return m_values.value(key).toByteArray();
}

QDateTime KeyedUnarchiver::decodeDate(const QString &key) const
{
    return m_values.value(key).toDateTime();
}

QUrl KeyedUnarchiver::decodeURL(const QString &key) const
{
    const QCborValue value = m_values.value(key);
    // A plain string is accepted as a URL too.
    return value.isString() ? QUrl(value.toString()) : value.toUrl();
}

std::shared_ptr<Coding> KeyedUnarchiver::decodeObject(const QString &key)
{
    return decodeObjectValue(m_values.value(key), m_depth + 1);
}

QList<std::shared_ptr<Coding>> KeyedUnarchiver::decodeObjectList(const QString &key)
{
    QList<std::shared_ptr<Coding>> out;
    const QCborValue value = m_values.value(key);
    if (!value.isArray())
        return out;
    for (const QCborValue &item : value.toArray())
        if (auto object = decodeObjectValue(item, m_depth + 1))
            out.append(object);
    return out;
}

} // namespace platform
