/*
 * Shows a photo on a sheet of paper, lets fingers place it, and converts that placement into a
 * transform for printing. New print settings are copied into the held print info, then
 * applyImageModifications starts the next image step that is due. The image manager's callbacks
 * enter it again until no step is left, and onFinishImageProcessing puts the result on show.
 * Layout compares the sheet's geometry with saved values to decide whether the photo's transform
 * must be set again. m_processingImage marks a step under way, and setup requested meanwhile waits
 * for its end.
 */
#include "GBImagePreviewView.h"

#include "Spoolcraft/PrintService/core/GBPageLayoutManager.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "platform/Device.h"
#include "platform/ui/Window.h"

#include <QtGui/QPainter>

#include <cmath>

namespace {

// The selected area is given in fractions of the photo, so this is the whole photo.
const QRectF kUnitPhotoArea(0, 0, 1, 1);

QSizeF roundedPreviewSize(double width, double height)
{
    return QSizeF(std::round(float(width)), std::round(float(height)));
}

MPImageProcessingManager &previewImageManager()
{
    return MPImageProcessingManager::sharedImageProcessingManager();
}

} // namespace

// A resolution of zero in both directions is taken as 72 per inch, where one pixel prints as one
// point.
GBImagePreviewView::GBImagePreviewView(const QImage &previewImage, const QSizeF &originalImageSize,
    const GBPrintInfo::Ptr &printInfo, const QSizeF &DPI, platform::ImageOrientation orientation)
    : m_printInfo(printInfo)
    , m_paperView(printInfo)
    , m_coverView(&m_paperView)
    , m_originalImage(previewImage)
    , m_image(previewImage)
    , m_imageOrientation(orientation)
    , m_imageSize(previewImage.size())
    , m_originalImageSize(originalImageSize)
    , m_DPI(DPI.width() == 0 && DPI.height() == 0 ? QSizeF(72, 72) : DPI)
{
    // Remembered now so that the first layout does not take the initial composition for a change
    // and set the photo up again.
    if (m_printInfo)
        m_savedComposition = composition();
    setBackgroundColor(QColor::fromRgbF(228 / 255.0f, 228 / 255.0f, 228 / 255.0f, 1));
    setClipsToBounds(true);
    // The photo inside follows two fingers.
    setMultipleTouchEnabled(true);
    m_paperView.setBackgroundColor(backgroundColor());
    m_imageView.setMaxScaleFactor(4);
    m_imageView.onDisplayChange = [this] { update(); };
    // Setup runs from the scheduler, after the constructor has returned, which leaves the owner
    // time to set a delegate and a frame. The id is zeroed on firing, so a nonzero id means a
    // pending timer.
    m_setUpTimer = platform::Scheduler::current().schedule(std::chrono::milliseconds(0), this, [this] {
        m_setUpTimer = 0;
        setUpImage();
    });
}

GBImagePreviewView::~GBImagePreviewView()
{
    // The display callback, the timers and the image requests all refer to this object, so each is
    // detached before the members go.
    m_imageView.onDisplayChange = nullptr;
    cancelSwitchModeTimer();
    platform::Scheduler &scheduler = platform::Scheduler::current();
    if (m_setUpTimer)
        scheduler.cancel(m_setUpTimer);
    if (m_loadingCompleteTimer)
        scheduler.cancel(m_loadingCompleteTimer);
    cancelImageProcessing();
}

GBContentComposition GBImagePreviewView::composition() const
{
    // A missing print info or composition becomes a default one, which spares callers the check.
    return m_printInfo ? m_printInfo->contentComposition().value_or(GBContentComposition()) : GBContentComposition();
}

void GBImagePreviewView::setAllowAutolayout(bool allow)
{
    m_allowAutolayout = allow;
    // Both flags must agree: this class uses its own to scale the photo, the sheet uses the other
    // to decide whether it turns.
    m_paperView.setAllowAutolayout(allow);
}

void GBImagePreviewView::setNeedsDisplayAll()
{
    update();
}

// Images

double GBImagePreviewView::imageScaleFactor() const
{
    QSizeF size = m_image.size();
    // Without a photo there is nothing to scale.
    if (size.width() <= 0 || size.height() <= 0)
        return 1;
    // A wide photo will lie on a turned sheet, so it is measured as if upright. On a 390x844
    // screen a 4000x3000 photo counts as 3000x4000, and the factor is 390/3000 = 0.13.
    if (size.width() > size.height() && m_allowAutolayout)
        size.transpose();
    const QSizeF screen = platform::Device::current().mainScreenSize();
    if (screen.width() <= 0 || screen.height() <= 0)
        return 1;
    return 1.0 / std::max(size.width() / screen.width(), size.height() / screen.height());
}

