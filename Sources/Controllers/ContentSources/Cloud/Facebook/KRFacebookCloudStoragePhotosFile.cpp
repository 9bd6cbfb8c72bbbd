/*
 * Answers for one photo out of the graph object in its metadata: address, size, thumbnail source
 * and MIME type. The values are read from the record on every call, so they follow whatever
 * metadata the base class holds. Without a record, each getter gives an empty result.
 */
#include "KRFacebookCloudStoragePhotosFile.h"

#include "Sources/ui/MPUIBuilder.h"
#include "foundation/MIMETypeStringExtension.h"
#include "platform/Device.h"

#include <QtCore/QJsonArray>

QJsonObject KRFacebookCloudStoragePhotosFile::firstImage() const
{
    const KRFacebookMetadataPtr record = facebookMetadata();
    if (!record)
        return {};
    // A missing or differently typed "images" value becomes an empty array here, so the callers
    // need only check for an empty object.
    const QJsonArray images = record->graphObject().value(QStringLiteral("images")).toArray();
    return images.isEmpty() ? QJsonObject() : images.first().toObject();
}

QUrl KRFacebookCloudStoragePhotosFile::URL() const
{
    const QString source = firstImage().value(QStringLiteral("source")).toString();
    return source.isEmpty() ? QUrl() : QUrl(source);
}

QSizeF KRFacebookCloudStoragePhotosFile::imageSize() const
{
    const QJsonObject image = firstImage();
    if (image.isEmpty())
        return {};
    return QSizeF(image.value(QStringLiteral("width")).toDouble(), image.value(QStringLiteral("height")).toDouble());
}

QString KRFacebookCloudStoragePhotosFile::pathToThumbnailSource() const
{
    const KRFacebookMetadataPtr record = facebookMetadata();
    if (!record)
        return {};
    const qreal points = MPUIBuilder::isTablet() ? 140.0 : 80.0;
    // Points become pixels: 80 points on a screen of scale 2 ask for an image of 160 by 160.
    const qreal side = points * platform::Device::current().mainScreenScale();
    return record->pathToImageWithPreferredSize(QSizeF(side, side));
}

QImage KRFacebookCloudStoragePhotosFile::thumbnail()
{
    if (pathToThumbnailSource().isEmpty())
        return {};
    return MPCloudStorageFile::thumbnail();
}

bool KRFacebookCloudStoragePhotosFile::updateWithMetadata(const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error)
{
    // Read before the base class takes the new metadata, as the old time could not be had
    // afterwards.
    const QDateTime oldTime = lastModificationTime();
    if (!MPCloudStorageFile::updateWithMetadata(metadata, error))
        return false;
    // path() leaves out the query, so parameters after the file name cannot end up in the
    // extension.
    const QString type = MPMIMETypeStringExtension::MIMETypeFromPathExtension(URL().path());
    if (!type.isEmpty())
        setMIMEType(type);
    const QDateTime newTime = lastModificationTime();
    // Both times must be valid, so the first metadata a photo receives does not count as a change.
    if (oldTime.isValid() && newTime.isValid() && oldTime != newTime) {
        clearThumbnail();
        notifyDelegateDidUpdateThumbnail();
    }
    return true;
}
