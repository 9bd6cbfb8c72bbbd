#pragma once

#include "platform/Scheduler.h"
#include "platform/ui/View.h"

#include <QtCore/QDateTime>
#include <QtGui/QImage>

#include <optional>

namespace platform::ui {
class ImageView;
}

// What a spinner offers, whoever draws it.
class KRActivityIndicatorViewProtocol
{
public:
    virtual ~KRActivityIndicatorViewProtocol() = default;
    virtual void startAnimating() = 0;
    virtual void stopAnimating() = 0;
    virtual bool isAnimating() const = 0;
    virtual bool hidesWhenStopped() const = 0;
    virtual void setHidesWhenStopped(bool hides) = 0;
};

// An image that turns endlessly (one turn in 2 s) while animating and in a window. Every turn
// starts at the angle the wall clock gives, so all spinners on screen turn in step.
class KRActivityIndicatorView : public platform::ui::View, public KRActivityIndicatorViewProtocol
{
    Q_OBJECT

public:
    // With the image "activity-indicator".
    KRActivityIndicatorView();
    explicit KRActivityIndicatorView(const QImage &image);
    ~KRActivityIndicatorView() override;

    void startAnimating() override;
    void stopAnimating() override;
    bool isAnimating() const override { return m_animating; }
    bool hidesWhenStopped() const override { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides) override;

    platform::ui::ImageView *imageView() const { return m_imageView; }
    QImage image() const;

    // The starting angle of a new turn: the wall clock's position in a 2-second cycle, in radians.
    static float fromValue();

    // Whether the turn is installed (only while animating inside a window).
    bool hasRotationAnimation() const { return m_rotationStart.has_value(); }
    // The image's angle now, in radians (0 without a turn).
    double rotationAngle() const;

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void layoutSubviews() override;
    void didMoveToWindow() override;

    static constexpr double TurnDuration = 2.0;

private:
    void setUp(const QImage &image);
    void installAnimation();
    void removeAnimation();
    void scheduleFrame();

    platform::ui::ImageView *m_imageView = nullptr;
    bool m_hidesWhenStopped = false;
    bool m_animating = false;
    std::optional<QDateTime> m_rotationStart;
    float m_rotationFrom = 0;
    platform::Scheduler::TimerId m_frameTimer = 0;
};