QSizeF GBImagePreviewView::scaledPaperImageSize(const QSizeF &size) const
{
    const double s = imageScaleFactor();
    return roundedPreviewSize(s * size.width(), s * size.height());
}

bool GBImagePreviewView::isMonochromePrint() const
{
    if (!m_printInfo)
        return false;
    // A monochrome printer overrides the colour mode. After that any mode other than "color", an
    // empty one included, counts as black and white.
    if (auto printer = std::dynamic_pointer_cast<GBPrinter>(m_printInfo->printer()); printer && printer->isMonochrome())
        return true;
    return m_printInfo->colorMode() != QLatin1String("color");
}

// Starts at most one job per call, because every step after the first checks m_processingImage.
// The saved area, copy count and grayscale image tell the next call which steps are already done.
void GBImagePreviewView::applyImageModifications()
{
    if (m_originalImage.isNull() || !m_printInfo)
        return;
    MPImageProcessingManager &manager = previewImageManager();
    bool mustResetImage = false;
    bool mustRefreshLayout = false;

    // 1, 2: a photo much larger than the screen is first scaled to it.
    const double s = imageScaleFactor();
    // At 0.5 or less the photo is at least twice as large as needed. Once it is scaled the factor
    // is about 1, so the callback's new call passes this step.
    if (s <= 0.5) {
        m_processingImage = true;
        manager.scaleImage(m_image, { { MPImageProcessingManager::ScaleFactorKey, s } }, this, QString());
    }
    // The sheet learns the coming size before the scaling ends, so it can turn without waiting for
    // the result.
    setPaperImageSize(roundedPreviewSize(s * m_image.width(), s * m_image.height()));

    // 3: grayscale while the print is black and white.
    bool grayscaleChanged = false;
    bool backToColour = false;
    if (!m_processingImage) {
        const bool monochrome = isMonochromePrint();
        if (monochrome && m_originalGrayscaleImage.isNull()) {
            m_processingImage = true;
            grayscaleChanged = true;
            manager.makeGrayscaleImage(m_originalImage, this, QString());
        } else if (!monochrome && !m_originalGrayscaleImage.isNull()) {
            // The colour original was kept all along, so dropping the grayscale copy is enough to
            // return to it.
            m_originalGrayscaleImage = QImage();
            grayscaleChanged = true;
            backToColour = true;
            mustResetImage = true;
        }
    }

    // 4: crop; a return to colour of a cropped photo is carried by the crop.
    if (!m_processingImage) {
        const QRectF area = m_printInfo->selectedPhotoArea();
        if (area != m_savedSelectedPhotoArea || (backToColour && area != kUnitPhotoArea)) {
            // Saved before the job starts; otherwise the callback's new call would see a
            // difference and crop again.
            m_savedSelectedPhotoArea = area;
            m_processingImage = true;
            // The crop starts from the uncropped image, not from the one on show, so enlarging the
            // selection brings back parts cut off earlier.
            const QImage source = m_originalGrayscaleImage.isNull() ? m_originalImage : m_originalGrayscaleImage;
            manager.cropImage(source, { { MPImageProcessingManager::CropAreaKey, area } }, this, QString());
        }
    }

    // 5, 6: several copies on one sheet.
    if (m_composedImage && grayscaleChanged)
        m_shouldRecomposeImage = true;
    if (!m_processingImage) {
        const quint64 n = m_printInfo->numberOfImages();
        if (n != m_savedNumberOfImages) {
            m_savedNumberOfImages = n;
            m_shouldRecomposeImage = m_composedImage;
        }
        // Back to one copy: the composed sheet is given up, and the content mode has to be chosen
        // again as well.
        if (n < 2 && m_composedImage) {
            m_composedImage = false;
            mustResetImage = true;
            mustRefreshLayout = true;
        }
        if (n >= 2 && (!m_composedImage || m_shouldRecomposeImage)) {
            // The page size is kept so that a later paper change can be recognised and the copies
            // composed anew.
            m_composedImagePageSize = m_paperView.maxPageRectSize();
            m_processingImage = true;
            const QImage source = m_originalGrayscaleImage.isNull() ? m_originalImage : m_originalGrayscaleImage;
            manager.compositeImage(source,
                { { MPImageProcessingManager::FitInSizeKey, m_composedImagePageSize },
                    { MPImageProcessingManager::NumberOfImagesKey, QVariant::fromValue<uint>(uint(n)) } },
                this, QString());
        }
        m_shouldRecomposeImage = false;
    }

    // 7: back to the plain photo.
    if (!m_processingImage && mustResetImage) {
        m_image = m_originalGrayscaleImage.isNull() ? m_originalImage : m_originalGrayscaleImage;
        showImage(m_image);
        setPaperImageSize(scaledPaperImageSize(m_image.size()));
        if (mustRefreshLayout) {
            updateContentMode();
            updateImageViewTransform();
            setNeedsDisplayAll();
        }
    }
}

