#pragma once

#include "GBImagePaperView.h"
#include "GBPaperCoverView.h"
#include "GBTouchImageView.h"

#include "documents/Images/MPImageProcessingManager.h"
#include "platform/ImageOrientation.h"
#include "platform/Scheduler.h"
#include "platform/ui/View.h"

#include <map>
#include <memory>
#include <set>

class GBImagePreviewView;

// What a photo preview tells its host; every call is optional.
class GBImagePreviewViewDelegate
{
public:
    virtual ~GBImagePreviewViewDelegate() = default;
    // An image operation started: the photo is not final yet.
    virtual void imageLoadingWillStart(GBImagePreviewView *) { }
    // Shortly after the final photo was put on screen.
    virtual void imageLoadingDidComplete(GBImagePreviewView *) { }
    virtual void imageEditingDidStart(GBImagePreviewView *) { }
    virtual void imageEditingDidFinish(GBImagePreviewView *) { }
    // The view placed the photo itself (not for finger movements).
    virtual void imageTransformationDidChange(GBImagePreviewView *) { }
};

// One photo on its sheet of paper as it will print: the paper and printable area of the print
// settings, the photo filled, fitted, placed by the user or at its own size, in grayscale for a
// black-and-white print, cropped to the selected area and composed several times on one sheet.
// Fingers move and resize the photo once the view is in its editing state. One widget: the sheet,
// the photo and the cover over the photo are parts it draws, back to front.
class GBImagePreviewView : public platform::ui::View, public MPImageProcessingManagerDelegate
{
    Q_OBJECT

public:
    // Content modes (the print info's "content-mode").
    enum ContentMode : int {
        ContentModeFill = 0,
        ContentModeFit = 1,
        ContentModeCustom = 2,
        ContentModeOriginalSize = 3
    };
    // Edit modes.
    enum EditMode : int {
        EditModeNone = 0,
        EditModeMove = 1,
        EditModeResize = 2,
        EditModeOriginalSize = 4,
        EditModeFit = 8
    };

    static constexpr double TransformAnimationDuration = 0.5;
    static constexpr int EnterEditingDelayMs = 500;
    static constexpr int LeaveEditingDelayMs = 1500;
    static constexpr int LoadingCompleteDelayMs = 100;

    GBImagePreviewView(const QImage &previewImage, const QSizeF &originalImageSize, const GBPrintInfo::Ptr &printInfo,
        const QSizeF &DPI = QSizeF(72, 72), platform::ImageOrientation orientation = platform::ImageOrientationUp);
    ~GBImagePreviewView() override;

    GBImagePreviewViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(GBImagePreviewViewDelegate *delegate) { m_delegate = delegate; }
    int editMode() const { return m_imageView.editMode(); }
    void setEditMode(int mode);

    // The placement hosts store in the print info: the photo's transform on screen.
    QTransform viewTransform() const { return m_imageView.transform(); }
    // Page points per screen point.
    double viewScaleFactor() const;
    // The photo's pixels onto the printable page, in page points.
    QTransform imageTransform() const;
    // What the user added since the photo was last set up.
    QTransform userTransform() const;
    QTransform imageBaseCGTransform() const;
    QTransform imageRotationCGTransform() const;
    QTransform imageCGTransform() const;
    QTransform viewRotationCGTransform() const;
    QTransform contentOffsetCGTransform() const;
    // Rescales the stored translation to this view's size and shows it.
    void updateTranslation();

    // Null until the first set-up; never a cropped or composed picture.
    QImage previewImage() const;

    void applyPrintInfo(const GBPrintInfo::Ptr &printInfo);
    void updateWithPrintInfo(const GBPrintInfo::Ptr &printInfo);
    void updateWithPrintInfo(const GBPrintInfo::Ptr &printInfo, double viewScaleFactor);
    void resetImageTransform();
    void cancelImageProcessing();

    bool isAnimationEnabled() const { return m_animationEnabled; }
    void setAnimationEnabled(bool enabled) { m_animationEnabled = enabled; }
    bool allowAutolayout() const { return m_allowAutolayout; }
    void setAllowAutolayout(bool allow);

    GBPrintInfo::Ptr printInfo() const { return m_printInfo; }
    QImage originalImage() const { return m_originalImage; }
    QImage originalGrayscaleImage() const { return m_originalGrayscaleImage; }
    QImage image() const { return m_image; }
    platform::ImageOrientation imageOrientation() const { return m_imageOrientation; }
    QSizeF imageSize() const { return m_imageSize; }
    QSizeF originalImageSize() const { return m_originalImageSize; }
    QSizeF DPI() const { return m_DPI; }
    bool isActive() const { return m_active; }
    int activeTouchesCount() const { return m_activeTouchesCount; }
    bool didSetupImage() const { return m_didSetupImage; }
    bool isProcessingImage() const { return m_processingImage; }
    bool isImageUpdateRequested() const { return m_imageUpdateRequested; }
    bool isComposedImage() const { return m_composedImage; }
    QSizeF composedImagePageSize() const { return m_composedImagePageSize; }
    QTransform originalImageTransform() const { return m_originalImageTransform; }

