/*
 * Shows a controller's view as a card over a dimmed screen, opened and closed by timed stages or
 * by a pan. Without a presenting view the card slides in from the bottom edge. With one, the
 * presenting view turns away, the card turns in at the same place and then travels up; closing
 * runs the same stages backwards. Angles, translation and dimming are kept as state, so a pan can
 * leave a stage halfway and a timed stage can continue it. A stage token cancels outdated steps. A
 * single process-wide slot holds the sheet shown last.
 */
#include "KRIPadPseudoModalViewController.h"

#include "ApplicationAdditions.h"

#include "foundation/GBSystemVersion.h"
#include "platform/ui/Animation.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

#include <cmath>

using namespace platform::ui;

namespace {

constexpr qreal HalfPi = M_PI / 2;
constexpr qreal DimmedAlpha = 0.5;
constexpr double DimmingDuration = 0.4;

// A turn about the x axis seen with perspective (m34 = -0.001), hinged at the y given in the
// view's own coordinates.
QTransform hingedRotation(qreal radians, qreal hingeY)
{
    QTransform rotation;
    rotation.rotateRadians(radians, Qt::XAxis);
    // QTransform products apply from left to right: move the hinge to y 0, turn, move back. With a
    // hinge at 100, a point at y 100 goes to 0, is left there by the turn and returns to 100.
    return QTransform::fromTranslate(0, -hingeY) * rotation * QTransform::fromTranslate(0, hingeY);
}

} // namespace

// An explicit size wins, then the content's own hooks, then the default. The sheet becomes a child
// of the root controller, whose reference keeps it alive on screen. Without content or a root
// controller the result is null.
std::shared_ptr<KRIPadPseudoModalViewController> KRIPadPseudoModalViewController::create(
    std::shared_ptr<ViewController> content, std::optional<QSizeF> contentSize)
{
    if (!content)
        return nullptr;
    QSizeF size = DefaultContentSize;
    if (contentSize)
        size = *contentSize;
    else if (auto *hooks = dynamic_cast<KRPseudoModalViewControllerAdditions::Hooks *>(content.get()))
        size = hooks->contentViewSizeForPseudoModalViewController();
    auto sheet = std::make_shared<KRIPadPseudoModalViewController>(std::move(content), size);
    ViewController *root = sheet->rootViewController();
    if (!root)
        return nullptr;
    root->addChildViewController(sheet);
    // The call to view() loads the sheet, so viewDidLoad has already run when the view joins the
    // root's view.
    sheet->view()->setFrame(root->view()->bounds());
    root->view()->addSubview(sheet->view());
    sheet->didMoveToParentViewController(root);
    return sheet;
}

KRIPadPseudoModalViewController::KRIPadPseudoModalViewController(
    std::shared_ptr<ViewController> content, const QSizeF &contentSize)
    : m_contentViewController(std::move(content))
    , m_contentViewSize(contentSize)
{ }

KRIPadPseudoModalViewController::~KRIPadPseudoModalViewController()
{
    ++m_stageToken; // no stage completion may reach a destroyed sheet
}

ViewController *KRIPadPseudoModalViewController::rootViewController() const
{
    Window *window = ApplicationAdditions::keyNormalWindow();
    return window ? window->rootViewController() : nullptr;
}

View *KRIPadPseudoModalViewController::contentView() const
{
    return m_contentViewController ? m_contentViewController->view() : nullptr;
}

View *KRIPadPseudoModalViewController::contentShadowedView()
{
    // Made on first use, so callers need not care whether the view has been loaded yet.
    if (!m_contentShadowedView)
        m_contentShadowedView = new View(QRectF());
    return m_contentShadowedView;
}

void KRIPadPseudoModalViewController::loadView()
{
    KRViewController::loadView();
    makeViewClear();
}

void KRIPadPseudoModalViewController::makeViewClear()
{
    view()->setBackgroundColor(Qt::transparent);
    view()->setOpaque(false);
}

void KRIPadPseudoModalViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    // The builder styles holder views (white on tablets); the screen under the sheet must show.
    makeViewClear();
    m_dimmingView = new View(view()->bounds());
    m_dimmingView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    setDimming(0);
    view()->addSubview(m_dimmingView);
    if (View *content = contentView())
        contentShadowedView()->addSubview(content);
    // The content gets its will-appear call before the card enters the dimming view and its
    // did-appear call after, as a normal appearance would give it.
    if (m_contentViewController)
        m_contentViewController->viewWillAppear(false);
    m_dimmingView->addSubview(contentShadowedView());
    if (m_contentViewController)
        m_contentViewController->viewDidAppear(false);
    auto *tap = new TapGestureRecognizer;
    tap->addTarget([this](GestureRecognizer *) { this->tap(); });
    tap->setDelegate(this);
    view()->addGestureRecognizer(tap);
    m_firstPanPoint = QPointF();
    m_transformValue = NoTransformValue;
}

void KRIPadPseudoModalViewController::viewWillAppear(bool animated)
{
    // The parent may have been resized since the sheet was added.
    if (View *parentView = view()->superview())
        view()->setFrame(parentView->bounds());
    KRViewController::viewWillAppear(animated);
}

void KRIPadPseudoModalViewController::willAnimateRotationToInterfaceOrientation(int, double)
{
    if (View *parentView = view()->superview())
        view()->setFrame(parentView->bounds());
    contentShadowedView()->setFrame(finalContentFrame());
}

QSizeF KRIPadPseudoModalViewController::shownContentSize() const
{
    // A window narrower or lower than the card (a phone) gets a card that fits it.
    if (!m_dimmingView)
        return m_contentViewSize;
    // A 540 by 620 card in a 320 by 480 window is shown at 320 by 480.
    return m_contentViewSize.boundedTo(m_dimmingView->bounds().size());
}

qreal KRIPadPseudoModalViewController::presentingHeight() const
{
    // Zero without a presenting view, which puts the hinge at the card's top edge.
    return m_presentingView ? m_presentingViewFrame.height() : 0;
}

// The starting place is just below the bottom edge, out of sight. The card takes the presenting
// view's x and width when there is one. Otherwise it is centred: on a screen 1024 wide, a card of
// 540 starts at x 512 - 270 = 242.
QRectF KRIPadPseudoModalViewController::initialContentFrame() const
{
    const QRectF s = m_dimmingView->frame();
    const qreal w = shownContentSize().width();
    const qreal h = shownContentSize().height();
    if (m_presentingView) {
        const QRectF p = m_presentingView->convertRectToView(m_presentingView->bounds(), m_dimmingView);
        return QRectF(p.x(), s.bottom(), p.width(), h);
    }
    return QRectF(roundHalfAway(s.center().x() - w / 2), s.bottom(), w, h);
}

// With a presenting view the card's bottom edge lines up with that view's bottom: at 700, a card
// of 500 gets its top at 200. Otherwise it is centred: 620 in 768 gives 74, or 84 when version()
// is at least 70000.
QRectF KRIPadPseudoModalViewController::finalContentFrame() const
{
    const QRectF s = m_dimmingView->frame();
    const qreal h = shownContentSize().height();
    QRectF frame = initialContentFrame();
    if (m_presentingView) {
        const QRectF p = m_presentingView->convertRectToView(m_presentingView->bounds(), m_dimmingView);
        frame.moveTop(p.bottom() - h);
    } else {
        frame.moveTop(roundHalfAway((s.height() - h) / 2) + (GBSystemVersion::version() >= 70000 ? 10 : 0));
    }
    return frame;
}

void KRIPadPseudoModalViewController::setDimming(qreal alpha)
{
    // Stored even before the view exists, since later animations start from this value.
    m_dimming = alpha;
    if (m_dimmingView)
        m_dimmingView->setBackgroundColor(alpha > 0 ? QColor(0, 0, 0, qRound(alpha * 255)) : QColor(Qt::transparent));
}

// Draws the card from the stored angle, base and translation, so stages and pans only change the
// state and call this. The turn comes before the translation, so the hinge moves along with the
// card.
void KRIPadPseudoModalViewController::applyCardGeometry()
{
    View *card = contentShadowedView();
    const QRectF rest = finalContentFrame();
    const qreal hinge = presentingHeight();
    card->setFrame(QRectF(rest.x(), m_cardBaseY, rest.width(), shownContentSize().height()));
    card->setTransform(hingedRotation(m_contentAngle, hinge) * QTransform::fromTranslate(0, m_contentTranslation));
}

void KRIPadPseudoModalViewController::applyPresentingTransform()
{
    // The hinge is the view's bottom edge, taken from the frame saved before any turn, because a
    // turned view's frame no longer gives its real height.
    if (m_presentingView)
        m_presentingView->setTransform(hingedRotation(m_presentingAngle, m_presentingViewFrame.height()));
}

