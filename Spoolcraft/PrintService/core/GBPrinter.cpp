/*
 * Gathers the print services that reach one printer, picks one as current and answers questions
 * through it. Adding or removing a service runs the selection again; a changed choice clears the
 * cached capabilities, saves the state and notifies the delegates. Names and a few flags fall back
 * to the saved state. Printing asks the current service for a job and hands it to the shared
 * queue, and a job the queue does not take becomes an error. The printer is a delegate of each
 * service it holds, so every append needs a matching removal.
 */
#include "GBPrinter.h"

#include "GBPrintJobQueueBinding.h"

#include "foundation/KRGATracker.h"
#include "platform/RunLoop.h"

#include <QtCore/QUuid>

namespace {

const QString PrinterDomain = QStringLiteral("PrinterDomain");

platform::ErrorPtr printerError()
{
    return std::make_shared<platform::Error>(PrinterDomain, 0);
}

// A raster network printer, or one saved as such.
bool isWiFiPrinter(const GBPrinter &printer)
{
    if (printer.printServiceWithType(GBPrintService::TRAKPrintServiceType))
        return true;
    // The saved flag counts only when no raster service is held; an invalid value converts to
    // false.
    return GBPrinter::stateValueForKey(QStringLiteral("isWiFiPrinterNumber"), printer.savedState()).toBool();
}

bool isCloudPrintPrinter(const GBPrinter &printer)
{
    return printer.printServiceWithType(GBPrintService::GBCPPrintServiceType) != nullptr;
}

// A print location, or one saved as such.
bool isMSRPrinter(const GBPrinter &printer)
{
    if (printer.printServiceWithType(GBPrintService::MSRPrintServiceType))
        return true;
    return GBPrinter::stateValueForKey(QStringLiteral("isMSRPrinterNumber"), printer.savedState()).toBool();
}

} // namespace

// Creation

GBPrinter::Ptr GBPrinter::printerWithPrintService(const GBPrintService::Ptr &service)
{
    if (!service)
        return nullptr;
    // Shared ownership matters: registerJob and serviceDidResolveAttributes use weak_from_this,
    // which yields nothing for a printer that no shared_ptr holds.
    return std::make_shared<GBPrinter>(service);
}

GBPrinter::GBPrinter(const GBPrintService::Ptr &service)
{
    Q_ASSERT(service);
    appendService(service);
    // Assigned directly and not through setCurrentPrintService, so no capabilities are read here;
    // papers() and the other capability getters read them on demand.
    m_currentPrintService = service;
    m_serialNumber = service->serialNumber();
    // The first service's identifier becomes the printer's, and addPrintService measures later
    // services against it.
    m_identifier = service->identifier();
    setupAttributesTimestamp();
    savePrinterState();
}

GBPrinter::GBPrinter(Archived) { }

GBPrinter::~GBPrinter()
{
    // Services are shared and may outlive the printer, so they must not keep a pointer to it.
    for (const auto &service : std::as_const(m_printServices))
        service->removeDelegate(this);
}

bool GBPrinter::isEqual(const GBPrinter &other) const
{
    if (&other == this)
        return true;
    // Null identifiers match nothing, so two printers without one are equal only when they are the
    // same object.
    return !m_identifier.isNull() && !other.m_identifier.isNull() && m_identifier == other.m_identifier;
}

// Services

void GBPrinter::appendService(const GBPrintService::Ptr &service)
{
    m_printServices.append(service);
    service->addDelegate(this);
}

void GBPrinter::dropService(const GBPrintService::Ptr &service)
{
    service->removeDelegate(this);
    // Callers pass a pointer of their own, not the list's element, so the service survives the
    // removal and can still be compared afterwards.
    m_printServices.removeOne(service);
}

