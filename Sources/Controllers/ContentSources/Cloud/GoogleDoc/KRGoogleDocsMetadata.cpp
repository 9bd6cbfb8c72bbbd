/*
 * Presents one Drive file record, plus the listing of its folder where there is one, through the
 * metadata interface of the cloud storage. The constructor settles the ID once, while the other
 * accessors read the stored JSON at each call. Children are built from the listing on first
 * request, and each gets its own record but no listing, so a subfolder has no children until its
 * own query is answered.
 */
#include "KRGoogleDocsMetadata.h"

#include "foundation/DateExtension.h"

#include <QtCore/QJsonArray>

KRGoogleDocsMetadataPtr KRGoogleDocsMetadata::metadataWithDriveFile(
    const std::optional<QJsonObject> &driveFile, const std::optional<QJsonObject> &driveFileList)
{
    return std::make_shared<KRGoogleDocsMetadata>(driveFile, driveFileList);
}

KRGoogleDocsMetadata::KRGoogleDocsMetadata(
    std::optional<QJsonObject> driveFile, std::optional<QJsonObject> driveFileList)
    : m_driveFile(std::move(driveFile))
    , m_driveFileList(std::move(driveFileList))
{
    if (!m_driveFile) {
        m_ID = RootFolderID;
    } else {
        const QJsonValue id = value(QStringLiteral("id"));
        // A record whose "id" is missing or not a string gives a null ID, not the root's.
        m_ID = id.isString() ? id.toString() : QString();
    }
}

bool KRGoogleDocsMetadata::isDirectory() const
{
    return !m_driveFile || MIMEType() == FolderMIMEType;
}

QString KRGoogleDocsMetadata::itemID() const
{
    return m_ID;
}

QString KRGoogleDocsMetadata::parentID() const
{
    // A missing "parents" turns into an empty array and so into a null parent ID. With several
    // parents only the first one counts.
    const QJsonArray parents = value(QStringLiteral("parents")).toArray();
    if (parents.isEmpty())
        return {};
    const QJsonObject first = parents.first().toObject();
    // The tree knows the root as "root", whatever its ID in the service.
    if (first.value(QStringLiteral("isRoot")).toBool())
        return RootFolderID;
    const QJsonValue id = first.value(QStringLiteral("id"));
    return id.isString() ? id.toString() : QString();
}

QDateTime KRGoogleDocsMetadata::lastModificationTime() const
{
    const QJsonValue modified = value(QStringLiteral("modifiedDate"));
    if (!modified.isString())
        return {};
    const QDateTime date = MPExtension::dateFromISO8601String(modified.toString());
    // The service writes milliseconds ("2026-12-01T10:00:00.000Z").
    return date.isValid() ? date : QDateTime::fromString(modified.toString(), Qt::ISODateWithMs);
}

std::optional<QList<KRCloudStorageItemMetadataPtr>> KRGoogleDocsMetadata::childrenMetadata() const
{
    // The flag is needed beside the optional, because nullopt is itself a finished answer for a
    // file or an unlisted folder.
    if (m_childrenMade)
        return m_childrenMetadata;
    m_childrenMade = true;
    if (!isDirectory() || !m_driveFileList)
        return m_childrenMetadata;
    QList<KRCloudStorageItemMetadataPtr> children;
    for (const QJsonValue &entry : m_driveFileList->value(QStringLiteral("items")).toArray()) {
        // An entry without an ID cannot be told apart from its siblings.
        if (!entry.isObject() || !entry.toObject().value(QStringLiteral("id")).isString())
            continue;
        children.append(metadataWithDriveFile(entry.toObject(), std::nullopt));
    }
    // An empty listing still sets the optional: an empty list means a folder known to be empty,
    // nullopt one whose content is unknown.
    m_childrenMetadata = children;
    return m_childrenMetadata;
}
