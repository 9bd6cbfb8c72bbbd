#pragma once

#include <QtCore/QMutex>
#include <QtCore/QVariant>

namespace platform {

// The user's defaults: a dictionary of keyed values kept in a property-list file, read through
// a layer of registered defaults. Safe to use from any thread; every change is written at once.
class UserDefaults
{
public:
    // The standard defaults, in "defaults.plist" of the user's preferences folder.
    static UserDefaults &standard();

    explicit UserDefaults(QString filePath);

    QVariant objectForKey(const QString &key) const;
    QString stringForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    QByteArray dataForKey(const QString &key) const;
    QVariantMap dictionaryForKey(const QString &key) const;
    QVariantList arrayForKey(const QString &key) const;

    // An invalid value removes the key.
    void setObject(const QVariant &value, const QString &key);
    void setBool(bool value, const QString &key) { setObject(value, key); }
    void setInteger(qint64 value, const QString &key) { setObject(value, key); }
    void setDouble(double value, const QString &key) { setObject(value, key); }
    void removeObjectForKey(const QString &key) { setObject(QVariant(), key); }

    // Values answered for keys the user has not set; not stored.
    void registerDefaults(const QVariantMap &defaults);

    // Own values with the registered defaults beneath them.
    QVariantMap dictionaryRepresentation() const;
    // Forgets every value the user set (registered defaults stay).
    void removePersistentDomain();

    // Writes the values to the file now (an empty set removes it) unless the last change was
    // written already.
    bool synchronize();

    QString filePath() const { return m_path; }

private:
    bool writeLocked();

    mutable QMutex m_mutex;
    QString m_path;
    QVariantMap m_values;
    QVariantMap m_registered;
    // The file does not hold the values (a write failed, or the file could not be read).
    bool m_unwritten = false;
    // The last contents written, and the file they went into.
    QByteArray m_written;
    QByteArray m_writtenStamp;
};

} // namespace platform
