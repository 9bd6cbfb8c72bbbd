/*
 * Serves a network printer that takes raster pages: it finds out what the printer is, answers
 * questions about settings and papers, and turns printable content into jobs. resolveCapabilities
 * starts a chain of questions in which statusProvider stores each answer and asks the next, until
 * finishResolvingWithError settles the outcome. The chain's main product is the shared print
 * context, picked from the device ID, the model table or the announced languages. Settings queries
 * go to that context and give null or a default before it exists. startJob derives a separate
 * context from it, attaches streams to the printer's first address and hands both to the job.
 */
#include "TRAKPrintService.h"

#include "TRAKImageDocument.h"
#include "TRAKListDocument.h"
#include "TRAKPDFDocument.h"
#include "TRAKPrintContext.h"
#include "TRAKPrintJob.h"
#include "TRAKPrintSettingsConstrains.h"
#include "TRAKPrinterAdditions.h"

#include "Spoolcraft/PrintService/core/GBBonjourPrinting1284DeviceID.h"
#include "Spoolcraft/PrintService/core/GBDeviceCapabilitiesAdditions.h"
#include "Spoolcraft/PrintService/core/GBModelInfo.h"
#include "Spoolcraft/PrintService/core/GBModelInfoManager.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/NSStringDeviceIDExtension.h"
#include "Spoolcraft/PrintService/core/NSStringModelNameExtension.h"
#include "Spoolcraft/PrintService/protocols/GBLocalPrinterInfoLoader.h"
#include "Spoolcraft/PrintService/protocols/GBLocalSuppliesStateLoader.h"
#include "Spoolcraft/PrintService/protocols/GBSNMPService.h"
#include "Spoolcraft/PrintService/protocols/GBStatusLoaderBase.h"
#include "Spoolcraft/PrintService/protocols/GBSuppliesState.h"
#include "Spoolcraft/PrintService/protocols/GBSupplyLevelInfo.h"
#include "foundation/MIMETypeStringExtension.h"
#include "platform/RunLoop.h"
#include "platform/SocketStream.h"

namespace {

// The factory is a function-local static, so it is constructed on first use whatever the order of
// static initialisation. It starts empty, which is why the loader getters test it before calling
// it.
TRAKPrintService::LoaderFactory &loaderFactory()
{
    static TRAKPrintService::LoaderFactory factory;
    return factory;
}

// An unknown model gives an empty map, so the capability questions below need no null check of
// their own.
QVariantMap capabilitiesOf(const std::shared_ptr<GBModelInfo> &model)
{
    return model ? model->deviceCapabilities() : QVariantMap();
}

bool isImageMIMEType(const QString &MIMEType)
{
    return MPMIMETypeStringExtension::documentTypeFromMIMEType(MIMEType) == MPDocumentTypeImage;
}

const struct ServiceRegistration {
    // Runs during static initialisation, so the service class is registered without anyone calling
    // registerClass. This works only if the linker keeps this object file in the program.
    ServiceRegistration() { TRAKPrintService::registerClass(); }
} serviceRegistration;

} // namespace

void TRAKPrintService::setLoaderFactory(LoaderFactory factory)
{
    loaderFactory() = std::move(factory);
}

void TRAKPrintService::registerClass()
{
    // Makes later calls return at once. Without it an explicit call after the static one would
    // register the same class twice.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    KRNetPrintService::registerNetPrintServiceClass({ className(), netServiceType(),
        [](const NetServicePtr &net) -> KRNetPrintService::Ptr { return std::make_shared<TRAKPrintService>(net); } });
    // The loader base learns a raster service's addresses through this callback. An empty list
    // means a raster service with no usable address, while nullopt means that the service is of
    // another kind.
    GBStatusLoaderBase::setRasterServiceAddresses([](const GBPrintService &service) -> std::optional<QList<KRIPAddressPtr>> {
        if (const auto *raster = dynamic_cast<const TRAKPrintService *>(&service))
            return raster->IPAddresses();
        return std::nullopt;
    });
    // The printer remembers that it was reached over the raster service.
    GBPrinter::registerStateKey(QStringLiteral("isWiFiPrinterNumber"), &TRAKPrinterAdditions::isWiFiPrinterNumber);
}

