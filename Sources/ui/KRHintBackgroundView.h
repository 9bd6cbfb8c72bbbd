#pragma once

#include "platform/ui/View.h"

#include <QtCore/QMarginsF>

#include <functional>

class QPainterPath;

// What an arrowed background behind a hint or popover offers. Directions: 1 up, 2 down,
// 4 left, 8 right.
class KRHintBackgroundViewProtocol
{
public:
    virtual ~KRHintBackgroundViewProtocol() = default;
    virtual double arrowOffset() const = 0;
    virtual void setArrowOffset(double offset) = 0;
    virtual unsigned arrowDirection() const = 0;
    virtual void setArrowDirection(unsigned direction) = 0;
};

// A background class: how to make one and its class values (the arrow's size and where the
// content lies inside it, the arrow excluded).
struct KRHintBackgroundViewClass
{
    std::function<platform::ui::View *()> make;
    double arrowHeight = 0;
    double arrowBase = 0;
    QMarginsF contentViewInsets;

    bool isValid() const { return bool(make); }
    template <typename T> static KRHintBackgroundViewClass of()
    {
        return { [] { return new T(); }, T::arrowHeight(), T::arrowBase(), T::contentViewInsets() };
    }
};

// The default hint background: a dark rounded panel with the arrow below it, slightly see-through.
class KRHintBackgroundView : public platform::ui::View, public KRHintBackgroundViewProtocol
{
    Q_OBJECT

public:
    explicit KRHintBackgroundView(const QRectF &frame = QRectF());

    double arrowOffset() const override { return m_arrowOffset; }
    void setArrowOffset(double offset) override;
    unsigned arrowDirection() const override { return m_arrowDirection; }
    void setArrowDirection(unsigned direction) override;

    static double arrowBase() { return 20; }
    static double arrowHeight() { return 15; }
    static QMarginsF contentViewInsets() { return QMarginsF(10, 10, 10, 10); }

    void drawRect(QPainter &painter, const QRectF &rect) override;

    // The panel and the arrow below its bottom centre, for a view of that size.
    static QPainterPath shape(const QSizeF &size);
    static void drawShape(QPainter &painter, const QSizeF &size, const QPointF &shadowOffset, double blur);

private:
    double m_arrowOffset = 0;
    unsigned m_arrowDirection = 0;
};

// A stand-alone bubble around a content view.
class KRHintView : public platform::ui::View
{
    Q_OBJECT

public:
    explicit KRHintView(const QRectF &frame = QRectF());

    platform::ui::View *contentView() const { return m_contentView; }
    void setContentView(platform::ui::View *view);
    static QSizeF leftTopMargins() { return QSizeF(20, 20); }
    static QSizeF rightBottomMargins() { return QSizeF(20, 25); }

    void layoutSubviews() override;
    void drawRect(QPainter &painter, const QRectF &rect) override;

private:
    platform::ui::View *m_contentView = nullptr;
};
