#pragma once

#include "foundation/GBDelegateMultiplexer.h"

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>

#include <memory>

class KRDocumentAsset;

// Told after a photo's validity changed (main thread).
class KRDocumentAssetValidObserver
{
public:
    virtual ~KRDocumentAssetValidObserver() = default;
    virtual void assetValidDidChange(KRDocumentAsset *asset) = 0;
};

// What a photo document reads of its photo-library photo; the photo library's photo answers it.
// The images are read off the main thread too (thumbnails), so implementations keep them safe
// to call from any thread.
class KRDocumentAsset
{
public:
    virtual ~KRDocumentAsset() = default;

    virtual bool isValid() const = 0;
    virtual QString filename() const = 0;
    virtual QVariantMap metadata() const = 0;
    // Upright, with the stored edits applied; null when it cannot be made.
    virtual QImage fullResolutionImage() const = 0;
    virtual QImage fullScreenImage() const = 0;
    // The size of the full-resolution image: upright.
    virtual QSizeF dimensions() const = 0;
    // The image orientation code the photo is stored with (its images are already turned by it).
    virtual int orientation() const = 0;
    virtual QSizeF DPI() const = 0;
    // A uniform type identifier string.
    virtual QString UTI() const = 0;

    // Observers of "valid" (not retained; an observer removes itself).
    void addValidObserver(KRDocumentAssetValidObserver *observer) { m_validObservers.addDelegate(observer); }
    void removeValidObserver(KRDocumentAssetValidObserver *observer) { m_validObservers.removeDelegate(observer); }

protected:
    void notifyValidDidChange()
    {
        m_validObservers.makeDelegatesPerform(&KRDocumentAssetValidObserver::assetValidDidChange, this);
    }

private:
    GBDelegateMultiplexer<KRDocumentAssetValidObserver> m_validObservers;
};

using KRDocumentAssetPtr = std::shared_ptr<KRDocumentAsset>;
Q_DECLARE_METATYPE(KRDocumentAssetPtr)
