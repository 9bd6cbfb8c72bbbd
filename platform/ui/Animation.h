#pragma once

#include <QtCore/QRectF>

#include <functional>

namespace platform::ui {

class View;

// The one animation service. Changes made to views inside animate() move from their old to their
// new values over the duration, driven by ticks of platform::Scheduler, so a test moves them by
// advancing its ManualScheduler, or switches the service to Immediate and every animation ends
// inside the call that starts it. The model values (frame, alpha) take their new values at once;
// only what is drawn moves.
class Animation
{
public:
    enum class Mode { Clocked, Immediate };
    enum class Curve { EaseInOut, EaseIn, EaseOut, Linear };

    // The duration of the system's own transitions (push, pop, present, bars).
    static constexpr double DefaultDuration = 0.3;
    // Milliseconds between two frames.
    static constexpr int TickMilliseconds = 16;

    static Mode mode();
    static void setMode(Mode mode);

    // Runs the changes; the completion runs once when the animation ends, told whether it ran
    // to its end (false when its views changed again or went away). A duration of 0 or less, or
    // Immediate mode, ends the animation at once.
    static void animate(double duration, const std::function<void()> &animations,
        const std::function<void(bool)> &completion = {}, double delay = 0, Curve curve = Curve::EaseInOut);
    // Calls the step with the eased progress (0 to 1) on every frame, the last call with 1; for
    // drawing that is not a view's frame or alpha (turns, flips).
    static void animateProgress(double duration, const std::function<void(qreal)> &step,
        const std::function<void(bool)> &completion = {}, Curve curve = Curve::EaseInOut);
    // Runs the changes without animation even inside an animation block.
    static void performWithoutAnimation(const std::function<void()> &changes);
    // Whether changes made now are recorded into an animation.
    static bool isRecording();
    // Animations started and not yet ended.
    static int runningCount();
    // Ends every running animation at once (their completions run with true).
    static void finishAll();

    // Used by View: records a property change inside an animation block.
    static void recordFrame(View *view, const QRectF &from, const QRectF &to);
    static void recordAlpha(View *view, qreal from, qreal to);
    // Stops animating the view's property; the view shows its model value.
    static void removeFrame(View *view);
    static void removeAlpha(View *view);

private:
    struct Private;
};

// A scoped switch of the animation mode, for tests.
class ScopedAnimationMode
{
public:
    explicit ScopedAnimationMode(Animation::Mode mode)
        : m_old(Animation::mode())
    {
        Animation::setMode(mode);
    }
    ~ScopedAnimationMode() { Animation::setMode(m_old); }

private:
    Animation::Mode m_old;
};

} // namespace platform::ui
