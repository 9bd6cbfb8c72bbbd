/*
 * Keeps everything known about one cloud printer in a single attribute map and answers questions
 * about identity, state, papers and settings from it. resolve() builds a resolver from the link or
 * the e-mail address; its callbacks merge what arrives into the map, or drop the status on
 * failure, and then notify. The processing elements in the map, together with the name matcher,
 * feed the constraints behind the papers, the changeable settings and the colour flag. The archive
 * carries the map without its status, so a decoded service has none until it is resolved.
 */
#include "GBCPPrintService.h"

#include "GBCloudPrintPrinterAttributes.h"

#include "Spoolcraft/PrintService/core/GBDeviceCapabilitiesAdditions.h"
#include "Spoolcraft/PrintService/core/GBPaperDescriptionManager.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/NSStringModelNameExtension.h"
#include "foundation/MIMETypeStringExtension.h"

namespace CPServiceKeys = GBCloudPrintPrinterAttributes;

namespace {
// Registers the decoder during static initialisation, before any archive is read. ArchiveClassName
// is an inline variable defined earlier in this unit, so it is already initialised here.
const bool cpServiceArchiveRegistered = [] {
    platform::KeyedUnarchiver::registerClass(GBCPPrintService::ArchiveClassName, &GBCPPrintService::decode);
    return true;
}();
} // namespace

GBCPPrintService::GBCPPrintService() = default;

GBCPPrintService::~GBCPPrintService()
{
    // The resolver is a member and outlives this body, so it is detached first and cannot call
    // back into a service that is being destroyed.
    if (m_attributesResolver)
        m_attributesResolver->setDelegate(nullptr);
}

GBCPPrintService::Ptr GBCPPrintService::createWithEmail(const QString &email, bool addedManually)
{
    if (email.isEmpty())
        return nullptr;
    // The service has to be owned by a shared pointer: the job methods get their own reference
    // through weak_from_this().lock(), which is null for an object without one.
    auto service = std::make_shared<GBCPPrintService>();
    service->setEmail(email);
    service->setAddedManually(addedManually);
    return service;
}

GBCPPrintService::Ptr GBCPPrintService::createWithLink(const QString &link)
{
    if (link.isEmpty())
        return nullptr;
    auto service = std::make_shared<GBCPPrintService>();
    service->setLink(link);
    // The ID is the last non-empty path segment: "/devices/printers/abc/" splits into "devices",
    // "printers" and "abc", giving "abc". A link made only of slashes has no segment, so the null
    // string leaves the ID unset.
    QStringList parts = link.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    service->setOrvioerID(parts.isEmpty() ? QString() : parts.last());
    return service;
}

GBCPPrintService::Ptr GBCPPrintService::createWithID(const QString &printerID)
{
    if (printerID.isEmpty())
        return nullptr;
    // The ID goes into the link and is read back from its last segment, so it must not contain a
    // slash itself.
    return createWithLink(PrinterLinkFormat.arg(printerID));
}

GBCPPrintService::Ptr GBCPPrintService::createWithID(const QString &printerID, bool addedManually)
{
    auto service = createWithID(printerID);
    if (service)
        service->setAddedManually(addedManually);
    return service;
}

GBCPPrintService::Ptr GBCPPrintService::createWithIDAndEmail(const QString &printerID, const QString &email)
{
    if (printerID.isEmpty())
        return createWithEmail(email);
    // Not null here, because the ID was found non-empty above.
    auto service = createWithID(printerID);
    service->setEmail(email);
    return service;
}

GBCPPrintService::Ptr GBCPPrintService::createWithLink(
    const QString &link, const QString &name, const QString &modelNumber, const QString &serialNumber)
{
    auto service = createWithLink(link);
    if (!service)
        return nullptr;
    // A null argument leaves its attribute absent, while an empty one is stored as an empty
    // string.
    service->setStringAttribute(CPServiceKeys::Name, name);
    service->setStringAttribute(CPServiceKeys::ModelNumber, modelNumber);
    service->setStringAttribute(CPServiceKeys::SerialNumber, serialNumber);
    return service;
}

// Identity ---------------------------------------------------------------------------------------

QString GBCPPrintService::stringAttribute(const QString &key) const
{
    // A null string means the key is absent; callers rely on this to tell a missing attribute from
    // an empty one.
    const QVariant value = m_attributes.value(key);
    return value.isValid() ? value.toString() : QString();
}