TRAKPrintService::TRAKPrintService(NetServicePtr netService) : KRNetPrintService(std::move(netService))
{
}

// The loaders hold this service as a plain delegate pointer. They are detached and cancelled here
// so that no answer reaches a destroyed object, even if someone else still owns a loader.
TRAKPrintService::~TRAKPrintService()
{
    resetLocalPrinterInfoLoader();
    resetLocalSuppliesStateLoader();
}

// Returns a copy of the shared pointer taken under the lock, so a caller's context stays alive
// even if setPrintContext replaces it meanwhile. The lock covers the pointer, not the calls later
// made on the context; callers therefore fetch it once and keep it in a local.
std::shared_ptr<TRAKPrintContext> TRAKPrintService::printContext() const
{
    QMutexLocker locker(&m_lock);
    return m_printContext;
}

void TRAKPrintService::setPrintContext(std::shared_ptr<TRAKPrintContext> context)
{
    QMutexLocker locker(&m_lock);
    m_printContext = std::move(context);
}

// Creates the info on first request and never returns null, so callers dereference the result
// directly. The lock keeps two threads from each creating one.
std::shared_ptr<GBPrinterInfo> TRAKPrintService::lastLoadedPrinterInfo() const
{
    QMutexLocker locker(&m_lock);
    if (!m_lastLoadedPrinterInfo)
        m_lastLoadedPrinterInfo = std::make_shared<GBPrinterInfo>();
    return m_lastLoadedPrinterInfo;
}

// Capabilities.

bool TRAKPrintService::isMonochrome() const
{
    // A colour supply seen in the printer outranks what the context says. With neither a colour
    // supply nor a context the answer is false, so the printer counts as colour until something
    // says otherwise.
    if (m_suppliesAreColor.value_or(false))
        return false;
    const auto context = printContext();
    return context && context->isMonochrome();
}

bool TRAKPrintService::supportsMultipleDocumentPrintingForMIMEType(const QString &MIMEType) const
{
    return isImageMIMEType(MIMEType);
}

bool TRAKPrintService::canPrintContentOfMIMEType(const QString &MIMEType) const
{
    return MIMEType.compare(QLatin1String("application/pdf"), Qt::CaseInsensitive) == 0 || isImageMIMEType(MIMEType);
}

bool TRAKPrintService::canPrintDocuments() const
{
    return !GBDeviceCapabilitiesAdditions::isDocumentPrintingUnsupported(capabilitiesOf(modelInfo()));
}

bool TRAKPrintService::isAutoTraySupported() const
{
    return GBDeviceCapabilitiesAdditions::isAutoTraySupported(capabilitiesOf(modelInfo()));
}

std::optional<QStringList> TRAKPrintService::supportedTrays() const
{
    const auto trays = GBDeviceCapabilitiesAdditions::supportedSourceTrays(capabilitiesOf(modelInfo()));
    // Nullopt is passed on as it is, so that a model with no tray information stays distinct from
    // one with an empty list.
    if (!trays)
        return std::nullopt;
    QStringList names;
    for (const QVariant &tray : *trays)
        names << tray.toString();
    return names;
}

bool TRAKPrintService::isMediaMismatchSupported() const
{
    return GBDeviceCapabilitiesAdditions::isMediaMismatchSupported(capabilitiesOf(modelInfo()));
}

bool TRAKPrintService::shouldTrackInputData() const
{
    return GBDeviceCapabilitiesAdditions::shouldTrackInputData(capabilitiesOf(modelInfo()));
}

QString TRAKPrintService::trakPrinterType() const
{
    const auto context = printContext();
    return context ? context->trakPrinterType() : QString();
}

namespace {

// A copy of the settings bound to no printer: binding the copy to this service's printer would
// ask this service for constraints again, without end.
std::shared_ptr<GBPrintInfo> detachedCopy(const GBPrintInfo &info)
{
    // Paper, content source and content mode are carried over by their own setters on top of the
    // attributes, so that the context judges the same settings the caller holds.
    auto copy = std::make_shared<GBPrintInfo>(info.attributes());
    copy->setPaper(info.paper(), false);
    copy->setContentSource(info.contentSource());
    copy->setContentMode(info.contentMode());
    return copy;
}

} // namespace

