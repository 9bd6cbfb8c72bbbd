#pragma once

#include "platform/ui/ImageView.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

namespace platform::ui {
class PanGestureRecognizer;
}

class KRCropMarker;

class KRCropMarkerDelegate
{
public:
    virtual ~KRCropMarkerDelegate() = default;
    // The marker moved by step (its centre is already there).
    virtual void cropMarkerDidChangeLocation(KRCropMarker *marker, const QPointF &step) = 0;
};

// A marker that follows another one: 1 takes the moved marker's y, 2 its x.
class KRCropMarkerDependency
{
public:
    enum : unsigned { FollowsY = 1, FollowsX = 2 };

    KRCropMarkerDependency(KRCropMarker *cropMarker, unsigned dependency)
        : m_cropMarker(cropMarker)
        , m_dependency(dependency)
    { }
    KRCropMarker *cropMarker() const { return m_cropMarker; }
    unsigned dependency() const { return m_dependency; }

private:
    // The markers belong to their crop view.
    QPointer<KRCropMarker> m_cropMarker;
    unsigned m_dependency = 0;
};

// A handle of the crop rectangle, dragged by one finger in whole points; the part of a movement below
// half a point is kept for the next one.
class KRCropMarker : public platform::ui::ImageView
{
    Q_OBJECT

public:
    KRCropMarker();

    // Ignored for null.
    void addDependedMarker(KRCropMarker *marker, unsigned dependency);
    void removeAllDependedMarkers();
    QList<KRCropMarkerDependency> markerDependencies() const { return m_dependencies; }

    // Where the centre may go; no limit while it is empty.
    QRectF restrictedArea() const { return m_restrictedArea; }
    void setRestrictedArea(const QRectF &area) { m_restrictedArea = area; }
    KRCropMarkerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRCropMarkerDelegate *delegate) { m_delegate = delegate; }
    platform::ui::PanGestureRecognizer *panGestureRecognizer() const { return m_pan; }

    void pan(platform::ui::PanGestureRecognizer *recognizer);

private:
    QRectF m_restrictedArea;
    KRCropMarkerDelegate *m_delegate = nullptr;
    QList<KRCropMarkerDependency> m_dependencies;
    platform::ui::PanGestureRecognizer *m_pan = nullptr;
};
