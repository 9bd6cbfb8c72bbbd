#pragma once

#include "Sources/ui/KRHintBackgroundView.h"

namespace platform::ui {
class ImageView;
}

// The callout's ground on the map: a stretchable panel with a small arrow on top (direction 1) or
// below it (any other direction), and a soft shadow.
class KRMSVPrinterAnnotationBackgroundView : public platform::ui::View, public KRHintBackgroundViewProtocol
{
    Q_OBJECT

public:
    explicit KRMSVPrinterAnnotationBackgroundView(const QRectF &frame = QRectF());

    static double arrowBase() { return 17; }
    static double arrowHeight() { return 6; }
    // Room for the panel's shadow below the content on tablets; none on phones.
    static QMarginsF contentViewInsets();

    double arrowOffset() const override { return m_arrowOffset; }
    void setArrowOffset(double offset) override;
    unsigned arrowDirection() const override { return m_arrowDirection; }
    void setArrowDirection(unsigned direction) override;

    platform::ui::ImageView *backgroundImageView() const { return m_backgroundImageView; }
    platform::ui::ImageView *arrowImageView() const { return m_arrowImageView; }

    void layoutSubviews() override;
    void drawRect(QPainter &painter, const QRectF &rect) override;

private:
    platform::ui::ImageView *m_backgroundImageView;
    platform::ui::ImageView *m_arrowImageView;
    double m_arrowOffset = 0;
    unsigned m_arrowDirection = 0;
};
