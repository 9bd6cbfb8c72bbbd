/*
 * Makes a preview thumbnail for a document info and installs the factory through which the image
 * processing manager obtains such operations. The factory is set during static initialization, so
 * no explicit registration call is needed.
 */
#include "KRAssetThumbnailOperation.h"

#include "documents/Images/MPImageProcessingManager.h"

KRAssetThumbnailOperation::KRAssetThumbnailOperation(KRDocumentInfoPtr documentInfo)
    : m_documentInfo(std::move(documentInfo))
{ }

QString KRAssetThumbnailOperation::name() const
{
    return MPImageProcessingManager::AssetThumbnailOperationName;
}

QSizeF KRAssetThumbnailOperation::expectedImageSize() const
{
    return m_documentInfo ? m_documentInfo->imageSize() : QSizeF();
}

QImage KRAssetThumbnailOperation::makeImage()
{
    if (!m_documentInfo)
        return {};
    QImage image = m_documentInfo->thumbnail();
    // The full image is the costlier fallback, so it is skipped once the operation is cancelled
    // and for documents whose type is not an image.
    if (image.isNull() && !isCancelled()) {
        const KRUTIPtr type = m_documentInfo->UTI();
        if (type && type->isImageUTI())
            image = m_documentInfo->UIImage();
    }
    return image;
}

namespace {

const bool kAssetThumbnailOperationInstalled = [] {
    MPImageProcessingManager::setThumbnailOperationFactory(
        [](const KRDocumentInfoPtr &documentInfo) -> std::shared_ptr<GBImagePrepareOperation> {
            // Without a document info there is no operation at all, only a null pointer.
            if (!documentInfo)
                return nullptr;
            return std::make_shared<KRAssetThumbnailOperation>(documentInfo);
        });
    return true;
}();

} // namespace
