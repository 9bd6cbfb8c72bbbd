#pragma once

#include "documents/DocumentInfos/KRDocumentAsset.h"
#include "documents/DocumentInfos/KRMemoryDocumentInfo.h"

// A photo of the photo library as a document: everything is read from the photo, and the
// document is valid while its photo is; observers of "valid" hear when the photo's changes.
class KRAssetDocumentInfo : public KRMemoryDocumentInfo, public KRDocumentAssetValidObserver
{
public:
    KRAssetDocumentInfo() = default;
    ~KRAssetDocumentInfo() override;

    KRDocumentAssetPtr asset() const { return m_asset; }
    void setAsset(const KRDocumentAssetPtr &asset);

    bool isValid() const override { return m_asset && m_asset->isValid(); }
    bool isImageDocumentInfo() const override { return true; }
    QString title() const override;
    QImage UIImage() const override { return m_asset ? m_asset->fullResolutionImage() : QImage(); }
    // The photo's images are safe to read on any thread.
    std::function<QImage()> imageContentLoader() const override;
    QImage thumbnail() const override { return m_asset ? m_asset->fullScreenImage() : QImage(); }
    QSizeF imageSize() const override { return m_asset ? m_asset->dimensions() : QSizeF(); }
    // The photo's image comes upright, so nothing is left to turn: turning it again by the stored
    // orientation would print it sideways or upside down.
    int imageOrientation() const override { return 0; }
    QSizeF DPI() const override { return m_asset ? m_asset->DPI() : QSizeF(); }
    KRUTIPtr UTI() const override;
    QVariant propertyForKey(const QString &key) const override;
    quint64 numberOfPages() const override { return 1; }

    void assetValidDidChange(KRDocumentAsset *asset) override;

protected:
    KRAssetDocumentInfo(const KRAssetDocumentInfo &other);
    KRDocumentInfoPtr makeCopy() const override;

private:
    KRDocumentAssetPtr m_asset;
};
