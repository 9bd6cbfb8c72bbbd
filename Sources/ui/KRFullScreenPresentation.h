#pragma once

#include "KRFullScreenLayoutManager.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

namespace platform::ui {
class ViewController;
}

// A controller that can be shown full screen by another one.
class KRFullScreenPresentationChild
{
public:
    virtual ~KRFullScreenPresentationChild() = default;
    virtual platform::ui::ViewController *fullScreenParentController() const = 0;
    virtual void setFullScreenParentController(platform::ui::ViewController *parent) = 0;
};

// A controller that can show another one full screen.
class KRFullScreenPresentationParent
{
public:
    virtual ~KRFullScreenPresentationParent() = default;
    virtual void presentControllerInFullScreen(std::shared_ptr<platform::ui::ViewController> controller, bool animated)
        = 0;
    // The completion runs once the child has gone.
    virtual void dismissControllerFromFullScreenAnimated(bool animated, std::function<void()> completion = {}) = 0;
    virtual platform::ui::ViewController *fullScreenController() const = 0;
};

// The full-screen presentation shared by the base controllers: both ends of it and the routing
// of a dismissal through it.
class KRFullScreenPresentationHost : public KRFullScreenPresentationChild,
                                     public KRFullScreenPresentationParent,
                                     public KRFullScreenLayoutManagerDelegate
{
public:
    explicit KRFullScreenPresentationHost(platform::ui::ViewController *self)
        : m_self(self)
    { }
    ~KRFullScreenPresentationHost() override;

    platform::ui::ViewController *fullScreenParentController() const override { return m_fullScreenParent; }
    void setFullScreenParentController(platform::ui::ViewController *parent) override { m_fullScreenParent = parent; }

    // Ignored while a child is shown.
    void presentControllerInFullScreen(
        std::shared_ptr<platform::ui::ViewController> controller, bool animated) override;
    void dismissControllerFromFullScreenAnimated(bool animated, std::function<void()> completion = {}) override;
    platform::ui::ViewController *fullScreenController() const override;
    KRFullScreenLayoutManager *fullScreenLayoutManager() const { return m_fullScreenLayoutManager.get(); }

    void fullScreenLayoutManagerDidDismissController(KRFullScreenLayoutManager *manager) override;

    // A dismissal of the controller: hides its full-screen child, else asks the parent that shows
    // it full screen to hide it; the completion runs when that is done. False when neither
    // applies and the system dismissal should run.
    bool dismissThroughFullScreen(bool animated, std::function<void()> &completion);

private:
    platform::ui::ViewController *m_self;
    QPointer<platform::ui::ViewController> m_fullScreenParent;
    std::unique_ptr<KRFullScreenLayoutManager> m_fullScreenLayoutManager;
};
