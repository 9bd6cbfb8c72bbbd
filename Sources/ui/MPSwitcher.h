#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"

// What an on/off switch offers its users, drawn or the system's.
class MPSwitcherProtocol
{
public:
    virtual ~MPSwitcherProtocol() = default;
    virtual void setOn(bool on, bool animated) = 0;
    virtual void setOn(bool on) = 0;
    virtual bool isOn() const = 0;
};

namespace platform::ui {
class PanGestureRecognizer;
class TapGestureRecognizer;
} // namespace platform::ui

// An on/off switch drawn from the application's images: a thumb the user drags or taps. Value
// changes are sent when an animated change ends.
class MPSwitcher : public platform::ui::Control, public MPSwitcherProtocol, private platform::ui::GestureRecognizerDelegate
{
    Q_OBJECT
public:
    static constexpr double AnimationDuration = 0.2;

    // Sized by the on-state image; follows the application into the background.
    MPSwitcher();
    ~MPSwitcher() override;

    bool isTurnedOn() const { return m_turnedOn; }
    bool isOn() const override { return m_turnedOn; }
    // Without animation and without actions; nothing when the state is the same.
    void setOn(bool on) override;
    // Animated changes run (and send their action) even when the state is the same.
    void setOn(bool on, bool animated) override;

    platform::ui::View *mainView() const { return m_mainView; }
    platform::ui::ImageView *onImage() const { return m_onImage; }
    platform::ui::ImageView *offImage() const { return m_offImage; }
    QPointF centerONState() const { return m_centerONState; }
    QPointF centerOFFState() const { return m_centerOFFState; }
    platform::ui::PanGestureRecognizer *panGestureRecognizer() const { return m_pan; }
    platform::ui::TapGestureRecognizer *tapGestureRecognizer() const { return m_tap; }

    void layoutSubviews() override;

private:
    void setup();
    void animateToState(bool on);
    void handlePan(platform::ui::GestureRecognizer *recognizer);
    void handleTap(platform::ui::GestureRecognizer *recognizer);
    std::optional<bool> gestureRecognizerShouldBegin(platform::ui::GestureRecognizer *recognizer) override;

    bool m_turnedOn = false;
    platform::ui::View *m_maskView = nullptr;
    platform::ui::View *m_mainView = nullptr;
    platform::ui::ImageView *m_onImage = nullptr;
    platform::ui::ImageView *m_offImage = nullptr;
    platform::ui::ImageView *m_thumb = nullptr;
    QPointF m_centerONState;
    QPointF m_centerOFFState;
    platform::ui::PanGestureRecognizer *m_pan = nullptr;
    platform::ui::TapGestureRecognizer *m_tap = nullptr;
    QMetaObject::Connection m_backgroundConnection;
};
