/*
 * Animates a change of a whole view by moving or fading something laid over its new look. Each
 * operation first settles the cases that are not animated, where the change is made and completion
 * runs before the call returns. Otherwise it captures the old look, makes the change or prepares
 * the new view, and hands closures to the animation service; the closing one clears up temporary
 * views and then calls completion. Those closing closures hold QPointers, since views can be
 * destroyed while the animation runs.
 */
#include "Transition.h"

#include "Animation.h"
#include "SnapshotView.h"
#include "View.h"

#include <QtCore/QPointer>

namespace platform::ui {

void Transition::fade(
    View *view, double duration, const std::function<void()> &changes, const std::function<void(bool)> &completion)
{
    // A null view returns at once: neither changes nor completion is called.
    if (!view)
        return;
    View *parent = view->superview();
    if (!parent || duration <= 0 || Animation::mode() == Animation::Mode::Immediate) {
        if (changes)
            changes();
        if (completion)
            completion(true);
        return;
    }
    // The picture has to be taken before changes runs, or it would already show the new look.
    // Placed directly above the view, it leaves siblings further up uncovered.
    auto *cover = new SnapshotView(view->snapshotImage(), view->frame());
    parent->insertSubviewAbove(cover, view);
    if (changes)
        changes();
    QPointer<SnapshotView> weak(cover);
    Animation::animate(
        duration, [cover] { cover->setAlpha(0); },
        [weak, completion](bool finished) {
            // The cover may have been deleted along with its parent by now. Once detached it has
            // no Qt parent to delete it, hence the explicit deleteLater.
            if (weak) {
                weak->removeFromSuperview();
                weak->deleteLater();
            }
            if (completion)
                completion(finished);
        });
}

namespace {

// Turns a card showing `front` to `back` over the duration; the completion removes the card.
void turnCard(View *parent, View *above, const QRectF &frame, const QImage &front, const QImage &back, double duration,
    Transition::Kind kind, const std::function<void(bool)> &done)
{
    auto *card = new SnapshotView(front, frame);
    // An invalid colour makes View::paintEvent skip the background fill, so what lies behind the
    // card shows around the turning picture.
    card->setBackgroundColor(QColor());
    parent->insertSubviewAbove(card, above);
    const qreal sign = kind == Transition::Kind::FlipFromLeft ? 1 : -1;
    QPointer<SnapshotView> weakCard(card);
    Animation::animateProgress(
        duration,
        [weakCard, front, back, sign](qreal t) {
            if (!weakCard)
                return;
            const qreal angle = 180 * t;
            // With sign 1, t = 0.25 shows the front at 45 degrees and t = 0.75 shows the back at
            // 135 - 180 = -45, ending at 0. The pictures swap at 90, where both are edge on, and
            // the subtraction keeps the back from appearing mirrored.
            if (angle < 90) {
                weakCard->setImage(front);
                weakCard->setFlipAngle(sign * angle);
            } else {
                weakCard->setImage(back);
                weakCard->setFlipAngle(sign * (angle - 180));
            }
        },
        [weakCard, done](bool finished) {
            if (weakCard) {
                weakCard->removeFromSuperview();
                weakCard->deleteLater();
            }
            // Called without a check, so callers must pass a non-empty function.
            done(finished);
        });
}

} // namespace

void Transition::flip(View *view, double duration, Kind kind, const std::function<void()> &changes,
    const std::function<void(bool)> &completion)
{
    View *parent = view ? view->superview() : nullptr;
    // CrossDissolve is not a turn, so that kind takes the immediate path here, as does any mode
    // other than Clocked.
    const bool animated
        = parent && duration > 0 && Animation::mode() == Animation::Mode::Clocked && kind != Kind::CrossDissolve;
    if (!animated) {
        if (changes)
            changes();
        if (completion)
            completion(true);
        return;
    }
    const QImage front = view->snapshotImage();
    if (changes)
        changes();
    view->layoutIfNeeded();
    const QImage back = view->snapshotImage();
    // Hidden only after both pictures are taken, leaving the card alone on screen until the
    // completion shows the view again.
    view->setHidden(true);
    QPointer<View> weakView(view);
    turnCard(parent, view, view->frame(), front, back, duration, kind, [weakView, completion](bool finished) {
        if (weakView)
            weakView->setHidden(false);
        if (completion)
            completion(finished);
    });
}

void Transition::transitionFromView(
    View *from, View *to, double duration, Kind kind, const std::function<void(bool)> &completion)
{
    // Null or identical views return without calling completion, whereas a `from` without a
    // superview reports false.
    if (!from || !to || from == to)
        return;
    View *parent = from->superview();
    if (!parent) {
        if (completion)
            completion(false);
        return;
    }
    const QRectF frame = from->frame();
    to->setFrame(frame);
    const bool animated = duration > 0 && Animation::mode() == Animation::Mode::Clocked;
    if (!animated) {
        // `to` goes in while `from` still marks the place; with `from` removed first,
        // insertSubviewAbove would not find it and would put `to` on top of all siblings.
        parent->insertSubviewAbove(to, from);
        from->removeFromSuperview();
        if (completion)
            completion(true);
        return;
    }
    if (kind == Kind::CrossDissolve) {
        parent->insertSubviewBelow(to, from);
        QPointer<View> weakFrom(from);
        Animation::animate(
            duration, [from] { from->setAlpha(0); },
            [weakFrom, completion](bool finished) {
                if (weakFrom) {
                    // `from` is detached before its alpha goes back to 1, so it does not reappear
                    // at full strength over `to`, and it can be used again later.
                    weakFrom->removeFromSuperview();
                    weakFrom->setAlpha(1);
                }
                if (completion)
                    completion(finished);
            });
        return;
    }
    // A card turning about its vertical axis: the old face until it is edge on, then the new.
    to->layoutIfNeeded();
    const QImage front = from->snapshotImage();
    const QImage back = to->snapshotImage();
    auto *card = new SnapshotView(front, frame);
    card->setBackgroundColor(QColor());
    parent->insertSubviewAbove(card, from);
    // Hidden but kept in the parent, `from` holds the stacking position that `to` takes when the
    // turn ends.
    from->setHidden(true);
    const qreal sign = kind == Kind::FlipFromLeft ? 1 : -1;
    QPointer<SnapshotView> weakCard(card);
    QPointer<View> weakFrom(from), weakTo(to);
    QPointer<View> weakParent(parent);
    Animation::animateProgress(
        duration,
        [weakCard, front, back, sign](qreal t) {
            if (!weakCard)
                return;
            const qreal angle = 180 * t;
            if (angle < 90) {
                weakCard->setImage(front);
                weakCard->setFlipAngle(sign * angle);
            } else {
                weakCard->setImage(back);
                weakCard->setFlipAngle(sign * (angle - 180));
            }
        },
        [weakCard, weakFrom, weakTo, weakParent, completion](bool finished) {
            if (weakParent && weakTo && weakFrom)
                weakParent->insertSubviewAbove(weakTo, weakFrom);
            if (weakFrom) {
                weakFrom->removeFromSuperview();
                // After removal there is no parent widget, so setHidden(false) only resets the
                // flag and does not show `from` as a separate window.
                weakFrom->setHidden(false);
            }
            if (weakCard) {
                weakCard->removeFromSuperview();
                weakCard->deleteLater();
            }
            if (completion)
                completion(finished);
        });
}

} // namespace platform::ui