void KRIPadPseudoModalViewController::presentInMode(int mode, View *fromView, CompletionHandler handler)
{
    const auto keepSheet = weak_from_this().lock(); // see dismissAnimated
    // A sheet is presented once: neither a sheet on screen nor one that has gone can be presented
    // again.
    if (m_presented || m_gone)
        return;
    // Loads the view, because the frames below are measured against m_dimmingView.
    view();
    m_presented = true;
    m_shouldAnimate = mode == KRPseudoModalPresentAnimated;
    m_contentPresentingByGesture = mode == KRPseudoModalPresentByGesture;
    m_presentingView = fromView;
    m_presentingViewFrame = fromView ? fromView->frame() : QRectF();
    m_completionHandler = std::move(handler);

    View *card = contentShadowedView();
    card->setFrame(initialContentFrame());
    m_cardBaseY = card->frame().y();
    if (View *content = contentView()) {
        content->setFrame(card->bounds());
        // The content's own corner radius moves to a mask of the card: only the top corners are
        // rounded when the card stands on a control.
        const qreal radius = content->cornerRadius();
        content->setCornerRadius(0);
        card->setCornerRadius(radius);
    }
    card->setShadowColor(QColor(0, 0, 0, qRound(0.5 * 255)));

    // Gesture mode matches neither branch: the card waits below the edge and handleGesture moves
    // it from there.
    if (mode == KRPseudoModalPresentAnimated) {
        m_motionDirectionUp = true;
        if (m_presentingView) {
            runStage(Stage::PresentingViewRotation);
        } else {
            // Both animations below carry this token, so a dismissal that takes a new one silences
            // them together.
            const int token = ++m_stageToken;
            const qreal from = m_dimming;
            Animation::animateProgress(
                StageDuration, guarded([this, from](qreal t) { setDimming(from + (DimmedAlpha - from) * t); }, token));
            Animation::animate(
                StageDuration, [this] { contentShadowedView()->setFrame(finalContentFrame()); },
                [this, self = QPointer(this), token](bool) {
                    // The pointer is tested first, because reading m_stageToken needs a living
                    // sheet.
                    if (!self || token != m_stageToken)
                        return;
                    if (m_completionHandler)
                        m_completionHandler(true);
                });
        }
    } else if (mode == KRPseudoModalPresentAtOnce) {
        setDimming(DimmedAlpha);
        card->setFrame(finalContentFrame());
        // In this mode the handler runs before presentInMode returns.
        if (m_completionHandler)
            m_completionHandler(true);
    }
}

// Wraps an animation step so that it runs only while its stage is current. A negative token skips
// the stage check and ends only with the sheet itself.
std::function<void(qreal)> KRIPadPseudoModalViewController::guarded(std::function<void(qreal)> step, int token)
{
    // Steps of a stage that was ended, or of a sheet that has gone, draw nothing.
    return [self = QPointer(this), token, step = std::move(step)](qreal t) {
        if (self && (token < 0 || token == self->m_stageToken))
            step(t);
    };
}

// Starts the stage that a finished one named as its successor. Opening goes presenting view
// rotation, content rotation, translation, CompleteUp. Closing goes translation, content rotation,
// presenting view rotation, CompleteDown.
void KRIPadPseudoModalViewController::runStage(Stage stage)
{
    switch (stage) {
    case Stage::PresentingViewRotation:
        presentingViewRotation();
        break;
    case Stage::ContentViewRotation:
        contentViewRotation();
        break;
    case Stage::ContentViewTranslation:
        contentViewTranslation();
        break;
    case Stage::CompleteUp:
        completeUpMotion();
        break;
    case Stage::CompleteDown:
        completeDownMotion();
        break;
    case Stage::None:
        break;
    }
}

// Runs one stage over StageDuration and then the stage given as next. The stored name lets
// gestureRecognizerDidFinish and the pan code tell which stage is under way.
void KRIPadPseudoModalViewController::startTimedStage(
    const QString &name, Stage next, const std::function<void(qreal)> &step)
{
    m_animationName = name;
    m_animationCompletion = next;
    const int token = ++m_stageToken;
    QPointer<KRIPadPseudoModalViewController> self(this);
    Animation::animateProgress(StageDuration, guarded(step, token), [self, token](bool finished) {
        if (!self)
            return;
        auto *sheet = self.data();
        // A stage that was replaced or cut short must not start its successor; whoever ended it
        // decides what follows.
        if (token != sheet->m_stageToken || !finished)
            return;
        // Read and cleared before the next stage starts, since that stage stores a successor of
        // its own which a later reset would erase.
        const Stage following = sheet->m_animationCompletion;
        sheet->m_animationCompletion = Stage::None;
        sheet->runStage(following);
    });
}

