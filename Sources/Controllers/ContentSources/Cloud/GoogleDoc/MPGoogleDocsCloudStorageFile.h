#pragma once

#include "KRGoogleDocsMetadata.h"

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageFile.h"

// A Drive file. Google's own document kinds have no content of their own: they are exported, and
// their MIME type is that of the export.
class MPGoogleDocsCloudStorageFile : public MPCloudStorageFile
{
public:
    using MPCloudStorageFile::MPCloudStorageFile;

    // The export extension of Google's document kinds; null for the others. "application/x-123"
    // takes the record's own extension.
    static QString exportExtensionForMIMEType(const QString &MIMEType, const QString &fileExtension);

    KRGoogleDocsMetadataPtr googleDocsMetadata() const
    {
        return std::dynamic_pointer_cast<KRGoogleDocsMetadata>(metadata());
    }
    std::optional<QJsonObject> driveFile() const
    {
        const KRGoogleDocsMetadataPtr record = googleDocsMetadata();
        return record ? record->driveFile() : std::nullopt;
    }
    QString name() const override
    {
        const KRGoogleDocsMetadataPtr record = googleDocsMetadata();
        return record && record->driveFile() ? record->title() : MPCloudStorageFile::name();
    }
    // The record's download URL, else its export link for the file's MIME type; null for none.
    QUrl downloadURL() const;

    // Size from the quota bytes used (-1 without), the record's MIME type or that of its export.
    bool updateWithMetadata(
        const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error = nullptr) override;
};
