/*
 * Animates view frames and alphas, or a caller's progress function, with timers of the current
 * Scheduler. While animate() runs its block, the record functions add a Track for each change to
 * the innermost recording Group; the group then joins g_running, and tick() interpolates and
 * reschedules itself until finish() ends it. Views take their final model values at once, and only
 * presentation values move, being reset to nullopt at the end. Mode, recording stack, running list
 * and suspend count are unguarded globals, so the functions must be called from one thread.
 */
#include "Animation.h"

#include "View.h"
#include "platform/Scheduler.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QPointer>

#include <chrono>
#include <list>
#include <memory>
#include <vector>

namespace platform::ui {

namespace {

// One property of one view moving between two values. isFrame selects which pair is used, the
// rectangles or the alphas.
struct Track
{
    QPointer<View> view;
    bool isFrame = true;
    QRectF fromFrame, toFrame;
    qreal fromAlpha = 1, toAlpha = 1;
    // Cleared when the track ends or a newer change takes over its property; a dead track no
    // longer touches the view.
    bool live = true;
};

// One animation call: its tracks or step function, its timing and its completion.
struct Group
{
    std::vector<Track> tracks;
    // Scheduler time in milliseconds with the delay included, so it can lie in the future.
    qint64 start = 0;
    qint64 durationMs = 0;
    Animation::Curve curve = Animation::Curve::EaseInOut;
    std::function<void(bool)> completion;
    std::function<void(qreal)> step;
    bool interrupted = false;
    // 0 when no tick is pending.
    Scheduler::TimerId timer = 0;
    bool done = false;
};

Animation::Mode g_mode = Animation::Mode::Clocked;
// Groups whose blocks are running now, innermost last. The pointers do not own: each group is held
// by the animate() call that pushed it, which pops it before returning.
std::vector<Group *> g_recording;
// Owns the groups in progress. Timers hold weak pointers, so a group dropped from here is not kept
// alive by a tick still to come.
std::list<std::shared_ptr<Group>> g_running;
// A count rather than a flag, so nested performWithoutAnimation() calls keep recording off until
// the outermost one returns.
int g_suspend = 0;

// Maps linear progress, clamped to 0 to 1, onto the curve. At 0.5 EaseIn gives 0.25, EaseOut 0.75,
// and Linear and EaseInOut 0.5.
qreal ease(Animation::Curve curve, qreal t)
{
    QEasingCurve::Type type = QEasingCurve::InOutQuad;
    switch (curve) {
    case Animation::Curve::EaseInOut:
        type = QEasingCurve::InOutQuad;
        break;
    case Animation::Curve::EaseIn:
        type = QEasingCurve::InQuad;
        break;
    case Animation::Curve::EaseOut:
        type = QEasingCurve::OutQuad;
        break;
    case Animation::Curve::Linear:
        type = QEasingCurve::Linear;
        break;
    }
    return QEasingCurve(type).valueForProgress(std::clamp<qreal>(t, 0, 1));
}

// Interpolates position and size separately: x from 10 to 30 at 0.25 gives 15.
QRectF lerp(const QRectF &a, const QRectF &b, qreal t)
{
    return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
        a.height() + (b.height() - a.height()) * t);
}

// Ends a group once: cancels its timer, returns the views to their model values, takes it off the
// running list, then makes the last step and completion calls.
void finish(const std::shared_ptr<Group> &group)
{
    if (group->done)
        return;
    // Set before the callbacks, so a finish() reached again from one of them does nothing.
    group->done = true;
    if (group->timer)
        Scheduler::current().cancel(group->timer);
    for (Track &track : group->tracks) {
        if (!track.live || !track.view)
            continue;
        track.live = false;
        if (track.isFrame)
            track.view->setPresentationFrame(std::nullopt);
        else
            track.view->setPresentationAlpha(std::nullopt);
    }
    // Removed before the callbacks, so a completion that asks runningCount() no longer counts this
    // group and can start the next animation.
    g_running.remove(group);
    if (group->step)
        group->step(1);
    if (group->completion)
        group->completion(!group->interrupted);
}

// Draws one frame and schedules the next. Progress comes from the clock and not from counting
// ticks, so a late tick skips ahead instead of stretching the animation.
void tick(const std::weak_ptr<Group> &weak)
{
    auto group = weak.lock();
    if (!group || group->done)
        return;
    // The timer that called this has fired, so finish() must not try to cancel it.
    group->timer = 0;
    const qint64 now = Scheduler::current().monotonicMilliseconds();
    const qint64 elapsed = now - group->start;
    if (elapsed >= group->durationMs) {
        finish(group);
        return;
    }
    // A negative value means the start still lies ahead; nothing is drawn then, and the next tick
    // is set for the start itself.
    if (elapsed >= 0) {
        const qreal t = ease(group->curve, qreal(elapsed) / group->durationMs);
        if (group->step)
            group->step(t);
        for (Track &track : group->tracks) {
            if (!track.live || !track.view)
                continue;
            if (track.isFrame)
                track.view->setPresentationFrame(lerp(track.fromFrame, track.toFrame, t));
            else
                track.view->setPresentationAlpha(track.fromAlpha + (track.toAlpha - track.fromAlpha) * t);
        }
    }
    // The last wait is shortened to land on the end. For 250 ms, a tick at 240 leaves 10, so the
    // next comes after 10 ms instead of 16.
    const qint64 next = std::min<qint64>(Animation::TickMilliseconds, std::max<qint64>(1, group->durationMs - elapsed));
    group->timer = Scheduler::current().schedule(
        std::chrono::milliseconds(elapsed < 0 ? -elapsed : next), nullptr, [weak] { tick(weak); });
}

// Takes a property away from the running groups. Tracks are marked dead instead of erased, which
// keeps loops over the same vector valid. The group itself runs on to its end for its other
// tracks, and its completion then gets false.
void removeTracks(View *view, bool frame)
{
    for (const auto &group : g_running) {
        for (Track &track : group->tracks) {
            if (track.live && track.view == view && track.isFrame == frame) {
                track.live = false;
                group->interrupted = true;
            }
        }
    }
}

} // namespace

