#pragma once

#include "KRFacebookMetadata.h"

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageFolder.h"

// The album list (the root, "/me/albums") or one album, whose photos are listed at photosURL.
class KRFacebookCloudStoragePhotosFolder : public MPCloudStorageFolder
{
public:
    using MPCloudStorageFolder::MPCloudStorageFolder;
    KRFacebookCloudStoragePhotosFolder(
        const KRCloudStorageItemMetadataPtr &metadata, const QUrl &photosURL, const MPCloudStorageProxyPtr &storage);

    const QUrl &photosURL() const { return m_photosURL; }
    KRFacebookAlbumsMetadataPtr albumsMetadata() const
    {
        return std::dynamic_pointer_cast<KRFacebookAlbumsMetadata>(metadata());
    }

    QUrl URL() const override;
    QString name() const override;
    qint64 numberOfChildDocuments() override;
    QString pathToThumbnailSource() const override;
    QImage thumbnail() override;

    // Drops the listing part of the metadata before it is read again.
    void resetMetadata();
    bool updateWithMetadata(const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error = nullptr) override;
    void storageItemDidUpdateThumbnail(MPCloudStorageItem *child) override;

private:
    QUrl m_photosURL;
};
