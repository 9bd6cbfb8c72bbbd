/*
 * Polls whether the app's URL can be opened and sends an update notice when the answer changes.
 * startMonitor() records the present answer before the timer starts, so that the first tick has
 * something to compare with, and stopMonitor() ends the polling before the base class stops.
 */
#include "KRTonebridgeCrossPromoMonitor.h"

#include "platform/ui/Application.h"

KRTonebridgeCrossPromoMonitor::KRTonebridgeCrossPromoMonitor(const GBPrinter::Ptr &printer)
    : KRCrossPromoMonitorBase(printer)
{
    loadActiveCounter();
}

KRTonebridgeCrossPromoMonitor::~KRTonebridgeCrossPromoMonitor() = default;

bool KRTonebridgeCrossPromoMonitor::isTonebridgeInstalled() const
{
    return platform::ui::Application::shared().canOpenURL(ApplicationURL);
}

void KRTonebridgeCrossPromoMonitor::startMonitor()
{
    KRCrossPromoMonitorBase::startMonitor();
    m_tonebridgeInstalled = isTonebridgeInstalled();
    m_installationCheckTimer = std::make_unique<platform::Timer>(
        kInstallationCheckInterval, true, [this] { checkInstallation(); }, context());
    m_installationCheckTimer->start();
    // Requested at every start, whether or not the app is installed.
    notifyDidUpdateLater();
}

void KRTonebridgeCrossPromoMonitor::stopMonitor()
{
    if (m_installationCheckTimer)
        m_installationCheckTimer->invalidate();
    m_installationCheckTimer.reset();
    KRCrossPromoMonitorBase::stopMonitor();
}

void KRTonebridgeCrossPromoMonitor::checkInstallation()
{
    const bool installed = isTonebridgeInstalled();
    // Ticks that find no change stay silent.
    if (installed == m_tonebridgeInstalled)
        return;
    m_tonebridgeInstalled = installed;
    notifyDidUpdate();
}