std::shared_ptr<GBPrintSettingsConstrains> TRAKPrintService::printSettingsConstrainsForPrintInfo(const GBPrintInfo &info)
{
    const auto context = printContext();
    if (!context)
        return nullptr;
    // The context works on its own copy, so a question never changes the caller's settings.
    const auto copy = detachedCopy(info);
    // The context gets a plain pointer to a copy that is released when this method returns, so the
    // pointer is good only for the length of the call.
    return context->printSettingsConstrainsForPrintInfo(copy.get());
}

std::shared_ptr<GBPrintSettingsConstrains> TRAKPrintService::printModesConstrainsForPrintInfo(const GBPrintInfo &info)
{
    const auto context = printContext();
    if (!context)
        return nullptr;
    const auto copy = detachedCopy(info);
    return context->printModesConstrainsForPrintInfo(copy.get());
}

std::optional<QList<GBPaper>> TRAKPrintService::buildAvailablePapers()
{
    const auto context = printContext();
    if (!context)
        return std::nullopt;
    return context->buildAvailablePapers();
}

// Identity.

std::shared_ptr<GBModelInfo> TRAKPrintService::modelInfo() const
{
    // Printers announce their product in parentheses, "(NQ Tessel T40)"; the table's patterns
    // match the name itself, as the make and model reads it.
    QString product = PPDProduct();
    // Only one outer pair is removed: "(NQ Tessel T40)" has 15 characters, and mid(1, 13) leaves
    // "NQ Tessel T40". A name without both parentheses is looked up unchanged.
    if (product.size() >= 2 && product.startsWith(QLatin1Char('(')) && product.endsWith(QLatin1Char(')')))
        product = product.mid(1, product.size() - 2);
    return GBModelInfoManager::defaultManager().modelInfoForName(product);
}

QString TRAKPrintService::makeAndModelName() const
{
    // The name the printer itself reported wins. An invalid or empty value falls back to the base
    // class, so a printer that gave no answer still has a name. productNumber follows the same
    // rule.
    const QVariant loaded = lastLoadedPrinterInfo()->makeAndModel();
    return loaded.isValid() && !loaded.toString().isEmpty() ? loaded.toString() : KRNetPrintService::makeAndModelName();
}

QString TRAKPrintService::productNumber() const
{
    const QVariant loaded = lastLoadedPrinterInfo()->productNumber();
    return loaded.isValid() && !loaded.toString().isEmpty() ? loaded.toString() : KRNetPrintService::productNumber();
}

QString TRAKPrintService::serialNumber() const
{
    // Unlike the name and product number, this has no fallback to the base class. The value comes
    // from the serial number query or from the SN field that applyDeviceID stores.
    return lastLoadedPrinterInfo()->serialNumber().toString();
}

// Converts the net service's raw address data on each call, so the result follows what the service
// currently holds. Entries that yield no address are dropped and the order of the rest is kept,
// which matters because getStreams connects to the first one.
QList<KRIPAddressPtr> TRAKPrintService::IPAddresses() const
{
    QList<KRIPAddressPtr> addresses;
    for (const QByteArray &data : netService()->addresses()) {
        if (auto address = KRIPAddress::addressWithData(data))
            addresses << address;
    }
    return addresses;
}

QString TRAKPrintService::discoveryDeviceID() const
{
    return GBBonjourPrinting1284DeviceID::printer1284DeviceID(discoveryInfo().value_or(QVariantMap()));
}

// Settings.

std::optional<QStringList> TRAKPrintService::namesOfChangeableSettings() const
{
    QStringList names { QStringLiteral("pageOrder"), QStringLiteral("media"), QStringLiteral("paperSource"), QStringLiteral("quality"),
        QStringLiteral("numberOfCopies"), QStringLiteral("numberOfImages") };
    // Duplex and colour depend on what has been resolved so far, so the list can change once
    // resolution ends. Before a context exists duplex-mode is left out, while colorMode is offered
    // because isMonochrome is then false.
    const auto context = printContext();
    if (context && context->isDuplexerInstalled())
        names << QStringLiteral("duplex-mode");
    if (!isMonochrome())
        names << QStringLiteral("colorMode");
    return names;
}

