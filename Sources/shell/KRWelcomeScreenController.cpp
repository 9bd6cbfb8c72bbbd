#include "KRWelcomeScreenController.h"

#include "KRiPadWelcomeScreenController.h"
#include "KRiPhoneWelcomeScreenController.h"
#include "MPUIBuilder.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

bool KRWelcomeScreenController::skipWelcomeScreen()
{
    return platform::UserDefaults::standard().boolForKey(QString::fromLatin1(SkipWelcomeScreensKey));
}

void KRWelcomeScreenController::setSkipWelcomeScreen(bool skip)
{
    auto &defaults = platform::UserDefaults::standard();
    const bool ended = skip && !skipWelcomeScreen();
    defaults.setBool(skip, QString::fromLatin1(SkipWelcomeScreensKey));
    defaults.synchronize();
    if (ended)
        platform::NotificationCenter::defaultCenter().postNotificationName(WelcomeScreensDidEndNotification, nullptr);
}

std::shared_ptr<KRWelcomeScreenController> KRWelcomeScreenController::welcomeScreenController()
{
    if (MPUIBuilder::isTablet())
        return std::make_shared<KRiPadWelcomeScreenController>();
    return std::make_shared<KRiPhoneWelcomeScreenController>();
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
