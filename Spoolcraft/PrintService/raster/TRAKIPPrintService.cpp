/*
 * Represents a raster printer reached by a known IP address instead of by discovery. Names and the
 * serial number come from the base class when it has them and otherwise from the stored
 * attributes, so a service restored from an archive can show them before the printer answers. When
 * resolving ends, the loaded identity is copied into those attributes, which are archived together
 * with the addresses. Jobs are given the whole address list, while a plain stream pair uses the
 * first address only.
 */
#include "TRAKIPPrintService.h"
#include "TRAKPrintJob.h"

#include "Spoolcraft/PrintService/core/GBModelInfo.h"
#include "Spoolcraft/PrintService/core/GBModelInfoManager.h"
#include "platform/KeyedUnarchiver.h"

#include <QtNetwork/QHostAddress>

namespace {

// The archived attribute dictionary: the addresses as archived objects, the rest as plain values.
class Attributes : public platform::Coding
{
public:
    QVariantMap values;
    QList<KRIPAddressPtr> addresses;

    QString archiveClassName() const override { return QStringLiteral("TRAKIPPrintServiceAttributes"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override
    {
        // The addresses go under a key of their own, and each other attribute under its own name,
        // so no attribute may use the address key.
        coder.encodeObjects(addresses, TRAKIPPrintService::IPAddressesKey);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            coder.encodeValue(it.value(), it.key());
    }
    static std::shared_ptr<Attributes> decode(platform::KeyedUnarchiver &coder)
    {
        auto attributes = std::make_shared<Attributes>();
        attributes->addresses = coder.decodeObjectsOfClass<KRIPAddress>(TRAKIPPrintService::IPAddressesKey);
        // Only the keys listed here are read back. A new attribute must be added to this list, or
        // it is written to the archive and lost on decoding.
        for (const QString &key : { TRAKIPPrintService::AddedManuallyKey, TRAKIPPrintService::NameKey, TRAKIPPrintService::SerialNumberKey }) {
            const QVariant value = coder.decodeValue(key);
            // A key absent from the archive stays absent, so that lookups fall back to their
            // defaults.
            if (value.isValid())
                attributes->values.insert(key, value);
        }
        return attributes;
    }
};

// The constructor of this static object registers both classes while the program loads, before an
// archive is decoded. The names must match what archiveClassName() returns, since archives refer
// to classes by them.
const struct IPPServiceRegistration {
    IPPServiceRegistration()
    {
        platform::KeyedUnarchiver::registerClass<Attributes>(QStringLiteral("TRAKIPPrintServiceAttributes"));
        platform::KeyedUnarchiver::registerClass<TRAKIPPrintService>(QStringLiteral("TRAKIPPrintService"));
    }
} ippServiceRegistration;

std::shared_ptr<platform::NetService> addressOnlyNetService()
{
    return std::make_shared<platform::NetService>(QStringLiteral("local."), TRAKPrintService::netServiceType(), QString());
}

} // namespace

std::shared_ptr<TRAKIPPrintService> TRAKIPPrintService::create(const QList<KRIPAddressPtr> &addresses, bool addedManually)
{
    QList<KRIPAddressPtr> usable;
    for (const auto &address : addresses) {
        // Null entries are dropped along with unreachable ones, so the members that use the first
        // address need no null check on services made here.
        if (address && canReachAddress(*address))
            usable << address;
    }
    if (usable.isEmpty())
        return nullptr;
    auto service = std::make_shared<TRAKIPPrintService>();
    service->setIPAddresses(usable);
    service->setAddedManually(addedManually);
    return service;
}

TRAKIPPrintService::TRAKIPPrintService() : TRAKPrintService(addressOnlyNetService())
{
    setResolved(false);
}

QString TRAKIPPrintService::IPAddress() const
{
    // The first address stands for the service, and getStreams() connects to the same one, so the
    // order of the list matters.
    return m_addresses.isEmpty() ? QString() : m_addresses.first()->hostString();
}

QList<KRIPAddressPtr> TRAKIPPrintService::IPAddresses() const
{
    return m_addresses;
}

void TRAKIPPrintService::setIPAddresses(const QList<KRIPAddressPtr> &addresses)
{
    m_addresses = addresses;
}

bool TRAKIPPrintService::isAddedManually() const
{
    return m_attributes.value(AddedManuallyKey).toBool();
}

void TRAKIPPrintService::setAddedManually(bool manually)
{
    m_attributes.insert(AddedManuallyKey, manually);
}

QString TRAKIPPrintService::name() const
{
    const QString inherited = TRAKPrintService::name();
    // The inherited name wins; the stored one is only a fallback, so setName() has no visible
    // effect while the base class has a name.
    return inherited.isEmpty() ? m_attributes.value(NameKey).toString() : inherited;
}

void TRAKIPPrintService::setName(const QString &name)
{
    // A null string removes the entry, while an empty but non-null one is stored and will be
    // archived.
    if (name.isNull())
        m_attributes.remove(NameKey);
    else
        m_attributes.insert(NameKey, name);
}

QString TRAKIPPrintService::humanReadableName() const
{
    const QString inherited = TRAKPrintService::humanReadableName();
    return inherited.isEmpty() ? name() : inherited;
}

QString TRAKIPPrintService::serialNumber() const
{
    const QString loaded = TRAKPrintService::serialNumber();
    // The number loaded from the printer comes first, then the one remembered from an earlier
    // session.
    return loaded.isEmpty() ? m_attributes.value(SerialNumberKey).toString() : loaded;
}

void TRAKIPPrintService::setSerialNumber(const QString &serialNumber)
{
    if (serialNumber.isNull())
        m_attributes.remove(SerialNumberKey);
    else
        m_attributes.insert(SerialNumberKey, serialNumber);
}

QString TRAKIPPrintService::makeAndModelName() const
{
    const QString inherited = TRAKPrintService::makeAndModelName();
    return inherited.isEmpty() ? deviceIDModelName() : inherited;
}

QString TRAKIPPrintService::deviceIDModelName() const
{
    const QString model = parsedDeviceID().value(QStringLiteral("MDL")).toString();
    if (model.startsWith(QLatin1String("NQ")))
        return model;
    // With maker "NQ" a model "X100" becomes "NQ X100", while "NQ X100" has already been returned
    // above and does not get the prefix twice.
    if (parsedDeviceID().value(QStringLiteral("MFG")).toString() == QLatin1String("NQ"))
        return QStringLiteral("NQ ") + model;
    return model;
}

QString TRAKIPPrintService::modelInfoName() const
{
    // The order is the reverse of makeAndModelName(): here the device ID's model comes first, and
    // the inherited name serves only when that is empty.
    const QString model = deviceIDModelName();
    return model.isEmpty() ? makeAndModelName() : model;
}

std::shared_ptr<GBModelInfo> TRAKIPPrintService::modelInfo() const
{
    return GBModelInfoManager::defaultManager().modelInfoForName(modelInfoName());
}

bool TRAKIPPrintService::getStreams(std::shared_ptr<platform::InputStream> *input, std::shared_ptr<platform::OutputStream> *output) const
{
    // Both results are cleared before anything can fail, so a caller that gets false never holds
    // streams from an earlier call.
    if (input)
        input->reset();
    if (output)
        output->reset();
    if (m_addresses.isEmpty())
        return false;
    const auto &address = m_addresses.first();
    const auto pair = platform::createStreamPairToHost(QHostAddress(address->hostString()), quint16(address->port()));
    if (input)
        *input = pair.input;
    if (output)
        *output = pair.output;
    // True says that there was an address to connect to; the pair itself is not examined, so
    // connection errors have to be picked up from the streams.
    return true;
}

void TRAKIPPrintService::startJobWithPrintContext(const std::shared_ptr<TRAKPrintJob> &job, std::shared_ptr<TRAKPrintContext> context)
{
    job->startWithPrintContext(std::move(context), IPAddresses());
}

void TRAKIPPrintService::resolveAddress()
{
    // There is nothing to look up, so success (a null error) is reported at once, from within this
    // call.
    didResolveAddressWithError(nullptr);
}

void TRAKIPPrintService::willFinishResolving()
{
    // Stores what the printer reported, so that it is archived and available next time. The name
    // is replaced on each resolution, but the serial number only when one was loaded, which keeps
    // the earlier number if the printer gave none.
    setName(makeAndModelName());
    const QString loaded = TRAKPrintService::serialNumber();
    if (!loaded.isEmpty())
        setSerialNumber(loaded);
}

void TRAKIPPrintService::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    // A temporary copy is enough, as the coder is handed it only for the length of this call.
    Attributes attributes;
    attributes.values = m_attributes;
    attributes.addresses = m_addresses;
    coder.encodeObject(&attributes, AttributesKey);
}

std::shared_ptr<TRAKIPPrintService> TRAKIPPrintService::decode(platform::KeyedUnarchiver &coder)
{
    auto service = std::make_shared<TRAKIPPrintService>();
    // An archive without the attribute object still gives a service, but one with no addresses,
    // for which getStreams() returns false.
    if (const auto attributes = coder.decodeObjectOfClass<Attributes>(AttributesKey)) {
        for (auto it = attributes->values.constBegin(); it != attributes->values.constEnd(); ++it)
            service->m_attributes.insert(it.key(), it.value());
        service->m_addresses = attributes->addresses;
    }
    return service;
}
