/*
 * Presents one SDK service as a print service, backed by two sources. The attributes map holds the
 * ID and the names and is what gets archived, so those still answer after unarchiving.
 * Availability, distance, position, phone and messages are read from m_service and fall back to an
 * unavailable or empty answer while it is null. updateWithOVService joins the two: it stores a
 * newer SDK service, copies its texts into the map and then tells listeners.
 */
#include "KRMSVPrintService.h"

#include "OVSectionTagSortingAdditions.h"

#include "foundation/KRLocationManager.h"
#include "foundation/MIMETypeStringExtension.h"

#include <QtPositioning/QGeoCoordinate>

namespace {
const bool registeredKRMSVPrintServiceArchive = [] {
    // Archives refer to the class by this name, so it must stay the same for existing archives to
    // be decoded.
    platform::KeyedUnarchiver::registerClass(
        KRMSVPrintService::ArchiveClassName, [](platform::KeyedUnarchiver &coder) -> std::shared_ptr<platform::Coding> {
            auto service = std::make_shared<KRMSVPrintService>();
            service->initWithCoder(coder);
            return service;
        });
    return true;
}();
} // namespace

KRMSVPrintService::KRMSVPrintService()
{
    Q_UNUSED(registeredKRMSVPrintServiceArchive);
}

KRMSVPrintService::~KRMSVPrintService()
{
    // Requests report to this object as their delegate, so none may be left to call it once it is
    // gone.
    KRMSVServiceManager::cancelRequestsForDelegate(this);
}

void KRMSVPrintService::initWithOVService(const OVServicePtr &service, const KRMSVPrintServiceDirectory::Ptr &directory)
{
    m_attributes.insert(IdentifierKey, service->serviceId());
    m_directory = directory;
    updateWithOVService(service);
}

QString KRMSVPrintService::identifierForServiceID(const QString &serviceID) const
{
    // A type "abc" with ID "42" gives "abc42", which keeps equal IDs of different types apart.
    return printServiceType() + serviceID;
}

QString KRMSVPrintService::identifier() const
{
    return identifierForServiceID(serviceID());
}

bool KRMSVPrintService::updateWithOVService(const OVServicePtr &service)
{
    if (!service)
        return false;
    if (!m_service) {
        m_service = service;
        m_attributes.insert(IdentifierKey, service->serviceId());
    }
    if (identifierForServiceID(service->serviceId()) != identifier())
        return false;
    m_service = service;
    // A null string means the SDK sent no value, and the one already held stays. An empty but
    // non-null string does overwrite it.
    const auto keep = [this](const QString &key, const QString &value) {
        if (!value.isNull())
            m_attributes.insert(key, value);
    };
    keep(DisplayKey, service->display());
    keep(DirectoryIdKey, service->directoryId());
    keep(NameKey, service->name());
    keep(ModelNameKey, service->deviceModelName());
    // Comes last so that listeners read the new service and attributes.
    notifyDidResolve();
    return true;
}

QString KRMSVPrintService::name() const
{
    const QString display = m_attributes.value(DisplayKey).toString();
    return display.isEmpty() ? humanReadableName() : display;
}

bool KRMSVPrintService::isAvailable() const
{
    if (!m_service || m_service->status() != OnlineStatus)
        return false;
    // Acting for a user also takes a directory with its SDK directory present; without a user,
    // being online is enough.
    return !user() || (m_directory && m_directory->directory());
}

