/*
 * Lets the user resize a crop rectangle by its markers, drag it as a whole and switch to the full
 * image by a double tap. The crop edge, in fractions of the image rectangle, is the lasting state,
 * and marker centres are derived from it at each layout. A drag goes the other way: it moves the
 * centres, and recalculateCropEdge reads the edge back from them and lays them out again. With
 * symmetric crop there are four corner markers and a fixed aspect ratio; otherwise four edge
 * markers join them.
 */
#include "KRCropView.h"

#include "platform/NamedImageCache.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

using namespace KRCropGeometry;

KRCropView::KRCropView(bool useSymmetricCrop)
    : m_useSymmetricCrop(useSymmetricCrop)
{
    setBackgroundColor(Qt::transparent);
    createMarkers();
    // Both lists run clockwise, because drawRect joins the markers in this order; another order
    // would make the outline cross itself.
    const std::array<Position, 4> corners { TopLeft, TopRight, BottomRight, BottomLeft };
    const std::array<Position, 8> all { TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };
    if (m_useSymmetricCrop)
        for (Position p : corners)
            m_markers << m_byPosition[p];
    else
        for (Position p : all)
            m_markers << m_byPosition[p];
    for (KRCropMarker *m : m_markers)
        m->setDelegate(this);

    m_pan = new platform::ui::PanGestureRecognizer(
        [this](platform::ui::GestureRecognizer *g) { pan(static_cast<platform::ui::PanGestureRecognizer *>(g)); });
    m_pan->setMaximumNumberOfTouches(1);
    m_pan->setDelegate(this);
    addGestureRecognizer(m_pan);
    m_tap = new platform::ui::TapGestureRecognizer([this](platform::ui::GestureRecognizer *g) { tap(g); });
    m_tap->setNumberOfTapsRequired(2);
    m_tap->setDelegate(this);
    addGestureRecognizer(m_tap);
}

KRCropView::~KRCropView()
{
    // The markers hold a plain pointer to this view as their delegate, so it is cleared before the
    // view is gone.
    for (KRCropMarker *m : m_markers) {
        m->removeAllDependedMarkers();
        m->setDelegate(nullptr);
    }
    m_pan->setDelegate(nullptr);
    m_tap->setDelegate(nullptr);
}

void KRCropView::createMarkers()
{
    const auto make = [this](Position p, const char *image) {
        auto *m = new KRCropMarker();
        // Without a name the marker keeps the image from its own constructor. A new image needs a
        // new fit, since isCenterValid works with the frame sizes.
        if (image) {
            m->setImage(platform::NamedImageCache::imageNamed(QLatin1String(image)));
            m->sizeToFit();
        }
        m_byPosition[p] = m;
        addSubview(m);
        return m;
    };
    constexpr unsigned Y = KRCropMarkerDependency::FollowsY;
    constexpr unsigned X = KRCropMarkerDependency::FollowsX;
    KRCropMarker *topLeft = make(TopLeft, nullptr);
    KRCropMarker *topRight = make(TopRight, nullptr);
    KRCropMarker *bottomLeft = make(BottomLeft, nullptr);
    KRCropMarker *bottomRight = make(BottomRight, nullptr);
    // Each corner takes one neighbour along in y and the other in x. The opposite corner is not in
    // its list and stays fixed.
    topLeft->addDependedMarker(topRight, Y);
    topLeft->addDependedMarker(bottomLeft, X);
    topRight->addDependedMarker(topLeft, Y);
    topRight->addDependedMarker(bottomRight, X);
    bottomLeft->addDependedMarker(topLeft, X);
    bottomLeft->addDependedMarker(bottomRight, Y);
    bottomRight->addDependedMarker(bottomLeft, Y);
    bottomRight->addDependedMarker(topRight, X);
    if (m_useSymmetricCrop)
        return;
    KRCropMarker *top = make(Top, "CropMarker_Horiz");
    KRCropMarker *right = make(Right, "CropMarker_Vert");
    KRCropMarker *left = make(Left, "CropMarker_Vert");
    KRCropMarker *bottom = make(Bottom, "CropMarker_Horiz");
    topLeft->addDependedMarker(top, Y);
    topLeft->addDependedMarker(left, X);
    topRight->addDependedMarker(top, Y);
    topRight->addDependedMarker(right, X);
    bottomLeft->addDependedMarker(bottom, Y);
    bottomLeft->addDependedMarker(left, X);
    bottomRight->addDependedMarker(bottom, Y);
    bottomRight->addDependedMarker(right, X);
    top->addDependedMarker(topRight, Y);
    top->addDependedMarker(topLeft, Y);
    bottom->addDependedMarker(bottomLeft, Y);
    bottom->addDependedMarker(bottomRight, Y);
    left->addDependedMarker(topLeft, X);
    left->addDependedMarker(bottomLeft, X);
    right->addDependedMarker(bottomRight, X);
    right->addDependedMarker(topRight, X);
}

