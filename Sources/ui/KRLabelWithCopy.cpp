/*
 * Lets a tap on a label copy its text through the shared menu. The first tap highlights the label,
 * installs its copy action, shows the menu and listens for its hiding. Copying, a second tap or
 * the menu's hiding all end in resignFirstResponder, which undoes the highlight and the listening.
 */
#include "KRLabelWithCopy.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/MenuController.h"

#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

using platform::ui::MenuController;

KRLabelWithCopy::KRLabelWithCopy(const QRectF &frame)
    : Label(frame)
{
    setUserInteractionEnabled(true);
}

// The copy action sits in a shared controller, so it is cleared only while this label is first
// responder; otherwise it could be another label's.
KRLabelWithCopy::~KRLabelWithCopy()
{
    unsubscribeFromMenuNotifications();
    if (m_firstResponder)
        MenuController::shared().setCopyAction({});
}

bool KRLabelWithCopy::becomeFirstResponder()
{
    m_firstResponder = true;
    setHighlighted(true);
    return true;
}

bool KRLabelWithCopy::resignFirstResponder()
{
    // Makes repeated calls do nothing, since several paths lead here.
    if (!m_firstResponder)
        return true;
    m_firstResponder = false;
    setHighlighted(false);
    unsubscribeFromMenuNotifications();
    return true;
}

void KRLabelWithCopy::copy()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text());
    resignFirstResponder();
}

void KRLabelWithCopy::touchesEnded(const platform::ui::Touch &)
{
    MenuController &menu = MenuController::shared();
    if (m_firstResponder) {
        // Resign first, so that the menu's hiding finds nothing left to do.
        resignFirstResponder();
        menu.setMenuVisible(false, true);
        menu.update();
        return;
    }
    becomeFirstResponder();
    QPointer<KRLabelWithCopy> guard(this);
    // The pointer turns null when the label is destroyed, so an action the menu still holds then
    // does nothing.
    menu.setCopyAction([guard] {
        if (guard)
            guard->copy();
    });
    menu.setTargetRect(bounds(), this);
    menu.setMenuVisible(true, true);
    subscribeForMenuNotifications();
}

void KRLabelWithCopy::subscribeForMenuNotifications()
{
    // Dropping any earlier registration first keeps one hiding from being reported twice.
    unsubscribeFromMenuNotifications();
    QPointer<KRLabelWithCopy> guard(this);
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::ui::MenuControllerDidHideMenuNotification, [guard](const platform::Notification &) {
            if (guard)
                guard->menuDidHide();
        });
}

void KRLabelWithCopy::unsubscribeFromMenuNotifications()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void KRLabelWithCopy::menuDidHide()
{
    resignFirstResponder();
}
