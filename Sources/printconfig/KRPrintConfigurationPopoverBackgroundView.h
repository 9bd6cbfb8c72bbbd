/*
 * Declares the popover background and its variants for the tab bar and the number of copies. Arrow
 * size and content insets are static functions that each variant hides with its own, so they can
 * be read from the class without creating a view. The layout works on an instance and cannot see
 * the hidden statics, so a variant must also pass its arrow size to setArrowSize() in its
 * constructor.
 */
#pragma once

#include "Sources/ui/KRHintBackgroundView.h"

namespace platform::ui {
class ImageView;
}

// The print-settings popovers' background: a stretchable panel image and an arrow image above it
// (direction 1) or below it turned over (any other direction), with a soft shadow. The base has
// neither images nor an arrow.
class KRPrintConfigurationPopoverBackgroundView : public platform::ui::View, public KRHintBackgroundViewProtocol
{
    Q_OBJECT

public:
    explicit KRPrintConfigurationPopoverBackgroundView(const QRectF &frame = QRectF());

    static double arrowBase() { return 0; }
    static double arrowHeight() { return 0; }
    static QMarginsF contentViewInsets() { return {}; }

    // Measured from the centre of the view; a positive value moves the arrow to the right.
    double arrowOffset() const override { return m_arrowOffset; }
    void setArrowOffset(double offset) override;
    unsigned arrowDirection() const override { return m_arrowDirection; }
    void setArrowDirection(unsigned direction) override;
    platform::ui::ImageView *backgroundView() const { return m_backgroundView; }
    platform::ui::ImageView *arrowView() const { return m_arrowView; }
    // The image as it was set, even while arrowView() shows it turned over.
    QImage arrowImage() const { return m_arrowImage; }
    void setBackgroundImage(const QImage &image, const QMarginsF &caps);
    void setArrowImage(const QImage &image);
    double shadowRadius() const { return 6; }

    void layoutSubviews() override;

protected:
    // The class's arrow, for the layout.
    void setArrowSize(double base, double height);

private:
    // Both image views are created in the constructor and added as subviews of this view.
    platform::ui::ImageView *m_backgroundView;
    platform::ui::ImageView *m_arrowView;
    QImage m_arrowImage;
    double m_arrowOffset = 0;
    // Starts at 0, so the arrow sits below the panel until direction 1 is set.
    unsigned m_arrowDirection = 0;
    double m_arrowBase = 0;
    // Taken off the height of the bounds to leave room for the arrow; 0 lets the panel fill the
    // whole view.
    double m_arrowHeight = 0;
};

class KRPrintConfigurationTabBarPopoverBackgroundView : public KRPrintConfigurationPopoverBackgroundView
{
    Q_OBJECT

public:
    explicit KRPrintConfigurationTabBarPopoverBackgroundView(const QRectF &frame = QRectF());
    static double arrowBase() { return 16; }
    static double arrowHeight() { return 8; }
    static QMarginsF contentViewInsets() { return QMarginsF(5, 5, 5, 5); }
};

// Inherits the images and the 16 × 8 arrow through the parent's constructor and changes nothing
// but the top inset.
class KRiPhonePrintConfigurationTabBarPopoverBackgroundView : public KRPrintConfigurationTabBarPopoverBackgroundView
{
    Q_OBJECT

public:
    using KRPrintConfigurationTabBarPopoverBackgroundView::KRPrintConfigurationTabBarPopoverBackgroundView;
    // Top 4, left, bottom and right 5.
    static QMarginsF contentViewInsets() { return QMarginsF(5, 4, 5, 5); }
};

// Uses the same arrow size as the tab bar popover, but insets its content by 7 on each side
// instead of 5.
class KRPrintConfigurationNumberOfCopiesBackgroundView : public KRPrintConfigurationPopoverBackgroundView
{
    Q_OBJECT

public:
    explicit KRPrintConfigurationNumberOfCopiesBackgroundView(const QRectF &frame = QRectF());
    static double arrowBase() { return 16; }
    static double arrowHeight() { return 8; }
    static QMarginsF contentViewInsets() { return QMarginsF(7, 7, 7, 7); }
};
