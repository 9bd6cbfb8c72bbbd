#pragma once

#include <QtCore/QObject>
#include <QtGui/QTransform>

#include <functional>
#include <memory>

namespace platform::ui {
class ViewController;
}

class KRFullScreenLayoutManager;

class KRFullScreenLayoutManagerDelegate
{
public:
    virtual ~KRFullScreenLayoutManagerDelegate() = default;
    virtual void fullScreenLayoutManagerDidDismissController(KRFullScreenLayoutManager *) { }
};

// Shows one controller directly in the key window, over everything but the alerts: slides it up
// from below the screen and back down, keeps it turned to the status-bar orientation while it
// is shown (a view placed straight into the window does not rotate by itself), sends the
// controller its appearance calls and tells the delegate when the controller has gone.
class KRFullScreenLayoutManager : public QObject
{
    Q_OBJECT

public:
    explicit KRFullScreenLayoutManager(std::shared_ptr<platform::ui::ViewController> controller);
    ~KRFullScreenLayoutManager() override;

    platform::ui::ViewController *controller() const { return m_controller.get(); }
    KRFullScreenLayoutManagerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRFullScreenLayoutManagerDelegate *delegate) { m_delegate = delegate; }

    // Whether the controller's view is in a superview.
    bool isControllerShown() const;

    void showControllerAnimated(bool animated);
    // The completion runs once the controller has gone (after the delegate heard of it), or at
    // once when nothing is shown. The manager may be destroyed by its delegate before it runs.
    void hideControllerAnimated(bool animated, std::function<void()> completion = {});

    // Turns the shown view to the status-bar orientation and gives it the screen's bounds.
    void deviceOrientationDidChange();

    // Where the view slides from and to: the screen's bounds, one screen height below in the
    // interface's own coordinates.
    QRectF offScreenFrame() const;

private:
    void startObserving();
    void stopObserving();
    void finishHiding(bool animated, std::function<void()> completion);

    std::shared_ptr<platform::ui::ViewController> m_controller;
    KRFullScreenLayoutManagerDelegate *m_delegate = nullptr;
    bool m_observing = false;
};