void GBImagePreviewView::setPaperImageSize(const QSizeF &size)
{
    // An unchanged size must not ask for another layout.
    if (size == m_paperView.imageSize())
        return;
    m_paperView.setImageSize(size);
    // The sheet may have turned: the photo's frame follows at the next layout.
    setNeedsLayout();
}

void GBImagePreviewView::showImage(const QImage &image)
{
    m_imageView.setImage(image);
    update();
}

void GBImagePreviewView::scheduleLoadingComplete()
{
    platform::Scheduler &scheduler = platform::Scheduler::current();
    // Restarting the timer merges finishes that follow each other within the delay into one call
    // to the delegate.
    if (m_loadingCompleteTimer)
        scheduler.cancel(m_loadingCompleteTimer);
    m_loadingCompleteTimer = scheduler.schedule(std::chrono::milliseconds(LoadingCompleteDelayMs), this, [this] {
        m_loadingCompleteTimer = 0;
        if (m_delegate)
            m_delegate->imageLoadingDidComplete(this);
    });
}

void GBImagePreviewView::setUpImage()
{
    m_didSetupImage = true;
    // A job is still running, so the request is only noted; onFinishImageProcessing calls this
    // method again.
    if (m_processingImage) {
        m_imageUpdateRequested = true;
        return;
    }
    // Made without a photo: the empty sheet only.
    if (m_originalImage.isNull()) {
        setNeedsDisplayAll();
        return;
    }
    // The sheet must be in place before the photo's starting transform is measured on it.
    layoutIfNeeded();
    m_image = m_originalImage;
    // With several copies wanted, clearing the flag makes the next call compose the sheet afresh.
    m_composedImage = false;
    applyImageModifications();
    // The photo's size may have turned the sheet; its frame moves before the transform is set.
    layoutIfNeeded();
    // While a job runs, the photo is left for its callback to show, and the delegate learns that
    // loading has begun.
    if (m_processingImage) {
        if (m_delegate)
            m_delegate->imageLoadingWillStart(this);
    } else {
        showImage(m_image);
        scheduleLoadingComplete();
    }
    setNeedsDisplayAll();
    updateImageViewTransform();
    // This transform is the baseline for userTransform(). With a job running it would describe an
    // unfinished photo, so onFinishImageProcessing records it instead.
    if (!m_processingImage)
        m_originalImageTransform = m_imageView.transform();
}

void GBImagePreviewView::onFinishImageProcessing(const QImage &image)
{
    m_processingImage = false;
    m_image = image;
    showImage(image);
    // The order matters: the size may turn the sheet, the layout then moves the frames, and the
    // starting transform is measured on the new page.
    setPaperImageSize(image.size());
    setNeedsDisplayAll();
    setNeedsLayout();
    layoutIfNeeded();
    updateImageViewTransform();
    m_originalImageTransform = m_imageView.transform();
    scheduleLoadingComplete();
    // The flag is cleared before the deferred setup, which may start a job and finish here again.
    if (m_imageUpdateRequested) {
        m_imageUpdateRequested = false;
        setUpImage();
    }
}

void GBImagePreviewView::cancelImageProcessing()
{
    previewImageManager().dissmissSender(this);
    // The callbacks normally clear this flag; after a withdrawal it has to be done here.
    m_processingImage = false;
}

void GBImagePreviewView::imageProcessingManagerDidFinishImageScaling(
    MPImageProcessingManager *, const QImage &result, const QVariantMap &, const QString &)
{
    m_processingImage = false;
    // The screen-sized copy also replaces the original, so grayscale and crop work on the small
    // image. The full pixel size lives on in m_originalImageSize.
    if (result.cacheKey() != m_image.cacheKey()) {
        m_image = result;
        m_originalImage = result;
    }
    applyImageModifications();
    if (!m_processingImage)
        onFinishImageProcessing(result);
}

