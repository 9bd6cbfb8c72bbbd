/*
 * Keeps one flag that decides whether the no-connection alert may appear. Loading the view arms
 * it, showing the alert disarms it, and an established connection or a return to the foreground
 * arms it again. The callbacks that drive this arrive only after viewDidLoad has registered the
 * controller, and the destructor takes the registration back.
 */
#include "KRHomeScreenControllerBase.h"

#include "Sources/ui/KRAlertController.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "Spoolcraft/PrintService/core/KRPrintServicesAccountManagerBinding.h"
#include "foundation/KRGATracker.h"
#include "foundation/MPBackgroundTaskManager.h"
#include "foundation/UIApplicationAdditions.h"
#include "platform/Bundle.h"

KRHomeScreenControllerBase::KRHomeScreenControllerBase()
{
    setTitle(platform::localizedString(QStringLiteral("cNQOrvio")));
}

KRHomeScreenControllerBase::~KRHomeScreenControllerBase()
{
    // The alert stays on screen until answered; it no longer reports here.
    if (m_connectionRequiredAlertView)
        m_connectionRequiredAlertView->setDelegate(nullptr);
    // A controller whose view never loaded was never registered, so there is nothing to remove.
    if (m_observing) {
        MPNetworkTasksManager::sharedInternetTasksManager().removeDelegate(this);
        if (MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager())
            manager->removeBackgroundTask(this);
    }
}

void KRHomeScreenControllerBase::viewDidLoad()
{
    KRHomeScreenController::viewDidLoad();
    m_shouldShowNoInternetConnectionAlert = true;
    MPNetworkTasksManager::sharedInternetTasksManager().addDelegate(this);
    if (MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager())
        manager->addBackgroundTask(this);
    m_observing = true;
}

void KRHomeScreenControllerBase::viewWillAppear(bool animated)
{
    KRHomeScreenController::viewWillAppear(animated);
    KRGATracker::trackScreen(QStringLiteral("/home"));
}

void KRHomeScreenControllerBase::sendPrintersInfoToGAN()
{
    // The local pointer keeps hold of the printer while both calls below use its raw form.
    const GBPrinter::Ptr printer = GBPrintersManager::defaultManager().currentPrinter();
    UIApplicationAdditions::setupGANConnectionTypeCustomVariable();
    GBPrinter::setupGANPrintPathCustomVariables(printer.get());
    GBPrinter::setupGANPrinterCustomVariables(printer.get());
    if (const auto accounts = KRPrintServicesAccountManagerBinding::defaultManager())
        accounts->setupGANCustomVariables();
}

void KRHomeScreenControllerBase::backgroundTaskWillEnterForeground()
{
    MPNetworkTasksManager::sharedInternetTasksManager().reset();
    m_shouldShowNoInternetConnectionAlert = true;
}

void KRHomeScreenControllerBase::networkTasksManagerEstablishedConnection(MPNetworkTasksManager *)
{
    m_shouldShowNoInternetConnectionAlert = true;
}

void KRHomeScreenControllerBase::networkTasksManagerRequiresConnection(MPNetworkTasksManager *manager)
{
    // One alert at a time. The QPointer also turns null if the alert is destroyed without
    // reporting a dismissal, so a lost alert can't block later ones.
    if (m_connectionRequiredAlertView)
        return;
    // A manager that forces the request gets past a disarmed flag; a null manager counts as not
    // forcing.
    if (!m_shouldShowNoInternetConnectionAlert && !(manager && manager->forceConnectionRequired()))
        return;
    KRGATracker::trackScreen(QStringLiteral("/error-no-internet-connection"));
    // The force is used up by this one alert. A request that returned above because an alert was
    // already up leaves it set.
    if (manager)
        manager->setForceConnectionRequired(false);
    m_shouldShowNoInternetConnectionAlert = false;
    auto *alert = new KRDismissableAlertView(platform::localizedString(QStringLiteral("cNoInternetConnectionTitile")),
        platform::localizedString(QStringLiteral("cNoInternetConnectionDescription")), this,
        platform::localizedString(QStringLiteral("cDismiss")));
    // Recorded before show(), so that a dismissal would already find the alert it has to match.
    m_connectionRequiredAlertView = alert;
    alert->show();
}

void KRHomeScreenControllerBase::alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alert, int)
{
    if (alert == m_connectionRequiredAlertView)
        m_connectionRequiredAlertView = nullptr;
}
