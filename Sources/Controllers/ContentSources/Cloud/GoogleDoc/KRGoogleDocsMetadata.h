#pragma once

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageProtocols.h"

#include <QtCore/QJsonObject>

// A Drive file record with, for a listed folder, the file list of its query. The root folder has
// no record; its ID is "root".
class KRGoogleDocsMetadata : public KRCloudStorageItemMetadata
{
public:
    static inline const QString RootFolderID = QStringLiteral("root");
    static inline const QString FolderMIMEType = QStringLiteral("application/vnd.google-apps.folder");

    static std::shared_ptr<KRGoogleDocsMetadata> metadataWithDriveFile(
        const std::optional<QJsonObject> &driveFile, const std::optional<QJsonObject> &driveFileList);

    KRGoogleDocsMetadata(std::optional<QJsonObject> driveFile, std::optional<QJsonObject> driveFileList);

    const std::optional<QJsonObject> &driveFile() const { return m_driveFile; }
    const std::optional<QJsonObject> &driveFileList() const { return m_driveFileList; }
    QString title() const { return value(QStringLiteral("title")).toString(); }
    QString MIMEType() const { return value(QStringLiteral("mimeType")).toString(); }

    bool isDirectory() const override;
    QString itemID() const override;
    QString parentID() const override;
    QDateTime lastModificationTime() const override;
    // A listing's children, one per entry of the file list in its order; nothing for a folder
    // known only by its record (its children stay) and for a file. Made once.
    std::optional<QList<KRCloudStorageItemMetadataPtr>> childrenMetadata() const override;

private:
    QJsonValue value(const QString &key) const { return m_driveFile ? m_driveFile->value(key) : QJsonValue(); }

    std::optional<QJsonObject> m_driveFile;
    std::optional<QJsonObject> m_driveFileList;
    QString m_ID;
    mutable std::optional<QList<KRCloudStorageItemMetadataPtr>> m_childrenMetadata;
    mutable bool m_childrenMade = false;
};

using KRGoogleDocsMetadataPtr = std::shared_ptr<KRGoogleDocsMetadata>;