void GBImagePreviewView::imageProcessingManagerDidGrayscaleImage(
    MPImageProcessingManager *, const QImage &result, const QVariantMap &, const QString &)
{
    m_processingImage = false;
    m_originalGrayscaleImage = result;
    // The grayscale copy is made from the uncropped photo, so the saved area returns to the whole
    // and a smaller selection gets cropped again.
    m_savedSelectedPhotoArea = kUnitPhotoArea;
    applyImageModifications();
    if (!m_processingImage)
        onFinishImageProcessing(result);
}

void GBImagePreviewView::imageProcessingManagerDidFinishImageCropping(
    MPImageProcessingManager *, const QImage &result, const QVariantMap &, const QString &)
{
    m_processingImage = false;
    const QRectF area = m_printInfo ? m_printInfo->selectedPhotoArea() : kUnitPhotoArea;
    // Counted in pixels of the full photo, not of the copy on show: half the width of a 4000x3000
    // photo gives 2000x3000.
    m_imageSize
        = roundedPreviewSize(m_originalImageSize.width() * area.width(), m_originalImageSize.height() * area.height());
    applyImageModifications();
    if (m_processingImage)
        return;
    onFinishImageProcessing(result);
    // The offset is not converted here; the next layout does it through m_shouldUpdateTranslation.
    if (m_shouldUpdateTranslationAfterCrop) {
        m_shouldUpdateTranslationAfterCrop = false;
        m_shouldUpdateTranslation = true;
    }
}

void GBImagePreviewView::imageProcessingManagerDidFinishImageCompositing(
    MPImageProcessingManager *, const QImage &result, const QVariantMap &, const QString &)
{
    m_processingImage = false;
    // Set before the steps run again, or the missing composed sheet would be ordered a second
    // time.
    m_composedImage = true;
    updateContentMode();
    applyImageModifications();
    onFinishImageProcessing(result);
}

QImage GBImagePreviewView::previewImage() const
{
    // Empty until setup has begun; afterwards the photo before cropping and composing, in
    // grayscale if such a copy exists.
    if (!m_didSetupImage)
        return QImage();
    return m_originalGrayscaleImage.isNull() ? m_originalImage : m_originalGrayscaleImage;
}

// Content modes and transforms

void GBImagePreviewView::updateContentMode()
{
    if (!m_printInfo)
        return;
    // A custom content size or several copies must stay visible as a whole; a single photo
    // otherwise covers its page.
    const bool fit = composition().isCustomContentSize() || m_printInfo->numberOfImages() >= 2;
    m_printInfo->setContentMode(fit ? ContentModeFit : ContentModeFill);
}

QTransform GBImagePreviewView::initialTransformForContentMode(quint64 mode) const
{
    switch (mode) {
    case ContentModeFill: {
        const QRectF page = m_paperView.pageRect();
        if (m_image.width() <= 0 || m_image.height() <= 0 || page.width() <= 0 || page.height() <= 0)
            return QTransform();
        const double kx = page.width() / m_image.width();
        const double ky = page.height() / m_image.height();
        // A photo fitted whole must grow by the ratio of the two scales to cover the page. A
        // 600x400 photo on a 300x400 page has scales 0.5 and 1, so k is 2: fitted at 300x200, it
        // becomes 600x400.
        const double k = std::max(kx, ky) / std::min(kx, ky);
        return QTransform::fromScale(k, k);
    }
    case ContentModeOriginalSize: {
        const double paperWidth = m_printInfo ? m_printInfo->paperSize().width() : 0;
        // The printed size comes from the full photo's pixels (of the selected part), not from
        // the thumbnail or screen-sized copy on show.
        const QRectF area = m_printInfo ? m_printInfo->selectedPhotoArea() : kUnitPhotoArea;
        const double width = m_originalImageSize.width() > 0
            ? double(std::round(float(m_originalImageSize.width() * area.width())))
            : double(m_image.width());
        if (paperWidth <= 0 || width <= 0 || m_DPI.width() <= 0)
            return QTransform();
        // Printed width over paper width, both in inches: 3000 pixels at 300 per inch are 10
        // inches, paper of 612 points is 8.5, and k is about 1.18.
        const double k = (width / m_DPI.width()) / (paperWidth / 72);
        return QTransform::fromScale(k, k);
    }
    default:
        return QTransform();
    }
}

void GBImagePreviewView::updateImageViewTransform()
{
    if (!m_printInfo)
        return;
    const quint64 mode = m_printInfo->contentMode();
    // A custom placement belongs to the user, and the original size is set by its own callers, so
    // neither is overwritten here.
    if (mode == ContentModeCustom || mode == ContentModeOriginalSize)
        return;
    setAnimatedImageTransform(initialTransformForContentMode(mode));
}

