/*
 * Makes the scroll view the delegate of its own pan recogniser, to decide which gestures may run
 * beside the swipe, and overrides the touch handlers with empty ones.
 */
#include "KRTableViewCellScrollView.h"

#include "platform/ui/PanGestureRecognizer.h"

#include <cmath>

using namespace platform::ui;

namespace {
// Points per second.
constexpr qreal MaximumVerticalVelocity = 0.25;
} // namespace

KRTableViewCellScrollView::KRTableViewCellScrollView(const QRectF &frame)
    : ScrollView(frame)
{
    panGestureRecognizer()->setDelegate(this);
}

KRTableViewCellScrollView::~KRTableViewCellScrollView()
{
    panGestureRecognizer()->setDelegate(nullptr);
}

std::optional<bool> KRTableViewCellScrollView::gestureRecognizerShouldRecognizeSimultaneously(
    GestureRecognizer *, GestureRecognizer *other)
{
    auto *pan = qobject_cast<PanGestureRecognizer *>(other);
    if (!pan)
        return true;
    // The sign is dropped, so up and down count alike: 0.2 lets both pans run, while -0.3 refuses.
    // Recognisers other than pans were accepted above.
    return std::abs(pan->velocityInView(pan->view()).y()) <= MaximumVerticalVelocity;
}

void KRTableViewCellScrollView::touchesBegan(const Touch &) { }
void KRTableViewCellScrollView::touchesMoved(const Touch &) { }
void KRTableViewCellScrollView::touchesEnded(const Touch &) { }
void KRTableViewCellScrollView::touchesCancelled(const Touch &) { }
