/*
 * Checks whether a printer is busy, in working order and loaded with the chosen paper, and reports
 * each finding to one completion handler. A run queues the wanted checks and takes them one at a
 * time; each ends in didFinishCheckingWithResult, which calls the handler and then starts the next
 * check or ends the run. Answers from SNMP and from the status loaders arrive through delegate
 * callbacks, and m_started decides whether a late one still counts. Loaders are made on first use
 * and kept by key, so they serve later runs as well.
 */
#include "KRPrinterStateCheckingManager.h"

#include "GBLocalPrinterInfoLoader.h"
#include "GBLocalSuppliesStateLoader.h"
#include "GBNDXTrayStateLoader.h"
#include "GBSNMPRequest.h"
#include "GBSNMPResponce.h"
#include "GBSuppliesState.h"
#include "GBSupplyLevelInfo.h"
#include "GBTrayInfo.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/NSStringModelNameExtension.h"
#include "platform/Bundle.h"
#include "platform/RunLoop.h"

namespace {

// Function-local, so it is built on first use and does not depend on the start-up order of other
// statics. All managers in the process share it.
KRPrinterStateCheckingManager::StatusProviderFactory &providerFactory()
{
    static KRPrinterStateCheckingManager::StatusProviderFactory factory;
    return factory;
}

std::shared_ptr<GBStatusProvider> printersOwnProvider(const GBPrinter &printer, const QString &key)
{
    if (key == GBStatusProviderKey::PrinterStatus)
        return GBStatusLoaderBase::statusProviderForPrinter<GBLocalPrinterInfoLoader>(printer);
    if (key == GBStatusProviderKey::SuppliesState)
        return GBStatusLoaderBase::statusProviderForPrinter<GBLocalSuppliesStateLoader>(printer);
    if (key == GBStatusProviderKey::TrayState) {
        auto loader = GBStatusLoaderBase::statusProviderForPrinter<GBNDXTrayStateLoader>(printer);
        // The maker's laser printers number their trays their own way: without the model, their
        // bypass tray is taken for the main tray.
        if (loader)
            loader->setPrinterModelName(printer.makeAndModelName());
        return loader;
    }
    // No loader for an unknown key. Callers have to handle null: the status and settings checks
    // turn it into ErrorLoaderFailed.
    return nullptr;
}

// A dictionary without ResultKey means that the check reached no verdict; such results go out
// together with an error. With a description key, the text is localized here, so the handler gets
// words ready to show.
QVariantMap resultDictionary(quint64 option, std::optional<qint64> result = std::nullopt, const QString &descriptionKey = {})
{
    QVariantMap dictionary { { KRPrinterStateCheckingManager::CheckingOptionKey, option } };
    if (result)
        dictionary.insert(KRPrinterStateCheckingManager::ResultKey, *result);
    if (!descriptionKey.isEmpty())
        dictionary.insert(KRPrinterStateCheckingManager::DescriptionKey, platform::localizedString(descriptionKey));
    return dictionary;
}

// A paper as the user knows it: its size and, when it names one, its media ("4x6 in Photo Paper").
QString readablePaper(const GBPrintInfo &printInfo, const QString &paperName, const QString &mediaType)
{
    QStringList words;
    if (!paperName.isEmpty() && paperName != QLatin1String("unknown"))
        words << platform::localizedString(paperName);
    const auto values = printInfo.localizedSettingValues();
    // Each step of this chain gives an empty value when the one before found nothing, so an
    // unknown media type ends as an empty string without further tests.
    const QString media = values ? values->value(GBPrintInfo::MediaKey).toMap().value(mediaType).toString() : QString();
    if (!media.isEmpty())
        words << media;
    return words.join(QLatin1Char(' '));
}

// The cause is added only when there is one, so a reader can take the presence of the key as a
// sign that a lower layer failed.
platform::ErrorPtr managerError(qint64 code, const platform::ErrorPtr &underlying = nullptr)
{
    QVariantMap info;
    if (underlying)
        info.insert(platform::Error::UnderlyingErrorKey, QVariant::fromValue(underlying));
    return std::make_shared<platform::Error>(KRPrinterStateCheckingManager::ErrorDomain, code, info);
}

} // namespace

