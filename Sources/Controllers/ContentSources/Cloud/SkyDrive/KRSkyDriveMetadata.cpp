/*
 * Wraps one JSON object of the service. The id and the children are extracted at construction,
 * while the type and times are read from the raw object on demand. Children are built through the
 * same factory, so a nested listing is parsed recursively.
 */
#include "KRSkyDriveMetadata.h"

#include "foundation/DateExtension.h"

#include <QtCore/QJsonArray>

std::shared_ptr<KRSkyDriveMetadata> KRSkyDriveMetadata::metadataWithRawObject(const QJsonObject &rawObject)
{
    return std::make_shared<KRSkyDriveMetadata>(rawObject);
}

std::shared_ptr<KRSkyDriveMetadata> KRSkyDriveMetadata::rootFolderMetadata()
{
    // There is no "data" here, so the root's children count as unknown, not as none.
    return metadataWithRawObject({ { QStringLiteral("id"), QStringLiteral("me/skydrive") },
        { QStringLiteral("name"), QStringLiteral("SkyDrive") }, { QStringLiteral("type"), QStringLiteral("folder") } });
}

KRSkyDriveMetadata::KRSkyDriveMetadata(QJsonObject rawObject)
    : m_rawObject(std::move(rawObject))
{
    setup();
}

void KRSkyDriveMetadata::setup()
{
    m_ID = m_rawObject.value(QStringLiteral("id")).toString();
    const QJsonValue data = m_rawObject.value(QStringLiteral("data"));
    // Returning here leaves m_childrenMetadata without a value, which differs from the empty list
    // that an empty "data" array produces.
    if (!data.isArray())
        return;
    QList<KRCloudStorageItemMetadataPtr> children;
    for (const QJsonValue &entry : data.toArray()) {
        if (!entry.isObject())
            continue;
        auto child = metadataWithRawObject(entry.toObject());
        // An entry without an ID cannot be told apart from its siblings.
        if (!child->itemID().isEmpty())
            children.append(child);
    }
    m_hasChildren = !children.isEmpty();
    // An empty listing is a folder with no children: it empties the folder.
    m_childrenMetadata = children;
}

bool KRSkyDriveMetadata::isDirectory() const
{
    const QString type = m_rawObject.value(QStringLiteral("type")).toString();
    return type == QLatin1String("folder") || type == QLatin1String("album");
}

QDateTime KRSkyDriveMetadata::lastModificationTime() const
{
    const QJsonValue updated = m_rawObject.value(QStringLiteral("updated_time"));
    return updated.isString() ? MPExtension::dateFromISO8601String(updated.toString()) : QDateTime();
}

void KRSkyDriveMetadata::mergeWithMetadata(const KRSkyDriveMetadata &older)
{
    // Starts from the older entries so that this object's win. Older {id: "a", name: "X"} under a
    // reply {data: [...]} gives id "a", name "X" and the new data.
    QJsonObject merged = older.m_rawObject;
    for (auto it = m_rawObject.constBegin(); it != m_rawObject.constEnd(); ++it)
        merged.insert(it.key(), it.value());
    m_rawObject = merged;
    // A listing reply may have had no id of its own, so it is read again from the merged object.
    m_ID = m_rawObject.value(QStringLiteral("id")).toString();
}
