#pragma once

#include "KRCropGeometry.h"
#include "KRCropMarker.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

#include <array>

namespace platform::ui {
class PanGestureRecognizer;
class TapGestureRecognizer;
} // namespace platform::ui

// A crop rectangle over the photo that lies under the view: corner and edge markers, a drag of the
// whole rectangle, and a double tap that switches between the crop and the whole photo. Everything
// outside the crop is dimmed. The crop is kept as fractions of the image rectangle (the bounds inside
// edgeInsets); with a symmetric crop the rectangle keeps aspectRatio and has corner markers only.
class KRCropView : public platform::ui::View,
                   public KRCropMarkerDelegate,
                   public platform::ui::GestureRecognizerDelegate
{
    Q_OBJECT

public:
    using Position = KRCropGeometry::Position;

    explicit KRCropView(bool useSymmetricCrop = false);
    ~KRCropView() override;

    bool useSymmetricCrop() const { return m_useSymmetricCrop; }
    // In drawing order: clockwise from the top-left corner.
    QList<KRCropMarker *> markers() const { return m_markers; }
    // Null for an edge marker of a symmetric crop.
    KRCropMarker *marker(Position position) const { return m_byPosition[position]; }
    KRCropMarker *topLeftCropMarker() const { return marker(KRCropGeometry::TopLeft); }
    KRCropMarker *topRightCropMarker() const { return marker(KRCropGeometry::TopRight); }
    KRCropMarker *bottomRightCropMarker() const { return marker(KRCropGeometry::BottomRight); }
    KRCropMarker *bottomLeftCropMarker() const { return marker(KRCropGeometry::BottomLeft); }
    KRCropMarker *topCropMarker() const { return marker(KRCropGeometry::Top); }
    KRCropMarker *rightCropMarker() const { return marker(KRCropGeometry::Right); }
    KRCropMarker *bottomCropMarker() const { return marker(KRCropGeometry::Bottom); }
    KRCropMarker *leftCropMarker() const { return marker(KRCropGeometry::Left); }

    QMarginsF edgeInsets() const { return m_edgeInsets; }
    void setEdgeInsets(const QMarginsF &insets) { m_edgeInsets = insets; }
    QMarginsF cropEdge() const { return m_cropEdge; }
    // Only stores it; the owner lays the view out or redraws it.
    void setCropEdge(const QMarginsF &edge) { m_cropEdge = edge; }
    QMarginsF savedCropEdge() const { return m_savedCropEdge; }
    double aspectRatio() const { return m_aspectRatio; }
    void setAspectRatio(double ratio) { m_aspectRatio = ratio; }
    platform::ui::PanGestureRecognizer *panGestureRecognizer() const { return m_pan; }
    platform::ui::TapGestureRecognizer *doubleTapGestureRecognizer() const { return m_tap; }

    void layoutSubviews() override;
    void layoutMarkers();
    void recalculateCropEdge();
    QRectF imageRect() const;
    QRectF croppedRect() const;
    void adjustMiddleMarkersPosition();

    void cropMarkerDidChangeLocation(KRCropMarker *marker, const QPointF &step) override;
    std::optional<bool> gestureRecognizerShouldBegin(platform::ui::GestureRecognizer *recognizer) override;
    void tap(platform::ui::GestureRecognizer *recognizer);
    void pan(platform::ui::PanGestureRecognizer *recognizer);
    void drawRect(QPainter &painter, const QRectF &rect) override;

private:
    void createMarkers();
    Position positionOf(const KRCropMarker *marker) const;
    QList<QPointF> markerCenters() const;

    bool m_useSymmetricCrop = false;
    QList<KRCropMarker *> m_markers;
    std::array<KRCropMarker *, KRCropGeometry::PositionCount> m_byPosition {};
    QMarginsF m_edgeInsets;
    QMarginsF m_cropEdge;
    QMarginsF m_savedCropEdge;
    double m_aspectRatio = 1;
    platform::ui::PanGestureRecognizer *m_pan = nullptr;
    platform::ui::TapGestureRecognizer *m_tap = nullptr;
};