std::shared_ptr<KRPrinterStateCheckingManager> KRPrinterStateCheckingManager::printerStateCheckingManagerWithPrinter(
    const std::shared_ptr<GBPrinter> &printer)
{
    return std::make_shared<KRPrinterStateCheckingManager>(printer);
}

KRPrinterStateCheckingManager::KRPrinterStateCheckingManager(const std::shared_ptr<GBPrinter> &printer) : m_printer(printer)
{
}

KRPrinterStateCheckingManager::~KRPrinterStateCheckingManager()
{
    cancelPrinterStateChecking();
    // The loaders hold a plain pointer to this manager and are shared, so one may live on after
    // it. Clearing the delegate keeps a late answer from reaching a destroyed object.
    for (const auto &loader : std::as_const(m_loaders))
        loader->setDelegate(nullptr);
    // Needed although cancelling removes requests too, because cancelPrinterStateChecking returns
    // early when no run is active.
    if (m_SNMPService)
        m_SNMPService->removeRequestsWithDelegate(this);
}

void KRPrinterStateCheckingManager::setStatusProviderFactory(StatusProviderFactory factory)
{
    // Applies to loaders not yet made; those already in a manager's m_loaders stay. An empty
    // function brings back the printer's own providers.
    providerFactory() = std::move(factory);
}

QList<KRIPAddressPtr> KRPrinterStateCheckingManager::IPAddresses() const
{
    return m_dataSource ? m_dataSource->IPAddresses().value_or(QList<KRIPAddressPtr>()) : QList<KRIPAddressPtr>();
}

std::shared_ptr<GBPrintInfo> KRPrinterStateCheckingManager::printInfo() const
{
    return m_dataSource ? m_dataSource->printInfo() : nullptr;
}

void KRPrinterStateCheckingManager::checkPrinterStateWithOptions(quint64 options, CompletionHandler completionHandler)
{
    if (m_started) {
        // Answered rather than dropped, so the caller is never left waiting.
        if (completionHandler) {
            // The handler expects a place to write its wish to go on, but nothing reads it here,
            // as the run in progress is not affected.
            bool goOn = true;
            completionHandler(QVariantMap(), managerError(ErrorAlreadyChecking), false, &goOn);
        }
        return;
    }
    // Must be set before the first check starts: a check may report at once, and
    // didFinishCheckingWithResult drops results while no run is active.
    m_started = true;
    m_completionHandler = std::move(completionHandler);
    m_checkingInvocationsQueue.clear();
    // The order is fixed here, whatever the order of the bits. With the status and settings
    // options set, for example, the queue holds those two, status first.
    for (quint64 option : { CheckingOptionPrinterBusy, CheckingOptionPrinterStatus, CheckingOptionSettings }) {
        if (options & option)
            m_checkingInvocationsQueue.append(option);
    }
    processNextInvocation();
}

void KRPrinterStateCheckingManager::processNextInvocation()
{
    // The handler is not called again at the end. It learned from its last call, where the flag
    // for further checks was false, that nothing more would come.
    if (m_checkingInvocationsQueue.isEmpty()) {
        finishPrinterStateChecking();
        return;
    }
    // The option leaves the queue before its check runs, so while a result is being reported the
    // queue holds just the checks still to come.
    switch (m_checkingInvocationsQueue.takeFirst()) {
    case CheckingOptionPrinterBusy:
        checkCorinState();
        break;
    case CheckingOptionPrinterStatus:
        checkPrinterStatus();
        break;
    default:
        validateSettings();
        break;
    }
}

void KRPrinterStateCheckingManager::finishPrinterStateChecking()
{
    m_started = false;
    m_checkingInvocationsQueue.clear();
    // Lets go of whatever the handler had captured, so a finished run does not keep the caller's
    // objects alive.
    m_completionHandler = nullptr;
}

void KRPrinterStateCheckingManager::didFinishCheckingWithResult(const QVariantMap &result, const platform::ErrorPtr &error)
{
    // Drops answers that arrive after the run was cancelled or has ended.
    if (!m_started)
        return;
    bool goOn = true;
    if (m_completionHandler) {
        // m_alive goes away with the manager, so the weak pointer can tell after the call whether
        // this object still exists. No member may be touched before that test.
        const std::weak_ptr<bool> alive = m_alive;
        // A copy, because the handler may cancel the run, which clears m_completionHandler while
        // the function is still running.
        const CompletionHandler handler = m_completionHandler;
        handler(result, error, !m_checkingInvocationsQueue.isEmpty(), &goOn);
        // The handler may have dropped the manager or cancelled the run.
        if (alive.expired() || !m_started)
            return;
    }
    if (goOn)
        processNextInvocation();
    else
        finishPrinterStateChecking();
}