std::optional<QVariantMap> TRAKPrintService::defaultSettings() const
{
    // These defaults are the same for every printer: colorMode and duplex-mode are present even
    // when namesOfChangeableSettings leaves them out.
    return QVariantMap { { QStringLiteral("colorMode"), QStringLiteral("color") }, { QStringLiteral("pageOrder"), 0 },
        { QStringLiteral("duplex-mode"), QStringLiteral("off") }, { QStringLiteral("quality"), QStringLiteral("normal") },
        { QStringLiteral("numberOfCopies"), 1 } };
}

// Jobs.

GBPrintService::JobPtr TRAKPrintService::newJobWithPrintableContent(const PrintableContentPtr &content, const PrintInfoPtr &info)
{
    // Image content is tried first, and file content is taken only when its MIME type is PDF,
    // compared without regard to case. Anything else gives null, which callers must expect.
    if (auto image = std::dynamic_pointer_cast<GBImagePrintableContent>(content); image && image->isImagePrintableContent())
        return newJobWithImagePrintableContent(image, info);
    if (auto file = std::dynamic_pointer_cast<GBFilePrintableContent>(content);
        file && file->isFilePrintableContent() && file->contentMIMEType().compare(QLatin1String("application/pdf"), Qt::CaseInsensitive) == 0)
        return newJobWithFilePrintableContent(file, info);
    return nullptr;
}

GBPrintService::JobPtr TRAKPrintService::newJobWithImagePrintableContent(
    const std::shared_ptr<GBImagePrintableContent> &content, const PrintInfoPtr &info)
{
    // If no document can be made from the content, TRAKPrintJob::create turns the null document
    // into a null job, so no separate check is needed here.
    return TRAKPrintJob::create(TRAKImageDocument::documentWithImagePrintableContent(content, info), info);
}

GBPrintService::JobPtr TRAKPrintService::newJobWithFilePrintableContent(
    const std::shared_ptr<GBFilePrintableContent> &content, const PrintInfoPtr &info)
{
    return TRAKPrintJob::create(TRAKPDFDocument::documentWithPrintableContent(content, info), info);
}

GBPrintService::JobPtr TRAKPrintService::newJobWithPrintableContents(const QList<PrintableContentPtr> &contents, const PrintInfoPtr &info)
{
    if (contents.isEmpty())
        return nullptr;
    // A single content takes the ordinary image or PDF route, and only two or more become a list
    // document. One photo therefore prints as an image job, and three photos as one list job.
    if (contents.size() == 1)
        return newJobWithPrintableContent(contents.first(), info);
    return TRAKPrintJob::create(TRAKListDocument::documentWithPrintableContent(contents, info), info);
}

// Builds a new job from the earlier job's contents instead of sharing its document, so the pages
// are laid out for the new print info. Gives null for a job of another kind, one without a
// document, or one whose document has no printable content.
GBPrintService::JobPtr TRAKPrintService::newJobWithPrintJob(const JobPtr &job, const PrintInfoPtr &info)
{
    const auto earlier = std::dynamic_pointer_cast<TRAKPrintJob>(job);
    if (!earlier || !earlier->trakDocument())
        return nullptr;
    JobPtr made;
    if (const auto list = std::dynamic_pointer_cast<TRAKListDocument>(earlier->trakDocument())) {
        QList<PrintableContentPtr> contents;
        for (const auto &item : list->printableContentList())
            contents << item;
        made = newJobWithPrintableContents(contents, info);
    } else if (const auto content = earlier->trakDocument()->printableContent()) {
        made = newJobWithPrintableContent(content, info);
    }
    // The choice to ignore a settings mismatch is carried over explicitly, since the new job would
    // otherwise start without the decision made for the earlier one.
    if (made)
        made->setShouldIgnoreSettingsMismatch(job->shouldIgnoreSettingsMismatch());
    return made;
}