void KRCropView::layoutSubviews()
{
    View::layoutSubviews();
    layoutMarkers();
}

QRectF KRCropView::imageRect() const
{
    return bounds().marginsRemoved(m_edgeInsets);
}

QRectF KRCropView::croppedRect() const
{
    return KRCropGeometry::croppedRect(imageRect(), m_cropEdge);
}

// Places the existing markers from the crop edge; edge markers are missing with symmetric crop and
// are skipped. The limits are set again each time because the image rectangle follows the bounds.
void KRCropView::layoutMarkers()
{
    const QRectF r = croppedRect();
    const auto place = [this](Position p, const QPointF &c) {
        if (KRCropMarker *m = m_byPosition[p])
            m->setCenter(c);
    };
    place(TopLeft, r.topLeft());
    place(TopRight, QPointF(r.right(), r.top()));
    place(BottomRight, QPointF(r.right(), r.bottom()));
    place(BottomLeft, QPointF(r.left(), r.bottom()));
    place(Top, QPointF(r.center().x(), r.top()));
    place(Bottom, QPointF(r.center().x(), r.bottom()));
    place(Left, QPointF(r.left(), r.center().y()));
    place(Right, QPointF(r.right(), r.center().y()));
    for (KRCropMarker *m : m_markers)
        m->setRestrictedArea(imageRect());
}

QList<QPointF> KRCropView::markerCenters() const
{
    QList<QPointF> centers;
    for (const KRCropMarker *m : m_markers)
        centers << m->center();
    return centers;
}

void KRCropView::recalculateCropEdge()
{
    m_cropEdge = cropEdgeForCenters(imageRect(), markerCenters());
    // A new crop makes the one remembered by tap outdated, so the next double tap starts from the
    // new crop.
    m_savedCropEdge = QMarginsF();
    layoutMarkers();
}

KRCropGeometry::Position KRCropView::positionOf(const KRCropMarker *marker) const
{
    for (int p = 0; p < PositionCount; ++p)
        if (m_byPosition[p] == marker)
            return Position(p);
    // Stands for a marker that is not in the table; cropMarkerDidChangeLocation then does nothing.
    return PositionCount;
}

void KRCropView::adjustMiddleMarkersPosition()
{
    if (m_useSymmetricCrop)
        return;
    const QPointF tl = topLeftCropMarker()->center();
    // Half the distance is rounded, not the position: corners at 10 and 35 give 10 + 13 = 23.
    const double mx = tl.x() + roundPoint((topRightCropMarker()->center().x() - tl.x()) / 2);
    const double my = tl.y() + roundPoint((bottomLeftCropMarker()->center().y() - tl.y()) / 2);
    topCropMarker()->setCenter(QPointF(mx, tl.y()));
    bottomCropMarker()->setCenter(QPointF(mx, bottomLeftCropMarker()->center().y()));
    leftCropMarker()->setCenter(QPointF(tl.x(), my));
    rightCropMarker()->setCenter(QPointF(topRightCropMarker()->center().x(), my));
}

