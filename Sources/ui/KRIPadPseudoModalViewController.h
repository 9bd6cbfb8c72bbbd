#pragma once

#include "KRViewController.h"

#include "platform/ui/GestureRecognizer.h"

#include <QtCore/QPointer>

#include <cfloat>
#include <functional>
#include <memory>

namespace platform::ui {
class PanGestureRecognizer;
class TapGestureRecognizer;
} // namespace platform::ui

class KRIPadPseudoModalViewController;

class KRIPadPseudoModalViewControllerDelegate
{
public:
    virtual ~KRIPadPseudoModalViewControllerDelegate() = default;
    virtual void pseudoModalViewControllerDidDismiss(KRIPadPseudoModalViewController *) { }
};

// Presentation modes.
enum { KRPseudoModalPresentAtOnce = 0, KRPseudoModalPresentAnimated = 1, KRPseudoModalPresentByGesture = 2 };

// A card of fixed size over the whole window that dims what lies behind it and goes away on a tap
// outside it. Opened from a control, the control tilts away, the card flips up out of it and
// slides up; a pan on the control the caller forwards can drive the same stages.
class KRIPadPseudoModalViewController : public KRViewController, public platform::ui::GestureRecognizerDelegate
{
    Q_OBJECT

public:
    using CompletionHandler = std::function<void(bool)>;
    static constexpr double NoTransformValue = FLT_MAX;
    static constexpr double StageDuration = 0.2;
    static inline const QSizeF DefaultContentSize { 540, 620 };

    // Made as a child of the key normal window's root controller, its view over that controller's
    // view at once; null without such a root controller. Without a size, the content's own.
    static std::shared_ptr<KRIPadPseudoModalViewController> create(
        std::shared_ptr<platform::ui::ViewController> content, std::optional<QSizeF> contentSize = std::nullopt);
    KRIPadPseudoModalViewController(std::shared_ptr<platform::ui::ViewController> content, const QSizeF &contentSize);
    ~KRIPadPseudoModalViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;

    void presentInMode(int mode, platform::ui::View *fromView, CompletionHandler handler = {});
    void dismissAnimated(bool animated);
    void updateContentPosition();
    void handleGesture(platform::ui::PanGestureRecognizer *recognizer);
    // The same for a gesture state and its translation in the dimming view.
    void handleGesture(platform::ui::GestureRecognizer::State state, const QPointF &translation);
    // A tap outside the card.
    void tap();
    void finishAnimations();

    KRIPadPseudoModalViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRIPadPseudoModalViewControllerDelegate *delegate) { m_delegate = delegate; }
    bool isPresented() const { return m_presented; }
    bool isShouldAnimate() const { return m_shouldAnimate; }
    bool isContentPresentingByGesture() const { return m_contentPresentingByGesture; }
    bool isMotionDirectionUp() const { return m_motionDirectionUp; }
    bool isAnimating() const { return !m_animationName.isNull(); }
    QString animationName() const { return m_animationName; }
    double transformValue() const { return m_transformValue; }
    std::shared_ptr<platform::ui::ViewController> contentViewController() const { return m_contentViewController; }
    platform::ui::View *contentView() const;
    QSizeF contentViewSize() const { return m_contentViewSize; }
    platform::ui::ViewController *rootViewController() const;
    platform::ui::View *dimmingView() const { return m_dimmingView; }
    platform::ui::View *contentShadowedView();
    platform::ui::View *presentingView() const { return m_presentingView; }

    // What the stages have set: the dimming level (black alpha, 0.5 when up), the presenting
    // view's tilt and the card's flip (radians about the x axis) and its lift (points).
    qreal dimmingAlpha() const { return m_dimming; }
    qreal presentingViewAngle() const { return m_presentingAngle; }
    qreal contentAngle() const { return m_contentAngle; }
    qreal contentTranslation() const { return m_contentTranslation; }
    QRectF initialContentFrame() const;
    QRectF finalContentFrame() const;

    std::optional<bool> gestureRecognizerShouldReceiveTouch(
        platform::ui::GestureRecognizer *, const platform::ui::Touch &touch) override;

private:
    void makeViewClear();
    enum class Stage {
        None,
        PresentingViewRotation,
        ContentViewRotation,
        ContentViewTranslation,
        CompleteUp,
        CompleteDown
    };

    void runStage(Stage stage);
    void presentingViewRotation();
    void contentViewRotation();
    void contentViewTranslation();
    void completeUpMotion();
    void completeDownMotion();
    void finishDismissing();
    void gestureRecognizerDidFinish(bool cancelled);
    void startTimedStage(const QString &name, Stage next, const std::function<void(qreal)> &step);
    // token -1: runs while the sheet lives.
    std::function<void(qreal)> guarded(std::function<void(qreal)> step, int token);
    void setDimming(qreal alpha);
    void applyCardGeometry();
    void applyPresentingTransform();
    qreal presentingHeight() const;
    QSizeF shownContentSize() const;
    void stopStageAnimations();

    std::shared_ptr<platform::ui::ViewController> m_contentViewController;
    QSizeF m_contentViewSize;
    platform::ui::View *m_dimmingView = nullptr;
    platform::ui::View *m_contentShadowedView = nullptr;
    QPointer<platform::ui::View> m_presentingView;
    QRectF m_presentingViewFrame;
    CompletionHandler m_completionHandler;
    KRIPadPseudoModalViewControllerDelegate *m_delegate = nullptr;
    bool m_presented = false;
    bool m_shouldAnimate = false;
    bool m_contentPresentingByGesture = false;
    bool m_motionDirectionUp = false;
    bool m_gone = false;
    QString m_animationName;
    Stage m_animationCompletion = Stage::None;
    double m_transformValue = NoTransformValue;
    QPointF m_firstPanPoint, m_panPoint, m_previousPanPoint;
    int m_stageToken = 0;

    qreal m_dimming = 0;
    qreal m_presentingAngle = 0;
    qreal m_contentAngle = 0;
    qreal m_contentTranslation = 0;
    qreal m_cardBaseY = 0;
};

// Presents and dismisses the one sheet of the process from any controller.
namespace KRPseudoModalViewControllerAdditions {

// Hooks a presenting controller may answer: the control the card comes out of and the card size.
class Hooks
{
public:
    virtual ~Hooks() = default;
    virtual platform::ui::View *presentingViewForPseudoModalViewController() { return nullptr; }
    virtual QSizeF contentViewSizeForPseudoModalViewController()
    {
        return KRIPadPseudoModalViewController::DefaultContentSize;
    }
};

// A sheet already shown is taken off at once first, so the slot never loses track of one.
void presentPseudoModalViewController(platform::ui::ViewController *presenter,
    std::shared_ptr<platform::ui::ViewController> content, int mode,
    KRIPadPseudoModalViewController::CompletionHandler handler = {});
void dismissPseudoModalViewControllerAnimated(bool animated);
KRIPadPseudoModalViewController *presentingPseudoViewController();

} // namespace KRPseudoModalViewControllerAdditions
