/*
 * Finds out whether the supplies promotion has a reason to be shown, in two linked requests.
 * startMonitor() asks for the subscription; the answer comes to statusProvider(), where an active
 * subscription ends the chain and anything else leads to a request for the supplies state. The
 * supplies answer is stored, a timer starts to watch for the app being installed or removed, and
 * listeners are notified. hasLowInkLevels() and hasMissingCartridge() then judge the stored state
 * without asking the printer.
 */
#include "KRVendloCrossPromoMonitor.h"

#include "GBConsumableSubscriptionInfo.h"
#include "GBLocalSuppliesStateLoader.h"
#include "GBNDXConsumableSubscriptionInfoLoader.h"
#include "GBPrinterKinds.h"
#include "platform/RunLoop.h"
#include "platform/ui/Application.h"

namespace {

// A function-local static is built on first use, so a factory can be set during static
// initialisation of another file too.
KRVendloCrossPromoMonitor::StatusProviderFactory &vendloStatusProviderFactorySlot()
{
    static KRVendloCrossPromoMonitor::StatusProviderFactory factory;
    return factory;
}

// A factory that is set takes over for both keys. Otherwise any key but the supplies state gets
// the subscription loader.
std::shared_ptr<GBStatusProvider> makeVendloStatusProvider(const GBPrinter &printer, const QString &key)
{
    if (const auto &factory = vendloStatusProviderFactorySlot())
        return factory(printer, key);
    if (key == GBStatusProviderKey::SuppliesState)
        return GBStatusLoaderBase::statusProviderForPrinter<GBLocalSuppliesStateLoader>(printer);
    return GBStatusLoaderBase::statusProviderForPrinter<GBLocalConsumableSubscriptionInfoLoader>(printer);
}

} // namespace

void KRVendloCrossPromoMonitor::setStatusProviderFactory(StatusProviderFactory factory)
{
    vendloStatusProviderFactorySlot() = std::move(factory);
}

KRVendloCrossPromoMonitor::KRVendloCrossPromoMonitor(const GBPrinter::Ptr &printer)
    : KRCrossPromoMonitorBase(printer)
{
    loadActiveCounter();
}

// The loaders are shared and may outlive the monitor, while their delegate is this object. It is
// detached before cancelling, so that cancelling cannot call back into an object being destroyed.
KRVendloCrossPromoMonitor::~KRVendloCrossPromoMonitor()
{
    for (const auto &loader : {m_suppliesLoader, m_subscriptionLoader}) {
        if (loader) {
            loader->setDelegate(nullptr);
            loader->cancelObtainingValues();
        }
    }
}

bool KRVendloCrossPromoMonitor::isActive() const
{
    return KRCrossPromoMonitorBase::isActive() && printer() && GBPrinterKinds::isWiFiPrinter(*printer());
}

bool KRVendloCrossPromoMonitor::isVendloInstalled() const
{
    return platform::ui::Application::shared().canOpenURL(ApplicationURL);
}

GBStatusProvider *KRVendloCrossPromoMonitor::suppliesLoader()
{
    // Made on first need and then kept. Without a printer, or when the factory returns null, the
    // result is null and the next call tries again.
    if (!m_suppliesLoader && printer()) {
        m_suppliesLoader = makeVendloStatusProvider(*printer(), GBStatusProviderKey::SuppliesState);
        if (m_suppliesLoader) {
            m_suppliesLoader->setDelegate(this);
            m_suppliesLoader->setDelegateQueue(platform::RunLoop::main());
        }
    }
    return m_suppliesLoader.get();
}

GBStatusProvider *KRVendloCrossPromoMonitor::subscriptionLoader()
{
    if (!m_subscriptionLoader && printer()) {
        m_subscriptionLoader = makeVendloStatusProvider(*printer(), GBStatusProviderKey::ConsumableSubscription);
        if (m_subscriptionLoader) {
            m_subscriptionLoader->setDelegate(this);
            m_subscriptionLoader->setDelegateQueue(platform::RunLoop::main());
        }
    }
    return m_subscriptionLoader.get();
}

