/*
 * Shows and hides a single "Copy" button laid over the window of the target view. The target has
 * to be set first, since showing does nothing without a view in a window. A tap runs
 * performCopy(), which calls the stored action and then hides the menu.
 */
#include "MenuController.h"

#include "Button.h"
#include "Window.h"

#include "platform/NotificationCenter.h"

namespace platform::ui {

namespace {
constexpr qreal kMenuWidth = 64;
constexpr qreal kMenuHeight = 36;
} // namespace

MenuController &MenuController::shared()
{
    static MenuController controller;
    return controller;
}

void MenuController::setTargetRect(const QRectF &rect, View *view)
{
    m_targetRect = rect;
    m_targetView = view;
}

void MenuController::update()
{
    if (!m_menuView || !m_targetView)
        return;
    const QRectF target = m_targetView->convertRectToView(m_targetRect, nullptr);
    // Above the target if 40 points are free there, else below: a top of 100 gives y = 60, a top
    // of 30 gives bottom + 4.
    const qreal y = target.top() >= kMenuHeight + 4 ? target.top() - kMenuHeight - 4 : target.bottom() + 4;
    m_menuView->setFrame(QRectF(target.center().x() - kMenuWidth / 2, y, kMenuWidth, kMenuHeight));
}

void MenuController::setMenuVisible(bool visible, bool)
{
    if (visible == m_visible)
        return;
    if (visible) {
        Window *window = m_targetView ? m_targetView->window() : nullptr;
        if (!window)
            return;
        auto *button = new Button(Button::Type::Custom);
        button->setTitle(QStringLiteral("Copy"));
        button->setTitleColor(Qt::white);
        button->setBackgroundColor(QColor(34, 34, 34));
        button->setCornerRadius(6);
        button->addTarget([](Control *) { MenuController::shared().performCopy(); }, Control::TouchUpInside);
        // Set before update(), which returns early without a menu view.
        m_menuView = button;
        m_visible = true;
        window->addOverlay(button);
        update();
        return;
    }
    m_visible = false;
    if (m_menuView) {
        m_menuView->removeFromSuperview();
        // Deletion is deferred because hiding can run inside this button's own tap handler.
        m_menuView->deleteLater();
    }
    m_menuView = nullptr;
    NotificationCenter::defaultCenter().postNotificationName(MenuControllerDidHideMenuNotification, this);
}

void MenuController::performCopy()
{
    if (!m_visible)
        return;
    // The copy stays valid even if the action installs another one while it runs.
    auto action = m_copyAction;
    if (action)
        action();
    setMenuVisible(false);
}

} // namespace platform::ui
