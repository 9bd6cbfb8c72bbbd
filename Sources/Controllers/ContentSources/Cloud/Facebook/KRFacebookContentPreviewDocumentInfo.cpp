/*
 * Supplies the preview with a photo's size and a screen-sized image. The image's address comes
 * from the photo's metadata, the thumbnail manager downloads it, and the resulting file goes into
 * a slot shared by all copies of the document. Later requests decode that file again instead of
 * downloading it.
 */
#include "KRFacebookContentPreviewDocumentInfo.h"

#include "KRFacebookCloudStoragePhotosFile.h"

#include "Sources/Controllers/ContentSources/Cloud/MPStorageThumbnailManager.h"
#include "foundation/KRAutoremovableFile.h"
#include "platform/Device.h"
#include "platform/ImageLimit.h"

#include <QtGui/QImageReader>

namespace {

// A downloaded preview is outside input: held to the pixel limit before it is decoded.
QImage thumbnailOfFile(const QString &path)
{
    QImageReader reader(path);
    return platform::readImageWithinLimit(reader);
}

} // namespace

KRFacebookContentPreviewDocumentInfo::~KRFacebookContentPreviewDocumentInfo()
{
    // Loads are registered with this object as sender, so each copy cancels its own requests and
    // leaves those of the others running.
    MPStorageThumbnailManager::defaultManager().cancelThumbnailLoadingForSender(this);
}

QSizeF KRFacebookContentPreviewDocumentInfo::imageSize() const
{
    const QSizeF size = KRStorageContentPreviewDocumentInfo::imageSize();
    // The base class's size wins; the photo's metadata is asked when width or height is not
    // positive.
    if (!size.isEmpty())
        return size;
    if (auto photo = std::dynamic_pointer_cast<KRFacebookCloudStoragePhotosFile>(storageFile()))
        return photo->imageSize();
    return size;
}

QUrl KRFacebookContentPreviewDocumentInfo::URLToLargeThumbnail() const
{
    const auto photo = std::dynamic_pointer_cast<KRFacebookCloudStoragePhotosFile>(storageFile());
    const KRFacebookMetadataPtr record = photo ? photo->facebookMetadata() : nullptr;
    if (!record)
        return {};
    const platform::Device &device = platform::Device::current();
    // Screen points times scale: 1024 by 768 at scale 2 asks for 2048 by 1536 pixels.
    const QString path = record->pathToImageWithPreferredSize(device.mainScreenSize() * device.mainScreenScale());
    return path.isEmpty() ? QUrl() : QUrl(path);
}

void KRFacebookContentPreviewDocumentInfo::loadLargeThumbnailWithCompletionHandler(
    std::function<void(const QImage &)> handler)
{
    if (!handler)
        return;
    // With the file at hand, the handler runs before this method returns, so callers must be ready
    // for both orders.
    if (*m_loadedLargeThumbnailFile) {
        handler(thumbnailOfFile((*m_loadedLargeThumbnailFile)->path()));
        return;
    }
    const QUrl URL = URLToLargeThumbnail();
    if (URL.isEmpty()) {
        handler(QImage());
        return;
    }
    // Held weakly so that a pending download does not keep the slot alive; the slot lasts as long
    // as one copy of the document does.
    const std::weak_ptr<KRFilePtr> kept = m_loadedLargeThumbnailFile;
    MPStorageThumbnailManager::defaultManager().loadThumbnailWithURL(
        URL, this, [kept, handler](const QString &path, const platform::ErrorPtr &error) {
            if (error || path.isEmpty()) {
                handler(QImage());
                return;
            }
            // This local reference keeps the file object until the handler has returned, even if
            // the slot is already gone. A failed load stores nothing, so the next call tries
            // again.
            const auto file = KRAutoremovableFile::fileWithPath(path);
            if (const auto slot = kept.lock())
                *slot = file;
            handler(thumbnailOfFile(path));
        });
}
