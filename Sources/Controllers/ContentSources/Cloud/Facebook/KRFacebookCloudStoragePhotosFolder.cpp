/*
 * Presents the album list or a single album as a folder, taking name, count and thumbnail source
 * from its albums metadata. When newer metadata arrives, the previous record is merged into it and
 * compared with it, and a downloaded folder that has changed is marked for update. The base class
 * then receives the merged record.
 */
#include "KRFacebookCloudStoragePhotosFolder.h"

#include "platform/Device.h"

KRFacebookCloudStoragePhotosFolder::KRFacebookCloudStoragePhotosFolder(
    const KRCloudStorageItemMetadataPtr &metadata, const QUrl &photosURL, const MPCloudStorageProxyPtr &storage)
    : MPCloudStorageFolder(storage)
    , m_photosURL(photosURL)
{
    // During construction this virtual call runs this class's version, even when a derived class
    // is being built.
    updateWithMetadata(metadata);
    // Comes after the update, so that filling in the initial metadata does not leave a
    // notification pending.
    cancelUpdateNotification();
}

QUrl KRFacebookCloudStoragePhotosFolder::URL() const
{
    // The identifier serves as a path: "123" gives the local file URL of "/123". Without one, the
    // base class's URL is used.
    const KRFacebookAlbumsMetadataPtr record = albumsMetadata();
    if (record && !record->itemID().isEmpty())
        return QUrl::fromLocalFile(QStringLiteral("/") + record->itemID());
    return MPCloudStorageFolder::URL();
}

QString KRFacebookCloudStoragePhotosFolder::name() const
{
    const KRFacebookAlbumsMetadataPtr record = albumsMetadata();
    return record ? record->name() : MPCloudStorageFolder::name();
}

qint64 KRFacebookCloudStoragePhotosFolder::numberOfChildDocuments()
{
    const KRFacebookAlbumsMetadataPtr record = albumsMetadata();
    return record ? record->count() : 0;
}

QString KRFacebookCloudStoragePhotosFolder::pathToThumbnailSource() const
{
    const KRFacebookAlbumsMetadataPtr record = albumsMetadata();
    if (!record)
        return {};
    const qreal side = 80.0 * platform::Device::current().mainScreenScale();
    return record->pathToImageWithPreferredSize(QSizeF(side, side));
}

QImage KRFacebookCloudStoragePhotosFolder::thumbnail()
{
    if (pathToThumbnailSource().isEmpty())
        return {};
    return MPCloudStorageFolder::thumbnail();
}

void KRFacebookCloudStoragePhotosFolder::resetMetadata()
{
    // The record itself stays in place, so name and identifier can still be read while the listing
    // is fetched again.
    if (const KRFacebookAlbumsMetadataPtr record = albumsMetadata())
        record->removeAlbums();
}

bool KRFacebookCloudStoragePhotosFolder::updateWithMetadata(
    const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error)
{
    const KRFacebookAlbumsMetadataPtr old = albumsMetadata();
    const auto fresh = std::dynamic_pointer_cast<KRFacebookAlbumsMetadata>(metadata);
    if (old && fresh) {
        // The old record as it was, before the merge changes what the folder shows.
        const qint64 oldCount = old->count();
        // Tells a real count from an absent one, so that a count appearing for the first time is
        // not taken for a change.
        const bool hadCount = old->graphObject().contains(QStringLiteral("count"));
        const QDateTime oldTime = old->lastModificationTime();
        fresh->mergeWithMetadata(*old);
        if (isDownloaded()) {
            // A count going from 10 to 12 is enough. With equal counts, or none before, the
            // modification times decide, and both must be valid.
            bool changed = hadCount && oldCount != fresh->count();
            if (!changed) {
                const QDateTime newTime = fresh->lastModificationTime();
                changed = oldTime.isValid() && newTime.isValid() && oldTime != newTime;
            }
            if (changed) {
                setNeedsUpdate(true);
                clearThumbnail();
            }
        }
    }
    // Reached with metadata of any type; merging and comparing are skipped unless both the old and
    // new records are albums metadata.
    return MPCloudStorageFolder::updateWithMetadata(metadata, error);
}

void KRFacebookCloudStoragePhotosFolder::storageItemDidUpdateThumbnail(MPCloudStorageItem *child)
{
    // A new thumbnail on the last visible child also drops the folder's own, before the base class
    // handles the event.
    const QList<MPCloudStorageItemPtr> &visible = visibleChildren();
    if (!visible.isEmpty() && visible.last().get() == child)
        clearThumbnail();
    MPCloudStorageFolder::storageItemDidUpdateThumbnail(child);
}
