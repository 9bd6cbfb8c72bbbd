/*
 * Looks up one cloud printer and flattens what was read into a single QVariantMap. start() builds
 * a list of named steps and runs them as one composite operation, whose callbacks move the status
 * on, hand the link found by the lookup to the next step and report to the delegate. The steps
 * share the objects held by the printer and its references, so the getters further down read what
 * the requests filled in. A start after a success repeats just the detail steps.
 */
#include "GBCPPrinterAttributesResolver.h"

#include "GBCloudPrintLink.h"
#include "GBCloudPrintPrinterAttributes.h"

namespace CPResolverKeys = GBCloudPrintPrinterAttributes;

namespace {
// The name is more than a label: compositeOperationDidPerformOperation() finds the lookup step by
// comparing it. The object is shared with the operation, so the result lands where the resolver's
// getters look for it.
std::shared_ptr<MPCPOperation> resolverStep(const QString &name, std::shared_ptr<GBCloudPrintObject> object)
{
    auto step = std::make_shared<MPCPResolveOperation>(std::move(object));
    step->setName(name);
    return step;
}

std::shared_ptr<GBCloudPrintLink> resolverLink(const QString &href)
{
    auto link = std::make_shared<GBCloudPrintLink>();
    link->setHref(href);
    return link;
}

// A null value leaves the key out, while an empty but non-null string is stored. Nothing is
// removed either, so on a repeated run a null value keeps the entry written earlier.
void resolverInsert(QVariantMap &map, const QString &key, const QString &value)
{
    if (!value.isNull())
        map.insert(key, value);
}
} // namespace

GBCPPrinterAttributesResolver::GBCPPrinterAttributesResolver() = default;

std::unique_ptr<GBCPPrinterAttributesResolver> GBCPPrinterAttributesResolver::createWithPrinterEmail(
    const QString &email)
{
    if (email.isEmpty())
        return nullptr;
    auto resolver = std::make_unique<GBCPPrinterAttributesResolver>();
    auto address = std::make_shared<GBCloudPrintPrinterEmailAddress>();
    address->setEmail(email);
    resolver->printer()->setPrinterEmail(address);
    return resolver;
}

std::unique_ptr<GBCPPrinterAttributesResolver> GBCPPrinterAttributesResolver::createWithPrinterLink(const QString &link)
{
    if (link.isEmpty())
        return nullptr;
    auto resolver = std::make_unique<GBCPPrinterAttributesResolver>();
    resolver->printer()->setLink(resolverLink(link));
    return resolver;
}

GBCPPrinterAttributesResolver::~GBCPPrinterAttributesResolver()
{
    // The operation is shared and may outlive the resolver, yet it was given a plain pointer to
    // it, so that pointer is cleared before the stop.
    m_delegate = nullptr;
    if (m_operation) {
        m_operation->setDelegate(nullptr);
        m_operation->stop();
    }
}

const std::shared_ptr<GBCloudPrintPrinter> &GBCPPrinterAttributesResolver::printer()
{
    if (!m_printer)
        m_printer = std::make_shared<GBCloudPrintPrinter>();
    return m_printer;
}

const std::shared_ptr<GBCloudPrintPrinterReferences> &GBCPPrinterAttributesResolver::printers()
{
    if (!m_printers)
        m_printers = std::make_shared<GBCloudPrintPrinterReferences>();
    return m_printers;
}

void GBCPPrinterAttributesResolver::setOperation(std::shared_ptr<MPCPCompositeOperation> operation)
{
    // Without this test, setting the operation already held would stop it.
    if (operation == m_operation)
        return;
    if (m_operation) {
        m_operation->stop();
        m_operation->setDelegate(nullptr);
    }
    m_operation = std::move(operation);
    if (m_operation)
        m_operation->setDelegate(this);
}

std::shared_ptr<GBCloudPrintServiceManager> GBCPPrinterAttributesResolver::serviceManager() const
{
    return GBCloudPrintServiceManager::defaultServiceManager();
}

