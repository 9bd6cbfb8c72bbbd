/*
 * Puts the reset section's requests on screen. At most one activity box is held at a time: showing
 * a new one dismisses the old one first, and the destructor dismisses whatever is left, so no box
 * stays behind its owner.
 */
#include "KRResetAppDataAlertUI.h"

#include "Sources/ui/KRActivityViewController.h"
#include "Sources/ui/KRAlertController.h"

KRResetAppDataAlertUI::KRResetAppDataAlertUI(std::function<void()> reload)
    : m_reload(std::move(reload))
{ }

KRResetAppDataAlertUI::~KRResetAppDataAlertUI()
{
    dismissActivity();
}

void KRResetAppDataAlertUI::showAlert(const QString &title, const QString &message, const QString &cancelTitle,
    const QString &actionTitle, std::function<void()> action)
{
    auto alert = KRAlertController::alertControllerWithTitle(title, message, KRAlertController::AlertViewStyle);
    alert->setCancelWithTitle(cancelTitle);
    // The wrapper drops the controller argument and tests the callback, since calling an empty
    // std::function throws.
    alert->addActionWithTitle(actionTitle, [action = std::move(action)](KRAlertController *) {
        if (action)
            action();
    });
    alert->presentInViewController(nullptr, true);
}

void KRResetAppDataAlertUI::showActivity(const QString &title, const QString &message)
{
    // Must come first: replacing the pointer alone would lose the handle needed to dismiss the
    // earlier box.
    dismissActivity();
    m_activity = std::make_shared<KRActivityViewController>();
    m_activity->setTitle(title);
    m_activity->setMessage(message);
    m_activity->show();
}

void KRResetAppDataAlertUI::dismissActivity()
{
    if (m_activity)
        m_activity->dismiss();
    m_activity.reset();
}

void KRResetAppDataAlertUI::notifyDelegateNeedsReload()
{
    if (m_reload)
        m_reload();
}
