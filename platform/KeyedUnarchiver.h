#pragma once

#include "KeyedArchiver.h"

#include <QtCore/QCborMap>
#include <QtCore/QDateTime>
#include <QtCore/QUrl>

#include <functional>

namespace platform {

// Reads what KeyedArchiver wrote. A damaged or foreign archive, an unknown class or a value of
// the wrong type reads as absent, never as a crash.
class KeyedUnarchiver
{
public:
    // Makes an object of the class from the unarchiver, or null when its values do not fit.
    using Factory = std::function<std::shared_ptr<Coding>(KeyedUnarchiver &)>;

    static void registerClass(const QString &className, Factory factory);
    template <class T>
    static void registerClass(const QString &className)
    {
        registerClass(className, [](KeyedUnarchiver &coder) -> std::shared_ptr<Coding> { return T::decode(coder); });
    }

    static std::shared_ptr<Coding> unarchiveObject(const QByteArray &data);
    template <class T>
    static std::shared_ptr<T> unarchiveObjectOfClass(const QByteArray &data)
    {
        return std::dynamic_pointer_cast<T>(unarchiveObject(data));
    }

    bool containsValue(const QString &key) const { return m_values.contains(key); }
    QVariant decodeValue(const QString &key) const;
    bool decodeBool(const QString &key) const;
    qint64 decodeInteger(const QString &key) const;
    double decodeDouble(const QString &key) const;
    QString decodeString(const QString &key) const;
    QByteArray decodeData(const QString &key) const;
    QDateTime decodeDate(const QString &key) const;
    QUrl decodeURL(const QString &key) const;

    std::shared_ptr<Coding> decodeObject(const QString &key);
    template <class T>
    std::shared_ptr<T> decodeObjectOfClass(const QString &key)
    {
        return std::dynamic_pointer_cast<T>(decodeObject(key));
    }
    // Elements that fail to decode are left out.
    template <class T>
    QList<std::shared_ptr<T>> decodeObjectsOfClass(const QString &key)
    {
        QList<std::shared_ptr<T>> out;
        for (const auto &object : decodeObjectList(key))
            if (auto typed = std::dynamic_pointer_cast<T>(object))
                out.append(typed);
        return out;
    }
    QList<std::shared_ptr<Coding>> decodeObjectList(const QString &key);

    QString className() const { return m_className; }

    static std::shared_ptr<Coding> decodeObjectValue(const QCborValue &value, int depth = 0);

private:
    KeyedUnarchiver(QString className, QCborMap values, int depth);

    QString m_className;
    QCborMap m_values;
    int m_depth;
};

} // namespace platform
