#pragma once

#include "Sources/ui/KRViewController.h"

#include <QtCore/QMarginsF>
#include <QtGui/QImage>
#include <QtGui/QTransform>

class KRCropView;

namespace platform::ui {
class ImageView;
}

// The crop screen: the photo, turned and flipped as the preview shows it, under a crop view that lies
// exactly over it and starts from the crop mode's rectangle.
class KRPhotoCropViewController : public KRViewController
{
    Q_OBJECT

public:
    // Mode 0 free, 1 square, 3 3.5x5, 4 4x6, 5 5x7.
    KRPhotoCropViewController(const QImage &image, int cropMode);

    QImage image() const { return m_image; }
    int cropMode() const { return m_cropMode; }
    // Turning and flipping only.
    QTransform imageTransform() const { return m_imageTransform; }
    void setImageTransform(const QTransform &transform);
    platform::ui::View *imageViewHolder() const { return m_holder; }
    platform::ui::ImageView *imageView() const { return m_imageView; }
    KRCropView *cropView() const { return m_cropView; }
    QMarginsF cropEdge() const;
    void setCropEdge(const QMarginsF &edge);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;
    // Fits the photo in the view inside a margin of 20 and lays the crop view over it.
    void setupSubviewsFrames();

private:
    QSizeF turnedImageSize() const;

    QImage m_image;
    int m_cropMode = 0;
    QTransform m_imageTransform;
    QMarginsF m_cropEdge;
    platform::ui::View *m_holder = nullptr;
    platform::ui::ImageView *m_imageView = nullptr;
    KRCropView *m_cropView = nullptr;
};
