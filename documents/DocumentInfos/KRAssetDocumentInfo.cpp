/*
 * Presents a shared photo as a document by forwarding title, type, images and metadata to it.
 * setAsset() is the one place that changes the photo, keeping the stored document data and the
 * observer registration in step with it.
 */
#include "documents/DocumentInfos/KRAssetDocumentInfo.h"

KRAssetDocumentInfo::KRAssetDocumentInfo(const KRAssetDocumentInfo &other)
    : KRMemoryDocumentInfo(other)
{
    // Goes through setAsset() so that the copy registers itself with the photo; copying the
    // pointer alone would leave it deaf to validity changes.
    setAsset(other.m_asset);
}

KRAssetDocumentInfo::~KRAssetDocumentInfo()
{
    if (m_asset)
        m_asset->removeValidObserver(this);
}

void KRAssetDocumentInfo::setAsset(const KRDocumentAssetPtr &asset)
{
    if (m_asset == asset)
        return;
    // Taken before the swap, so observers hear only of a real change, not of one valid photo
    // replacing another.
    const bool wasValid = isValid();
    if (m_asset)
        m_asset->removeValidObserver(this);
    m_asset = asset;
    storeDocumentData(asset ? QVariant::fromValue(asset) : QVariant());
    if (m_asset)
        m_asset->addValidObserver(this);
    if (wasValid != isValid())
        notifyValidDidChange();
}

QString KRAssetDocumentInfo::title() const
{
    return m_asset ? m_asset->filename() : QString();
}

std::function<QImage()> KRAssetDocumentInfo::imageContentLoader() const
{
    if (!m_asset)
        return {};
    // Captures the photo, not this object, so the loader still works after the document info is
    // gone.
    return [asset = m_asset] { return asset->fullResolutionImage(); };
}

KRUTIPtr KRAssetDocumentInfo::UTI() const
{
    if (!m_asset)
        return KRMemoryDocumentInfo::UTI();
    return KRUTI::UTIWithUTIString(m_asset->UTI());
}

QVariant KRAssetDocumentInfo::propertyForKey(const QString &key) const
{
    const QVariant own = KRMemoryDocumentInfo::propertyForKey(key);
    // A property set on the document hides the photo's metadata of the same key.
    if (own.isValid() || !m_asset || key.isEmpty())
        return own;
    return m_asset->metadata().value(key);
}

void KRAssetDocumentInfo::assetValidDidChange(KRDocumentAsset *asset)
{
    if (asset == m_asset.get())
        notifyValidDidChange();
}

KRDocumentInfoPtr KRAssetDocumentInfo::makeCopy() const
{
    return KRDocumentInfoPtr(new KRAssetDocumentInfo(*this));
}
