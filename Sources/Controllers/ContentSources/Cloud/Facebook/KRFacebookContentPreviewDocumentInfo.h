#pragma once

#include "Sources/Controllers/ContentSources/Cloud/KRStorageContentPreviewDocumentInfo.h"

// A photo of the social network in the preview: an image document whose large thumbnail is the
// photo's image that best fits the screen, downloaded once and kept while the document lives.
class KRFacebookContentPreviewDocumentInfo : public KRStorageContentPreviewDocumentInfo
{
public:
    using KRStorageContentPreviewDocumentInfo::KRStorageContentPreviewDocumentInfo;
    ~KRFacebookContentPreviewDocumentInfo() override;

    QImage thumbnail() const override { return {}; }
    QSizeF imageSize() const override;
    bool isImageDocumentInfo() const override { return true; }
    bool hasLargeThumbnail() const override { return true; }
    void loadLargeThumbnailWithCompletionHandler(std::function<void(const QImage &)> handler) override;

    QUrl URLToLargeThumbnail() const;
    const KRFilePtr &loadedLargeThumbnailFile() const { return *m_loadedLargeThumbnailFile; }

protected:
    KRFacebookContentPreviewDocumentInfo(const KRFacebookContentPreviewDocumentInfo &other) = default;
    KRDocumentInfoPtr makeCopy() const override
    {
        return KRDocumentInfoPtr(new KRFacebookContentPreviewDocumentInfo(*this));
    }

private:
    // Shared with copies, so that the image is fetched once.
    std::shared_ptr<KRFilePtr> m_loadedLargeThumbnailFile = std::make_shared<KRFilePtr>();
};