// Turns the presenting view between flat (0) and edge-on (a quarter turn) while the card stays
// hidden. With m_shouldAnimate off, a pan is in charge: the angle comes straight from
// m_transformValue and no timed stage starts.
void KRIPadPseudoModalViewController::presentingViewRotation()
{
    contentShadowedView()->setHidden(true);
    if (m_presentingView)
        m_presentingView->setHidden(false);
    const bool up = m_motionDirectionUp;
    if (!m_shouldAnimate) {
        m_animationName = QStringLiteral("presentingViewRotation");
        m_presentingAngle = m_transformValue;
        applyPresentingTransform();
        return;
    }
    // A stage taken over from a pan starts at the angle the finger left; otherwise it starts at
    // the end opposite to the target.
    const qreal from = m_transformValue != NoTransformValue ? m_transformValue : (up ? 0 : HalfPi);
    const qreal to = up ? HalfPi : 0;
    m_presentingAngle = to;
    startTimedStage(QStringLiteral("presentingViewRotation"), up ? Stage::ContentViewRotation : Stage::CompleteDown,
        [this, from, to](qreal t) {
            m_presentingAngle = from + (to - from) * t;
            applyPresentingTransform();
        });
}

void KRIPadPseudoModalViewController::contentViewRotation()
{
    View *card = contentShadowedView();
    card->setHidden(false);
    // The card stands on the bottom edge, hinged at the height of the presenting view.
    m_cardBaseY = m_dimmingView->bounds().bottom() - presentingHeight();
    // The card turns in place here; any travel belongs to the translation stage.
    m_contentTranslation = 0;
    const bool up = m_motionDirectionUp;
    if (!m_shouldAnimate) {
        m_animationName = QStringLiteral("contentViewRotation");
        m_contentAngle = m_transformValue;
        applyCardGeometry();
        // Dimming follows the pan: 0 with the card edge-on, 0.125 at 45 degrees and 0.25 when
        // flat, where the translation stage takes over.
        setDimming((HalfPi - std::abs(m_contentAngle)) / HalfPi * 0.25);
        return;
    }
    // Opening starts edge-on at minus a quarter turn, where the presenting view has just vanished
    // at plus a quarter turn, so the two read as one flip.
    const qreal from = m_transformValue != NoTransformValue ? m_transformValue : (up ? -HalfPi : 0);
    const qreal to = up ? 0 : -HalfPi;
    m_contentAngle = to;
    const qreal dimFrom = m_dimming;
    const qreal dimTo = up ? DimmedAlpha : 0;
    // Dimming has its own duration and passes -1 as token, because the next stage takes a new
    // token and would otherwise cut it off.
    Animation::animateProgress(DimmingDuration,
        guarded(
            [this, dimFrom, dimTo](qreal t) {
                // Steps draw only while an animation is running, apart from the last, which sets
                // the end value.
                if (isAnimating() || t >= 1)
                    setDimming(dimFrom + (dimTo - dimFrom) * t);
            },
            -1));
    m_dimming = dimTo;
    startTimedStage(QStringLiteral("contentViewRotation"),
        up ? Stage::ContentViewTranslation : Stage::PresentingViewRotation, [this, from, to](qreal t) {
            m_contentAngle = from + (to - from) * t;
            applyCardGeometry();
        });
    applyCardGeometry();
}

