#pragma once

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageProtocols.h"

#include <QtCore/QJsonObject>

// One JSON object of the OneDrive REST API: an item, or a listing reply carrying "data".
class KRSkyDriveMetadata : public KRCloudStorageItemMetadata
{
public:
    static std::shared_ptr<KRSkyDriveMetadata> metadataWithRawObject(const QJsonObject &rawObject);
    // "me/skydrive", "SkyDrive", a folder.
    static std::shared_ptr<KRSkyDriveMetadata> rootFolderMetadata();

    explicit KRSkyDriveMetadata(QJsonObject rawObject);

    const QJsonObject &rawObject() const { return m_rawObject; }
    bool hasChildren() const { return m_hasChildren; }
    QString name() const { return m_rawObject.value(QStringLiteral("name")).toString(); }

    bool isDirectory() const override;
    QString itemID() const override { return m_ID; }
    QDateTime lastModificationTime() const override;
    // A listing reply lists its children, an empty one none; any other object lists nothing.
    std::optional<QList<KRCloudStorageItemMetadataPtr>> childrenMetadata() const override { return m_childrenMetadata; }

    // The older object overlaid with this one's entries; the children stay as they were.
    void mergeWithMetadata(const KRSkyDriveMetadata &older);

private:
    void setup();

    QJsonObject m_rawObject;
    // The raw object's "id", read again when the object changes.
    QString m_ID;
    bool m_hasChildren = false;
    std::optional<QList<KRCloudStorageItemMetadataPtr>> m_childrenMetadata;
};

using KRSkyDriveMetadataPtr = std::shared_ptr<KRSkyDriveMetadata>;