void GBImagePreviewView::setAnimatedImageTransform(const QTransform &transform)
{
    m_imageView.setTransformAnimated(transform, m_animationEnabled ? TransformAnimationDuration : 0);
    if (m_delegate)
        m_delegate->imageTransformationDidChange(this);
}

void GBImagePreviewView::switchPrintContentMode()
{
    if (!m_printInfo)
        return;
    const quint64 mode = m_printInfo->contentMode();
    // Without a fixed content size, fill changes to fit and every other mode, custom included, to
    // fill. With one, only a custom placement is given up.
    if (!composition().isContentSizeSpecified())
        m_printInfo->setContentMode(mode == ContentModeFill ? ContentModeFit : ContentModeFill);
    else if (mode == ContentModeCustom)
        updateContentMode();
    updateImageViewTransform();
}

void GBImagePreviewView::setEditMode(int mode)
{
    m_imageView.setEditMode(mode);
    if (!m_printInfo)
        return;
    switch (mode) {
    case EditModeResize:
        // The transform stays as it is: resizing continues from the present placement.
        m_printInfo->setContentMode(ContentModeCustom);
        break;
    case EditModeOriginalSize:
        m_printInfo->setContentMode(ContentModeOriginalSize);
        setAnimatedImageTransform(initialTransformForContentMode(ContentModeOriginalSize));
        break;
    case EditModeFit:
        m_printInfo->setContentMode(ContentModeFit);
        setAnimatedImageTransform(initialTransformForContentMode(ContentModeFit));
        break;
    default:
        break;
    }
}

void GBImagePreviewView::resetImageTransform()
{
    // Replaces a custom mode first, since the transform update would otherwise leave it alone.
    updateContentMode();
    updateImageViewTransform();
    setNeedsLayout();
}

// Print settings

void GBImagePreviewView::applyPrintInfo(const GBPrintInfo::Ptr &printInfo)
{
    // Must come before the swap, because it compares the new settings with the held ones. With no
    // info held yet it returns at once and the new one is simply adopted.
    updateWithPrintInfo(printInfo);
    m_printInfo = printInfo;
    m_paperView.setPrintInfo(printInfo);
}

void GBImagePreviewView::updateWithPrintInfo(const GBPrintInfo::Ptr &info)
{
    if (!info || !m_printInfo)
        return;
    if (info->contentMode() != m_printInfo->contentMode()) {
        m_printInfo->setContentMode(info->contentMode());
        // Forgetting the frame makes the next layout see a change and set the transform for the
        // new mode.
        m_savedImageRect = QRectF();
    }
    m_printInfo->setPrinter(info->printer());
    if (!(info->paperOption() == m_printInfo->paperOption()))
        m_printInfo->setPaperOption(info->paperOption());
    if (!(info->paper() == m_printInfo->paper()))
        m_printInfo->setPaper(info->paper());
    if (info->transform() != m_imageView.transform() && m_printInfo->contentMode() == ContentModeCustom)
        setAnimatedImageTransform(info->transform());
    // The scale at original size depends on the paper width, so it is computed after the new paper
    // is stored.
    if (m_printInfo->contentMode() == ContentModeOriginalSize)
        setAnimatedImageTransform(initialTransformForContentMode(ContentModeOriginalSize));
    // The sheet reads the same print info, so its page size already reflects the new paper. The
    // flag is set ahead of applyImageModifications, which acts on it.
    if (m_composedImage && m_composedImagePageSize != m_paperView.maxPageRectSize())
        m_shouldRecomposeImage = true;
    m_printInfo->setSelectedPhotoArea(info->selectedPhotoArea());
    if (m_didSetupImage)
        applyImageModifications();
    setNeedsLayout();
    layoutIfNeeded();
    setNeedsDisplayAll();
}

void GBImagePreviewView::updateWithPrintInfo(const GBPrintInfo::Ptr &info, double factor)
{
    if (!info)
        return;
    // The factor of the view in which the incoming offset was made; updateTranslation() needs it
    // to convert that offset.
    m_savedViewScaleFactor = factor;
    if (info->selectedPhotoArea() == m_savedSelectedPhotoArea) {
        updateWithPrintInfo(info);
        updateTranslation();
    } else {
        // Set before the call, since the crop that will read it is started inside.
        m_shouldUpdateTranslationAfterCrop = true;
        updateWithPrintInfo(info);
    }
    setNeedsLayout();
    layoutIfNeeded();
}

// Layout and drawing