void KRIPadPseudoModalViewController::contentViewTranslation()
{
    // Read before anything changes: it decides whether the card's base is the bottom edge or its
    // resting place.
    const bool wasRunning = isAnimating();
    const qreal h = shownContentSize().height();
    m_contentAngle = 0;
    if (!wasRunning) {
        // Closing from rest: hinge at the presenting view's height without moving the card.
        m_cardBaseY = contentShadowedView()->frame().y();
        m_contentTranslation = 0;
    }
    // The card already shows as much as the presenting view's height, so it travels the rest: 500
    // high over a view of 50 gives 450.
    const qreal travel = h - presentingHeight();
    const bool up = m_motionDirectionUp;
    if (!m_shouldAnimate) {
        m_animationName = QStringLiteral("contentViewTranslation");
        // A pan hands over the change since its last sample, so it is added up here.
        const qreal next = m_contentTranslation + m_transformValue;
        // A sample that would reach or pass the full travel is dropped and the card stays where it
        // was.
        if (travel > 0 && std::abs(next) / travel < 1) {
            m_contentTranslation = next;
            applyCardGeometry();
            // Continues from the 0.25 of the rotation stage: halfway up gives 0.375, and the value
            // nears 0.5 at the top.
            setDimming((std::abs(next) / travel + 1) * 0.25);
        }
        return;
    }
    const qreal from = m_contentTranslation;
    // Opening ends one travel above the base. Closing while running returns to the base at the
    // bottom, so the target is 0. Closing from rest has the resting place as its base, so the
    // target is one travel down.
    const qreal to = up ? -travel : (wasRunning ? 0 : travel);
    m_contentTranslation = to;
    startTimedStage(QStringLiteral("contentViewTranslation"), up ? Stage::CompleteUp : Stage::ContentViewRotation,
        [this, from, to](qreal t) {
            m_contentTranslation = from + (to - from) * t;
            applyCardGeometry();
        });
    applyCardGeometry();
}

// Ends an opening by swapping the turned and shifted drawing for a plain frame at the resting
// place, from which later layout and closing start.
void KRIPadPseudoModalViewController::completeUpMotion()
{
    m_contentAngle = 0;
    m_contentTranslation = 0;
    View *card = contentShadowedView();
    card->setTransform(QTransform());
    card->setFrame(finalContentFrame());
    m_cardBaseY = card->frame().y();
    m_animationCompletion = Stage::None;
    m_animationName.clear();
    m_animationName = QString();
    // True reports the card as shown. The handler stays stored, because finishDismissing calls it
    // again with false.
    if (m_completionHandler)
        m_completionHandler(true);
}

// Ends a closing: the presenting view lies flat again before the sheet leaves the screen.
void KRIPadPseudoModalViewController::completeDownMotion()
{
    m_presentingAngle = 0;
    applyPresentingTransform();
    m_animationName = QString();
    m_animationCompletion = Stage::None;
    finishDismissing();
}

void KRIPadPseudoModalViewController::finishDismissing()
{
    // Several paths can end a closing; only the first one gets past this point.
    if (m_gone)
        return;
    m_gone = true;
    m_presented = false;
    // Steps and completions still on their way carry an older token and are ignored from here on.
    ++m_stageToken;
    auto self = weak_from_this().lock(); // the parent lets go below
    view()->removeFromSuperview();
    removeFromParentViewController();
    // Taken into a local first, so the handler being run doesn't depend on the member.
    if (auto handler = std::move(m_completionHandler))
        handler(false);
    // Told last, when the sheet is already off screen; the slot drops its reference in this call.
    if (m_delegate)
        m_delegate->pseudoModalViewControllerDidDismiss(this);
}

void KRIPadPseudoModalViewController::stopStageAnimations()
{
    // Nothing is cancelled in the animation system itself; the new token makes the running steps
    // and completions do nothing.
    ++m_stageToken;
    m_animationCompletion = Stage::None;
}

// Jumps to the end of whatever motion is running. The direction flag picks the end, so a caller
// that wants the sheet closed sets m_motionDirectionUp to false first.
void KRIPadPseudoModalViewController::finishAnimations()
{
    const auto keepSheet = weak_from_this().lock(); // see dismissAnimated
    if (!isAnimating())
        return;
    stopStageAnimations();
    Animation::removeFrame(contentShadowedView());
    m_animationName = QString();
    if (m_motionDirectionUp) {
        if (m_presentingView)
            m_presentingView->setHidden(true);
        contentShadowedView()->setHidden(false);
        setDimming(DimmedAlpha);
        completeUpMotion();
    } else {
        if (m_presentingView) {
            m_presentingView->setHidden(false);
            m_presentingView->setTransform(QTransform());
        }
        completeDownMotion();
    }
}