// Takes a service in by one of three ways. An available one replaces the held service it equals.
// Otherwise, one that a held service recognises as equal replaces that service, provided the held
// identifier matches the printer's. Failing both, it is appended if it belongs here by identifier
// or, when neither side has one, by name. A refusal returns false before anything is changed,
// saved or announced.
bool GBPrinter::addPrintService(const GBPrintService::Ptr &service)
{
    if (!service)
        return false;

    GBPrintService::Ptr equalHeld;
    for (const auto &held : std::as_const(m_printServices)) {
        // Asked of the newcomer here and of the held service further down, because isEqual depends
        // on the receiver's class: a base-class service can equal a held subclass object with the
        // same identifier and type while the reverse fails.
        if (service->isEqual(*held)) {
            equalHeld = held;
            break;
        }
    }

    if (equalHeld && service->isAvailable()) {
        // The newer, working object replaces the held one (or moves to the end if it is the same).
        dropService(equalHeld);
        // m_currentPrintService may still point to the dropped object at this point;
        // updateCurrentPrintService finds that it is no longer in the list and chooses again.
        appendService(service);
    } else {
        GBPrintService::Ptr held;
        for (const auto &candidate : std::as_const(m_printServices)) {
            if (candidate->isEqual(*service)) {
                held = candidate;
                break;
            }
        }
        if (held) {
            const QString heldIdentifier = held->identifier();
            // Two null identifiers pass; otherwise they must match. A printer known as "A1"
            // refuses when the held service now answers "B2".
            if ((!m_identifier.isNull() || !heldIdentifier.isNull()) && m_identifier != heldIdentifier)
                return false;
            if (held != service) {
                if (held == m_currentPrintService)
                    m_currentPrintService.reset();
                dropService(held);
                appendService(service);
            }
        } else {
            const QString serviceIdentifier = service->identifier();
            bool belongs = false;
            if (!serviceIdentifier.isNull() && !m_identifier.isNull())
                belongs = serviceIdentifier == m_identifier;
            else if (serviceIdentifier.isNull() && m_identifier.isNull()) {
                // With no identifier on either side the names decide, and a null printer name
                // matches nothing. An identifier on one side only leaves belongs false, so the
                // service is refused.
                const QString printerName = name();
                belongs = !printerName.isNull() && printerName == service->name();
            }
            if (!belongs)
                return false;
            appendService(service);
        }
    }

    // The choice comes first, so that the state saved and the availability announced belong to the
    // new current service. A changed choice has then already notified the delegates once, so they
    // can hear of one added service twice.
    updateCurrentPrintService();
    savePrinterState();
    notifyDidBecomeAvailable();
    return true;
}

bool GBPrinter::removePrintService(const GBPrintService::Ptr &service)
{
    if (!service)
        return false;
    GBPrintService::Ptr held;
    for (const auto &candidate : std::as_const(m_printServices)) {
        // The argument needs only to be equal, not the same object; from here on the held one is
        // told and dropped.
        if (candidate->isEqual(*service)) {
            held = candidate;
            break;
        }
    }
    // Only a service this printer holds is told, and only once; one it does not hold is none of
    // its business (whoever removed it from discovery has told it already).
    if (!held)
        return false;
    held->printServiceBecameUnavailable();

    dropService(held);
    if (held == m_currentPrintService)
        m_currentPrintService.reset();
    updateCurrentPrintService();
    notifyDidBecomeAvailable();
    return true;
}

void GBPrinter::removeAllPrintServices()
{
    const QList<GBPrintService::Ptr> services = m_printServices;
    // Unlike removePrintService, this only detaches: the services are not told that they became
    // unavailable, so their jobs are not failed from here.
    for (const auto &service : services)
        service->removeDelegate(this);
    m_printServices.clear();
    setCurrentPrintService(nullptr);
    notifyDidBecomeAvailable();
}

bool GBPrinter::containsPrintService(const GBPrintService::Ptr &service) const
{
    if (!service)
        return false;
    return std::any_of(m_printServices.cbegin(), m_printServices.cend(),
        [&](const GBPrintService::Ptr &held) { return held->isEqual(*service); });
}

GBPrintService::Ptr GBPrinter::printServiceWithType(const QString &type) const
{
    // The first available match wins at once; failing that, the last unavailable one is returned.
    // Callers that need a working service must therefore check isAvailable() themselves, as
    // updateCurrentPrintService does.
    GBPrintService::Ptr last;
    for (const auto &service : m_printServices) {
        if (service->printServiceType() != type)
            continue;
        if (service->isAvailable())
            return service;
        last = service;
    }
    return last;
}

bool GBPrinter::hasManuallyAddedServices() const
{
    return std::any_of(m_printServices.cbegin(), m_printServices.cend(),
        [](const GBPrintService::Ptr &service) { return service->isAddedManually(); });
}

