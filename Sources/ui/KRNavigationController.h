#pragma once

#include "KRFullScreenPresentation.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"

#include <QtCore/QPointer>

#include <functional>

// The application's navigation stack: one-shot handlers on appearing and disappearing, rotation
// and full-screen questions answered by the top screen, and a back swipe that never starts
// during a push or pop, on the root screen, or where the top screen forbids it.
class KRNavigationController : public platform::ui::NavigationController,
                               public platform::ui::GestureRecognizerDelegate,
                               public platform::ui::NavigationControllerDelegate,
                               public KRFullScreenPresentationParent
{
    Q_OBJECT

public:
    KRNavigationController();
    explicit KRNavigationController(const Ptr &rootViewController);
    ~KRNavigationController() override;

    std::function<void()> completionBlockOnDidAppear() const { return m_completionBlockOnDidAppear; }
    void setCompletionBlockOnDidAppear(std::function<void()> block) { m_completionBlockOnDidAppear = std::move(block); }
    std::function<void()> completionBlockOnDidDisappear() const { return m_completionBlockOnDidDisappear; }
    void setCompletionBlockOnDidDisappear(std::function<void()> block)
    {
        m_completionBlockOnDidDisappear = std::move(block);
    }
    // From the start of a push or pop until it has finished or was cancelled.
    bool isActive() const { return m_active; }
    // The back swipe from the left edge.
    platform::ui::PanGestureRecognizer *interactivePopGestureRecognizer() const { return m_popGesture; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void pushViewController(const Ptr &controller, bool animated) override;
    Ptr popViewControllerAnimated(bool animated) override;
    std::vector<Ptr> popToViewController(platform::ui::ViewController *controller, bool animated) override;
    std::vector<Ptr> popToRootViewControllerAnimated(bool animated) override;

    void navigationControllerWillShowViewController(
        platform::ui::NavigationController *, platform::ui::ViewController *, bool animated) override;
    void navigationControllerDidShowViewController(
        platform::ui::NavigationController *, platform::ui::ViewController *, bool animated) override;
    // An interactive transition ended; a cancelled one leaves the stack idle again.
    void interactiveTransitionDidEnd(bool cancelled);
    std::optional<bool> gestureRecognizerShouldBegin(platform::ui::GestureRecognizer *recognizer) override;

    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;
    bool disablesAutomaticKeyboardDismissal() const { return false; }

    platform::ui::ViewController *fullScreenController() const override;
    // Screens present full screen themselves.
    void presentControllerInFullScreen(std::shared_ptr<platform::ui::ViewController>, bool) override { }
    void dismissControllerFromFullScreenAnimated(bool, std::function<void()> = {}) override { }

private:
    void handlePopGesture();

    std::function<void()> m_completionBlockOnDidAppear;
    std::function<void()> m_completionBlockOnDidDisappear;
    bool m_active = false;
    QPointer<platform::ui::PanGestureRecognizer> m_popGesture;
};
