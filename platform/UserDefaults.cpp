#include "UserDefaults.h"

#include "PropertyList.h"
#include "ReplacedFile.h"
#include "StandardPaths.h"

#include <QtCore/QFile>

#include <optional>
#include <sys/stat.h>

namespace platform {

UserDefaults &UserDefaults::standard()
{
    static UserDefaults defaults(StandardPaths::preferencesDirectory() + QStringLiteral("/defaults.plist"));
    return defaults;
}

namespace {

// The stored dictionary, or nothing when the file is missing, empty or damaged.
std::optional<QVariantMap> readValues(const QString &path)
{
    const auto stored = PropertyList::readFile(path);
    if (!stored || stored->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return stored->toMap();
}

// Which file the path names now: a replaced file is a new one, with a new identity or times.
QByteArray fileStamp(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(ReplacedFile::resolved(path)).constData(), &info) != 0)
        return {};
    return QByteArray::number(quint64(info.st_dev)) + ':' + QByteArray::number(quint64(info.st_ino)) + ':'
        + QByteArray::number(qint64(info.st_size)) + ':' + QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.'
        + QByteArray::number(qint64(info.st_mtim.tv_nsec)) + ':' + QByteArray::number(qint64(info.st_ctim.tv_sec)) + '.'
        + QByteArray::number(qint64(info.st_ctim.tv_nsec));
}

} // namespace

UserDefaults::UserDefaults(QString filePath) : m_path(std::move(filePath))
{
    const QString previous = ReplacedFile::previousPath(m_path);
    ReplacedFile::removeLeftovers(m_path);
    if (auto stored = readValues(m_path)) {
        m_values = std::move(*stored);
        // A process ended before its last change reached the disk: it is flushed now.
        if (QFile::exists(previous))
            ReplacedFile::settle(m_path);
    } else if (auto kept = readValues(previous)) {
        // The system went down before the last change reached the disk: the contents before it
        // were kept aside, and are written back as the file.
        qWarning("settings: %s is missing or damaged; the values kept before its last change are read",
                 qPrintable(m_path));
        m_values = std::move(*kept);
        writeLocked();
    } else {
        // A damaged file reads as empty defaults rather than stopping the application; the next
        // synchronisation replaces it.
        m_unwritten = QFile::exists(m_path);
    }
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
    // Written on the asking thread, so any reader finds the change at once and a crash of the
    // process loses nothing; the wait for the disk is left to a background flush.
    if (m_values.isEmpty()) {
        m_written.clear();
        m_unwritten = !ReplacedFile::remove(m_path);
        return !m_unwritten;
    }
    const QByteArray bytes = PropertyList::write(m_values, PropertyList::Format::Binary);
    // Screens store what they show as they appear, mostly unchanged: the file that holds these
    // very bytes already is left as it is, unless something else has replaced it since.
    if (!m_unwritten && !bytes.isEmpty() && bytes == m_written && fileStamp(m_path) == m_writtenStamp)
        return true;
    m_unwritten = bytes.isEmpty() || !ReplacedFile::write(m_path, bytes);
    m_written = m_unwritten ? QByteArray() : bytes;
    m_writtenStamp = m_unwritten ? QByteArray() : fileStamp(m_path);
    return !m_unwritten;
}

} // namespace platform