bool TRAKPrintService::getStreams(std::shared_ptr<platform::InputStream> *input, std::shared_ptr<platform::OutputStream> *output) const
{
    // Both results are cleared first, so a false return leaves the caller with null streams and
    // not stale ones. A null argument means that the caller does not want that stream.
    if (input)
        input->reset();
    if (output)
        output->reset();
    const auto addresses = IPAddresses();
    if (addresses.isEmpty())
        return false;
    // Only the first address is used; the others are not tried here. The pair is created as a
    // whole, and a stream nobody asked for is simply dropped.
    const auto &address = addresses.first();
    const auto pair = platform::createStreamPairToHost(QHostAddress(address->hostString()), quint16(address->port()));
    if (input)
        *input = pair.input;
    if (output)
        *output = pair.output;
    return true;
}

bool TRAKPrintService::startJob(const JobPtr &job)
{
    const auto trakJob = std::dynamic_pointer_cast<TRAKPrintJob>(job);
    if (!trakJob)
        return false;
    const auto serviceContext = printContext();
    // The job prints through a context of its own, so settings queries here cannot change it.
    std::shared_ptr<TRAKPrintContext> context = serviceContext ? std::shared_ptr<TRAKPrintContext>(serviceContext->printContextForJob()) : nullptr;
    if (context) {
        std::shared_ptr<platform::InputStream> input;
        std::shared_ptr<platform::OutputStream> output;
        // The input stream is requested only for models whose capabilities say to track the
        // printer's replies; for the rest the context receives a null input. The streams are tied
        // to the calling thread's run loop, so the job must be started on a thread whose loop
        // keeps running.
        getStreams(shouldTrackInputData() ? &input : nullptr, &output);
        context->setInputStream(input, output, platform::RunLoop::current(), GBSNMPService::DefaultRunLoopMode);
    }
    startJobWithPrintContext(trakJob, context);
    // True means that the job was of the right kind and was handed its context, not that printing
    // succeeded. Later failures are reported by the job itself.
    return true;
}

void TRAKPrintService::startJobWithPrintContext(const std::shared_ptr<TRAKPrintJob> &job, std::shared_ptr<TRAKPrintContext> context)
{
    job->startWithPrintContext(std::move(context), netService(), IPAddresses());
}

// Resolution.

GBStatusProvider *TRAKPrintService::localPrinterInfoLoader()
{
    // The loader is made on first use and kept until reset, so it works with the addresses known
    // at that moment. The flag passed to the factory tells the two kinds apart: false for printer
    // information, true for supplies. Answers arrive on the run loop of the thread that made the
    // loader. A factory may return null, so callers check the result.
    if (!m_localPrinterInfoLoader) {
        m_localPrinterInfoLoader = loaderFactory() ? loaderFactory()(IPAddresses(), false)
                                                   : std::make_shared<GBLocalPrinterInfoLoader>(IPAddresses());
        if (m_localPrinterInfoLoader) {
            m_localPrinterInfoLoader->setDelegate(this);
            m_localPrinterInfoLoader->setDelegateQueue(platform::RunLoop::current());
        }
    }
    return m_localPrinterInfoLoader.get();
}

GBStatusProvider *TRAKPrintService::localSuppliesStateLoader()
{
    if (!m_localSuppliesStateLoader) {
        m_localSuppliesStateLoader = loaderFactory() ? loaderFactory()(IPAddresses(), true)
                                                     : std::make_shared<GBLocalSuppliesStateLoader>(IPAddresses());
        if (m_localSuppliesStateLoader) {
            m_localSuppliesStateLoader->setDelegate(this);
            m_localSuppliesStateLoader->setDelegateQueue(platform::RunLoop::current());
        }
    }
    return m_localSuppliesStateLoader.get();
}

void TRAKPrintService::resetLocalPrinterInfoLoader()
{
    if (m_localPrinterInfoLoader) {
        // The delegate is cleared before cancelling, so that nothing the cancel triggers can come
        // back into this service. After the reset the next request builds a new loader from the
        // current addresses.
        m_localPrinterInfoLoader->setDelegate(nullptr);
        m_localPrinterInfoLoader->cancelObtainingValues();
        m_localPrinterInfoLoader.reset();
    }
}

