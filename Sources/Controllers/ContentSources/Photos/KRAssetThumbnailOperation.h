#pragma once

#include "documents/DocumentInfos/KRDocumentInfo.h"
#include "documents/Images/GBImagePrepareOperation.h"

// The preview thumbnail of a document info, made on the image processing queue: the document's
// thumbnail, else for an image its full image. The image processing manager makes one per request.
class KRAssetThumbnailOperation : public GBImagePrepareOperation
{
public:
    explicit KRAssetThumbnailOperation(KRDocumentInfoPtr documentInfo);

    const KRDocumentInfoPtr &documentInfo() const { return m_documentInfo; }
    QString name() const override;
    QSizeF expectedImageSize() const override;

protected:
    QImage makeImage() override;

private:
    KRDocumentInfoPtr m_documentInfo;
};