// Puts the card back in place after a layout change. A running motion is taken to its end instead
// of being aimed anew.
void KRIPadPseudoModalViewController::updateContentPosition()
{
    const auto keepSheet = weak_from_this().lock(); // see dismissAnimated
    if (isAnimating())
        finishAnimations();
    else if (m_presented)
        contentShadowedView()->setFrame(finalContentFrame());
}

void KRIPadPseudoModalViewController::dismissAnimated(bool animated)
{
    // Without animation time a closing runs all its stages inside this call and the sheet lets
    // go of itself at the end; it must live until the call is over.
    const auto keepSheet = weak_from_this().lock();
    // Turns false as soon as a closing starts, so a second call during that closing returns here.
    if (!m_presented)
        return;
    m_presented = false;
    m_shouldAnimate = animated;
    if (!animated) {
        // Also for a sheet a gesture opened: it must not stay on screen once dismissed.
        if (isAnimating()) {
            // An opening may be running; turned downwards, finishAnimations closes the sheet
            // instead of completing it.
            m_motionDirectionUp = false;
            finishAnimations();
            return;
        }
        if (m_presentingView) {
            // The opening may have left this view hidden or turned edge-on, so it is restored
            // before the sheet goes.
            m_presentingView->setHidden(false);
            m_presentingAngle = 0;
            applyPresentingTransform();
        }
        finishDismissing();
        return;
    }
    m_motionDirectionUp = false;
    if (m_presentingView) {
        if (isAnimating())
            stopStageAnimations();
        // No starting value, so the rotation stages that follow begin at their own end positions.
        m_transformValue = NoTransformValue;
        contentViewTranslation();
        return;
    }
    // A new token silences an opening still under way. The dimming then fades from its present
    // value while the card slides below the bottom edge.
    const int token = ++m_stageToken;
    const qreal from = m_dimming;
    Animation::animateProgress(StageDuration, guarded([this, from](qreal t) { setDimming(from * (1 - t)); }, token));
    Animation::animate(
        StageDuration, [this] { contentShadowedView()->setFrame(initialContentFrame()); },
        [this, self = QPointer(this), token](bool) {
            if (self && token == m_stageToken)
                finishDismissing();
        });
}

void KRIPadPseudoModalViewController::tap()
{
    const auto keepSheet = weak_from_this().lock(); // see dismissAnimated
    // Taps during a motion are ignored, so a closing can't start in the middle of an opening this
    // way.
    if (!isAnimating())
        dismissAnimated(true);
}

// Refuses touches on the card so that only a tap outside it closes the sheet. The point is
// compared in the card's own coordinates.
std::optional<bool> KRIPadPseudoModalViewController::gestureRecognizerShouldReceiveTouch(
    GestureRecognizer *, const Touch &touch)
{
    const QPointF point = view()->convertPointToView(touch.locationInView(view()), m_contentShadowedView);
    return !m_contentShadowedView->bounds().contains(point);
}

void KRIPadPseudoModalViewController::handleGesture(PanGestureRecognizer *recognizer)
{
    if (recognizer)
        handleGesture(recognizer->state(), recognizer->translationInView(m_dimmingView));
}

// Hands a released pan over to timed stages. The stored name tells which stage the finger left,
// and that stage carries on in the last direction of movement. A cancelled pan is then taken
// straight to the closed end.
void KRIPadPseudoModalViewController::gestureRecognizerDidFinish(bool cancelled)
{
    m_shouldAnimate = true;
    if (m_animationName == QLatin1String("presentingViewRotation"))
        presentingViewRotation();
    else if (m_animationName == QLatin1String("contentViewRotation"))
        contentViewRotation();
    else if (m_animationName == QLatin1String("contentViewTranslation"))
        contentViewTranslation();
    // Reset only after the stage above has read its starting angle, so the stages that follow use
    // their own.
    m_transformValue = NoTransformValue;
    if (cancelled) {
        m_motionDirectionUp = false;
        finishAnimations();
    }
}

