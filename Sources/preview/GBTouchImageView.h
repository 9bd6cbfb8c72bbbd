#pragma once

#include <QtCore/QRectF>
#include <QtGui/QImage>
#include <QtGui/QTransform>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

// One finger on the photo: its stable identity and where it is now, in the superview's
// coordinates.
struct GBTouch
{
    int identifier = 0;
    QPointF location;
};
using GBTouchSet = std::vector<GBTouch>;

// The stable order of fingers between events: by identity (-1 the first comes first, 0 the same
// finger, 1 otherwise).
int gb_compareByAddress(const GBTouch &touch, const GBTouch &other);

// The photo inside the photo preview: shows its image aspect-fitted and clipped to its frame, and
// turns finger movements into an affine transform of itself (one finger moves, two fingers resize
// or rotate, resize and move, by the edit mode). A part of the preview widget: the preview hands
// it the touches that began on it and draws it. Its transform acts about its centre, in the
// superview's coordinates, y down.
class GBTouchImageView
{
public:
    // Seconds of the spring back to the scale limit.
    static constexpr double LimitAnimationDuration = 0.3;

    explicit GBTouchImageView(const QRectF &frame = QRectF());
    virtual ~GBTouchImageView();

    void setUp();

    QRectF frame() const { return m_frame; }
    // Keeps the placement: rotation and scale stay, the translation follows the new size.
    void setFrame(const QRectF &frame);
    QRectF bounds() const { return QRectF(QPointF(), m_frame.size()); }
    QPointF center() const { return m_frame.center(); }

    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }

    QTransform transform() const { return m_transform; }
    // Sets the transform and records it as the base of the next gesture.
    void setTransform(const QTransform &transform);
    // Sets the transform at once and shows the change over the duration (0 or less: at once).
    void setTransformAnimated(const QTransform &transform, double duration);
    // What is drawn: the transform, or the step an animation shows.
    QTransform presentationTransform() const { return m_presentation.value_or(m_transform); }
    QTransform originalTransform() const { return m_originalTransform; }

    int editMode() const { return m_editMode; }
    void setEditMode(int mode)
    {
        if (mode != m_editMode)
            m_editMode = mode;
    }
    double maxScaleFactor() const { return m_maxScaleFactor; }
    void setMaxScaleFactor(double factor) { m_maxScaleFactor = factor; }
    bool allowsTransformChangeOnTouches() const { return m_allowsTransformChangeOnTouches; }
    void setAllowsTransformChangeOnTouches(bool allow) { m_allowsTransformChangeOnTouches = allow; }

    // Whether the point of the superview lies on the photo as drawn.
    bool containsPoint(const QPointF &point) const;

    QTransform incrementalTransformWithTouches(const GBTouchSet &touches) const;
    // Commits the base transform and the incremental transform of the touches.
    void updateTransformForTouches(const GBTouchSet &touches);
    QPointF cachedBeginPointForTouch(const GBTouch &touch) const;
    void cacheBeginPointForTouches(const GBTouchSet &touches);
    void removeTouchesFromCache(const GBTouchSet &touches);
    bool hasCachedTouches() const { return !m_touchBeginPoints.empty(); }

    // `all` holds every finger now on this view, the new or ending ones included.
    void touchesBegan(const GBTouchSet &touches, const GBTouchSet &all);
    void touchesMoved(const GBTouchSet &all);
    void touchesEnded(const GBTouchSet &touches, const GBTouchSet &all);
    void touchesCancelled(const GBTouchSet &touches, const GBTouchSet &all);

    // Draws the image as placed, in the superview's coordinates.
    void draw(QPainter &painter) const;

    // Told whenever what is drawn changes (transform, animation steps).
    std::function<void()> onDisplayChange;

private:
    void showTransform(const QTransform &transform);

    QRectF m_frame;
    QImage m_image;
    QTransform m_transform;
    std::optional<QTransform> m_presentation;
    quint64 m_animationToken = 0;
    // Animation steps arriving after the view went away find this expired.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    QTransform m_originalTransform;
    std::map<int, QPointF> m_touchBeginPoints;
    bool m_allowsTransformChangeOnTouches = false;
    double m_maxScaleFactor = -1;
    int m_editMode = 0;
};
