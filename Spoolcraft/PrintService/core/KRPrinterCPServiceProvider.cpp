/*
 * Runs a chain of asynchronous steps that starts in start(). The loader is asked for the cloud
 * printer ID, statusProvider() makes a service from the answer and resolves it, and the service
 * callbacks add it to the printer or report failure. Each way out passes through
 * handleDidResolveWithError(), which resets the state and takes the overlay down. m_started guards
 * the loader's answer, while the identity of m_CPPrintService guards the service's.
 */
#include "KRPrinterCPServiceProvider.h"

#include "GBPrinterKinds.h"
#include "KRFavoritesPrinterManager.h"

#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"

namespace {
QString text(const char *key)
{
    return platform::Bundle::main().localizedString(QString::fromLatin1(key), QString());
}
} // namespace

std::shared_ptr<KRPrinterCPServiceProvider> KRPrinterCPServiceProvider::providerWithPrinter(
    const GBPrinter::Ptr &printer, KRFavoritesPrinterManager *favorites)
{
    return std::make_shared<KRPrinterCPServiceProvider>(printer, favorites);
}

KRPrinterCPServiceProvider::KRPrinterCPServiceProvider(
    const GBPrinter::Ptr &printer, KRFavoritesPrinterManager *favorites)
    : m_printer(printer)
    , m_favorites(favorites)
{
    const auto &make = KRPrinterCPServiceProviderBindings::shared().statusProviderForPrinter;
    // Without a hook, a printer or a raster service the loader stays null, and start() then fails
    // at once unless the printer already has an available cloud service.
    if (make && printer)
        m_infoLoader = make(printer);
    if (m_infoLoader)
        m_infoLoader->setDelegate(this);
}

KRPrinterCPServiceProvider::~KRPrinterCPServiceProvider()
{
    // The loader and the service hold a plain pointer to this object, and the loader may outlive
    // it through infoLoader(), so both are detached here.
    if (m_infoLoader) {
        m_infoLoader->cancelObtainingValues();
        m_infoLoader->setDelegate(nullptr);
    }
    if (m_CPPrintService)
        m_CPPrintService->removeDelegate(this);
    if (m_activityViewController)
        m_activityViewController->dismiss();
}

KRFavoritesPrinterManager *KRPrinterCPServiceProvider::favorites() const
{
    return m_favorites ? m_favorites : &KRFavoritesPrinterManager::sharedFavoritesPrinterManager();
}

void KRPrinterCPServiceProvider::start()
{
    if (m_started || !m_printer)
        return;
    // A printer that already has an available cloud service needs no work and ends as a success
    // without an alert. One whose cloud service is unavailable goes on and asks for the ID.
    if (GBPrinterKinds::isCloudPrintPrinter(*m_printer)) {
        const auto service = GBPrinterKinds::cloudPrintService(*m_printer);
        if (service && service->isAvailable()) {
            handleDidResolveWithError(nullptr);
            return;
        }
    }
    // Without a raster print service there is nobody to ask for the ID; waiting would keep the
    // overlay up for good.
    if (!m_infoLoader) {
        finishWithFailure();
        return;
    }
    showActivityWithMessage(text("cVerifying"));
    KRGATracker::trackScreen(QStringLiteral("/printers/verifying-orvioer"));
    // Set before the request, because statusProvider() ignores answers while m_started is false,
    // even one given from within the call.
    m_started = true;
    obtainOrvioerID();
}

void KRPrinterCPServiceProvider::stop()
{
    if (m_infoLoader)
        m_infoLoader->cancelObtainingValues();
    // Letting go of the service first makes a late resolve answer fail the identity check. The
    // null error that follows closes the overlay without an alert.
    setCPPrintService(nullptr);
    handleDidResolveWithError(nullptr);
}

void KRPrinterCPServiceProvider::obtainOrvioerID()
{
    if (m_infoLoader)
        m_infoLoader->obtainOrvioerID();
}

