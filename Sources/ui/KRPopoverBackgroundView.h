#pragma once

#include "KRHintBackgroundView.h"

#include "platform/ui/PopoverController.h"

namespace platform::ui {
class ImageView;
}

// The application's popover chrome: a stretchable panel image, an arrow image on the side that
// points to the anchor, and a soft shadow.
class KRPopoverBackgroundView : public platform::ui::View, public KRHintBackgroundViewProtocol
{
    Q_OBJECT

public:
    explicit KRPopoverBackgroundView(const QRectF &frame = QRectF());

    double arrowOffset() const override { return m_arrowOffset; }
    void setArrowOffset(double offset) override;
    unsigned arrowDirection() const override { return m_arrowDirection; }
    void setArrowDirection(unsigned direction) override;
    bool showShadow() const { return m_showShadow; }
    void setShowShadow(bool show);
    // The panel's shadow blur (its colour and offset are the panel view's).
    double shadowRadius() const { return m_shadowRadius; }

    static double arrowBase() { return 25.0; }
    static double arrowHeight() { return 12.0; }
    static QMarginsF contentViewInsets() { return QMarginsF(8, 8, 8, 10); }

    platform::ui::ImageView *backgroundView() const { return m_backgroundView; }
    platform::ui::ImageView *arrowView() const { return m_arrowView; }

    void layoutSubviews() override;

private:
    platform::ui::ImageView *m_backgroundView;
    platform::ui::ImageView *m_arrowView;
    double m_arrowOffset = 0;
    unsigned m_arrowDirection = 0;
    bool m_showShadow = false;
    double m_shadowRadius = 0;
};

// The system popover's background that forwards everything to a KRPopoverBackgroundView.
class KRPopoverBackgroundViewImplementor : public platform::ui::PopoverBackgroundView
{
    Q_OBJECT

public:
    KRPopoverBackgroundViewImplementor();

    KRPopoverBackgroundView *backgroundView() const { return m_backgroundView; }
    qreal arrowHeight() const override { return KRPopoverBackgroundView::arrowHeight(); }
    qreal arrowBase() const override { return KRPopoverBackgroundView::arrowBase(); }
    platform::ui::EdgeInsets contentViewInsets() const override { return KRPopoverBackgroundView::contentViewInsets(); }
    void setArrowDirection(platform::ui::PopoverArrowDirection direction) override;
    void setArrowOffset(qreal offset) override;
    void layoutSubviews() override;
    void drawRect(QPainter &, const QRectF &) override { }

private:
    KRPopoverBackgroundView *m_backgroundView;
};

// The system popover controller dressed in the application's chrome.
class KRPopoverController : public platform::ui::PopoverController
{
    Q_OBJECT

public:
    explicit KRPopoverController(const std::shared_ptr<platform::ui::ViewController> &content);
};