bool GBCPPrinterAttributesResolver::shouldResolveEmail()
{
    return m_delegate ? m_delegate->printerAttributesResolverShouldResolveEmail(this).value_or(true) : true;
}

// Asked twice in a successful full run: by detailOperations() when the steps are built and by
// fillAttributes() when the record is written. A delegate that changes its answer in between gets
// a record that does not match the requests.
bool GBCPPrinterAttributesResolver::shouldResolveProcessingElements()
{
    return m_delegate ? m_delegate->printerAttributesResolverShouldResolveProcessingElements(this).value_or(true)
                      : true;
}

bool GBCPPrinterAttributesResolver::shouldResolveStatus()
{
    return m_delegate ? m_delegate->printerAttributesResolverShouldResolveStatus(this).value_or(true) : true;
}

// Builds the steps in the order Email, ProcessingElements, Status, without those the delegate
// declines. Each step needs an object to fill, so an empty one is put on the printer where none is
// held yet; one already there is reused.
QList<MPCPOperationPtr> GBCPPrinterAttributesResolver::detailOperations()
{
    QList<MPCPOperationPtr> steps;
    const auto &target = printer();
    if (shouldResolveEmail()) {
        if (!target->printerEmail())
            target->setPrinterEmail(std::make_shared<GBCloudPrintPrinterEmailAddress>());
        steps.append(resolverStep(QStringLiteral("Email"), target->printerEmail()));
    }
    if (shouldResolveProcessingElements()) {
        if (!target->supportedProcessingElements())
            target->setSupportedProcessingElements(std::make_shared<GBCloudPrintPrinterSupportedProcessingElements>());
        steps.append(resolverStep(QStringLiteral("ProcessingElements"), target->supportedProcessingElements()));
    }
    if (shouldResolveStatus()) {
        if (!target->status())
            target->setStatus(std::make_shared<GBCloudPrintPrinterStatus>());
        steps.append(resolverStep(QStringLiteral("Status"), target->status()));
    }
    return steps;
}

QList<MPCPOperationPtr> GBCPPrinterAttributesResolver::operationsWithLink(const QString &link)
{
    QList<MPCPOperationPtr> steps = detailOperations();
    printer()->setLink(resolverLink(link));
    steps.prepend(resolverStep(QStringLiteral("Printer"), printer()));
    return steps;
}

QList<MPCPOperationPtr> GBCPPrinterAttributesResolver::operationsWithEmail(const QString &email)
{
    // The link is not known yet, so the Printer step is built over a link with a null href. This
    // works because the step shares the printer object: after the lookup,
    // compositeOperationDidPerformOperation() puts the real link on it.
    QList<MPCPOperationPtr> steps = operationsWithLink(QString());
    printers()->setPrinterEmail(email);
    steps.prepend(resolverStep(QStringLiteral("Printers"), printers()));
    return steps;
}

// Does nothing while a run is under way. A start after a failure is a full read, but it uses what
// the printer object has kept: if the lookup had found a link and a later step failed, the retry
// goes by that link and skips the lookup. If the lookup itself failed, the href is still null and
// the address is used again.
void GBCPPrinterAttributesResolver::start()
{
    if (m_status == Resolving)
        return;
    std::optional<QList<MPCPOperationPtr>> steps;
    if (m_status == Resolved) {
        steps = detailOperations();
    } else {
        // A full read must not inherit old entries, because null values would not overwrite them.
        m_attributes.reset();
        const QString href = link();
        const QString address = email();
        if (!href.isEmpty())
            steps = operationsWithLink(href);
        else if (!address.isEmpty())
            steps = operationsWithEmail(address);
    }
    auto operation = MPCPCompositeOperation::create(steps);
    // Held before it is started, since operationWillStart() ignores any other operation and the
    // status would not become Resolving.
    setOperation(operation);
    // Without an operation there will be no callback, so the failure is reported here, with a null
    // error and no will-resolve call before it.
    if (!operation) {
        m_status = Failed;
        if (m_delegate)
            m_delegate->printerAttributesResolverDidFinishWithError(this, nullptr);
        return;
    }
    operation->start();
}