// The service's own list of accepted types wins over the directory's. For "jpeg,pdf", a type
// classed as an image passes through "jpeg", a web page passes through "pdf", and anything else
// must have its file extension in the list.
bool KRMSVPrintService::canPrintContentOfMIMEType(const QString &MIMEType) const
{
    QString accepted = m_service ? m_service->content() : QString();
    if (accepted.isEmpty() && m_directory)
        accepted = m_directory->fileTypesSupported();
    // With no type asked for, or no list to check against, the base class decides.
    if (MIMEType.isEmpty() || accepted.isEmpty())
        return GBPrintServiceBase::canPrintContentOfMIMEType(MIMEType);
    if (accepted == KRMSVPrintServiceDirectory::AllFileTypes)
        return true;
    const QStringList types = accepted.split(QLatin1Char(','));
    switch (MPMIMETypeStringExtension::documentTypeFromMIMEType(MIMEType)) {
    case MPDocumentTypeImage:
        return types.contains(QStringLiteral("jpeg"));
    case MPDocumentTypeWebPage:
        return types.contains(QStringLiteral("pdf"));
    default: {
        const QString extension = MPMIMETypeStringExtension::pathExtensionFromMIMEType(MIMEType);
        return !extension.isEmpty() && types.contains(extension);
    }
    }
}

std::optional<QStringList> KRMSVPrintService::namesOfChangeableSettings() const
{
    return QStringList { QStringLiteral("numberOfImages") };
}

std::optional<double> KRMSVPrintService::distance() const
{
    if (!m_service)
        return std::nullopt;
    // A distance sent by the SDK wins over one measured here.
    if (m_service->geoDistance())
        return m_service->geoDistance();
    if (!m_service->geoLatitude() || !m_service->geoLongitude())
        return std::nullopt;
    // Without a known device position there is nothing to measure from: no distance rather than 0.
    const platform::LocationPtr here = KRLocationManager::sharedManager().location();
    if (!here || here->horizontalAccuracy < 0 || !here->coordinate.isValid())
        return std::nullopt;
    // Both positions are narrowed to float before measuring. Near longitude 100 a float's step is
    // about 0.0000076 degrees, under a metre on the ground.
    const QGeoCoordinate there(float(*m_service->geoLatitude()), float(*m_service->geoLongitude()));
    if (!there.isValid())
        return std::nullopt;
    const QGeoCoordinate device(float(here->coordinate.latitude()), float(here->coordinate.longitude()));
    return device.distanceTo(there);
}

std::optional<quint64> KRMSVPrintService::distanceRank() const
{
    if (!m_service)
        return std::nullopt;
    // Clamped before the unsigned cast: -1 becomes 0 instead of 18446744073709551615, which would
    // sort last.
    return quint64(std::max<qint32>(0, m_service->geoDistanceRank()));
}

std::optional<double> KRMSVPrintService::latitude() const
{
    return m_service ? m_service->geoLatitude() : std::nullopt;
}

std::optional<double> KRMSVPrintService::longitude() const
{
    return m_service ? m_service->geoLongitude() : std::nullopt;
}

QString KRMSVPrintService::phone() const
{
    if (!m_service)
        return {};
    // The first phone link wins; later ones are ignored.
    for (const auto &link : m_service->links())
        if (link && link->type() == PhoneLinkType)
            return link->data();
    return {};
}

QString KRMSVPrintService::importantMessage() const
{
    if (!m_service)
        return {};
    QStringList texts;
    for (const auto &section : m_service->sections()) {
        if (!section || section->type() != ImportantSectionType)
            continue;
        // Tags are sorted within their section, while the sections keep the SDK's order. Empty
        // texts are dropped so they leave no blank lines.
        for (const auto &tag : OVSectionTagSortingAdditions::sortedSectionTags(*section))
            if (!tag->text().isEmpty())
                texts.append(tag->text());
    }
    return texts.join(QLatin1Char('\n'));
}

bool KRMSVPrintService::isEqual(const GBPrintService &other) const
{
    if (this == &other)
        return true;
    const auto *location = dynamic_cast<const KRMSVPrintService *>(&other);
    // The exact class must match as well as the identifier, so a subclass object never equals a
    // base one and the answer is the same from either side.
    return location && typeid(*location) == typeid(*this) && location->identifier() == identifier();
}

void KRMSVPrintService::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeValue(m_attributes, AttributesArchiveKey);
}

void KRMSVPrintService::initWithCoder(platform::KeyedUnarchiver &coder)
{
    // Replaces the whole map; an archive without the key leaves it empty, and so without an ID.
    m_attributes = coder.decodeValue(AttributesArchiveKey).toMap();
}
