#pragma once

#include "Geometry.h"
#include "Touch.h"

#include <QtCore/QMarginsF>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QTransform>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

class QGraphicsOpacityEffect;
class QPainter;

namespace platform::ui {

class GestureRecognizer;
class ViewController;
class Window;

// A rectangle on screen placed by its frame in its superview's bounds, in points. No Qt layouts:
// a view places its subviews in layoutSubviews() or through their autoresizing masks. The bounds'
// origin shifts what the view shows (scroll views move it). Qt always clips a child widget to its
// parent, so clipsToBounds is kept for callers but every view clips.
class View : public QWidget
{
    Q_OBJECT
    // Observable: every setFrame() tells, also when the frame stays the same.
    Q_PROPERTY(QRectF frame READ frame NOTIFY frameChanged)

public:
    explicit View(const QRectF &frame = QRectF());
    ~View() override;

    // Geometry.
    QRectF frame() const { return m_frame; }
    virtual void setFrame(const QRectF &frame);
    QRectF bounds() const { return QRectF(m_boundsOrigin, m_frame.size()); }
    void setBounds(const QRectF &bounds);
    QPointF center() const { return m_frame.center(); }
    void setCenter(const QPointF &center);
    QTransform transform() const { return m_transform; }
    void setTransform(const QTransform &transform);
    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool v) { m_autoresizesSubviews = v; }

    // What is drawn while an animation moves the view (the frame when none does).
    QRectF presentationFrame() const { return m_presentationFrame.value_or(m_frame); }
    qreal presentationAlpha() const { return m_presentationAlpha.value_or(m_alpha); }
    bool isAnimatingFrame() const { return m_presentationFrame.has_value(); }
    bool isAnimatingAlpha() const { return m_presentationAlpha.has_value(); }
    void setPresentationFrame(const std::optional<QRectF> &frame);
    void setPresentationAlpha(const std::optional<qreal> &alpha);

    // Room around the frame where the view may draw. Every view is clipped to its widget, so a
    // view that draws beyond its frame (a button whose content is moved off its bounds) asks for
    // that room here; layout, touches and conversions keep using the frame.
    QMarginsF drawingOutsets() const { return m_drawingOutsets; }
    void setDrawingOutsets(const QMarginsF &outsets);

    // Layout.
    virtual void layoutSubviews();
    void setNeedsLayout();
    void layoutIfNeeded();
    bool needsLayout() const { return m_needsLayout; }
    virtual QSizeF sizeThatFits(const QSizeF &size) const;
    void sizeToFit();

    // Hierarchy.
    void addSubview(View *view);
    void insertSubview(View *view, int index);
    void insertSubviewAbove(View *view, View *sibling);
    void insertSubviewBelow(View *view, View *sibling);
    void bringSubviewToFront(View *view);
    void sendSubviewToBack(View *view);
    // Takes the view out of its superview; the caller (or an owning controller) keeps it.
    void removeFromSuperview();
    const std::vector<View *> &subviews() const { return m_subviews; }
    View *superview() const { return m_superview; }
    Window *window() const;
    bool isDescendantOfView(const View *view) const;
    View *viewWithTag(int tag);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    virtual void willMoveToSuperview(View *newSuperview);
    virtual void didMoveToSuperview();
    virtual void willMoveToWindow(Window *newWindow);
    virtual void didMoveToWindow();
    virtual void didAddSubview(View *view);
    virtual void willRemoveSubview(View *view);

    // Appearance.
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal alpha);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool v) { m_opaque = v; }
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool v) { m_clipsToBounds = v; }
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);
    QColor tintColor() const;
    void setTintColor(const QColor &color);
    // Layer-like decoration, painted by the view itself.
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal width);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    // The shadow is drawn inside the view's bounds under its background (Qt cannot paint outside).
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor &color)
    {
        m_shadowColor = color;
        update();
    }
    QSizeF shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(const QSizeF &offset)
    {
        m_shadowOffset = offset;
        update();
    }

    // Custom drawing in bounds coordinates.
    virtual void drawRect(QPainter &painter, const QRectF &rect);
    void setNeedsDisplay() { update(); }

    // Events.
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool v) { m_userInteractionEnabled = v; }
    // A view that takes several fingers at once; others get only one finger at a time.
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool v) { m_multipleTouchEnabled = v; }
    bool isExclusiveTouch() const { return m_exclusiveTouch; }
    void setExclusiveTouch(bool v) { m_exclusiveTouch = v; }
    virtual View *hitTest(const QPointF &point);
    virtual bool pointInside(const QPointF &point) const;
    // Touches not handled go to the next responder: the view's controller's view's superview,
    // else the superview.
    virtual void touchesBegan(const Touch &touch);
    virtual void touchesMoved(const Touch &touch);
    virtual void touchesEnded(const Touch &touch);
    virtual void touchesCancelled(const Touch &touch);
    View *nextResponderView() const;

    void addGestureRecognizer(GestureRecognizer *recognizer);
    void removeGestureRecognizer(GestureRecognizer *recognizer);
    std::vector<GestureRecognizer *> gestureRecognizers() const;

    // Ends editing in the view or its subviews; true when no text input kept the focus.
    bool endEditing(bool force);

    // Conversions between the bounds coordinates of views of one window (null: the window).
    QPointF convertPointToView(const QPointF &point, const View *view) const;
    QPointF convertPointFromView(const QPointF &point, const View *view) const;
    QRectF convertRectToView(const QRectF &rect, const View *view) const;
    QRectF convertRectFromView(const QRectF &rect, const View *view) const;

    // The view drawn into an image of its bounds' size at the scale.
    QImage snapshotImage(qreal scale = 1) const;

    // The controller whose view this is.
    ViewController *viewController() const { return m_controller; }

signals:
    void frameChanged(const QRectF &frame);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

    // Where in the widget the bounds point lies.
    QPointF widgetPoint(const QPointF &boundsPoint) const { return boundsPoint - m_boundsOrigin; }
    // Re-places the subviews after the bounds' origin moved.
    void placeSubviews();

private:
    friend class ViewController;
    friend class Window;

    void applyGeometry();
    void applyAlpha();
    void autoresizeSubviews(const QSizeF &oldSize);
    void insertAt(View *view, int index);
    void notifyWindowChange(Window *from, Window *to, bool did);
    QPointF toWindow(const QPointF &point) const;
    QPointF fromWindow(const QPointF &point) const;

    QRectF m_frame;
    QPointF m_boundsOrigin;
    std::optional<QRectF> m_presentationFrame;
    std::optional<qreal> m_presentationAlpha;
    QMarginsF m_drawingOutsets;
    QTransform m_transform;
    unsigned m_autoresizingMask = AutoresizingNone;
    bool m_autoresizesSubviews = true;
    bool m_needsLayout = true;
    bool m_layoutPosted = false;
    std::vector<View *> m_subviews;
    View *m_superview = nullptr;
    int m_tag = 0;
    bool m_hidden = false;
    qreal m_alpha = 1;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QColor m_backgroundColor;
    QColor m_tintColor;
    bool m_opaque = true;
    bool m_clipsToBounds = false;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    qreal m_cornerRadius = 0;
    qreal m_borderWidth = 0;
    QColor m_borderColor = Qt::black;
    QColor m_shadowColor;
    QSizeF m_shadowOffset;
    bool m_userInteractionEnabled = true;
    bool m_exclusiveTouch = false;
    bool m_multipleTouchEnabled = false;
    std::vector<std::unique_ptr<GestureRecognizer>> m_recognizers;
    ViewController *m_controller = nullptr;
};

} // namespace platform::ui
