/*
 * Wraps a JSON record as an item of the storage tree and builds the listed children with it:
 * fromJson checks the path before constructing, and the constructor calls fromJson again for each
 * child. Item and parent ids are both lower-case paths, so they can be compared directly.
 */
#include "DropboxMetadata.h"

#include <QtCore/QJsonArray>

DropboxMetadata::DropboxMetadata(QJsonObject record, QString path)
    : m_record(std::move(record))
    , m_path(std::move(path))
    , m_ID(m_path.toLower())
{
    const QJsonValue contents = m_record.value(QStringLiteral("contents"));
    if (!contents.isArray())
        return;
    QList<KRCloudStorageItemMetadataPtr> children;
    for (const QJsonValue &child : contents.toArray()) {
        if (DropboxMetadataPtr made = child.isObject() ? fromJson(child.toObject()) : nullptr)
            children.append(made);
    }
    // Set even when no child was usable: an empty list means a listed folder, an unset one means
    // no listing came.
    m_contents = children;
}

DropboxMetadataPtr DropboxMetadata::fromJson(const QJsonObject &record)
{
    const QString path = record.value(QStringLiteral("path")).toString();
    if (!path.startsWith(QLatin1Char('/')))
        return nullptr;
    return DropboxMetadataPtr(new DropboxMetadata(record, path));
}

QString DropboxMetadata::filename() const
{
    return m_path.section(QLatin1Char('/'), -1);
}

qint64 DropboxMetadata::totalBytes() const
{
    const QJsonValue bytes = m_record.value(QStringLiteral("bytes"));
    if (!bytes.isDouble() || bytes.toDouble() < 0)
        return -1;
    return bytes.toInteger();
}

QString DropboxMetadata::parentID() const
{
    QString path = m_path;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String("/"))
        return {};
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "/Docs/A.txt" gives "/docs"; "/A.txt" has its only slash at 0 and gives "/".
    return slash <= 0 ? QStringLiteral("/") : path.left(slash).toLower();
}