void KRPrinterStateCheckingManager::cancelPrinterStateChecking()
{
    if (!m_started)
        return;
    for (const auto &loader : std::as_const(m_loaders))
        loader->cancelObtainingValues();
    if (m_SNMPService)
        m_SNMPService->removeRequestsWithDelegate(this);
    // With the request forgotten, an answer already on its way no longer matches in SNMPRequest or
    // SNMPRequestTimeoutDidExpire.
    m_busyRequest.reset();
    finishPrinterStateChecking();
}

std::shared_ptr<GBSNMPService> KRPrinterStateCheckingManager::SNMPService()
{
    // Fetched on first need and tied to the run loop of the thread that makes this first call.
    if (!m_SNMPService) {
        m_SNMPService = GBSNMPService::defaultService();
        m_SNMPService->scheduleInRunLoop(platform::RunLoop::current());
    }
    return m_SNMPService;
}

std::shared_ptr<GBStatusProvider> KRPrinterStateCheckingManager::providerForKey(const QString &key)
{
    if (auto loader = m_loaders.value(key))
        return loader;
    if (!m_printer)
        return nullptr;
    // A factory that is set replaces the printer's own providers fully: if it returns null, there
    // is no second try with the built-in ones.
    auto loader = providerFactory() ? providerFactory()(*m_printer, key) : printersOwnProvider(*m_printer, key);
    if (loader) {
        loader->setDelegate(this);
        // Answers are asked for on the main run loop, whichever thread started the check.
        loader->setDelegateQueue(platform::RunLoop::main());
        m_loaders.insert(key, loader);
    }
    return loader;
}

void KRPrinterStateCheckingManager::checkCorinState()
{
    // The busy check applies to certain models only, and only when the print info asks for it.
    // Otherwise the check passes without asking the printer.
    const auto info = printInfo();
    const bool applies = m_printer && NSStringModelNameExtension::isCorinDeviceModelName(m_printer->makeAndModelName())
        && info && info->checkPrinterState();
    if (applies) {
        auto service = SNMPService();
        if (auto request = service->requestForIPAddresses(IPAddresses(), CurrentJobOID)) {
            request->setDelegate(this);
            if (service->scheduleRequest(request)) {
                // Kept so that the callbacks can tell this request from others, and the method
                // returns without a result because the answer comes later.
                m_busyRequest = request;
                return;
            }
        }
    }
    // Also reached when no request could be made or scheduled: failing to ask does not hold up the
    // print.
    didFinishCheckingWithResult(resultDictionary(CheckingOptionPrinterBusy, ResultPassed), nullptr);
}

void KRPrinterStateCheckingManager::didCheckCorinState(const GBSNMPResponcePtr &response)
{
    // Cleared before reporting, because the report may start the next check or even destroy the
    // manager.
    m_busyRequest.reset();
    bool busy = false;
    if (response && response->errorStatus() == 0) {
        bool ok = false;
        const qint64 value = response->value().toLongLong(&ok);
        // A printer that does not answer with a number is not called busy.
        busy = ok && qint32(value) != -1;
    }
    didFinishCheckingWithResult(busy ? resultDictionary(CheckingOptionPrinterBusy, ResultPrinterBusy, QStringLiteral("cThisPrinterIsBusy"))
                                     : resultDictionary(CheckingOptionPrinterBusy, ResultPassed),
        nullptr);
}

void KRPrinterStateCheckingManager::SNMPRequest(const std::shared_ptr<GBSNMPRequestBase> &request, const GBSNMPResponcePtr &responce)
{
    if (request == m_busyRequest)
        didCheckCorinState(responce);
}

void KRPrinterStateCheckingManager::SNMPRequestTimeoutDidExpire(const std::shared_ptr<GBSNMPRequestBase> &request)
{
    // A timeout is handled like a missing answer, so a printer that stays silent passes this
    // check.
    if (request == m_busyRequest)
        didCheckCorinState(nullptr);
}

