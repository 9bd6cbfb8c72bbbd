/*
 * Draws a progress bar with two stacked image views, the track below and the progress part above.
 * The setters drop values equal to the current ones, so these cause no layout. A changed progress
 * value is laid out at once, while a new progress image waits for the next layout pass.
 * layoutSubviews gives the track the full bounds and the progress part its share of the width.
 */
#include "KRProgressView.h"

#include "foundation/ImageExtension.h"
#include "platform/ui/ImageView.h"

#include <algorithm>

using platform::ResizableImage;
using platform::ui::ImageView;

namespace {

const QColor kProgressColour(0, 0, 255);
const QColor kTrackColour(170, 170, 170);

// Compares cache keys instead of pixels, which is cheap; the same picture loaded twice can
// therefore count as two different images.
bool sameImage(const ResizableImage &a, const ResizableImage &b)
{
    return a.image.cacheKey() == b.image.cacheKey() && a.capInsets == b.capInsets;
}

} // namespace

KRProgressView::KRProgressView(const QRectF &frame)
    : ProgressView(frame)
{
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
    for (ImageView **view : { &m_trackImageView, &m_progressImageView }) {
        *view = new ImageView();
        (*view)->setContentMode(platform::ui::ContentMode::ScaleToFill);
        (*view)->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        // The track is added first, so the progress part lies above it.
        addSubview(*view);
    }
    applyImage(m_trackImageView, {}, kTrackColour);
    applyImage(m_progressImageView, {}, kProgressColour);
    setNeedsLayout();
    layoutIfNeeded();
}

void KRProgressView::applyImage(ImageView *view, const ResizableImage &image, const QColor &fallback)
{
    if (image.isNull()) {
        view->setImage(ResizableImage {});
        view->setBackgroundColor(fallback);
        return;
    }
    // An image without caps stretches from its centre.
    view->setImage(image.capInsets.isNull() ? GBExtension::stretchableImage(image.image) : image);
    // The fallback colour has to go once there is an image, or it would show through transparent
    // pixels.
    view->setBackgroundColor(Qt::transparent);
}

void KRProgressView::setProgressImage(const ResizableImage &image)
{
    if (sameImage(image, progressImage()))
        return;
    ProgressView::setProgressImage(image);
    applyImage(m_progressImageView, image, kProgressColour);
    // The image's width is the least width of the progress part, so its frame must be worked out
    // again; a track image has no such effect.
    setNeedsLayout();
}

void KRProgressView::setTrackImage(const ResizableImage &image)
{
    if (sameImage(image, trackImage()))
        return;
    ProgressView::setTrackImage(image);
    applyImage(m_trackImageView, image, kTrackColour);
}

void KRProgressView::setProgress(float progress, bool animated)
{
    // Clamping comes before the comparison, so 1.2 on a full bar counts as no change.
    const float clamped = std::clamp(progress, 0.0f, 1.0f);
    if (clamped == this->progress())
        return;
    ProgressView::setProgress(clamped, animated);
    setNeedsLayout();
    layoutIfNeeded();
}

void KRProgressView::layoutSubviews()
{
    ProgressView::layoutSubviews();
    ++m_layoutCount;
    const QRectF bounds = this->bounds();
    m_trackImageView->setFrame(bounds);
    qreal width = bounds.width() * progress();
    // A started bar is never narrower than its image: at 0.02 of 100 points, an image 10 wide
    // gives 10 instead of 2. Zero progress keeps the width at 0.
    if (progress() > 0)
        width = std::max(width, progressImage().size().width());
    m_progressImageView->setFrame(QRectF(bounds.topLeft(), QSizeF(width, bounds.height())));
}
