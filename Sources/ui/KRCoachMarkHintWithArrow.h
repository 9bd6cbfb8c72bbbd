#pragma once

#include "KRCoachMarkHint.h"

#include <QtGui/QImage>

// A hint drawn as large white text with an arrow image at the anchor.
class KRCoachMarkHintWithArrow : public KRCoachMarkHint
{
public:
    static std::shared_ptr<KRCoachMarkHintWithArrow> coachmarkHintWithText(
        const QStringList &text, platform::ui::View *relatedView);
    KRCoachMarkHintWithArrow(const QStringList &text, platform::ui::View *relatedView);

    QImage arrowImage() const { return m_arrowImage; }
    void setArrowImage(const QImage &image) { m_arrowImage = image; }
    double arrowAngle() const { return m_arrowAngle; }
    void setArrowAngle(double radians) { m_arrowAngle = radians; }
    QPointF arrowOffset() const { return m_arrowOffset; }
    void setArrowOffset(const QPointF &offset) { m_arrowOffset = offset; }
    // The point of the arrow image (unit coordinates) put at the anchor and turned about.
    QPointF arrowAnchorPoint() const { return m_arrowAnchorPoint; }
    void setArrowAnchorPoint(const QPointF &point) { m_arrowAnchorPoint = point; }

private:
    QImage m_arrowImage;
    double m_arrowAngle = 0;
    QPointF m_arrowOffset;
    QPointF m_arrowAnchorPoint { 0.5, 0 };
};
