#include "KRWelcomeScreenController.h"

#include "platform/Device.h"
#include "platform/UserDefaults.h"

bool KRWelcomeScreenController::skipWelcomeScreen()
{
    return platform::UserDefaults::standard().boolForKey(QString::fromLatin1(SkipWelcomeScreensKey));
}

void KRWelcomeScreenController::setSkipWelcomeScreen(bool skip)
{
    auto &defaults = platform::UserDefaults::standard();
    defaults.setBool(skip, QString::fromLatin1(SkipWelcomeScreensKey));
    defaults.synchronize();
}

std::shared_ptr<KRWelcomeScreenController> KRWelcomeScreenController::welcomeScreenController()
{
    // Replaced by the phone and tablet flows.
    return std::make_shared<KRWelcomeScreenController>();
}

KRWelcomeScreenController::KRWelcomeScreenController() = default;
KRWelcomeScreenController::~KRWelcomeScreenController() = default;

QStringList KRWelcomeScreenController::welcomeViewControllersClasses()
{
    return {};
}

bool KRWelcomeScreenController::notifyDelegateToDismissWelcomeScreens()
{
    return m_delegate && m_delegate->dismissWelcomeScreens(this);
}