void KRVendloCrossPromoMonitor::startMonitor()
{
    KRCrossPromoMonitorBase::startMonitor();
    // Once answered, a later start reports the stored result and sends no new request.
    if (m_suppliesAnswered) {
        notifyDidUpdate();
        return;
    }
    if (GBStatusProvider *loader = subscriptionLoader())
        loader->obtainStatusValueForKey(GBStatusProviderKey::ConsumableSubscription);
}

void KRVendloCrossPromoMonitor::stopMonitor()
{
    KRCrossPromoMonitorBase::stopMonitor();
    if (m_installationCheckTimer)
        m_installationCheckTimer->invalidate();
    m_installationCheckTimer.reset();
    // The loaders are cancelled but not released, so a later start can use them again.
    for (const auto &loader : {m_suppliesLoader, m_subscriptionLoader})
        if (loader)
            loader->cancelObtainingValues();
}

void KRVendloCrossPromoMonitor::statusProvider(
    GBStatusProvider *, const QVariant &value, const QString &key, const platform::ErrorPtr &)
{
    if (key == GBStatusProviderKey::ConsumableSubscription) {
        // A value of another type, or none after an error, converts to a null pointer. The status
        // is then empty and the chain goes on to the supplies request.
        const auto info = value.value<GBConsumableSubscriptionInfoPtr>();
        m_subscriptionStatus = info ? info->status() : QString();
        if (m_subscriptionStatus == GBConsumableSubscriptionInfo::StatusActive) {
            // With an active subscription the levels do not matter, so an older state is dropped;
            // both checks below then return false.
            m_suppliesState.reset();
            m_suppliesAnswered = true;
            notifyDidUpdate();
        } else if (GBStatusProvider *loader = suppliesLoader()) {
            loader->obtainStatusValueForKey(GBStatusProviderKey::SuppliesState);
        }
        return;
    }
    if (key != GBStatusProviderKey::SuppliesState)
        return;
    // The starting point for checkInstallation(), taken before the timer starts so that only a
    // later change notifies.
    m_vendloInstalled = isVendloInstalled();
    if (m_installationCheckTimer)
        m_installationCheckTimer->invalidate();
    m_installationCheckTimer = std::make_unique<platform::Timer>(
        kInstallationCheckInterval, true, [this] { checkInstallation(); }, context());
    m_installationCheckTimer->start();
    m_suppliesState = value.value<GBSuppliesStatePtr>();
    m_suppliesAnswered = true;
    // Comes last, so that listeners already read the new state.
    notifyDidUpdate();
}

// Remembers the last result, so an app that stays installed over several checks causes no repeated
// updates.
void KRVendloCrossPromoMonitor::checkInstallation()
{
    const bool installed = isVendloInstalled();
    if (installed == m_vendloInstalled)
        return;
    m_vendloInstalled = installed;
    notifyDidUpdate();
}

bool KRVendloCrossPromoMonitor::hasLowInkLevels() const
{
    if (m_subscriptionStatus == GBConsumableSubscriptionInfo::StatusActive)
        return false;
    // A printer that did not tell its supplies is not known to be low.
    if (!m_suppliesState)
        return false;
    const auto &levels = m_suppliesState->levelsInfo();
    // A printer that answered with an empty list counts as low, unlike one that gave no state.
    if (levels.isEmpty())
        return true;
    for (const GBSupplyLevelInfoPtr &level : levels) {
        // Skipping a full level of zero or less also keeps the division below from dividing by
        // zero.
        if (!level || level->highLevel() <= 0)
            continue;
        // Multiplied first because the division drops the fraction: 59 of 300 gives 5900 / 300 =
        // 19, which is low, while 60 of 300 gives 20, which is not.
        if (level->currentLevel() * 100 / level->highLevel() < kLowInkPercentage)
            return true;
    }
    return false;
}

bool KRVendloCrossPromoMonitor::hasMissingCartridge() const
{
    if (!m_suppliesState)
        return false;
    for (const GBSupplyLevelInfoPtr &level : m_suppliesState->levelsInfo())
        if (level && level->lifeState() == GBSupplyLevelInfo::LifeStateMissing)
            return true;
    return false;
}
