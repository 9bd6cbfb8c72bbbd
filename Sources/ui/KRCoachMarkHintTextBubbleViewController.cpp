/*
 * Adds a tail and a point image to the base hint. The image views are made once in the
 * constructor, join the holder in show() and leave it in dismiss(). layoutHint() lets the base
 * place the bubble, then puts the tail on the edge facing the anchor and turns its image to match.
 */
#include "KRCoachMarkHintTextBubbleViewController.h"

#include "platform/ui/ImageView.h"

#include <numbers>

using namespace platform::ui;

// The hint is copied to the base, not moved, because it is read again for the raw pointer. The
// base's shared pointer keeps that raw pointer valid.
KRCoachMarkHintTextBubbleViewController::KRCoachMarkHintTextBubbleViewController(
    std::shared_ptr<KRCoachMarkHintTextBubble> hint)
    : KRCoachMarkHintViewController(hint)
    , m_textBubbleHint(hint.get())
{
    if (!m_textBubbleHint)
        return;
    if (!m_textBubbleHint->tailImage().isNull())
        m_tailImageView = new ImageView(platform::ResizableImage { m_textBubbleHint->tailImage(), {} });
    if (!m_textBubbleHint->pointImage().isNull())
        m_pointImageView = new ImageView(platform::ResizableImage { m_textBubbleHint->pointImage(), {} });
}

KRCoachMarkHintTextBubbleViewController::~KRCoachMarkHintTextBubbleViewController()
{
    // The pointers are null if the views were already destroyed, and deleting null does nothing.
    delete m_tailImageView.data();
    delete m_pointImageView.data();
}

void KRCoachMarkHintTextBubbleViewController::show()
{
    KRCoachMarkHintViewController::show();
    // Above the labels.
    addToHolder(m_tailImageView);
    addToHolder(m_pointImageView);
}

void KRCoachMarkHintTextBubbleViewController::dismiss()
{
    if (m_tailImageView)
        m_tailImageView->removeFromSuperview();
    if (m_pointImageView)
        m_pointImageView->removeFromSuperview();
    KRCoachMarkHintViewController::dismiss();
}

void KRCoachMarkHintTextBubbleViewController::layoutHint()
{
    // Has to run first, as it sets the bubble and text block frames read below.
    KRCoachMarkHintViewController::layoutHint();
    if (!m_textBubbleHint)
        return;
    const QPointF anchor = anchorPointOfRelatedView();
    // The bubble is the background image; without one the bare text block stands in for it.
    const QRectF bubble = textBackgroundImageView() ? textBackgroundImageView()->frame() : textBlockFrame();

    if (m_tailImageView) {
        // The tail image points down; it is turned into a copy that points at the anchor, as the
        // views draw no transform of their own.
        const QImage tailImage = m_textBubbleHint->tailImage();
        // Size in points, not pixels: 40 by 20 pixels at ratio 2 gives 20 by 10.
        const QSizeF tail = tailImage.deviceIndependentSize();
        const double tw = tail.width();
        const double th = tail.height();
        const QPointF offset = m_textBubbleHint->textOffset();
        const double along = m_textBubbleHint->tailOffset();
        QTransform quarterTurn;
        // With y growing downwards a negative angle turns anticlockwise, so a tail pointing down
        // comes to point right. In a QTransform product the left factor applies first: flip *
        // quarterTurn takes down to up, then up to left.
        quarterTurn.rotateRadians(-std::numbers::pi / 2);
        const QTransform flip = QTransform::fromScale(1, -1);

        QTransform turn;
        QRectF frame;
        // An anchor strictly between the bubble's sides puts the tail on the top or bottom edge.
        // For a bubble from 100 to 300, an anchor at 200 does so, while one at 350 puts it on the
        // right side.
        if (bubble.left() < anchor.x() && anchor.x() < bubble.right()) {
            // Centres the tail on the anchor, then adds both offsets: anchor 200 and a width of 21
            // give 200 - 11 = 189.
            const double x = anchor.x() + offset.x() - roundHalfAway(tw * 0.5) + along;
            if (anchor.y() < bubble.top()) {
                frame = QRectF(x, bubble.top() - th, tw, th);
                turn = flip;
            } else {
                frame = QRectF(x, bubble.bottom(), tw, th);
            }
        } else {
            // Turned on its side: th wide, tw high, centred on the anchor's height.
            const double y = anchor.y() + offset.y() - roundHalfAway(tw * 0.5) + along;
            if (anchor.x() < bubble.left()) {
                frame = QRectF(bubble.left() - th, y, th, tw);
                turn = flip * quarterTurn;
            } else {
                frame = QRectF(bubble.right(), y, th, tw);
                turn = quarterTurn;
            }
        }
        QImage turned = turn.isIdentity() ? tailImage : tailImage.transformed(turn);
        // Without the source's ratio, a copy of 40 by 20 pixels would count as 40 by 20 points and
        // no longer match the frame.
        turned.setDevicePixelRatio(tailImage.devicePixelRatio());
        m_tailImageView->setImage(turned);
        m_tailImageView->setFrame(frame);
    }

    if (m_pointImageView) {
        const QSizeF size = m_pointImageView->image().size();
        m_pointImageView->setFrame(
            QRectF(anchor.x() - size.width() / 2, anchor.y() - size.height() / 2, size.width(), size.height()));
    }
}