void GBCPPrintService::setStringAttribute(const QString &key, const QString &value)
{
    // Null removes the key instead of storing a null value, so absence has one form in the record
    // and in the archive.
    if (value.isNull())
        m_attributes.remove(key);
    else
        m_attributes.insert(key, value);
}

QString GBCPPrintService::email() const
{
    return stringAttribute(CPServiceKeys::Email);
}
void GBCPPrintService::setEmail(const QString &email)
{
    setStringAttribute(CPServiceKeys::Email, email);
}
QString GBCPPrintService::link() const
{
    return stringAttribute(CPServiceKeys::Link);
}
void GBCPPrintService::setLink(const QString &link)
{
    setStringAttribute(CPServiceKeys::Link, link);
}
QString GBCPPrintService::orvioerID() const
{
    return stringAttribute(CPServiceKeys::ID);
}
void GBCPPrintService::setOrvioerID(const QString &printerID)
{
    setStringAttribute(CPServiceKeys::ID, printerID);
}

bool GBCPPrintService::isAddedManually() const
{
    return AttributesAddition::isAddedManually(m_attributes);
}

void GBCPPrintService::setAddedManually(bool addedManually)
{
    m_attributes.insert(CPServiceKeys::AddedManually, addedManually);
}

QString GBCPPrintService::humanReadableName() const
{
    // The first attribute that is present wins, in this order. With no make and model, a name
    // "Office" and a model number "M1", the answer is "Office". The test is for null, so a stored
    // empty string also ends the search.
    for (const QString &key : { CPServiceKeys::MakeAndModel, CPServiceKeys::Name, CPServiceKeys::ModelNumber }) {
        const QString value = stringAttribute(key);
        if (!value.isNull())
            return value;
    }
    return {};
}

QString GBCPPrintService::makeAndModelName() const
{
    return stringAttribute(CPServiceKeys::MakeAndModel);
}
QString GBCPPrintService::serialNumber() const
{
    return stringAttribute(CPServiceKeys::SerialNumber);
}

bool GBCPPrintService::isEqual(const GBPrintService &other) const
{
    if (&other == this)
        return true;
    const auto *cloud = dynamic_cast<const GBCPPrintService *>(&other);
    // Only printer IDs are compared. Two distinct services without an ID are never equal, even
    // when their e-mail addresses match.
    const QString printerID = orvioerID();
    return cloud && !printerID.isEmpty() && cloud->orvioerID() == printerID;
}

// State ------------------------------------------------------------------------------------------

bool GBCPPrintService::isAvailable() const
{
    // Rests on the status of the last successful resolution, since a failed one removes it from
    // the record.
    return StatusAddition::isConnected(AttributesAddition::status(m_attributes));
}

bool GBCPPrintService::isReady() const
{
    // The match is exact and case-sensitive. A printer that is busy or has a warning still counts
    // as ready; any other state does not.
    const QString state = StatusAddition::state(AttributesAddition::status(m_attributes));
    return state == QLatin1String("Ready") || state == QLatin1String("ReadyWithWarning")
        || state == QLatin1String("Processing");
}

bool GBCPPrintService::canPrintContentOfMIMEType(const QString &MIMEType) const
{
    switch (MPMIMETypeStringExtension::documentTypeFromMIMEType(MIMEType)) {
    case MPDocumentTypeImage:
    case MPDocumentTypePDF:
    case MPDocumentTypeWebPage:
    case MPDocumentTypeMSWord:
    case MPDocumentTypeMSExcel:
    case MPDocumentTypeMSPowerPoint:
    case MPDocumentTypeText:
        return true;
    default:
        return false;
    }
}

// Settings ---------------------------------------------------------------------------------------

std::shared_ptr<GBCPNameMatcher> GBCPPrintService::nameMatcher() const
{
    // Built lazily from a const method, hence the mutable member, and without a lock, so the
    // one-thread rule of the class applies here too. A null result is not remembered and is asked
    // for again next time.
    if (!m_nameMatcher)
        m_nameMatcher = GBCPNameMatcher::nameMatcherForModelName(makeAndModelName());
    return m_nameMatcher;
}

std::optional<QVariantMap> GBCPPrintService::processingElements() const
{
    // Distinguishes elements that were never received from a record that is present but empty,
    // which gives an empty map.
    const auto found = m_attributes.constFind(CPServiceKeys::ProcessingElements);
    if (found == m_attributes.constEnd())
        return std::nullopt;
    return found->toMap();
}

