#pragma once

#include "KRFullScreenPresentation.h"
#include "KRNavigationItem.h"
#include "KRView.h"
#include "ViewControllerNavigationAdditions.h"
#include "ViewControllerUIAdditions.h"

#include "platform/ui/ViewController.h"

#include <QtCore/QMap>

#include <functional>
#include <memory>

// Appearance phases recorded by the base controllers.
enum KRViewAppearancePhase {
    KRViewWillAppear = 0,
    KRViewDidAppear = 1,
    KRViewWillDisappear = 2,
    KRViewDidDisappear = 3
};

// Close-button codes of shouldSetupCloseButton().
enum { KRCloseButtonWhenAppropriate = 0, KRCloseButtonAlways = 1, KRCloseButtonNever = 2 };

// The base of plain screens: styled by the builder of its class, installs the back and close
// buttons, records its appearance phases, runs one-shot handlers on appearing and disappearing,
// limits rotation by device idiom and shows a child controller full screen.
class KRViewController : public platform::ui::ViewController,
                         public KRViewDelegate,
                         public KRFullScreenPresentationHost,
                         public KRCustomNavigationItemHolder,
                         public KRNavigationAdditionsHooks
{
    Q_OBJECT

public:
    KRViewController();
    ~KRViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) const;
    void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
    bool disablesAutomaticKeyboardDismissal() const { return false; }

    // Hides a full-screen child, else leaves full screen, else the system dismissal; the
    // completion runs in every case once the dismissal is done.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {}) override;
    // Asks the modal parent to dismiss, animated.
    void close();

    // Phase -> entered; created empty on first read.
    QMap<int, bool> &viewAppearanceState() { return m_viewAppearanceState; }

    std::function<void()> completionBlockOnDidAppear() const { return m_completionBlockOnDidAppear; }
    void setCompletionBlockOnDidAppear(std::function<void()> block) { m_completionBlockOnDidAppear = std::move(block); }
    std::function<void()> completionBlockOnDidDisappear() const { return m_completionBlockOnDidDisappear; }
    void setCompletionBlockOnDidDisappear(std::function<void()> block)
    {
        m_completionBlockOnDidDisappear = std::move(block);
    }

    // Made on first read with the title at that moment.
    KRNavigationItem *customNavigationItem() override;

    QSizeF popoverContentSize() const { return contentSizeForViewInPopover(); }

    // While set, the view is turned to the status-bar orientation whenever it changes.
    bool forceInterfaceOrientationRotation() const { return m_forceInterfaceOrientationRotation; }
    void setForceInterfaceOrientationRotation(bool force);
    // From a notification the turn is animated (0.2 s); called directly it applies at once.
    void deviceOrientationDidChange(bool fromNotification = false);

    // Keyboard notifications, for screens with text entry.
    void subscribeForKeyboardNotifications();
    void unsubsribeFromKeyboardNotifications();
    virtual void keyboardWillShow(const QVariantMap &) { }
    virtual void keyboardDidShow(const QVariantMap &) { }
    virtual void keyboardWillHide(const QVariantMap &) { }
    virtual void keyboardDidHide(const QVariantMap &) { }

    // Hooks for subclasses.
    virtual void layoutViews() { }
    virtual int closeButtonSide() const { return 0; }
    virtual QString closeButtonTitle() const { return {}; }
    virtual int shouldSetupCloseButton() const { return KRCloseButtonWhenAppropriate; }

    void layoutSubviews(KRView *view) override;

private:
    QMap<int, bool> m_viewAppearanceState;
    std::function<void()> m_completionBlockOnDidAppear;
    std::function<void()> m_completionBlockOnDidDisappear;
    std::unique_ptr<KRNavigationItem> m_customNavigationItem;
    bool m_forceInterfaceOrientationRotation = false;
    const char m_orientationObserver = 0;
    const char m_keyboardObserver = 0;
};

// The steps every base controller takes before appearing.
namespace KRBaseControllerAppearance {
void setupCloseButton(platform::ui::ViewController *controller, int shouldSetupCloseButton, int closeButtonSide,
    std::function<void()> close);
void setupNavigationBar(platform::ui::ViewController *controller);
} // namespace KRBaseControllerAppearance