void GBImagePreviewView::layoutSubviews()
{
    const GBContentComposition current = composition();
    if (current.compositionMode() != m_savedComposition.compositionMode()) {
        // Stored before setup, which itself asks for layout: on coming back here the modes are
        // equal and setup does not start twice.
        m_savedComposition = current;
        updateContentMode();
        if (m_didSetupImage)
            setUpImage();
    }
    // The sheet gets its frame first, since layoutImageView reads the photo's frame from it.
    m_paperView.setFrame(bounds());
    m_coverView.setFrame(bounds().adjusted(-200, -200, 400, 400));
    layoutImageView();
}

void GBImagePreviewView::layoutImageView()
{
    if (!m_printInfo)
        return;
    bool changed = false;
    bool refresh = false;
    const QRectF pageRect = m_printInfo->pageRect();
    if (pageRect != m_savedPageRect) {
        m_savedPageRect = pageRect;
        // Only the fill transform is measured on the page, so other modes ignore a new printable
        // area.
        changed = m_printInfo->contentMode() == ContentModeFill;
    }
    const GBContentComposition current = composition();
    if (current != m_savedComposition) {
        m_savedComposition = current;
        changed = true;
    }
    const QRectF imageRect = m_paperView.imageRect();
    if (imageRect != m_savedImageRect) {
        m_savedImageRect = imageRect;
        m_imageView.setFrame(imageRect);
        // A moved frame calls for a new starting transform, except where the user has placed the
        // photo.
        refresh = m_printInfo->contentMode() != ContentModeCustom;
    }
    if (changed) {
        updateContentMode();
        updateImageViewTransform();
        setNeedsDisplayAll();
    } else if (refresh) {
        updateImageViewTransform();
        setNeedsDisplayAll();
    }
    // Comes last, because the transforms set above would overwrite the converted offset.
    if (m_shouldUpdateTranslation) {
        m_shouldUpdateTranslation = false;
        updateTranslation();
    }
}

void GBImagePreviewView::drawRect(QPainter &painter, const QRectF &rect)
{
    // Painted from back to front: sheet, photo, cover. The background colour is passed on at each
    // drawing so that a later change reaches the sheet.
    m_paperView.setBackgroundColor(backgroundColor());
    painter.save();
    painter.translate(m_paperView.frame().topLeft());
    m_paperView.drawRect(painter, rect);
    painter.restore();
    m_imageView.draw(painter);
    painter.save();
    painter.translate(m_coverView.frame().topLeft());
    m_coverView.drawRect(painter, rect.translated(-m_coverView.frame().topLeft()));
    painter.restore();
}

// Placement transforms

double GBImagePreviewView::viewScaleFactor() const
{
    if (!m_printInfo)
        return 0;
    // Gives print points per unit of the preview: a page 576 points wide shown 288 wide gives 2.
    // For a landscape photo the height is used, because the sheet on screen is turned while the
    // print info stays upright. Zero means that no scale is known yet.
    const GBContentComposition c = composition();
    const bool landscape = isLandscapePhoto();
    if (!c.isContentSizeSpecified() || c.isCustomContentSize()) {
        const QRectF page = m_printInfo->pageRect();
        const double width = m_paperView.pageRect().width();
        return width > 0 ? (landscape ? page.height() : page.width()) / width : 0;
    }
    const double width = m_paperView.imageRect().width();
    return width > 0 ? (landscape ? c.contentSize().height() : c.contentSize().width()) / width : 0;
}

QTransform GBImagePreviewView::imageRotationCGTransform() const
{
    const qreal w = m_imageSize.width();
    const qreal h = m_imageSize.height();
    // The offsets bring the turned or mirrored photo back to the origin. With w 400 and h 300,
    // Down sends (0, 0) to (400, 300). In the four cases with swapped axes the input spans h by w,
    // and the result w by h.
    switch (m_imageOrientation) {
    case platform::ImageOrientationDown:
        return QTransform(-1, 0, 0, -1, w, h);
    case platform::ImageOrientationLeft:
        return QTransform(0, 1, -1, 0, w, 0);
    case platform::ImageOrientationRight:
        return QTransform(0, -1, 1, 0, 0, h);
    case platform::ImageOrientationUpMirrored:
        return QTransform(-1, 0, 0, 1, w, 0);
    case platform::ImageOrientationDownMirrored:
        return QTransform(1, 0, 0, -1, 0, h);
    case platform::ImageOrientationLeftMirrored:
        return QTransform(0, -1, -1, 0, w, h);
    case platform::ImageOrientationRightMirrored:
        return QTransform(0, 1, 1, 0, 0, 0);
    default:
        return QTransform();
    }
}