void GBCPPrinterAttributesResolver::operationWillStart(MPCPOperation *operation)
{
    if (operation != m_operation.get())
        return;
    m_status = Resolving;
    if (m_delegate)
        m_delegate->printerAttributesResolverWillResolve(this);
}

void GBCPPrinterAttributesResolver::compositeOperationDidPerformOperation(
    MPCPCompositeOperation *, MPCPOperation *operation)
{
    if (!operation || operation->name() != QLatin1String("Printers"))
        return;
    // If several printers are registered under the address, the last one is taken: of three
    // references, the third gives its href. With no references the printer's link becomes null.
    const auto references = printers()->references();
    const auto last = references.isEmpty() ? nullptr : references.last()->link();
    printer()->setLink(last ? resolverLink(last->href()) : nullptr);
}

void GBCPPrinterAttributesResolver::operationDidFinish(MPCPOperation *operation)
{
    if (operation != m_operation.get())
        return;
    // Set before the delegate is called, so a start() from inside that call counts as a repeat and
    // reads just the details. The delegate gets a reference to the resolver's own record, which
    // later runs change; it must copy the map to keep it.
    m_status = Resolved;
    fillAttributes();
    if (m_delegate)
        m_delegate->printerAttributesResolverDidResolveAttributes(this, *m_attributes);
}

void GBCPPrinterAttributesResolver::operationDidFailWithError(MPCPOperation *operation, const platform::ErrorPtr &error)
{
    if (operation != m_operation.get())
        return;
    // The record is left alone: after a failed repeat, attributes() still gives the last
    // successful one until the next start() clears it.
    m_status = Failed;
    if (m_delegate)
        m_delegate->printerAttributesResolverDidFinishWithError(this, error);
}

void GBCPPrinterAttributesResolver::fillAttributes()
{
    if (!m_attributes)
        m_attributes = QVariantMap();
    // Null text values are left out, but location, geo location and status are written on every
    // run, as empty maps when nothing was read.
    QVariantMap &record = *m_attributes;
    resolverInsert(record, CPResolverKeys::Email, email());
    resolverInsert(record, CPResolverKeys::Link, link());
    resolverInsert(record, CPResolverKeys::Name, name());
    resolverInsert(record, CPResolverKeys::Info, info());
    record.insert(CPResolverKeys::Location, location());
    record.insert(CPResolverKeys::GeoLocation, geoLocation());
    resolverInsert(record, CPResolverKeys::MakeAndModel, makeAndModel());
    resolverInsert(record, CPResolverKeys::MoreInfo, moreInfo());
    resolverInsert(record, CPResolverKeys::ModelNumber, modelNumber());
    resolverInsert(record, CPResolverKeys::SerialNumber, serialNumber());
    resolverInsert(record, CPResolverKeys::ID, printerID());
    resolverInsert(record, CPResolverKeys::UILanguage, UILanguage());
    if (shouldResolveProcessingElements())
        record.insert(CPResolverKeys::ProcessingElements, processingElementsSupported());
    record.insert(CPResolverKeys::Status, printerStatus());
}

// Values read ---------------------------------------------------------------------------------

QString GBCPPrinterAttributesResolver::email()
{
    const auto address = printer()->printerEmail();
    return address ? address->email() : QString();
}

QString GBCPPrinterAttributesResolver::link()
{
    const auto own = printer()->link();
    return own ? own->href() : QString();
}

QString GBCPPrinterAttributesResolver::name()
{
    return printer()->name();
}
QString GBCPPrinterAttributesResolver::info()
{
    return printer()->info();
}
QString GBCPPrinterAttributesResolver::makeAndModel()
{
    return printer()->makeAndModel();
}
QString GBCPPrinterAttributesResolver::moreInfo()
{
    return printer()->moreInfo();
}
QString GBCPPrinterAttributesResolver::modelNumber()
{
    return printer()->modelNumber();
}
QString GBCPPrinterAttributesResolver::serialNumber()
{
    return printer()->serialNumber();
}
QString GBCPPrinterAttributesResolver::printerID()
{
    return printer()->printerID();
}
QString GBCPPrinterAttributesResolver::UILanguage()
{
    return printer()->UILanguage();
}