void KRPrinterStateCheckingManager::checkPrinterStatus()
{
    if (auto loader = providerForKey(GBStatusProviderKey::PrinterStatus)) {
        loader->obtainStatusValueForKey(GBStatusProviderKey::PrinterStatus);
        return;
    }
    didFinishCheckingWithResult(resultDictionary(CheckingOptionPrinterStatus), managerError(ErrorLoaderFailed));
}

void KRPrinterStateCheckingManager::validateSettings()
{
    // Without a printer, or with one that cannot report mismatches, there is nothing to compare,
    // and the settings pass.
    if (!m_printer || !m_printer->isMediaMismatchSupported()) {
        didFinishCheckingWithResult(resultDictionary(CheckingOptionSettings, ResultPassed), nullptr);
        return;
    }
    if (auto loader = providerForKey(GBStatusProviderKey::TrayState)) {
        loader->obtainStatusValueForKey(GBStatusProviderKey::TrayState);
        return;
    }
    didFinishCheckingWithResult(resultDictionary(CheckingOptionSettings), managerError(ErrorLoaderFailed));
}

QVariantMap KRPrinterStateCheckingManager::validateSettingsWithTrayState(const GBTrayState &trayState, GBPrintInfo &printInfo)
{
    // Starts with all trays. A chosen tray narrows the list to itself, but if the printer does not
    // report that tray, all of them stay in.
    QList<GBTrayInfoPtr> candidates = trayState.trayInfos();
    const QString selectedTray = printInfo.selectedPaperTray();
    if (selectedTray != QLatin1String("automatic")) {
        for (const auto &tray : trayState.trayInfos()) {
            if (tray && tray->paperTray() == selectedTray) {
                candidates = { tray };
                break;
            }
        }
    }
    const QString mediaType = printInfo.mediaType();
    const auto option = printInfo.paperOption();
    // A print set up without the settings screens (again from the history, by a tool) may name
    // only its paper.
    const auto paper = printInfo.paper();
    const QString paperName = option ? option->name() : paper ? paper->name() : QString();
    bool typeMismatch = false;
    // With no trays reported there is nothing to hold against the choice, so it counts as fitting.
    bool fits = candidates.isEmpty();
    for (const auto &tray : std::as_const(candidates)) {
        if (!tray)
            continue;
        // A tray set to "automatic" takes any media type. For others the type is compared first,
        // and a tray that fails here is not looked at for size.
        if (tray->mediaType() != QLatin1String("automatic") && tray->mediaType() != mediaType) {
            typeMismatch = true;
            continue;
        }
        // A tray of unknown paper gets the benefit of the doubt. A tray with "4x6" also fits the
        // choice "4x6-borderless", as the sheet is the same; the match does not work the other way
        // round.
        const QString trayPaper = tray->paperOptionName();
        if (trayPaper == QLatin1String("unknown") || trayPaper == paperName
            || trayPaper + QStringLiteral("-borderless") == paperName) {
            fits = true;
            break;
        }
    }
    if (fits)
        return resultDictionary(CheckingOptionSettings, ResultPassed);
    // One tray with the wrong type is enough for the type message, even when another tray failed
    // on size.
    QVariantMap result = resultDictionary(CheckingOptionSettings, ResultPaperNotLoaded,
        typeMismatch ? QStringLiteral("cPaperTypeMismatchDescription") : QStringLiteral("cPaperSizeMismatchDescription"));
    // Name both papers, so the user knows what to load or to choose: the first tray that tells
    // its paper, against the choice.
    QString loaded;
    for (const auto &tray : std::as_const(candidates)) {
        // The assignment inside the condition is meant: the loop stops at the first tray with a
        // readable name and leaves that name in loaded.
        if (tray && (loaded = readablePaper(printInfo, tray->paperOptionName(), tray->mediaType())).size())
            break;
    }
    const QString chosen = readablePaper(printInfo, paperName, mediaType);
    // The sentence names both papers, so it is left out when either is unknown. The two-argument
    // arg() fills both places in one pass, so a percent sign in a paper name is not taken for a
    // place marker.
    if (!loaded.isEmpty() && !chosen.isEmpty()) {
        result.insert(PapersDescriptionKey,
            platform::localizedString(QStringLiteral("cPaperMismatchLoadedAndChosen")).arg(loaded, chosen));
    }
    return result;
}

