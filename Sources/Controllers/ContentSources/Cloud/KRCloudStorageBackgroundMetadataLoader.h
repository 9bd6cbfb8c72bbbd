#pragma once

#include "MPCloudStorageFolder.h"

// After each folder listing, queues the next folder that was never listed, depth first, so that a
// storage's tree loads in the background one folder at a time. A listing the user starts begins a
// new walk and the older walk stops at its next step. Main thread only.
class KRCloudStorageBackgroundMetadataLoader : public MPCloudStorageDelegate
{
public:
    static inline const QString DownloadItemUUIDKey = QStringLiteral("downloadItemUUID");
    static inline const QString DownloadItemErrorKey = QStringLiteral("downloadItemError");

    void cloudStorageDidDownloadItem(MPCloudStorage *storage, const MPCloudStorageItemPtr &item) override;
    void cloudStorageDidFailDownloadItem(
        MPCloudStorage *storage, const MPCloudStorageItemPtr &item, const platform::ErrorPtr &error) override;

    // The next folder of the walk after the item; null when the walk ends.
    MPCloudStorageItemPtr nextItemForItem(const MPCloudStorageItemPtr &item);
    // A folder never listed whose last listing did not fail.
    bool shouldDownloadItem(const MPCloudStorageItemPtr &item) const;

    const QString &downloadItemUUID() const { return m_downloadItemUUID; }
    void setDownloadItemUUID(const QString &UUID) { m_downloadItemUUID = UUID; }

private:
    QString m_downloadItemUUID;
};
