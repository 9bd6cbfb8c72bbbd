#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QCborMap>
#include <QtCore/QList>
#include <QtCore/QVariant>

#include <memory>

namespace platform {

class KeyedArchiver;

// An object that can be written to a keyed archive. Its class name is stored with it so the
// unarchiver can make the right object again (see KeyedUnarchiver::registerClass).
class Coding
{
public:
    virtual ~Coding() = default;
    virtual QString archiveClassName() const = 0;
    virtual void encodeWithCoder(KeyedArchiver &coder) const = 0;
};

// Writes objects and plain values under string keys into a self-describing archive.
class KeyedArchiver
{
public:
    static constexpr quint64 ObjectTag = 0x4f525649; // marks an archived object among plain values

    // The archive of one object graph rooted at the object.
    static QByteArray archivedData(const Coding &root);

    // Plain values: bool, numbers, strings, bytes, dates, URLs and lists or maps of them.
    void encodeValue(const QVariant &value, const QString &key);
    void encodeBool(bool value, const QString &key) { encodeValue(value, key); }
    void encodeInteger(qint64 value, const QString &key) { encodeValue(value, key); }
    void encodeDouble(double value, const QString &key) { encodeValue(value, key); }
    // A null object writes nothing for the key.
    void encodeObject(const Coding *object, const QString &key);
    void encodeObject(const std::shared_ptr<const Coding> &object, const QString &key) { encodeObject(object.get(), key); }
    template <class T>
    void encodeObjects(const QList<std::shared_ptr<T>> &objects, const QString &key)
    {
        QList<const Coding *> list;
        for (const auto &object : objects)
            list.append(object.get());
        encodeObjectList(list, key);
    }
    void encodeObjectList(const QList<const Coding *> &objects, const QString &key);

    static QCborValue encodedObject(const Coding &object);

private:
    QCborMap m_values;
};

} // namespace platform
