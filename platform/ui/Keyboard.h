#pragma once

#include <QtCore/QRectF>
#include <QtCore/QString>

namespace platform::ui {

// Notifications of the on-screen keyboard, posted to the default notification centre.
inline const QString KeyboardWillShowNotification = QStringLiteral("UIKeyboardWillShowNotification");
inline const QString KeyboardDidShowNotification = QStringLiteral("UIKeyboardDidShowNotification");
inline const QString KeyboardWillHideNotification = QStringLiteral("UIKeyboardWillHideNotification");
inline const QString KeyboardDidHideNotification = QStringLiteral("UIKeyboardDidHideNotification");
// User info: the keyboard's frame once it has moved (QRectF, window coordinates) and the duration
// of its move (double, seconds).
inline const QString KeyboardFrameEndUserInfoKey = QStringLiteral("UIKeyboardFrameEndUserInfoKey");
inline const QString KeyboardAnimationDurationUserInfoKey = QStringLiteral("UIKeyboardAnimationDurationUserInfoKey");

// The keyboard frame of views that take key input themselves (a desktop has no on-screen
// keyboard): showing it announces a keyboard of the given height along the bottom of the key
// window, so that screens can place what rides on it. Main thread only.
class Keyboard
{
public:
    static constexpr double AnimationDuration = 0.25;

    // Posts will-show, then did-show (also when already shown: the frame may have changed).
    static void show(qreal height);
    // Posts will-hide, then did-hide; nothing when not shown.
    static void hide();
    static bool isVisible();
    // In key-window coordinates; empty while hidden.
    static QRectF frame();
};

} // namespace platform::ui