void TRAKPrintService::resetLocalSuppliesStateLoader()
{
    if (m_localSuppliesStateLoader) {
        m_localSuppliesStateLoader->setDelegate(nullptr);
        m_localSuppliesStateLoader->cancelObtainingValues();
        m_localSuppliesStateLoader.reset();
    }
}

void TRAKPrintService::askPrinterInfo(const QString &key)
{
    if (auto *loader = localPrinterInfoLoader())
        loader->obtainStatusValueForKey(key);
    else
        finishResolvingWithError(nullptr);
}

void TRAKPrintService::resolveCapabilities()
{
    // The flag must be set before the first question: statusProvider and finishResolvingWithError
    // ignore most calls while it is off, and askPrinterInfo may finish at once. Dropping both
    // loaders then discards answers still due from an earlier run and picks up changed addresses.
    setResolvingCapabilities(true);
    resetLocalPrinterInfoLoader();
    resetLocalSuppliesStateLoader();
    askPrinterInfo(GBStatusProviderKey::DeviceID);
}

void TRAKPrintService::applyDeviceID()
{
    const QString loaded = lastLoadedPrinterInfo()->deviceID().toString();
    const bool loadedValid = !loaded.isEmpty() && NSStringDeviceIDExtension::isValidPrinterDeviceIDString(loaded);
    const QString announced = discoveryDeviceID();
    const bool announcedValid = !announced.isEmpty() && NSStringDeviceIDExtension::isValidPrinterDeviceIDString(announced);
    // A valid ID read from the printer is preferred to the one announced on the network. If
    // neither is valid, the fields parsed earlier are left as they are.
    if (loadedValid)
        m_parsedDeviceID = NSStringDeviceIDExtension::deviceIDFields(loaded);
    else if (announcedValid)
        m_parsedDeviceID = NSStringDeviceIDExtension::deviceIDFields(announced);

    // The family comes from the same device ID as the identity: a valid one first.
    const QString deviceID = loadedValid ? loaded : announcedValid ? announced : loaded;
    // The context may even be chosen from a loaded ID that failed validation, when no valid one
    // exists. If the ID is empty, no context is made here and finishResolvingWithError tries its
    // fallbacks.
    if (isResolving() && !deviceID.isEmpty()) {
        const auto model = modelInfo();
        setPrintContext(std::shared_ptr<TRAKPrintContext>(TRAKPrintContext::printContextForModelInfo(model.get(), deviceID)));
    }
    // The serial number in the device ID serves as a first value. The later SerialNumber answer
    // replaces it if valid; otherwise this one stays.
    if (isResolving() && m_parsedDeviceID.contains(QStringLiteral("SN")))
        lastLoadedPrinterInfo()->setSerialNumber(m_parsedDeviceID.value(QStringLiteral("SN")));
}

