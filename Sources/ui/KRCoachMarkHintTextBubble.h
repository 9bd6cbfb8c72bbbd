#pragma once

#include "KRCoachMarkHint.h"

#include <QtGui/QImage>

// A hint drawn as white text in a bubble, with a tail towards the explained control.
class KRCoachMarkHintTextBubble : public KRCoachMarkHint
{
public:
    static std::shared_ptr<KRCoachMarkHintTextBubble> coachmarkHintWithText(
        const QStringList &text, platform::ui::View *relatedView);
    KRCoachMarkHintTextBubble(const QStringList &text, platform::ui::View *relatedView);

    QImage tailImage() const { return m_tailImage; }
    void setTailImage(const QImage &image) { m_tailImage = image; }
    // Drawn centred on the anchor; none by default.
    QImage pointImage() const { return m_pointImage; }
    void setPointImage(const QImage &image) { m_pointImage = image; }
    // Moves the tail along the bubble's edge.
    double tailOffset() const { return m_tailOffset; }
    void setTailOffset(double offset) { m_tailOffset = offset; }

private:
    QImage m_tailImage;
    QImage m_pointImage;
    double m_tailOffset = 0;
};