    const GBImagePaperView &paperView() const { return m_paperView; }
    const GBPaperCoverView &inactiveCoverView() const { return m_coverView; }
    GBTouchImageView &imageView() { return m_imageView; }
    const GBTouchImageView &imageView() const { return m_imageView; }

    // The photo's downscale factor: below or at 0.5 the photo is first scaled to the screen.
    double imageScaleFactor() const;
    // The content mode's starting transform of the photo.
    QTransform initialTransformForContentMode(quint64 mode) const;
    // Double tap.
    void switchPrintContentMode();

    void layoutSubviews() override;
    void drawRect(QPainter &painter, const QRectF &rect) override;
    void touchesBegan(const platform::ui::Touch &touch) override;
    void touchesMoved(const platform::ui::Touch &touch) override;
    void touchesEnded(const platform::ui::Touch &touch) override;
    void touchesCancelled(const platform::ui::Touch &touch) override;

    void imageProcessingManagerDidFinishImageScaling(
        MPImageProcessingManager *, const QImage &, const QVariantMap &, const QString &) override;
    void imageProcessingManagerDidGrayscaleImage(
        MPImageProcessingManager *, const QImage &, const QVariantMap &, const QString &) override;
    void imageProcessingManagerDidFinishImageCropping(
        MPImageProcessingManager *, const QImage &, const QVariantMap &, const QString &) override;
    void imageProcessingManagerDidFinishImageCompositing(
        MPImageProcessingManager *, const QImage &, const QVariantMap &, const QString &) override;

private:
    void setUpImage();
    void applyImageModifications();
    void onFinishImageProcessing(const QImage &image);
    void layoutImageView();
    void updateContentMode();
    void updateImageViewTransform();
    void setAnimatedImageTransform(const QTransform &transform);
    void showImage(const QImage &image);
    void setPaperImageSize(const QSizeF &size);
    void scheduleLoadingComplete();
    void setActive(bool active);
    void startSwitchModeTimer(int delayMs, bool enter);
    void cancelSwitchModeTimer();
    bool isMonochromePrint() const;
    bool isLandscapePhoto() const { return m_imageSize.width() > m_imageSize.height(); }
    GBContentComposition composition() const;
    QSizeF scaledPaperImageSize(const QSizeF &size) const;
    void setNeedsDisplayAll();

    // Touch bookkeeping: every finger on the view, and those that began on the photo.
    GBTouch touchOf(const platform::ui::Touch &touch) const;
    GBTouchSet imageViewTouches() const;
    void endTouch(const platform::ui::Touch &touch, bool cancelled);

    GBPrintInfo::Ptr m_printInfo;
    GBImagePaperView m_paperView;
    GBTouchImageView m_imageView;
    GBPaperCoverView m_coverView;
    QImage m_originalImage;
    QImage m_originalGrayscaleImage;
    QImage m_image;
    platform::ImageOrientation m_imageOrientation = platform::ImageOrientationUp;
    QSizeF m_imageSize;
    QSizeF m_originalImageSize;
    QSizeF m_DPI;
    GBImagePreviewViewDelegate *m_delegate = nullptr;
    bool m_animationEnabled = true;
    bool m_allowAutolayout = true;
    bool m_active = false;
    int m_activeTouchesCount = 0;
    platform::Scheduler::TimerId m_switchModeTimer = 0;
    platform::Scheduler::TimerId m_setUpTimer = 0;
    platform::Scheduler::TimerId m_loadingCompleteTimer = 0;
    bool m_didSetupImage = false;
    bool m_processingImage = false;
    bool m_imageUpdateRequested = false;
    bool m_composedImage = false;
    bool m_shouldRecomposeImage = false;
    QSizeF m_composedImagePageSize { 0, 0 };
    QRectF m_savedSelectedPhotoArea { 0, 0, 1, 1 };
    quint64 m_savedNumberOfImages = 1;
    QRectF m_savedPageRect;
    QRectF m_savedImageRect;
    GBContentComposition m_savedComposition;
    QTransform m_originalImageTransform { 0, 0, 0, 0, 0, 0 };
    double m_savedViewScaleFactor = 0;
    bool m_shouldUpdateTranslation = false;
    bool m_shouldUpdateTranslationAfterCrop = false;
    std::map<int, QPointF> m_touchLocations;
    std::set<int> m_imageViewTouchIDs;
};