// Drives the resolution one question at a time: device ID, status, serial number, product number,
// make and model, then duplex where needed, and supplies last. The error argument is not used; a
// failed question shows as an invalid value, and the chain simply moves on. Every branch must ask
// the next question or finish, or the resolution would hang.
void TRAKPrintService::statusProvider(GBStatusProvider *, const QVariant &value, const QString &key, const platform::ErrorPtr &)
{
    const auto info = lastLoadedPrinterInfo();
    if (key == GBStatusProviderKey::SuppliesState) {
        if (const auto state = value.value<GBSuppliesStatePtr>()) {
            for (const auto &level : state->levelsInfo()) {
                // One colour supply is enough to mark the printer as colour. Finding none leaves
                // the earlier finding untouched.
                if (level && level->isColor())
                    m_suppliesAreColor = true;
            }
        }
        finishResolvingWithError(nullptr);
        return;
    }
    if (!isResolving())
        return;
    if (key == GBStatusProviderKey::DeviceID) {
        // Stored even when invalid, so a failed query clears an older ID and applyDeviceID turns
        // to the announced one. Serial number, product number and model name instead keep their
        // previous value when the answer is invalid.
        info->setDeviceID(value);
        applyDeviceID();
        askPrinterInfo(GBStatusProviderKey::PrinterStatus);
    } else if (key == GBStatusProviderKey::PrinterStatus) {
        info->setPrinterStatus(value);
        if (value.isValid()) {
            const qint64 status = value.toLongLong();
            // Error and testing count as ready along with ready itself; other states do not. An
            // invalid answer leaves m_ready as it was.
            m_ready = status == GBPrinterStatusReady || status == GBPrinterStatusError || status == GBPrinterStatusTesting;
        }
        askPrinterInfo(GBStatusProviderKey::SerialNumber);
    } else if (key == GBStatusProviderKey::SerialNumber) {
        if (value.isValid())
            info->setSerialNumber(value);
        askPrinterInfo(GBStatusProviderKey::ProductNumber);
    } else if (key == GBStatusProviderKey::ProductNumber) {
        if (value.isValid())
            info->setProductNumber(value);
        askPrinterInfo(GBStatusProviderKey::MakeAndModel);
    } else if (key == GBStatusProviderKey::MakeAndModel) {
        if (value.isValid())
            info->setMakeAndModel(value);
        const auto context = printContext();
        // The duplexer is queried only for a Corin model whose context does not already report
        // one; otherwise the chain goes straight to supplies. The model name must be stored before
        // this test, because makeAndModelName reads it back.
        if ((context && context->isDuplexerInstalled()) || !NSStringModelNameExtension::isCorinDeviceModelName(makeAndModelName())) {
            if (auto *supplies = localSuppliesStateLoader())
                supplies->obtainStatusValueForKey(GBStatusProviderKey::SuppliesState);
            else
                finishResolvingWithError(nullptr);
        } else {
            askPrinterInfo(GBStatusProviderKey::DuplexAvailability);
        }
    } else if (key == GBStatusProviderKey::DuplexAvailability) {
        if (value.isValid()) {
            info->setDuplexAvailable(value);
            // Updates the shared context, from which namesOfChangeableSettings decides whether to
            // offer duplex-mode.
            if (const auto context = printContext())
                context->setDuplexInstalled(value.toBool());
        }
        if (auto *supplies = localSuppliesStateLoader())
            supplies->obtainStatusValueForKey(GBStatusProviderKey::SuppliesState);
        else
            finishResolvingWithError(nullptr);
    }
}

void TRAKPrintService::finishResolvingWithError(const platform::ErrorPtr &error)
{
    if (!isResolving())
        return;
    // The loaders are cancelled but not released, because this method can run inside a callback
    // from one of them.
    if (m_localPrinterInfoLoader)
        m_localPrinterInfoLoader->cancelObtainingValues();
    if (m_localSuppliesStateLoader)
        m_localSuppliesStateLoader->cancelObtainingValues();
    const auto model = modelInfo();
    // Fallbacks run from specific to general: a context already made from the device ID is kept,
    // then the model table is tried, then the page description languages the printer announces.
    if (!printContext() && model && !model->makeAndModelName().isEmpty())
        setPrintContext(std::shared_ptr<TRAKPrintContext>(TRAKPrintContext::printContextForModelInfo(model.get(), QString())));
    if (!printContext()) {
        const QStringList languages = supportedPDLMimeTypes().value_or(QStringList());
        if (!languages.isEmpty())
            setPrintContext(std::shared_ptr<TRAKPrintContext>(TRAKPrintContext::printContextForPDLMimeTypes(languages)));
    }
    platform::ErrorPtr result = error;
    // An error passed in by the caller is kept; "Not supported." is used only when there was none
    // and every fallback left the service without a context.
    if (!printContext() && !result) {
        result = std::make_shared<platform::Error>(ErrorDomain, ErrorNotSupported,
            QVariantMap { { platform::Error::LocalizedDescriptionKey, QStringLiteral("Not supported.") } });
    }
    // Runs only on success, and before the base class is told that resolving has ended.
    if (!result)
        willFinishResolving();
    KRNetPrintService::finishResolvingWithError(result);
}