// Maps the upward distance of a pan to a stage: up to 20 turns the presenting view, up to 40 turns
// the card, and beyond that the card travels. States other than Ended and Cancelled count as
// movement.
void KRIPadPseudoModalViewController::handleGesture(GestureRecognizer::State state, const QPointF &translation)
{
    const auto keepSheet = weak_from_this().lock(); // see dismissAnimated
    if (m_gone)
        return;
    if (state == GestureRecognizer::State::Ended) {
        gestureRecognizerDidFinish(false);
        return;
    }
    if (state == GestureRecognizer::State::Cancelled) {
        gestureRecognizerDidFinish(true);
        return;
    }
    m_panPoint = translation;
    if (m_firstPanPoint.isNull())
        m_firstPanPoint = m_panPoint;
    // Y grows downwards, so a smaller y than last time means up. Standing still counts as up too.
    m_motionDirectionUp = m_previousPanPoint.y() - m_panPoint.y() >= 0;
    if (m_firstPanPoint.y() - m_panPoint.y() >= 0) {
        const qreal d = m_firstPanPoint.y() - m_panPoint.y();
        const qreal degree = M_PI / 180;
        if (d <= 20) {
            // 4.5 degrees per point: 10 points give 45 degrees and 20 give the full 90.
            m_transformValue = d * 4.5 * degree;
            presentingViewRotation();
        } else if (d <= 40) {
            // Runs from -90 degrees at 20 points to 0 at 40; at 30 it is (10 / -20 + 1) * -90 =
            // -45.
            m_transformValue = ((d - 20) / -20 + 1) * (-90 * degree);
            contentViewRotation();
        } else if (d <= shownContentSize().height() - presentingHeight()) {
            // The change since the last sample, not the whole distance, because
            // contentViewTranslation adds it to what it already has.
            m_transformValue = m_panPoint.y() - m_previousPanPoint.y();
            contentViewTranslation();
        }
    }
    m_previousPanPoint = m_panPoint;
}

namespace KRPseudoModalViewControllerAdditions {

namespace {

// The process-wide slot: the sheet shown last, emptied when that sheet has gone.
class Slot : public KRIPadPseudoModalViewControllerDelegate
{
public:
    std::shared_ptr<KRIPadPseudoModalViewController> sheet;
    void pseudoModalViewControllerDidDismiss(KRIPadPseudoModalViewController *dismissed) override
    {
        dismissed->setDelegate(nullptr);
        // The sheet that reports may already have been replaced in the slot; only the current one
        // empties it.
        if (sheet.get() == dismissed)
            sheet.reset();
    }
};

// Declared early because slot() registers this function, which itself calls slot().
void releaseSheetWithApplication();

Slot &slot()
{
    static Slot s;
    // Widgets must not outlive the application object: a sheet still up at the end goes first.
    static const bool releasedWithApplication = [] {
        // The static initialiser registers the routine once, on first use of the slot; Qt runs it
        // when the application object is destroyed.
        qAddPostRoutine(releaseSheetWithApplication);
        return true;
    }();
    Q_UNUSED(releasedWithApplication);
    return s;
}

void releaseSheetWithApplication()
{
    // The local copy keeps the sheet alive while its dismissal empties the slot.
    if (auto sheet = slot().sheet)
        sheet->dismissAnimated(false);
    slot().sheet.reset();
}

} // namespace

void presentPseudoModalViewController(ViewController *presenter, std::shared_ptr<ViewController> content, int mode,
    KRIPadPseudoModalViewController::CompletionHandler handler)
{
    auto *hooks = dynamic_cast<Hooks *>(presenter);
    // Stands in for a presenter that is null or has no hooks. It lives on the stack, so hooks must
    // not be kept beyond this call.
    Hooks defaults;
    if (!hooks)
        hooks = &defaults;
    // One sheet per slot: an earlier one goes first instead of staying orphaned on screen.
    if (auto previous = slot().sheet)
        previous->dismissAnimated(false);
    // The presenter's hooks supply the size, so create doesn't ask the content for one.
    auto sheet = KRIPadPseudoModalViewController::create(
        std::move(content), hooks->contentViewSizeForPseudoModalViewController());
    if (!sheet)
        return;
    // The slot and the delegate are set before presenting, because the handler may run inside
    // presentInMode and already ask for the current sheet or dismiss it.
    slot().sheet = sheet;
    sheet->setDelegate(&slot());
    sheet->presentInMode(mode, hooks->presentingViewForPseudoModalViewController(), std::move(handler));
}

void dismissPseudoModalViewControllerAnimated(bool animated)
{
    if (auto sheet = slot().sheet)
        sheet->dismissAnimated(animated);
}

KRIPadPseudoModalViewController *presentingPseudoViewController()
{
    // Not an owning pointer, and null when the slot is empty; it can dangle once the sheet has
    // been dismissed.
    return slot().sheet.get();
}

} // namespace KRPseudoModalViewControllerAdditions