QVariantMap GBCPPrinterAttributesResolver::location()
{
    QVariantMap map;
    if (const auto place = printer()->location()) {
        resolverInsert(map, CPResolverKeys::Street1, place->streetAddress1());
        resolverInsert(map, CPResolverKeys::Street2, place->streetAddress2());
        resolverInsert(map, CPResolverKeys::City, place->city());
        resolverInsert(map, CPResolverKeys::State, place->state());
        resolverInsert(map, CPResolverKeys::Country, place->country());
        resolverInsert(map, CPResolverKeys::PostalCode, place->postalCode());
    }
    return map;
}

QVariantMap GBCPPrinterAttributesResolver::geoLocation()
{
    QVariantMap map;
    if (const auto place = printer()->geoLocation()) {
        resolverInsert(map, CPResolverKeys::Latitude, place->latitude());
        resolverInsert(map, CPResolverKeys::Longitude, place->longitude());
    }
    return map;
}

// Gives one map per input bin, in list order, and an empty list when the printer holds no
// processing elements or no bin list. Media lists are stored even when empty, their defaults only
// when not null.
QVariantList GBCPPrinterAttributesResolver::inputBinSupported()
{
    QVariantList bins;
    const auto elements = printer()->supportedProcessingElements();
    const auto list = elements ? elements->inputBinsSupported() : nullptr;
    if (!list)
        return bins;
    for (const auto &bin : list->elements()) {
        QVariantMap entry;
        resolverInsert(entry, CPResolverKeys::Type, bin->type());
        resolverInsert(entry, CPResolverKeys::Plex, bin->plex());
        resolverInsert(entry, CPResolverKeys::Name, bin->name());
        if (const auto sizes = bin->mediaSizesSupported()) {
            entry.insert(CPResolverKeys::SupportedMediaSize, sizes->stringElements());
            resolverInsert(entry, CPResolverKeys::DefaultMediaSize, sizes->defaultMediaSize());
        }
        if (const auto types = bin->mediaTypesSupported()) {
            entry.insert(CPResolverKeys::SupportedMediaType, types->stringElements());
            resolverInsert(entry, CPResolverKeys::DefaultMediaType, types->defaultMediaType());
        }
        bins.append(entry);
    }
    return bins;
}

// A missing key means the printer holds no such list, which differs from a key with an empty list.
QVariantMap GBCPPrinterAttributesResolver::processingElementsSupported()
{
    QVariantMap map;
    const auto elements = printer()->supportedProcessingElements();
    if (!elements)
        return map;
    if (const auto list = elements->qualitySupported())
        map.insert(CPResolverKeys::Quality, list->stringElements());
    if (elements->inputBinsSupported())
        map.insert(CPResolverKeys::InputBin, inputBinSupported());
    if (const auto list = elements->marginTypesSupported())
        map.insert(CPResolverKeys::MarginType, list->stringElements());
    if (const auto list = elements->colorSupported())
        map.insert(CPResolverKeys::Color, list->stringElements());
    return map;
}

QVariantMap GBCPPrinterAttributesResolver::printerStatus()
{
    QVariantMap map;
    const auto status = printer()->status();
    if (!status)
        return map;
    // The tests here ask whether a value is held, not what it is, so a false is recorded too.
    if (const auto connected = status->connectionState())
        map.insert(CPResolverKeys::Connection, *connected);
    if (const auto accepting = status->acceptingJobs())
        map.insert(CPResolverKeys::IsAcceptingJobs, *accepting);
    resolverInsert(map, CPResolverKeys::State, status->state());
    return map;
}
