#include "UserDefaults.h"

#include "PropertyList.h"
#include "StandardPaths.h"

#include <QtCore/QFile>

namespace platform {

UserDefaults &UserDefaults::standard()
{
    static UserDefaults defaults(StandardPaths::preferencesDirectory() + QStringLiteral("/defaults.plist"));
    return defaults;
}

UserDefaults::UserDefaults(QString filePath) : m_path(std::move(filePath))
{
    // A damaged file reads as empty defaults rather than stopping the application; the next
    // synchronisation replaces it.
    if (auto stored = PropertyList::readFile(m_path))
        m_values = stored->toMap();
    else
        m_unwritten = QFile::exists(m_path);
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_values.constFind(key);
    if (it != m_values.constEnd())
        return *it;
    return m_registered.value(key);
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QString || value.canConvert<double>())
        return value.toString();
    return {};
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().toLower();
        return text == QLatin1String("yes") || text == QLatin1String("true") || text.toLongLong() != 0;
    }
    return value.toBool();
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    return objectForKey(key).toLongLong();
}

double UserDefaults::doubleForKey(const QString &key) const
{
    return objectForKey(key).toDouble();
}

QByteArray UserDefaults::dataForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QVariantMap UserDefaults::dictionaryForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QVariantList UserDefaults::arrayForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

void UserDefaults::setObject(const QVariant &value, const QString &key)
{
    QMutexLocker lock(&m_mutex);
    if (value.isValid())
        m_values.insert(key, value);
    else
        m_values.remove(key);
    writeLocked();
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    QMutexLocker lock(&m_mutex);
    m_registered.insert(defaults);
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QMutexLocker lock(&m_mutex);
    QVariantMap all = m_registered;
    all.insert(m_values);
    return all;
}

void UserDefaults::removePersistentDomain()
{
    QMutexLocker lock(&m_mutex);
    m_values.clear();
    writeLocked();
}

bool UserDefaults::synchronize()
{
    QMutexLocker lock(&m_mutex);
    // Every change was written when it was made; only a write that failed is tried again.
    return !m_unwritten || writeLocked();
}

bool UserDefaults::writeLocked()
{
    if (m_values.isEmpty())
        m_unwritten = QFile::exists(m_path) && !QFile::remove(m_path);
    else
        m_unwritten = !PropertyList::writeFile(m_values, m_path, PropertyList::Format::Binary);
    return !m_unwritten;
}

} // namespace platform