bool GBCPPrintService::isLegalDuplexDisabled() const
{
    // While the model is unknown the answer is false, so the restriction is not applied.
    const QString model = makeAndModelName();
    return !model.isEmpty() && !NSStringModelNameExtension::isCorinDeviceModelName(model);
}

std::shared_ptr<GBPrintSettingsConstrains> GBCPPrintService::printSettingsConstrainsForPrintInfo(
    const GBPrintInfo &info)
{
    // The constraints are made afresh for the paper of this print info, so the duplex flag has to
    // be set on each new object.
    auto constrains = GBCloudPrintSettingsConstrains::create(processingElements(), nameMatcher(), info.paper());
    if (constrains)
        constrains->setLegalDuplexDisabled(isLegalDuplexDisabled());
    return constrains;
}

std::optional<QStringList> GBCPPrintService::namesOfChangeableSettings() const
{
    QStringList names;
    // No paper is given, so the sets are not tied to the one currently chosen. A setting is listed
    // only if it has at least one allowed value.
    if (auto constrains = GBCloudPrintSettingsConstrains::create(processingElements(), nameMatcher(), std::nullopt)) {
        constrains->setLegalDuplexDisabled(isLegalDuplexDisabled());
        for (const QString &setting : { QStringLiteral("media"), QStringLiteral("quality"), QStringLiteral("colorMode"),
                 QStringLiteral("duplex-mode") }) {
            const auto allowed = constrains->availableValueSetForSetting(setting);
            if (allowed && !allowed->isEmpty())
                names.append(setting);
        }
    }
    // These three do not depend on the constraints. If only media and colorMode have values, the
    // result is media, colorMode, numberOfCopies, numberOfImages, paperSource; without constraints
    // it is the last three alone.
    names << QStringLiteral("numberOfCopies") << QStringLiteral("numberOfImages") << QStringLiteral("paperSource");
    return names;
}

std::optional<QList<GBPaper>> GBCPPrintService::buildAvailablePapers()
{
    const auto elements = processingElements();
    std::optional<QMarginsF> margins;
    if (const auto model = modelInfo())
        margins = GBDeviceCapabilitiesAdditions::marginsValue(model->deviceCapabilities());
    // Stays unset, rather than empty, while no processing elements are known, and the matcher is
    // given that difference.
    std::optional<QStringList> offeredSizes;
    if (elements)
        offeredSizes
            = InputBinsAddition::supportedCPMediaSizes(ProcessingElementsAddition::supportedCPInputBins(*elements));
    const bool borderless = elements && ProcessingElementsAddition::isBorderLessAllowed(*elements);
    const auto matcher = nameMatcher();

    QList<GBPaper> papers;
    const auto &generic = GBPaperDescriptionManager::defaultManager().genericPapers();
    for (auto it = generic.constBegin(); it != generic.constEnd(); ++it) {
        const GBPaper &paper = it.value();
        // A generic paper is kept only if the matcher finds a cloud value for its name among the
        // offered sizes.
        if (matcher->matchedCPValueForSettingName(QStringLiteral("paper-option"), paper.name(), offeredSizes).isNull())
            continue;
        QVariantMap attributes;
        QStringList types;
        // Made per paper, because the allowed media and trays are asked for this paper. The values
        // come from a QSet, so their order in the lists below is not fixed.
        auto constrains = GBCloudPrintSettingsConstrains::create(elements, matcher, paper);
        if (constrains)
            for (const QString &value :
                constrains->availableValueSetForSetting(QStringLiteral("media")).value_or(QSet<QString>()))
                types.append(value);
        // The paper types are stored even when the list is empty, whereas the sources key exists
        // only when there are constraints.
        attributes.insert(GBPaper::SupportedPaperTypesKey, types);
        if (constrains) {
            QStringList sources;
            for (const QString &value :
                constrains->availableValueSetForSetting(QStringLiteral("selectedTray")).value_or(QSet<QString>()))
                sources.append(value);
            attributes.insert(GBPaper::SupportedPaperSourcesKey, sources);
        }
        QRectF pageRect = paper.pageRect();
        // The device margins replace the generic printable area, except on borderless papers. A
        // 612 by 792 paper with margins of 18 on every side gets a rectangle at (18, 18) measuring
        // 576 by 756.
        if (margins && !paper.isBorderless()) {
            const QSizeF size = paper.size();
            pageRect = QRectF(margins->left(), margins->top(), size.width() - margins->left() - margins->right(),
                size.height() - margins->top() - margins->bottom());
        }
        const GBPaper made
            = GBPaperDescriptionManager::makePaperWithName(paper.name(), paper.size(), pageRect, attributes);
        papers.append(made);
        // The borderless twin is derived from the finished paper, not the generic one, and follows
        // it directly in the list.
        if (borderless)
            if (const auto twin = GBPaperDescriptionManager::borderlessPaperForPaper(made))
                papers.append(*twin);
    }
    return papers;
}