QTransform GBImagePreviewView::imageBaseCGTransform() const
{
    const QRectF frame = m_paperView.imageRect();
    GBPageLayoutManager layout(QRectF(0, 0, frame.width(), frame.height()));
    layout.setPreserveEntireImage(true);
    const QRectF area = m_printInfo ? m_printInfo->selectedPhotoArea() : kUnitPhotoArea;
    const QSizeF selected
        = roundedPreviewSize(m_originalImageSize.width() * area.width(), m_originalImageSize.height() * area.height());
    // In Qt the left factor applies first: the photo is set upright, then fitted whole into its
    // frame.
    return imageRotationCGTransform() * layout.transformForImageRect(QRectF(QPointF(), selected));
}

QTransform GBImagePreviewView::imageCGTransform() const
{
    const QTransform t = m_imageView.transform();
    const qreal mx = m_imageView.bounds().width() / 2;
    const qreal my = m_imageView.bounds().height() / 2;
    const qreal a = t.m11(), b = t.m12(), c = t.m21(), d = t.m22();
    // Converts a transform about the view's centre with y downwards into one about the lower left
    // corner with y upwards, hence the changed signs. Scale 2 with offset (10, 20) in a 300x400
    // view gives offsets -140 and -220, so the centre (150, 200) goes to (160, 180).
    return QTransform(a, -b, -c, d, t.dx() + mx - (a * mx - c * my), my - (-b * mx + d * my) - t.dy());
}

QTransform GBImagePreviewView::contentOffsetCGTransform() const
{
    const GBContentComposition c = composition();
    const double f = viewScaleFactor();
    if (!m_printInfo || !c.isContentSizeSpecified() || f <= 0)
        return QTransform();
    const QRectF page = m_printInfo->pageRect();
    const qreal wp = page.width(), hp = page.height();
    const qreal cw = c.contentSize().width(), ch = c.contentSize().height();
    // With y upwards, content at the top left of the page is raised by the whole spare height. The
    // centred cases use half the spare space, with the axes swapped for a landscape photo because
    // the turn comes later.
    if (!m_allowAutolayout)
        return QTransform::fromTranslate(0, (hp - ch) / f);
    if (isLandscapePhoto())
        return QTransform::fromTranslate((hp - ch) / 2 / f, (wp - cw) / 2 / f);
    return QTransform::fromTranslate((wp - cw) / 2 / f, (hp - ch) / 2 / f);
}

QTransform GBImagePreviewView::viewRotationCGTransform() const
{
    const double f = viewScaleFactor();
    if (!m_printInfo || !isLandscapePhoto() || !m_allowAutolayout || f <= 0)
        return QTransform();
    // Turns the landscape layout onto the upright page; the offset brings the result back above
    // zero after x becomes negative y.
    return QTransform(0, -1, 1, 0, 0, m_printInfo->pageRect().height() / f);
}

QTransform GBImagePreviewView::imageTransform() const
{
    const double f = viewScaleFactor();
    // Applied from left to right: upright and fitted photo, user placement, content position, page
    // turn, and last the change from preview units to points. The earlier steps divide by the
    // factor for that reason.
    return imageBaseCGTransform() * imageCGTransform() * contentOffsetCGTransform() * viewRotationCGTransform()
        * QTransform::fromScale(f, f);
}

QTransform GBImagePreviewView::userTransform() const
{
    // Nothing was set up yet, so nothing was added.
    bool invertible = false;
    const QTransform inverse = m_originalImageTransform.inverted(&invertible);
    if (!invertible || !m_didSetupImage)
        return QTransform();
    // The part the user added, such that the baseline followed by it gives the present transform:
    // from scale 2 to scale 3 it is 1.5.
    return inverse * m_imageView.transform();
}

void GBImagePreviewView::updateTranslation()
{
    const double f = viewScaleFactor();
    if (!m_printInfo || f <= 0)
        return;
    // Keeps the offset constant in points. An offset of 10 made at factor 2 is 20 points; at
    // factor 4, k is 0.5 and the offset becomes 5. Scale and rotation have no unit and stay
    // unchanged.
    const double k = m_savedViewScaleFactor / f;
    const QTransform t = m_printInfo->transform();
    const QTransform scaled(t.m11(), t.m12(), t.m21(), t.m22(), t.dx() * k, t.dy() * k);
    m_printInfo->setTransform(scaled);
    m_imageView.setTransform(scaled);
}