bool GBPrinter::removeManuallyAddedServices()
{
    bool result = false;
    // A copy, since removePrintService takes entries out of m_printServices during the loop.
    const QList<GBPrintService::Ptr> services = m_printServices;
    for (const auto &service : services)
        if (service->isAddedManually())
            result = removePrintService(service);
    return result;
}

void GBPrinter::setCurrentPrintService(const GBPrintService::Ptr &service)
{
    // Null skips these checks and clears the choice, which is how a printer ends up without a
    // current service. Choosing the same object again does nothing, so it sends no notification.
    if (service && (!containsPrintService(service) || service == m_currentPrintService))
        return;
    m_currentPrintService = service;
    // Cleared before the read, because readDeviceCapabilities returns early while papers of the
    // previous service are cached.
    m_deviceCapabilities = {};
    readDeviceCapabilities();
    savePrinterState();
    notifyDidBecomeAvailable();
}

// Keeps the current service if it has the default type, is available and is still held. Otherwise
// it takes an available service of the default type, then the first available one of another type.
// With none available it settles for an unavailable one of the default type, else the last in the
// list, or null for an empty list. For example, with the default type unavailable and a cloud
// service available, the cloud service becomes current.
void GBPrinter::updateCurrentPrintService()
{
    const QString preferred = defaultServiceType();
    if (m_currentPrintService && m_currentPrintService->printServiceType() == preferred
        && m_currentPrintService->isAvailable() && m_printServices.contains(m_currentPrintService)) {
        // The service stays, but its papers may have been unknown at the last read, so this gives
        // them another chance.
        readDeviceCapabilities();
        return;
    }
    const GBPrintService::Ptr preferredService = printServiceWithType(preferred);
    if (preferredService && preferredService->isAvailable()) {
        setCurrentPrintService(preferredService);
        return;
    }
    for (const auto &service : std::as_const(m_printServices)) {
        if (service->isAvailable()) {
            setCurrentPrintService(service);
            return;
        }
    }
    if (preferredService)
        setCurrentPrintService(preferredService);
    else
        setCurrentPrintService(m_printServices.isEmpty() ? nullptr : m_printServices.last());
}

void GBPrinter::notifyDidBecomeAvailable()
{
    // Renewed before the delegates are called, so that one reading the timestamp in its callback
    // finds the new value.
    setupAttributesTimestamp();
    const bool available = isAvailable();
    m_delegatesHolder.makeDelegatesPerform(&GBPrinterDelegate::printerDidBecomeAvailable, this, available);
}

void GBPrinter::notifyAttributesDidChange(const std::optional<QVariantMap> &changes)
{
    m_delegatesHolder.makeDelegatesPerform(&GBPrinterDelegate::printerAttributesDidChange, this, changes);
}

