/*
 * Keeps one process-wide record of the keyboard and announces its changes. Showing and hiding both
 * update the record before they post, so an observer that asks isVisible() or frame() from its
 * handler gets the new state. The "did" notification follows the "will" one at once: the duration
 * in the user info is a value for observers, and nothing here waits for it.
 */
#include "Keyboard.h"

#include "Application.h"
#include "Window.h"

#include "platform/Device.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QVariantMap>

namespace platform::ui {

namespace {

struct KeyboardState
{
    bool visible = false;
    QRectF frame;
};

KeyboardState &keyboardState()
{
    static KeyboardState state;
    return state;
}

void postKeyboardNotification(const QString &name, const QRectF &frame)
{
    NotificationCenter::defaultCenter().postNotificationName(name, nullptr,
        { { KeyboardFrameEndUserInfoKey, frame },
            { KeyboardAnimationDurationUserInfoKey, Keyboard::AnimationDuration } });
}

} // namespace

void Keyboard::show(qreal height)
{
    const Window *window = Application::shared().keyWindow();
    const QSizeF size = window ? window->bounds().size() : Device::current().mainScreenSize();
    auto &state = keyboardState();
    state.visible = true;
    // In a 320 x 480 window a height of 216 gives the frame (0, 264, 320, 216).
    state.frame = QRectF(0, size.height() - height, size.width(), height);
    postKeyboardNotification(KeyboardWillShowNotification, state.frame);
    postKeyboardNotification(KeyboardDidShowNotification, state.frame);
}

void Keyboard::hide()
{
    auto &state = keyboardState();
    if (!state.visible)
        return;
    state.visible = false;
    // Taken before the record is cleared, as observers are told where the keyboard ends up: one
    // keyboard height lower, so a top edge of 264 becomes 480, just below the window.
    const QRectF gone = state.frame.translated(0, state.frame.height());
    state.frame = QRectF();
    postKeyboardNotification(KeyboardWillHideNotification, gone);
    postKeyboardNotification(KeyboardDidHideNotification, gone);
}

bool Keyboard::isVisible()
{
    return keyboardState().visible;
}

QRectF Keyboard::frame()
{
    return keyboardState().frame;
}

} // namespace platform::ui
