/*
 * Shows one picture in an image view that viewDidLoad() creates and layoutViews() centres again on
 * each pass.
 */
#include "KRPhotoThumbnailViewController.h"

#include "platform/ui/ImageView.h"

#include <cmath>

void KRPhotoThumbnailViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    m_imageView = new platform::ui::ImageView();
    m_imageView->setContentMode(platform::ui::ContentMode::ScaleAspectFit);
    m_imageView->setImage(m_image);
    view()->addSubview(m_imageView);
}

void KRPhotoThumbnailViewController::layoutViews()
{
    // The image view is null until viewDidLoad() has made it, so an earlier layout pass stops
    // after the base class.
    KRViewController::layoutViews();
    if (!m_imageView)
        return;
    const QRectF bounds = view()->bounds();
    const QSizeF size(150, 200);
    // Rounding keeps the origin on whole points: a width of 375 gives 187.5 - 75 = 112.5, which
    // becomes 113.
    m_imageView->setFrame(QRectF(std::round(float(bounds.center().x() - size.width() / 2)),
        std::round(float(bounds.center().y() - size.height() / 2)), size.width(), size.height()));
}
