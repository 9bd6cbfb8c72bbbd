#include "KRCoachMarkHintTextBubbleViewController.h"

#include "platform/ui/ImageView.h"

#include <numbers>

using namespace platform::ui;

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
    KRCoachMarkHintViewController::layoutHint();
    if (!m_textBubbleHint)
        return;
    const QPointF anchor = anchorPointOfRelatedView();
    // The bubble is the background image; without one the bare text block stands in for it.
    const QRectF bubble = textBackgroundImageView() ? textBackgroundImageView()->frame() : textBlockFrame();

    if (m_tailImageView) {
        m_tailImageView->setTransform(QTransform());
        const QSizeF tail = m_tailImageView->image().size();
        const double tw = tail.width();
        const double th = tail.height();
        const QPointF offset = m_textBubbleHint->textOffset();
        const double along = m_textBubbleHint->tailOffset();
        QTransform quarterTurn;
        quarterTurn.rotateRadians(-std::numbers::pi / 2);
        const QTransform flip = QTransform::fromScale(1, -1);

        if (bubble.left() < anchor.x() && anchor.x() < bubble.right()) {
            const double x = anchor.x() + offset.x() - roundHalfAway(tw * 0.5) + along;
            if (anchor.y() < bubble.top()) {
                m_tailImageView->setFrame(QRectF(x, bubble.top() - th, tw, th));
                m_tailImageView->setTransform(flip);
            } else {
                m_tailImageView->setFrame(QRectF(x, bubble.bottom(), tw, th));
            }
        } else {
            const double y = anchor.y() + offset.y() - roundHalfAway(th * 0.5) + along;
            if (anchor.x() < bubble.left()) {
                m_tailImageView->setFrame(QRectF(bubble.left() - th, y, tw, th));
                m_tailImageView->setTransform(flip * quarterTurn);
            } else {
                m_tailImageView->setFrame(QRectF(bubble.right(), y, tw, th));
                m_tailImageView->setTransform(quarterTurn);
            }
        }
    }

    if (m_pointImageView) {
        const QSizeF size = m_pointImageView->image().size();
        m_pointImageView->setFrame(
            QRectF(anchor.x() - size.width() / 2, anchor.y() - size.height() / 2, size.width(), size.height()));
    }
}
