#pragma once

#include "Sources/ui/KRViewController.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>

namespace platform::ui {
class ImageView;
}

// One picture, 150 × 200 points, centred and fitted.
class KRPhotoThumbnailViewController : public KRViewController
{
    Q_OBJECT

public:
    explicit KRPhotoThumbnailViewController(const QImage &image)
        : m_image(image)
    { }

    QImage image() const { return m_image; }
    platform::ui::ImageView *imageView() const { return m_imageView; }
    // The width it asks for in a column container.
    qreal controllerWidthInColumn() const { return 320; }

    void viewDidLoad() override;
    void layoutViews() override;

private:
    QImage m_image;
    QPointer<platform::ui::ImageView> m_imageView;
};
