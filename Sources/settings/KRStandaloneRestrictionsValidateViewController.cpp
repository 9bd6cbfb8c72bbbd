/*
 * Hosts a PIN entry that is presented when the view is about to appear and dismissed once the view
 * has gone, so each appearance presents it again. The entry reports to the delegate set by the
 * host, and this screen doesn't step in between.
 */
#include "KRStandaloneRestrictionsValidateViewController.h"

#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"

KRStandaloneRestrictionsValidateViewController::KRStandaloneRestrictionsValidateViewController()
{
    setTitle(platform::localizedString(QStringLiteral("cParentalControl")));
}

KRRestrictionsValidatePinViewController *KRStandaloneRestrictionsValidateViewController::validatePinViewController()
{
    // Also reached through setDelegate(), so the host can set the delegate before the screen is
    // shown.
    if (!m_validatePinViewController) {
        m_validatePinViewController = std::make_shared<KRRestrictionsValidatePinViewController>();
        m_validatePinViewController->setTranslucent(false);
        m_validatePinViewController->setAnimation(KRPinViewController::AnimationNone);
    }
    return m_validatePinViewController.get();
}

void KRStandaloneRestrictionsValidateViewController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    validatePinViewController()->presentInViewController(this, false);
    KRGATracker::trackScreen(QStringLiteral("/web/password"));
}

void KRStandaloneRestrictionsValidateViewController::viewDidDisappear(bool animated)
{
    validatePinViewController()->dismissAnimated(false);
    KRViewController::viewDidDisappear(animated);
}