Animation::Mode Animation::mode()
{
    return g_mode;
}

void Animation::setMode(Mode mode)
{
    // Stored before finishing, so animations started by the completions already see Immediate mode
    // and end at once.
    g_mode = mode;
    if (mode == Mode::Immediate)
        finishAll();
}

// Records the changes made by the block, then starts the group. When nothing is recorded
// (Immediate mode, suspended, or a duration under 1 ms) the block runs plainly and the completion
// follows at once, without the delay.
void Animation::animate(double duration, const std::function<void()> &animations,
    const std::function<void(bool)> &completion, double delay, Curve curve)
{
    auto group = std::make_shared<Group>();
    group->durationMs = qint64(std::max(0.0, duration) * 1000);
    group->curve = curve;
    group->completion = completion;
    const bool recording = g_suspend == 0 && g_mode == Mode::Clocked && group->durationMs > 0;
    if (recording)
        g_recording.push_back(group.get());
    if (animations)
        animations();
    if (recording)
        g_recording.pop_back();

    if (!recording || group->tracks.empty()) {
        // Nothing to move: the completion still waits for the duration on the clock, as a
        // caller chaining steps expects, unless animations end at once.
        if (!recording) {
            if (completion)
                completion(true);
            return;
        }
    }
    // The block has already set the final model values. Pinning the presentation to the start
    // values keeps the views drawn in their old state through the delay and up to the first tick.
    for (Track &track : group->tracks) {
        if (track.view) {
            if (track.isFrame)
                track.view->setPresentationFrame(track.fromFrame);
            else
                track.view->setPresentationAlpha(track.fromAlpha);
        }
    }
    group->start = Scheduler::current().monotonicMilliseconds() + qint64(std::max(0.0, delay) * 1000);
    g_running.push_back(group);
    std::weak_ptr<Group> weak = group;
    const qint64 delayMs = qint64(std::max(0.0, delay) * 1000);
    // With a delay the first tick comes when it is over, at elapsed 0; without one it comes 16 ms
    // in.
    group->timer = Scheduler::current().schedule(
        std::chrono::milliseconds(delayMs > 0 ? delayMs : TickMilliseconds), nullptr, [weak] { tick(weak); });
}

void Animation::animateProgress(
    double duration, const std::function<void(qreal)> &step, const std::function<void(bool)> &completion, Curve curve)
{
    auto group = std::make_shared<Group>();
    group->durationMs = qint64(std::max(0.0, duration) * 1000);
    group->curve = curve;
    group->completion = completion;
    group->step = step;
    if (g_mode == Mode::Immediate || group->durationMs <= 0) {
        if (step)
            step(1);
        if (completion)
            completion(true);
        return;
    }
    // Draws the starting state now, since the first tick is 16 ms away.
    if (step)
        step(0);
    group->start = Scheduler::current().monotonicMilliseconds();
    g_running.push_back(group);
    std::weak_ptr<Group> weak = group;
    group->timer
        = Scheduler::current().schedule(std::chrono::milliseconds(TickMilliseconds), nullptr, [weak] { tick(weak); });
}

void Animation::performWithoutAnimation(const std::function<void()> &changes)
{
    ++g_suspend;
    if (changes)
        changes();
    --g_suspend;
}

bool Animation::isRecording()
{
    return g_suspend == 0 && !g_recording.empty();
}

int Animation::runningCount()
{
    return int(g_running.size());
}

void Animation::finishAll()
{
    // Loops until the list is empty instead of walking it, because completions may add new groups.
    while (!g_running.empty()) {
        // A copy: finish() drops the group from the list it would otherwise be read from.
        const auto group = g_running.front();
        finish(group);
    }
}

// Called when a view's frame changes. Outside a recording block it does nothing and leaves running
// tracks alone.
void Animation::recordFrame(View *view, const QRectF &from, const QRectF &to)
{
    if (!isRecording())
        return;
    // A view caught in motion continues from where it is drawn, not from its model value. Moving
    // from x 0 to 100 and sent back to 0 when drawn at 40, it starts from 40, without a jump.
    const QRectF shown = view->presentationFrame();
    removeTracks(view, true);
    Track track;
    track.view = view;
    track.isFrame = true;
    track.fromFrame = view->isAnimatingFrame() ? shown : from;
    track.toFrame = to;
    g_recording.back()->tracks.push_back(track);
}

void Animation::recordAlpha(View *view, qreal from, qreal to)
{
    if (!isRecording())
        return;
    const qreal shown = view->presentationAlpha();
    removeTracks(view, false);
    Track track;
    track.view = view;
    track.isFrame = false;
    track.fromAlpha = view->isAnimatingAlpha() ? shown : from;
    track.toAlpha = to;
    g_recording.back()->tracks.push_back(track);
}

// Kills the tracks first, so no later tick sets the presentation value again after it is cleared.
void Animation::removeFrame(View *view)
{
    removeTracks(view, true);
    view->setPresentationFrame(std::nullopt);
}

void Animation::removeAlpha(View *view)
{
    removeTracks(view, false);
    view->setPresentationAlpha(std::nullopt);
}

} // namespace platform::ui