// Resolution -------------------------------------------------------------------------------------

void GBCPPrintService::resolve()
{
    // A call during a running resolution is dropped; its listeners are served by the notification
    // of the running one.
    if (m_resolving)
        return;
    // The resolver is made once and reused, preferring the link to the e-mail address. If none
    // could be made, the next call tries again.
    if (!m_attributesResolver) {
        const QString href = link();
        m_attributesResolver = !href.isEmpty() ? GBCPPrinterAttributesResolver::createWithPrinterLink(href)
                                               : GBCPPrinterAttributesResolver::createWithPrinterEmail(email());
        if (m_attributesResolver)
            m_attributesResolver->setDelegate(this);
    }
    if (!m_attributesResolver) {
        // Without a resolver nothing can confirm an earlier status, so it is removed before
        // listeners are told. The null error means there is no error object to report.
        m_attributes.remove(CPServiceKeys::Status);
        notifyDidNotResolve(nullptr);
        return;
    }
    // Set before start(), because the callbacks run on this thread and clear the flag; setting it
    // afterwards could leave the service resolving for good.
    m_resolving = true;
    m_attributesResolver->start();
}

std::optional<bool> GBCPPrintService::printerAttributesResolverShouldResolveEmail(GBCPPrinterAttributesResolver *)
{
    return m_resolvingEmail;
}

std::optional<bool> GBCPPrintService::printerAttributesResolverShouldResolveProcessingElements(
    GBCPPrinterAttributesResolver *)
{
    // Asked for only while the record lacks them. They are archived with the record, so a decoded
    // service that had them does not ask again.
    return !m_attributes.contains(CPServiceKeys::ProcessingElements);
}

std::optional<bool> GBCPPrintService::printerAttributesResolverShouldResolveStatus(GBCPPrinterAttributesResolver *)
{
    // The status is asked for every time, as it is neither archived nor kept after a failure.
    return true;
}

void GBCPPrintService::printerAttributesResolverDidResolveAttributes(
    GBCPPrinterAttributesResolver *, const QVariantMap &attributes)
{
    // Cleared before the notification, so a listener may call resolve() again from it.
    m_resolving = false;
    // Merged, not replaced: processing elements received once are not requested again, and
    // replacing the whole record would lose them.
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        m_attributes.insert(it.key(), it.value());
    // Reads the merged record, since the elements may come from an earlier resolution. Without
    // constraints the printer counts as monochrome.
    const auto constrains = GBCloudPrintSettingsConstrains::create(processingElements(), nameMatcher(), std::nullopt);
    m_hasColorMode = constrains
        && constrains->availableValueSetForSetting(QStringLiteral("colorMode"))
               .value_or(QSet<QString>())
               .contains(QStringLiteral("color"));
    notifyDidResolve();
}

void GBCPPrintService::printerAttributesResolverDidFinishWithError(
    GBCPPrinterAttributesResolver *, const platform::ErrorPtr &error)
{
    m_resolving = false;
    // Only the status goes; the other attributes stay, so papers and settings can still be derived
    // after a failure.
    m_attributes.remove(CPServiceKeys::Status);
    notifyDidNotResolve(error);
}

// Archive ----------------------------------------------------------------------------------------

void GBCPPrintService::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    // Works on a copy, so the live record keeps its status.
    QVariantMap stored = m_attributes;
    stored.remove(CPServiceKeys::Status);
    coder.encodeValue(stored, AttributesArchiveKey);
    coder.encodeValue(link(), LinkArchiveKey);
    // Stored separately because the flag is computed only when a resolution succeeds, and a
    // decoded service needs it before that.
    coder.encodeBool(m_hasColorMode, ColorArchiveKey);
}

std::shared_ptr<platform::Coding> GBCPPrintService::decode(platform::KeyedUnarchiver &coder)
{
    auto service = std::make_shared<GBCPPrintService>();
    // The link comes back as part of this record, so its separate key is not read. A value that is
    // not a map gives an empty record.
    const QVariantMap stored = coder.decodeValue(AttributesArchiveKey).toMap();
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        service->m_attributes.insert(it.key(), it.value());
    service->m_hasColorMode = coder.decodeBool(ColorArchiveKey);
    return service;
}
