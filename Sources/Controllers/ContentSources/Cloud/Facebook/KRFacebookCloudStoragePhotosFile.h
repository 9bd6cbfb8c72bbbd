#pragma once

#include "KRFacebookMetadata.h"

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageFile.h"

#include <QtCore/QSizeF>

// One photo; its bytes come from the first (largest) of its images.
class KRFacebookCloudStoragePhotosFile : public MPCloudStorageFile
{
public:
    using MPCloudStorageFile::MPCloudStorageFile;

    KRFacebookMetadataPtr facebookMetadata() const { return std::dynamic_pointer_cast<KRFacebookMetadata>(metadata()); }

    QString name() const override { return QStringLiteral("image"); }
    QUrl URL() const override;
    QSizeF imageSize() const;
    QString pathToThumbnailSource() const override;
    QImage thumbnail() override;

    // Also takes the MIME type of the image address's extension.
    bool updateWithMetadata(const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error = nullptr) override;

private:
    QJsonObject firstImage() const;
};