// Called after the marker has moved, so its former centre is found by taking the step off.
// croppedRect still gives the rectangle before the step, since the crop edge changes only at the
// end, and symmetricOffset relies on that. Edge markers give up their movement along the side they
// sit on.
void KRCropView::cropMarkerDidChangeLocation(KRCropMarker *marker, const QPointF &step)
{
    const Position position = positionOf(marker);
    if (position == PositionCount)
        return;
    const QPointF old = marker->center() - step;
    QPointF target = marker->center();
    if (m_useSymmetricCrop)
        target += symmetricOffset(position, step, target, croppedRect(), imageRect(), m_aspectRatio);
    else if (position == Top || position == Bottom)
        target.setX(old.x());
    else if (position == Left || position == Right)
        target.setY(old.y());
    MarkerFrames frames;
    for (int p = 0; p < PositionCount; ++p)
        if (const KRCropMarker *m = m_byPosition[p]) {
            frames.centers[p] = m->center();
            frames.sizes[p] = m->frame().size();
        }
    // A step that brings opposite sides too close is refused as a whole, not shortened.
    if (!isCenterValid(position, target, frames))
        target = old;
    marker->setCenter(target);
    // Dependents take over one coordinate of the final target, so this has to come after the
    // correction and the check.
    for (const KRCropMarkerDependency &d : marker->markerDependencies()) {
        KRCropMarker *dependent = d.cropMarker();
        if (!dependent)
            continue;
        QPointF c = dependent->center();
        if (d.dependency() == KRCropMarkerDependency::FollowsX)
            c.setX(target.x());
        else if (d.dependency() == KRCropMarkerDependency::FollowsY)
            c.setY(target.y());
        dependent->setCenter(c);
    }
    // Has to come before the edge is read from the extreme centres. If the left side jumps from 0
    // to 60 in a crop 100 wide, the top marker still at 50 would otherwise count as the left end.
    adjustMiddleMarkersPosition();
    recalculateCropEdge();
    setNeedsDisplay();
}

std::optional<bool> KRCropView::gestureRecognizerShouldBegin(platform::ui::GestureRecognizer *recognizer)
{
    // Applies to both the pan and the double tap of this view: they begin only inside the crop
    // rectangle.
    return croppedRect().contains(recognizer->locationInView(this));
}

void KRCropView::tap(platform::ui::GestureRecognizer *)
{
    // A null saved edge means that nothing is stored. The first double tap stores the crop and
    // selects the whole image; the second restores it. If the crop already is the whole image,
    // both edges stay null.
    if (m_savedCropEdge.isNull()) {
        m_savedCropEdge = m_cropEdge;
        m_cropEdge = QMarginsF();
    } else {
        m_cropEdge = m_savedCropEdge;
        m_savedCropEdge = QMarginsF();
    }
    layoutMarkers();
    setNeedsDisplay();
}

void KRCropView::pan(platform::ui::PanGestureRecognizer *recognizer)
{
    // All markers get the same limited shift, so the rectangle keeps its size at the image's
    // border.
    const QPointF t = limitedTranslation(recognizer->translationInView(this), markerCenters(), imageRect());
    for (KRCropMarker *m : m_markers)
        m->setCenter(m->center() + t);
    if (!t.isNull()) {
        // Starts the translation again from zero, because the centres already contain this shift.
        recognizer->setTranslation(QPointF(), this);
        setNeedsDisplay();
    }
    recalculateCropEdge();
}

void KRCropView::drawRect(QPainter &painter, const QRectF &)
{
    QPainterPath path;
    for (const KRCropMarker *m : m_markers) {
        if (path.elementCount() == 0)
            path.moveTo(m->center());
        else
            path.lineTo(m->center());
    }
    path.closeSubpath();
    // The dimming is punched out on a layer of its own so that the photo under the view stays.
    const QRectF image = imageRect();
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // The layer is sized in device pixels, and its pixel ratio lets the painting below go on in
    // points: 320 x 480 at ratio 2 makes 640 x 960 pixels.
    QImage layer((bounds().size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer is drawn into the view.
        QPainter dim(&layer);
        dim.setRenderHint(QPainter::Antialiasing);
        dim.translate(-bounds().topLeft());
        dim.fillRect(image, QColor(0, 0, 0, 128));
        // In this mode the opaque fill removes what lies under it, so the half-black dimming stays
        // only outside the crop outline.
        dim.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        dim.fillPath(path, Qt::white);
    }
    // The outline is drawn after the layer so that the dimming does not cover its outer half.
    painter.drawImage(bounds().topLeft(), layer);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.strokePath(path, QPen(QColor(49, 148, 212), 2));
    painter.restore();
}
