#pragma once

#include <QtCore/QSizeF>
#include <QtGui/QImage>
#include <QtGui/QTransform>

#include <functional>
#include <memory>

class GBPrintInfo;
class KRPhotoEditPreviewView;

namespace platform::ui {
class View;
}

class KRPhotoEditPreviewViewDelegate
{
public:
    virtual ~KRPhotoEditPreviewViewDelegate() = default;
    // The final photo is on screen.
    virtual void imageLoadingDidComplete(KRPhotoEditPreviewView *) { }
};

// The photo preview the phone photo editor hosts, made by the content preview. Edit modes: 0 none,
// 1 drag the photo, 2 scale it by hand, 4 its own size, 8 fitted to the page.
class KRPhotoEditPreviewView
{
public:
    virtual ~KRPhotoEditPreviewView() = default;

    // The view to put on screen; the screen's view hierarchy takes it.
    virtual platform::ui::View *view() = 0;
    virtual void setDelegate(KRPhotoEditPreviewViewDelegate *delegate) = 0;
    virtual void setAnimationEnabled(bool enabled) = 0;
    // Null until the photo is set up.
    virtual QImage previewImage() const = 0;
    virtual int editMode() const = 0;
    virtual void setEditMode(int mode) = 0;
    // The photo's placement on screen.
    virtual QTransform viewTransform() const = 0;
    // Page points per screen point.
    virtual double viewScaleFactor() const = 0;
    virtual void updateWithPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo) = 0;
    // Carries a placement over from a preview of another scale.
    virtual void updateWithPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo, double viewScaleFactor) = 0;

    // The preview image, the original image's size, the print info and the dots per inch.
    using Maker = std::function<KRPhotoEditPreviewView *(const QImage &previewImage, const QSizeF &originalImageSize,
        const std::shared_ptr<GBPrintInfo> &printInfo, const QSizeF &DPI)>;
    // Filled by the content preview at start-up; empty until then.
    static Maker &maker();
};
