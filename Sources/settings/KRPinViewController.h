/*
 * Declares the PIN overlay controller and the callbacks that report its transitions. Subclasses
 * follow the typing through onChangePin() and may extend reset(), which runs at the start of each
 * presentation. Look and position are plain settings, read when the number pad shows or hides, so
 * they should be set before presenting.
 */
#pragma once

#include "KRPinView.h"

#include "Sources/ui/KRViewController.h"

#include <QtCore/QPointer>

class KRPinViewController;
class KRTranslucentView;

// The callbacks do nothing by default, so an implementer overrides just those it needs. The flag
// tells whether the transition is animated.
class KRPinViewControllerDelegate
{
public:
    virtual ~KRPinViewControllerDelegate() = default;
    virtual void pinViewControllerWillAppear(KRPinViewController *, bool) { }
    virtual void pinViewControllerDidAppear(KRPinViewController *, bool) { }
    virtual void pinViewControllerWillDisappear(KRPinViewController *, bool) { }
    virtual void pinViewControllerDidDisappear(KRPinViewController *, bool) { }
};

// Lays a PIN view over a host controller's view, riding on the number pad: it appears when the
// pad shows and goes away with it, but only dismissAnimated() takes it away; hiding the pad by
// other means leaves it in place.
class KRPinViewController : public KRViewController
{
    Q_OBJECT

public:
    enum Animation { AnimationNone = 0, AnimationFade = 1, AnimationSlide = 2 };
    // Top of the view, middle of the space above the number pad, or directly on the pad's upper
    // edge.
    enum Alignment { AlignmentTop = 0, AlignmentCenter = 1, AlignmentKeyboard = 2 };

    KRPinViewController();
    ~KRPinViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    void presentInViewController(platform::ui::ViewController *host, bool animated);
    void dismissAnimated(bool animated);
    bool isPresented() const;
    virtual void reset();

    KRPinView *pinView() const { return m_pinView; }
    void setPinView(KRPinView *pinView);
    KRPinView *generatePinView();

    bool isTranslucent() const { return m_translucent; }
    // May be called before the view is loaded; the choice is then applied in viewDidLoad().
    void setTranslucent(bool translucent);
    int animation() const { return m_animation; }
    void setAnimation(int animation) { m_animation = animation; }
    int alignment() const { return m_alignment; }
    void setAlignment(int alignment) { m_alignment = alignment; }
    qreal YOffset() const { return m_YOffset; }
    // Added to the aligned position, so positive values move the PIN view down. It takes effect at
    // the next will-show notice.
    void setYOffset(qreal offset) { m_YOffset = offset; }
    KRPinViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRPinViewControllerDelegate *delegate) { m_delegate = delegate; }

    QColor normalTextColor();
    QColor errorTextColor();

    // The PIN after every typed digit and deletion; nothing in the base.
    virtual void onChangePin(const QString &pin) { Q_UNUSED(pin); }

    void keyboardWillShow(const QVariantMap &userInfo) override;
    void keyboardDidShow(const QVariantMap &userInfo) override;
    void keyboardWillHide(const QVariantMap &userInfo) override;
    void keyboardDidHide(const QVariantMap &userInfo) override;

protected:
    int shouldSetupCloseButton() const override { return KRCloseButtonNever; }

private:
    void appear(double duration, const QRectF &target);
    void disappear(double duration);
    static bool initialAnimatedFlag();

    QPointer<KRPinView> m_pinView;
    // Handle of the ValueChanged listener on the current PIN view, needed to remove it when the
    // view is swapped.
    int m_pinTarget = 0;
    // Not owned and not cleared automatically: the delegate must outlive the controller or be
    // reset to null.
    KRPinViewControllerDelegate *m_delegate = nullptr;
    int m_animation = AnimationNone;
    int m_alignment = AlignmentKeyboard;
    qreal m_YOffset = 0;
    bool m_animatedAppearance;
    bool m_animatedDismissal;
    // While set, a will-show notice repositions the PIN view instead of running appear().
    bool m_keyboardShowLock = false;
    // While set, a will-hide notice leaves the overlay where it is.
    bool m_keyboardDissmissLock = false;
    bool m_translucent = false;
    // Tells an explicit false, which asks the builder for a background, from a value never set.
    bool m_translucentSet = false;
};
