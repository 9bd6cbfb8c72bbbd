#pragma once

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <functional>

namespace platform::ui {

class Button;
class View;

inline const QString MenuControllerDidHideMenuNotification = QStringLiteral("UIMenuControllerDidHideMenuNotification");

// The shared edit menu: one "Copy" command shown as a small bubble above a rectangle of a view,
// laid over the view's window. Hiding it posts MenuControllerDidHideMenuNotification.
class MenuController
{
public:
    static MenuController &shared();

    void setTargetRect(const QRectF &rect, View *view);
    // What the Copy command does while the menu is shown.
    void setCopyAction(std::function<void()> action) { m_copyAction = std::move(action); }
    bool isMenuVisible() const { return m_visible; }
    void setMenuVisible(bool visible, bool animated = false);
    // Places the bubble again for the current target.
    void update();
    // Runs the Copy command as a tap on it would.
    void performCopy();

    View *menuView() const { return m_menuView; }

private:
    MenuController() = default;

    QPointer<View> m_targetView;
    QRectF m_targetRect;
    QPointer<View> m_menuView;
    std::function<void()> m_copyAction;
    bool m_visible = false;
};

} // namespace platform::ui
