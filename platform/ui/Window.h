#pragma once

#include "View.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform::ui {

class ScrollView;
class ViewController;

// The application's window: the root of a view hierarchy, shown as a top-level Qt window the size
// of the device's screen in points. It turns mouse and touch input into touches: it finds the
// touched view by hit testing, feeds the gesture recognizers of that view and its superviews,
// and delivers the touch to the view until a recognizer takes it. Presented controllers and
// alerts are its subviews above the root controller's view; alerts stay on top.
class Window : public View
{
    Q_OBJECT

public:
    // A window the size of the main screen.
    Window();
    explicit Window(const QRectF &frame);
    ~Window() override;

    static Window *keyWindow();
    void makeKeyWindow();
    void makeKeyAndVisible();
    bool isKeyWindow() const { return keyWindow() == this; }
    bool isShown() const { return m_shown; }

    ViewController *rootViewController() const { return m_root.get(); }
    void setRootViewController(const std::shared_ptr<ViewController> &controller);

    // Adds a view above everything else (alerts, action sheets, popovers).
    void addOverlay(View *view);
    // Adds a view above the root view and earlier presentations, below the overlays.
    void insertPresentation(View *view);

    // A quarter turn's duration in seconds; a half turn takes twice as long.
    static constexpr double RotationDuration = 0.4;
    // Turns the interface to an orientation (1 portrait, 2 upside down, 3 and 4 the landscape
    // sides) unless the application does not allow it for this window or the controller on top
    // refuses it (shouldAutorotate(), supportedInterfaceOrientations()). Every controller on screen hears will-rotate; the
    // window takes the orientation's shape (width and height swapped between portrait and
    // landscape) and the status bar the orientation; the controllers hear will-animate inside
    // the turn's animation and did-rotate when it ends. A turn still running when the next one
    // starts ends first. Answers whether the window turned.
    bool rotateToInterfaceOrientation(int orientation);
    bool isRotating() const { return bool(m_endRotation); }

    // Lays out and draws the window at the scale.
    QImage screenshot(qreal scale = 1);
    bool saveScreenshot(const QString &path, qreal scale = 1);

    // Touch input in window coordinates; mouse events arrive here too (as finger 0).
    void sendTouch(Touch::Phase phase, const QPointF &windowPoint) { sendTouch(phase, windowPoint, 0); }
    // One finger of several. The first finger down goes to the gesture recognizers and the
    // touched view; fingers added while it is down go to the views they touch (a view that is not
    // multiple-touch enabled takes no second finger) and to the first finger's recognizers that
    // take several fingers (a scroll view's pinch) on a view that holds the touched one.
    void sendTouch(Touch::Phase phase, const QPointF &windowPoint, int identifier);
    bool isTracking() const { return m_tracking; }
    // Fingers down besides the first.
    int secondaryTouchCount() const { return int(m_secondaryTouches.size()); }

    // The mouse wheel over a multiple-touch enabled view pinches: two fingers go down around
    // the pointer, each wheel step spreads or closes them, and they lift this long after the last.
    static constexpr int WheelPinchEndDelayMs = 1000;
    static constexpr int WheelPinchFirstFinger = -2;
    static constexpr int WheelPinchSecondFinger = -3;
    // With Ctrl held the wheel zooms the innermost zoomable scroll view under the pointer, by
    // this factor a notch (120); a touchpad's pinch zooms it as the fingers do. Over a
    // multiple-touch enabled view that no such scroll view holds, both pinch it with two fingers.
    static constexpr qreal WheelZoomFactorPerNotch = 1.2;

    void setFrame(const QRectF &frame) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void recognizerStarted(GestureRecognizer *recognizer);
    void sendPrimaryTouch(Touch::Phase phase, const QPointF &windowPoint, int identifier);
    void sendSecondaryTouch(Touch::Phase phase, const QPointF &windowPoint, int identifier);
    bool handleTouchEvent(QEvent *event);
    void wheelPinch(const QPointF &point, int angleDelta);
    // Two fingers around the point spread by the factor; they go down on the first step.
    void pinchBy(const QPointF &point, qreal factor);
    bool handleNativeGesture(QWidget *widget, QEvent *event);
    void endWheelPinch();
    void endTracking();
    std::vector<QPointer<ViewController>> controllersOnScreen() const;
    void finishRotation();

    std::shared_ptr<ViewController> m_root;
    bool m_shown = false;
    bool m_tracking = false;
    bool m_touchCancelled = false;
    Touch m_touch;
    std::vector<QPointer<GestureRecognizer>> m_recognizers;
    qint64 m_lastTapTime = -1;
    QPointF m_lastTapPoint;
    int m_tapCount = 0;
    struct SecondaryTouch
    {
        Touch touch;
        // False when only recognizers follow the finger.
        bool toView = true;
        std::vector<QPointer<GestureRecognizer>> recognizers;
    };
    std::map<int, SecondaryTouch> m_secondaryTouches;
    QPointer<ScrollView> m_nativeZoomTarget;
    // A touchpad pinch is moving two fingers on a view (not a scroll view).
    bool m_nativePinching = false;
    bool m_wheelPinching = false;
    QPointF m_wheelPinchCenter;
    qreal m_wheelPinchRadius = 0;
    quint64 m_wheelPinchTimer = 0;
    std::vector<QPointer<View>> m_overlays;
    std::function<void()> m_endRotation;
    quint64 m_rotationToken = 0;
};

} // namespace platform::ui
