/*
 * Turns a one-finger pan on a crop handle into whole-point moves of its centre. The marker moves
 * itself first and then tells its delegate, which may place it elsewhere and move the markers
 * listed as its dependencies.
 */
#include "KRCropMarker.h"

#include "KRCropGeometry.h"

#include "platform/NamedImageCache.h"
#include "platform/ui/PanGestureRecognizer.h"

KRCropMarker::KRCropMarker()
{
    setImage(platform::NamedImageCache::imageNamed(QStringLiteral("crop-marker")));
    sizeToFit();
    setUserInteractionEnabled(true);
    m_pan = new platform::ui::PanGestureRecognizer(
        [this](platform::ui::GestureRecognizer *g) { pan(static_cast<platform::ui::PanGestureRecognizer *>(g)); });
    m_pan->setMaximumNumberOfTouches(1);
    addGestureRecognizer(m_pan);
}

void KRCropMarker::addDependedMarker(KRCropMarker *marker, unsigned dependency)
{
    if (marker)
        m_dependencies << KRCropMarkerDependency(marker, dependency);
}

void KRCropMarker::removeAllDependedMarkers()
{
    m_dependencies.clear();
}

void KRCropMarker::pan(platform::ui::PanGestureRecognizer *recognizer)
{
    const QPointF old = center();
    const KRCropGeometry::MarkerStep step
        = KRCropGeometry::markerStep(old, recognizer->translationInView(superview()), m_restrictedArea);
    // Below half a point nothing moves and the translation keeps adding up.
    if (step.center == old)
        return;
    setCenter(step.center);
    if (m_delegate)
        m_delegate->cropMarkerDidChangeLocation(this, step.center - old);
    // Replaces the translation used up by this step with its remainder, so the next event
    // continues from there. Without this the same distance would be applied again.
    recognizer->setTranslation(step.remainder, superview());
}
