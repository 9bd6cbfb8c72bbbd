/*
 * Shows a photo under a crop view and keeps the two aligned. viewDidLoad() builds the views with
 * provisional frames that fill the root view; setupSubviewsFrames() sets the real ones when the
 * view has appeared and after an interface rotation. The layout and the starting crop rectangle
 * both depend on turnedImageSize(), so the transform has to be set before loading for the starting
 * rectangle to match the turned photo.
 */
#include "KRPhotoCropViewController.h"

#include "KRCropGeometry.h"
#include "KRCropView.h"

#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/ui/ImageView.h"

using namespace platform::ui;

namespace {
constexpr double kPhotoCropMargin = 20;
}

KRPhotoCropViewController::KRPhotoCropViewController(const QImage &image, int cropMode)
    : m_image(image)
    , m_cropMode(cropMode)
{ }

void KRPhotoCropViewController::setImageTransform(const QTransform &transform)
{
    // The new transform replaces the old one and is applied to the untouched m_image, so repeated
    // calls do not add up turns or resample an already turned picture. Before viewDidLoad() the
    // value is just stored and picked up there.
    m_imageTransform = transform;
    if (m_holder) {
        m_holder->setTransform(transform);
        m_imageView->setImage(m_image.transformed(transform));
    }
}

QMarginsF KRPhotoCropViewController::cropEdge() const
{
    // Once the crop view exists it holds the current rectangle; the stored edge answers before
    // that.
    return m_cropView ? m_cropView->cropEdge() : m_cropEdge;
}

void KRPhotoCropViewController::setCropEdge(const QMarginsF &edge)
{
    m_cropEdge = edge;
    if (m_cropView)
        m_cropView->setCropEdge(edge);
}

QSizeF KRPhotoCropViewController::turnedImageSize() const
{
    // mapRect() can move the rectangle off the origin, and taking its size drops that offset. A
    // 4000 × 3000 photo turned by 90 degrees maps to x from -3000 to 0 and y from 0 to 4000, which
    // gives 3000 × 4000.
    return m_imageTransform.mapRect(QRectF(QPointF(), QSizeF(m_image.size()))).size();
}

void KRPhotoCropViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    View *root = view();
    root->setBackgroundColor(MPUIBuilder::isTablet() ? UIBuilderOrPlain(this)->lightGreyBackgroundColor()
                                                     : QColor::fromRgbF(228 / 255.0f, 228 / 255.0f, 228 / 255.0f, 1));
    m_holder = new View(root->bounds());
    m_holder->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_holder->setTransform(m_imageTransform);
    // Views draw untransformed: the image view shows the turned photo.
    m_imageView = new ImageView(m_holder->bounds());
    m_imageView->setImage(m_image.transformed(m_imageTransform));
    m_imageView->setBackgroundColor(Qt::white);
    m_imageView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_holder->addSubview(m_imageView);
    root->addSubview(m_holder);

    m_cropView = new KRCropView(KRCropGeometry::isAspectLocked(m_cropMode));
    m_cropView->setEdgeInsets(QMarginsF(kPhotoCropMargin, kPhotoCropMargin, kPhotoCropMargin, kPhotoCropMargin));
    m_cropView->setFrame(root->bounds());
    m_cropView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_cropView->setCropEdge(KRCropGeometry::initialCropEdge(m_cropMode, turnedImageSize()));
    m_cropView->setAspectRatio(KRCropGeometry::aspectRatio(m_cropMode));
    root->addSubview(m_cropView);
}

void KRPhotoCropViewController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    // A subview added to the root after viewDidLoad() would otherwise lie over the crop view.
    view()->bringSubviewToFront(m_cropView);
}

void KRPhotoCropViewController::viewDidAppear(bool animated)
{
    KRViewController::viewDidAppear(animated);
    setupSubviewsFrames();
}

void KRPhotoCropViewController::didRotateFromInterfaceOrientation(int fromOrientation)
{
    KRViewController::didRotateFromInterfaceOrientation(fromOrientation);
    setupSubviewsFrames();
    if (m_cropView)
        m_cropView->setNeedsDisplay();
}

void KRPhotoCropViewController::setupSubviewsFrames()
{
    if (!m_cropView)
        return;
    // A view of 320 × 480 leaves an area of 280 × 440 starting at (20, 20).
    const QRectF area = view()->bounds().marginsRemoved(
        QMarginsF(kPhotoCropMargin, kPhotoCropMargin, kPhotoCropMargin, kPhotoCropMargin));
    const QRectF frame = KRCropGeometry::fittedImageFrame(area, turnedImageSize());
    m_holder->setFrame(frame);
    // Has to follow the holder's setFrame(), because the image view takes its size from the
    // holder's new bounds.
    m_imageView->setFrame(m_holder->bounds());
    // The crop view's image rectangle lies exactly on the photo.
    m_cropView->setFrame(frame.marginsAdded(m_cropView->edgeInsets()));
    m_cropView->layoutSubviews();
    m_cropView->setNeedsDisplay();
}
