#pragma once

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageProtocols.h"

#include <QtCore/QJsonObject>

class DropboxMetadata;
using DropboxMetadataPtr = std::shared_ptr<DropboxMetadata>;

// The Dropbox client's record of one file or folder, as the service sends it. A folder's record
// carries its children ("contents") only when it came from a listing. Paths are case-insensitive
// at the service, so the item's identity is its path in lower case.
class DropboxMetadata : public KRCloudStorageItemMetadata
{
public:
    // Null for a record without a path.
    static DropboxMetadataPtr fromJson(const QJsonObject &record);

    const QJsonObject &record() const { return m_record; }
    const QString &path() const { return m_path; }
    // The last component of the path; empty for the root.
    QString filename() const;
    // -1 when the record has none.
    qint64 totalBytes() const;
    bool isDeleted() const { return m_record.value(QStringLiteral("is_deleted")).toBool(); }
    // A file URL of the path.
    QUrl URL() const { return QUrl::fromLocalFile(m_path); }

    bool isDirectory() const override { return m_record.value(QStringLiteral("is_dir")).toBool(); }
    QString itemID() const override { return m_ID; }
    std::optional<QList<KRCloudStorageItemMetadataPtr>> childrenMetadata() const override { return m_contents; }
    // The path without its last component, in lower case; nothing for the root.
    QString parentID() const override;

private:
    explicit DropboxMetadata(QJsonObject record, QString path);

    QJsonObject m_record;
    QString m_path;
    QString m_ID;
    std::optional<QList<KRCloudStorageItemMetadataPtr>> m_contents;
};

// One entry of the delta feed: a lower-case path and the record now there, or none when the path
// was deleted.
struct DropboxDeltaEntry
{
    QString lowercasePath;
    DropboxMetadataPtr metadata;
};