void KRPrinterStateCheckingManager::statusProvider(
    GBStatusProvider *, const QVariant &value, const QString &key, const platform::ErrorPtr &error)
{
    const bool known = key == GBStatusProviderKey::PrinterStatus || key == GBStatusProviderKey::SuppliesState
        || key == GBStatusProviderKey::TrayState;
    if (!known || !m_started)
        return;
    if (error) {
        // Both codes mean that the printer could not be asked, which the user can tell from a
        // loader that failed. The original error goes along as the underlying one.
        const bool unreachable = error->code() == GBStatusProviderErrorTimeout || error->code() == GBStatusProviderErrorNotScheduled;
        // An error from the supplies loader is reported under the printer status option, because
        // asking for supplies is a second step of that check.
        didFinishCheckingWithResult(
            resultDictionary(key == GBStatusProviderKey::TrayState ? CheckingOptionSettings : CheckingOptionPrinterStatus),
            managerError(unreachable ? ErrorUnreachable : ErrorLoaderFailed, error));
        return;
    }
    if (key == GBStatusProviderKey::PrinterStatus) {
        switch (value.toLongLong()) {
        case GBPrinterStatusReady:
        case GBPrinterStatusTesting:
            didFinishCheckingWithResult(resultDictionary(CheckingOptionPrinterStatus, ResultPassed), nullptr);
            return;
        case GBPrinterStatusDoorOpen:
            didFinishCheckingWithResult(
                resultDictionary(CheckingOptionPrinterStatus, ResultRecoverableProblem, QStringLiteral("cPrintJobErrorPrinterDoorOpened")), nullptr);
            return;
        case GBPrinterStatusJammed:
            didFinishCheckingWithResult(
                resultDictionary(CheckingOptionPrinterStatus, ResultPrinterProblem, QStringLiteral("cPrintJobErrorPrinterJammed")), nullptr);
            return;
        case GBPrinterStatusCartridgeProblem:
            // The status alone does not say whether ink or toner is the trouble, so the supplies
            // are asked first. No result goes out yet, which keeps it at one report per check.
            if (auto supplies = providerForKey(GBStatusProviderKey::SuppliesState)) {
                supplies->obtainStatusValueForKey(GBStatusProviderKey::SuppliesState);
                return;
            }
            didFinishCheckingWithResult(
                resultDictionary(CheckingOptionPrinterStatus, ResultPrinterProblem, QStringLiteral("cPrintJobErrorPrinterOutOfInk")), nullptr);
            return;
        case GBPrinterStatusPaperProblem:
            didFinishCheckingWithResult(
                resultDictionary(CheckingOptionPrinterStatus, ResultRecoverableProblem, QStringLiteral("cPrintJobErrorOutOfPaper")), nullptr);
            return;
        case GBPrinterStatusCartridgeMissing:
            didFinishCheckingWithResult(
                resultDictionary(CheckingOptionPrinterStatus, ResultPrinterProblem, QStringLiteral("cWeDetectInkMissingCartridge")), nullptr);
            return;
        // A status not listed above is reported as unknown and not as a problem, leaving the
        // decision to the handler.
        default:
            didFinishCheckingWithResult(resultDictionary(CheckingOptionPrinterStatus, ResultUnknownState), nullptr);
            return;
        }
    }
    if (key == GBStatusProviderKey::SuppliesState) {
        const auto state = value.value<GBSuppliesStatePtr>();
        // The last supply entry decides between the toner and the ink text. The tests before it
        // keep last() from being called on an empty list, and a missing state falls back to ink.
        const bool toner = state && !state->levelsInfo().isEmpty() && state->levelsInfo().last()->isToner();
        didFinishCheckingWithResult(resultDictionary(CheckingOptionPrinterStatus, ResultPrinterProblem,
                                        toner ? QStringLiteral("cPrintJobErrorPrinterOutOfToner") : QStringLiteral("cPrintJobErrorPrinterOutOfInk")),
            nullptr);
        return;
    }
    // Only the tray key can get this far, as the other two have returned above.
    const auto trays = value.value<GBTrayStatePtr>();
    const auto info = printInfo();
    // Without tray data or print info there is nothing to compare, so the settings pass instead of
    // stopping the print.
    if (!trays || !info) {
        didFinishCheckingWithResult(resultDictionary(CheckingOptionSettings, ResultPassed), nullptr);
        return;
    }
    didFinishCheckingWithResult(validateSettingsWithTrayState(*trays, *info), nullptr);
}