void KRPrinterCPServiceProvider::statusProvider(
    GBLocalPrinterInfoLoaderBinding *, const QVariant &value, const QString &key, const platform::ErrorPtr &)
{
    // Answers under other keys, and those that come after the run has ended, are ignored.
    if (key != GBLocalPrinterInfoLoaderBinding::StatusProviderOrvioerIDKey || !m_started)
        return;
    const QString printerID = value.toString();
    const auto &make = KRPrinterCPServiceProviderBindings::shared().makeCloudPrintService;
    // The loader's error is not looked at: a failed request carries no value, which gives an empty
    // ID and so the same failure as a missing hook.
    GBPrintService::Ptr service = printerID.isEmpty() || !make ? nullptr : make(printerID, true);
    if (!service) {
        finishWithFailure();
        return;
    }
    showActivityWithMessage(text("cAddingAsorvioer"));
    KRGATracker::trackScreen(QStringLiteral("/printers/adding-as-orvioer"));
    // Registers as delegate before resolve(), so that no answer can be missed.
    setCPPrintService(service);
    service->resolve();
}

void KRPrinterCPServiceProvider::setCPPrintService(const GBPrintService::Ptr &service)
{
    // Setting the same service again must not register the delegate a second time.
    if (m_CPPrintService == service)
        return;
    if (m_CPPrintService)
        m_CPPrintService->removeDelegate(this);
    m_CPPrintService = service;
    if (m_CPPrintService)
        m_CPPrintService->addDelegate(this);
}

void KRPrinterCPServiceProvider::serviceDidResolveAttributes(MPService *service)
{
    // Only the current service counts; an answer from one replaced or released in the meantime is
    // dropped.
    if (!m_CPPrintService || service != m_CPPrintService.get())
        return;
    // A service that belongs to another printer extends nothing: not a success.
    if (!m_printer->addPrintService(m_CPPrintService)) {
        finishWithFailure();
        return;
    }
    // Reached only after the printer has accepted the service, so a failed attempt adds no
    // favourite.
    favorites()->addPrinter(m_printer);
    handleDidResolveWithError(nullptr);
}

void KRPrinterCPServiceProvider::serviceDidNotResolve(MPService *service, const platform::ErrorPtr &error)
{
    if (!m_CPPrintService || service != m_CPPrintService.get())
        return;
    // A null error means success to handleDidResolveWithError(), so a failure that comes without
    // one gets a generic error with code -1.
    handleDidResolveWithError(error ? error : std::make_shared<platform::Error>(ErrorDomain, -1));
}

void KRPrinterCPServiceProvider::finishWithFailure()
{
    handleDidResolveWithError(std::make_shared<platform::Error>(ErrorDomain, -1));
}

void KRPrinterCPServiceProvider::handleDidResolveWithError(const platform::ErrorPtr &error)
{
    // Cleared on success and failure alike, so that start() can run again.
    m_started = false;
    if (m_activityViewController) {
        m_activityViewController->dismiss();
        m_activityViewController.reset();
    }
    if (!error)
        return;
    if (const auto &alert = KRPrinterCPServiceProviderBindings::shared().showDismissableAlert)
        alert(text("cOops"), text("cThisPrinterIsNotSubscribed"), text("cDismiss"));
    KRGATracker::trackScreen(QStringLiteral("/printers/error-orvioer-not-subscribed"));
}

void KRPrinterCPServiceProvider::showActivityWithMessage(const QString &message)
{
    // Each step shows a fresh overlay; the previous one is dismissed first so that two never stack
    // up.
    if (m_activityViewController) {
        m_activityViewController->dismiss();
        m_activityViewController.reset();
    }
    const auto &make = KRPrinterCPServiceProviderBindings::shared().makeActivityViewController;
    m_activityViewController = make ? make() : nullptr;
    if (!m_activityViewController)
        return;
    m_activityViewController->setMessage(message);
    m_activityViewController->setProcessing(true);
    m_activityViewController->show();
}
