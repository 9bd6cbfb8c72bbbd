/*
 * Adds an arrow image to the base controller's text block. The image view is made once in the
 * constructor, enters the holder after the base has shown its own views, and leaves before the
 * base dismisses them. Each layout places the text first and then puts the arrow at the same
 * anchor, unturned, before turning it.
 */
#include "KRCoachMarkHintWithArrowViewController.h"

#include "platform/ui/ImageView.h"

using namespace platform::ui;

KRCoachMarkHintWithArrowViewController::KRCoachMarkHintWithArrowViewController(
    std::shared_ptr<KRCoachMarkHintWithArrow> hint)
    : KRCoachMarkHintViewController(hint)
    , m_hintWithArrow(hint.get())
{
    // Tested only here: an arrow image given to the hint later gets no view.
    if (m_hintWithArrow && !m_hintWithArrow->arrowImage().isNull())
        m_arrowImageView = new ImageView(platform::ResizableImage { m_hintWithArrow->arrowImage(), {} });
}

KRCoachMarkHintWithArrowViewController::~KRCoachMarkHintWithArrowViewController()
{
    // The view may already have gone with its superview; the guarded pointer is then null and the
    // delete does nothing.
    delete m_arrowImageView.data();
}

void KRCoachMarkHintWithArrowViewController::show()
{
    KRCoachMarkHintViewController::show();
    addToHolder(m_arrowImageView);
}

void KRCoachMarkHintWithArrowViewController::dismiss()
{
    if (m_arrowImageView)
        m_arrowImageView->removeFromSuperview();
    KRCoachMarkHintViewController::dismiss();
}

void KRCoachMarkHintWithArrowViewController::layoutHint()
{
    KRCoachMarkHintViewController::layoutHint();
    if (!m_arrowImageView || !m_hintWithArrow)
        return;
    const QPointF anchor = anchorPointOfRelatedView();
    const QPointF unit = m_hintWithArrow->arrowAnchorPoint();
    const QPointF offset = m_hintWithArrow->arrowOffset();
    // The turn of the previous layout is cleared first, so that the frame below is set on an
    // upright view.
    m_arrowImageView->setTransform(QTransform());
    const QSizeF size = m_arrowImageView->image().size();
    const double w = size.width();
    const double h = size.height();
    // With the anchor at (100, 200), no offset, a 40 by 60 image and the unit point (0.5, 0), the
    // frame starts at (80, 200): the middle of the image's top edge lies on the anchor.
    m_arrowImageView->setFrame(QRectF(anchor.x() + offset.x() - roundHalfAway(unit.x() * w),
        anchor.y() + offset.y() - roundHalfAway(unit.y() * h), w, h));

    // Views turn about their centre; turning about the arrow's own anchor point is the same turn
    // followed by the shift that brings that point back where it was.
    QTransform turn;
    turn.rotateRadians(m_hintWithArrow->arrowAngle());
    const QPointF fromCentre(w * (unit.x() - 0.5), h * (unit.y() - 0.5));
    // For that image the point is (0, -30) from the centre. A quarter turn takes it to (30, 0), so
    // the shift is (-30, -30), which brings it back to (0, -30).
    const QPointF shift = fromCentre - turn.map(fromCentre);
    // Qt applies the left factor first, so the shift is made in the holder's directions and not in
    // the turned ones.
    m_arrowImageView->setTransform(turn * QTransform::fromTranslate(shift.x(), shift.y()));
}