// Editing state and touches

void GBImagePreviewView::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // Fingers may change the photo's transform only in the editing state.
    m_imageView.setAllowsTransformChangeOnTouches(active);
    if (m_delegate) {
        if (active)
            m_delegate->imageEditingDidStart(this);
        else
            m_delegate->imageEditingDidFinish(this);
    }
}

void GBImagePreviewView::cancelSwitchModeTimer()
{
    if (m_switchModeTimer)
        platform::Scheduler::current().cancel(m_switchModeTimer);
    m_switchModeTimer = 0;
}

void GBImagePreviewView::startSwitchModeTimer(int delayMs, bool enter)
{
    // Entering and leaving share one timer, so a new request replaces a pending one in either
    // direction.
    cancelSwitchModeTimer();
    m_switchModeTimer
        = platform::Scheduler::current().schedule(std::chrono::milliseconds(delayMs), this, [this, enter] {
              m_switchModeTimer = 0;
              setActive(enter);
          });
}

GBTouch GBImagePreviewView::touchOf(const platform::ui::Touch &touch) const
{
    return GBTouch { touch.identifier, touch.locationInView(this) };
}

GBTouchSet GBImagePreviewView::imageViewTouches() const
{
    GBTouchSet touches;
    // An event brings a single finger, so the others on the photo are added from their last known
    // positions.
    for (int id : m_imageViewTouchIDs)
        if (const auto it = m_touchLocations.find(id); it != m_touchLocations.end())
            touches.push_back(GBTouch { id, it->second });
    return touches;
}

void GBImagePreviewView::touchesBegan(const platform::ui::Touch &touch)
{
    const GBTouch t = touchOf(touch);
    m_touchLocations[t.identifier] = t.location;
    // The photo takes the fingers that land on it first.
    if (m_imageView.containsPoint(t.location)) {
        // Recorded before the call, so the full set passed along already contains this finger.
        m_imageViewTouchIDs.insert(t.identifier);
        m_imageView.touchesBegan({ t }, imageViewTouches());
    }
    ++m_activeTouchesCount;
    // Outside editing, holding a finger down starts it after a delay, and the touch is also passed
    // to the base class. During editing a new finger stops the pending exit.
    if (!m_active) {
        if (touch.tapCount == 2)
            switchPrintContentMode();
        startSwitchModeTimer(EnterEditingDelayMs, true);
        View::touchesBegan(touch);
    } else {
        cancelSwitchModeTimer();
    }
}

void GBImagePreviewView::touchesMoved(const platform::ui::Touch &touch)
{
    const GBTouch t = touchOf(touch);
    m_touchLocations[t.identifier] = t.location;
    if (m_imageViewTouchIDs.count(t.identifier))
        m_imageView.touchesMoved(imageViewTouches());
    if (m_active) {
        // Custom mode keeps later layouts from resetting what the fingers did.
        if (m_printInfo && m_printInfo->contentMode() != ContentModeCustom)
            m_printInfo->setContentMode(ContentModeCustom);
    } else {
        View::touchesMoved(touch);
    }
}

void GBImagePreviewView::endTouch(const platform::ui::Touch &touch, bool cancelled)
{
    const GBTouch t = touchOf(touch);
    m_touchLocations[t.identifier] = t.location;
    if (m_imageViewTouchIDs.count(t.identifier)) {
        // The photo gets the final position while the finger is still in the set; it is removed
        // afterwards.
        if (cancelled)
            m_imageView.touchesCancelled({ t }, imageViewTouches());
        else
            m_imageView.touchesEnded({ t }, imageViewTouches());
        m_imageViewTouchIDs.erase(t.identifier);
    }
    m_touchLocations.erase(t.identifier);
    // The floor of zero covers an end that arrives without a counted start.
    m_activeTouchesCount = std::max(0, m_activeTouchesCount - 1);
    // A finger lifted before the editing state began cancels it.
    if (m_active && m_activeTouchesCount == 0)
        startSwitchModeTimer(LeaveEditingDelayMs, false);
    else
        cancelSwitchModeTimer();
    // Editing ends through the timer, not in this call, so the touch that closes it is not passed
    // on to the base class.
    if (!m_active) {
        if (cancelled)
            View::touchesCancelled(touch);
        else
            View::touchesEnded(touch);
    }
}

void GBImagePreviewView::touchesEnded(const platform::ui::Touch &touch)
{
    endTouch(touch, false);
}

void GBImagePreviewView::touchesCancelled(const platform::ui::Touch &touch)
{
    endTouch(touch, true);
}