void GBPrinter::setupAttributesTimestamp()
{
    // A random UUID and not a time: two stamps can be compared for equality but not put in order.
    m_attributesTimestamp = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Answers of the current service

QString GBPrinter::IPAddress() const
{
    // The answers in this group come from the current service alone. Without one they are null,
    // empty or false, and the saved state is not consulted.
    return m_currentPrintService ? m_currentPrintService->IPAddress() : QString();
}

bool GBPrinter::isAvailable() const
{
    return m_currentPrintService && m_currentPrintService->isAvailable();
}

bool GBPrinter::isReady() const
{
    return m_currentPrintService && m_currentPrintService->isReady();
}

bool GBPrinter::isInternetConnectionRequired() const
{
    return m_currentPrintService && m_currentPrintService->isInternetConnectionRequired();
}

bool GBPrinter::isNumericProgressReportingSupported() const
{
    return m_currentPrintService && m_currentPrintService->isNumericProgressReportingSupported();
}

bool GBPrinter::isPageSizeSelectionSupported() const
{
    return m_currentPrintService && m_currentPrintService->isPageSizeSelectionSupported();
}

bool GBPrinter::isAutoTraySupported() const
{
    return m_currentPrintService && m_currentPrintService->isAutoTraySupported();
}

QStringList GBPrinter::supportedTrays() const
{
    // A service that cannot name its trays looks the same to callers as one with none: both give
    // an empty list.
    return m_currentPrintService ? m_currentPrintService->supportedTrays().value_or(QStringList()) : QStringList();
}

bool GBPrinter::isMediaMismatchSupported() const
{
    return m_currentPrintService && m_currentPrintService->isMediaMismatchSupported();
}

bool GBPrinter::canPrintContentOfMIMEType(const QString &MIMEType) const
{
    return m_currentPrintService && m_currentPrintService->canPrintContentOfMIMEType(MIMEType);
}

bool GBPrinter::supportsMultipleDocumentPrintingForMIMEType(const QString &MIMEType) const
{
    return m_currentPrintService && m_currentPrintService->supportsMultipleDocumentPrintingForMIMEType(MIMEType);
}

QUrl GBPrinter::smallIconURL() const
{
    const QString path = m_currentPrintService ? m_currentPrintService->smallIconPath() : QString();
    return path.isNull() ? QUrl() : QUrl(path);
}

QUrl GBPrinter::iconURL() const
{
    const QString path = m_currentPrintService ? m_currentPrintService->iconPath() : QString();
    return path.isNull() ? QUrl() : QUrl(path);
}

std::shared_ptr<GBPrintSettingsConstrains> GBPrinter::printSettingsConstrainsForPrintInfo(const GBPrintInfo &info)
{
    auto constrains
        = m_currentPrintService ? m_currentPrintService->printSettingsConstrainsForPrintInfo(info) : nullptr;
    // A service may answer null, as the base class does; the shared empty set takes its place, so
    // callers need no null check.
    return constrains ? constrains : GBPrintSettingsConstrains::emptyConstrains();
}

std::shared_ptr<GBPrintSettingsConstrains> GBPrinter::printModesConstrainsForPrintInfo(const GBPrintInfo &info)
{
    auto constrains = m_currentPrintService ? m_currentPrintService->printModesConstrainsForPrintInfo(info) : nullptr;
    return constrains ? constrains : GBPrintSettingsConstrains::emptyConstrains();
}

// Answers that fall back to the saved state

QString GBPrinter::name() const
{
    // Only a null name falls back to the saved one; an empty name from the service is returned as
    // it is. The three getters below follow the same rule.
    const QString value = m_currentPrintService ? m_currentPrintService->name() : QString();
    return value.isNull() ? savedValue(QStringLiteral("name")).toString() : value;
}

QString GBPrinter::bonjourName() const
{
    const QString value = m_currentPrintService ? m_currentPrintService->bonjourName() : QString();
    return value.isNull() ? savedValue(QStringLiteral("bonjourName")).toString() : value;
}

QString GBPrinter::makeAndModelName() const
{
    const QString value = m_currentPrintService ? m_currentPrintService->makeAndModelName() : QString();
    return value.isNull() ? savedValue(QStringLiteral("makeAndModelName")).toString() : value;
}

QString GBPrinter::productNumber() const
{
    const QString value = m_currentPrintService ? m_currentPrintService->productNumber() : QString();
    return value.isNull() ? savedValue(QStringLiteral("productNumber")).toString() : value;
}

QString GBPrinter::humanReadableName() const
{
    // The first non-null name wins: custom, Bonjour, the service's own, then the saved one.
    // bonjourName() already falls back to its saved value, so a saved Bonjour name comes ahead of
    // the current service's human-readable name.
    QString value = customHumanReadableName();
    if (value.isNull())
        value = bonjourName();
    if (value.isNull() && m_currentPrintService)
        value = m_currentPrintService->humanReadableName();
    if (value.isNull())
        value = savedValue(QStringLiteral("humanReadableName")).toString();
    return value;
}

QVariant GBPrinter::canPrintDocumentsNumber() const
{
    // The service's bool is wrapped in a QVariant; without a service the saved value is passed on
    // unconverted, so an invalid one stays distinct from false.
    if (m_currentPrintService)
        return m_currentPrintService->canPrintDocuments();
    return savedValue(QStringLiteral("canPrintDocumentsNumber"));
}

QVariant GBPrinter::canPrintProtectedDocumentsNumber() const
{
    if (m_currentPrintService)
        return m_currentPrintService->canPrintProtectedDocuments();
    return savedValue(QStringLiteral("canPrintProtectedDocumentsNumber"));
}

bool GBPrinter::isMonochrome() const
{
    if (m_currentPrintService)
        return m_currentPrintService->isMonochrome();
    // Here the saved value is converted, so an invalid one reads as false.
    return savedValue(QStringLiteral("monochrome")).toBool();
}

// Capabilities

void GBPrinter::readDeviceCapabilities() const
{
    // Known papers mark the read as finished. As long as the service answers nullopt for them,
    // each call asks for all four capabilities again; an empty paper list counts as known.
    if (m_deviceCapabilities.availablePapers)
        return;
    DeviceCapabilities capabilities;
    if (m_currentPrintService) {
        capabilities.availablePapers = m_currentPrintService->availablePapers();
        capabilities.supportedPresets = m_currentPrintService->supportedPresets();
        capabilities.namesOfChangeableSettings = m_currentPrintService->namesOfChangeableSettings();
        capabilities.defaultSettings = m_currentPrintService->defaultSettings();
    }
    // Without a service this stores a blank set, and the getters turn its missing fields into
    // empty lists and maps.
    m_deviceCapabilities = capabilities;
}

QList<GBPaper> GBPrinter::papers() const
{
    readDeviceCapabilities();
    return m_deviceCapabilities.availablePapers.value_or(QList<GBPaper>());
}

QList<GBPrintPresetPtr> GBPrinter::presets() const
{
    readDeviceCapabilities();
    return m_deviceCapabilities.supportedPresets.value_or(QList<GBPrintPresetPtr>());
}

QStringList GBPrinter::namesOfChangeableSettings() const
{
    readDeviceCapabilities();
    return m_deviceCapabilities.namesOfChangeableSettings.value_or(QStringList());
}

QVariantMap GBPrinter::defaultSettings() const
{
    readDeviceCapabilities();
    return m_deviceCapabilities.defaultSettings.value_or(QVariantMap());
}

// Jobs

GBPrintService::JobPtr GBPrinter::registerSubmitted(
    const GBPrintService::JobPtr &job, const GBPrintService::PrintInfoPtr &info, platform::ErrorPtr *error)
{
    // Callers get the job only once the queue has taken it; otherwise they get null, with the
    // reason in error.
    return registerJob(job, info, error) ? job : nullptr;
}

GBPrintService::JobPtr GBPrinter::printContent(const GBPrintService::PrintableContentPtr &content,
    const GBPrintService::PrintInfoPtr &info, platform::ErrorPtr *error)
{
    // A missing service and a service that makes no job both give null, which registerJob reports
    // as the same error.
    const auto job
        = m_currentPrintService ? m_currentPrintService->submitJobWithPrintableContent(content, info) : nullptr;
    return registerSubmitted(job, info, error);
}

GBPrintService::JobPtr GBPrinter::printContents(const QList<GBPrintService::PrintableContentPtr> &contents,
    const GBPrintService::PrintInfoPtr &info, platform::ErrorPtr *error)
{
    const auto job
        = m_currentPrintService ? m_currentPrintService->submitJobWithPrintableContents(contents, info) : nullptr;
    return registerSubmitted(job, info, error);
}

GBPrintService::JobPtr GBPrinter::printPreviewJob(const GBPrintService::PreviewJobPtr &previewJob,
    const GBPrintService::PrintInfoPtr &info, platform::ErrorPtr *error)
{
    const auto job = m_currentPrintService ? m_currentPrintService->submitJobForPreviewJob(previewJob, info) : nullptr;
    return registerSubmitted(job, info, error);
}

GBPrintService::JobPtr GBPrinter::restartPrintJob(
    const GBPrintService::JobPtr &job, const GBPrintService::PrintInfoPtr &info, platform::ErrorPtr *error)
{
    GBPrintService::JobPtr newJob;
    const auto queue = GBPrintJobQueueBinding::sharedQueue();
    // Only a job that still has a queue item is replaced; its item goes to the queue along with
    // the new job.
    if (const auto item = queue && job ? queue->queueItemForJob(job) : nullptr) {
        newJob = m_currentPrintService ? m_currentPrintService->submitJobWithPrintJob(job, info) : nullptr;
        if (!registerJob(newJob, item, info, error))
            newJob.reset();
    }
    // Cancelled last, since cancelling earlier could take the old job's item out of the queue
    // before the new job is added with it. The old job is cancelled even when no replacement was
    // made.
    if (job)
        job->cancel();
    return newJob;
}

bool GBPrinter::registerJob(
    const GBPrintService::JobPtr &job, const GBPrintService::PrintInfoPtr &info, platform::ErrorPtr *error)
{
    return registerJob(job, nullptr, info, error);
}

bool GBPrinter::registerJob(const GBPrintService::JobPtr &job, const std::shared_ptr<KRPrintJobQueueItem> &afterItem,
    const GBPrintService::PrintInfoPtr &info, platform::ErrorPtr *error)
{
    Q_UNUSED(info);
    const auto queue = GBPrintJobQueueBinding::sharedQueue();
    // Without a queue nothing could run the job: a failure, not a silent drop.
    if (!job || !queue) {
        platform::setError(error, printerError());
        return false;
    }
    // lock() gives the queue a shared pointer to this printer, or null if no shared_ptr holds it,
    // where shared_from_this() would throw.
    if (!queue->addJob(job, weak_from_this().lock(), afterItem)) {
        platform::setError(error, printerError());
        return false;
    }
    return true;
}

bool GBPrinter::isPrinting() const
{
    const auto queue = GBPrintJobQueueBinding::sharedQueue();
    // The question goes to the queue, by printer, and not to the current service, so a change of
    // service does not by itself alter the answer.
    return queue && queue->hasJobsForPrinter(this);
}

void GBPrinter::cancelJob()
{
    if (const auto queue = GBPrintJobQueueBinding::sharedQueue())
        queue->removeLastJobForPrinter(this);
}

void GBPrinter::resolveJobWarning()
{
    if (const auto queue = GBPrintJobQueueBinding::sharedQueue())
        queue->resolveCurrentJobWarningForPrinter(this);
}

void GBPrinter::jobDidStart(GBPrintJob *job)
{
    m_delegatesHolder.makeDelegatesPerform(&GBPrinterDelegate::printerJobDidStart, this, job);
    // An unset count becomes 1 at the first start. The delegates called above still see the count
    // without this job.
    m_numberOfQueuedJobs = m_numberOfQueuedJobs.value_or(0) + 1;
}

void GBPrinter::jobStateDidChange(GBPrintJob *job, const QVariantMap &state)
{
    m_delegatesHolder.makeDelegatesPerform(&GBPrinterDelegate::printerJobStateDidChange, this, job, state);
}

void GBPrinter::jobDidComplete(GBPrintJob *job)
{
    m_delegatesHolder.makeDelegatesPerform(&GBPrinterDelegate::printerJobDidComplete, this, job);
}

void GBPrinter::serviceDidResolveAttributes(MPService *service)
{
    Q_UNUSED(service);
    // The state is saved on the main thread. A call from another thread is passed over with a weak
    // pointer, so a printer destroyed in the meantime is skipped and not kept alive for the save.
    if (platform::isMainThread()) {
        savePrinterState();
        return;
    }
    platform::performOnMainThread([weak = weak_from_this()] {
        if (const auto printer = weak.lock())
            printer->savePrinterState();
    });
}

// Analytics

void GBPrinter::setupGANPrinterCustomVariables(const GBPrinter *printer)
{
    QString value = QStringLiteral("None");
    // A print location is reported by its human-readable name, another printer by its make and
    // model.
    if (printer)
        value = isMSRPrinter(*printer) ? printer->humanReadableName() : printer->makeAndModelName();
    KRGATracker::setCustomVariableAtIndex(3, value);
}

void GBPrinter::setupGANPrintPathCustomVariables(const GBPrinter *printer)
{
    QString value;
    // The first match decides: a printer with both a raster and a cloud service counts as WiFi,
    // and so does one saved as such that now holds only a cloud service. The last branch also
    // takes a printer without services or a saved WiFi flag.
    if (!printer)
        value = QStringLiteral("none");
    else if (isWiFiPrinter(*printer))
        value = QStringLiteral("WiFi");
    else if (isCloudPrintPrinter(*printer))
        value = QStringLiteral("Orvio");
    else
        value = QStringLiteral("MSV");
    KRGATracker::setCustomVariableAtIndex(2, value);
}

QString GBPrinter::description() const
{
    const QString base = QStringLiteral("<GBPrinter %1>").arg(QString::number(reinterpret_cast<quintptr>(this), 16));
    const QString service = m_currentPrintService ? m_currentPrintService->description() : QStringLiteral("(null)");
    // The five values go in through one arg call, so a "%1" inside a printer's name is printed as
    // it stands.
    return QStringLiteral(
        "%1\n{\n\tprint service: %2,\n\tname: %3,\n\thuman-readable name: %4,\n\tmake and model name: %5,\n}")
        .arg(base, service, name(), humanReadableName(), makeAndModelName());
}
