// DNS-SD TXT records and the device IDs in them come from any machine on the network. The input
// is the TXT record data of a resolved printer service: it goes through the service's discovery
// dictionary to everything that reads it (name, model, languages, admin page, the device ID and
// the print context chosen from it). The input is also taken as a device ID string directly.
#include "FuzzSupport.h"

#include "GBBonjourPrinting1284DeviceID.h"
#include "GBBonjourPrintingAttributes.h"
#include "GBBonjourPrintingExtension.h"
#include "NSStringDeviceIDExtension.h"
#include "NSStringModelNameExtension.h"
#include "TRAKPrintContext.h"
#include "TRAKPrintService.h"

#include "platform/NetService.h"
#include "platform/Scheduler.h"

namespace {

// Resolves every service with the record under test, once the caller fires it.
class TXTFuzzBackend : public platform::NetServiceBackend
{
public:
    struct Pending : Operation
    {
    };
    std::unique_ptr<Operation> browse(const QString &, const QString &, BrowseEvents) override { return nullptr; }
    std::unique_ptr<Operation> resolve(const QString &, const QString &, const QString &, ResolveEvents events) override
    {
        m_events = std::move(events);
        return std::make_unique<Pending>();
    }
    void fire(const platform::NetServiceResolution &resolution)
    {
        if (auto resolved = std::exchange(m_events.resolved, nullptr))
            resolved(resolution);
        m_events = {};
    }

private:
    ResolveEvents m_events;
};

// Opens the device ID reading the service does while it resolves.
class TXTFuzzService : public TRAKPrintService
{
public:
    using TRAKPrintService::discoveryDeviceID;
    using TRAKPrintService::TRAKPrintService;
    void readDeviceID() { applyDeviceID(); }
};

void txtFuzzDeviceID(const QString &deviceID)
{
    (void)NSStringDeviceIDExtension::deviceIDFields(deviceID);
    (void)NSStringDeviceIDExtension::isValidPrinterDeviceIDString(deviceID);
    (void)TRAKPrintContext::capabilitiesFromDeviceID(deviceID);
    // The driver kit's reading of the device ID, as the service does it for a printer it keeps.
    (void)TRAKPrintContext::printContextForModelInfo(nullptr, deviceID);
}

} // namespace

// Each input builds a print context: fewer pseudo-random inputs in the ordinary test run.
extern "C" const unsigned OrvioFuzzReplayRandomInputs = 4000;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(false);
    static platform::ManualScheduler scheduler;
    platform::Scheduler::install(&scheduler);
    static TXTFuzzBackend backend;
    platform::NetServiceBackend::install(&backend);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray record = orviofuzz::bytes(data, size);

    // The service as the browser resolves it.
    auto netService = std::make_shared<platform::NetService>(
        QStringLiteral("local."), TRAKPrintService::netServiceType(), QStringLiteral("Fuzz printer"));
    netService->resolveWithTimeout(5);
    platform::NetServiceResolution resolution;
    resolution.hostName = QStringLiteral("fuzz.local.");
    resolution.port = 9100;
    resolution.TXTRecordData = record;
    resolution.addresses = { QByteArray::fromHex("1002238c7f0000010000000000000000") };
    static_cast<TXTFuzzBackend &>(platform::NetServiceBackend::current()).fire(resolution);

    TXTFuzzService service(netService);
    (void)service.makeAndModelName();
    (void)service.identifier();
    (void)service.description();
    (void)service.adminURL();
    (void)service.PPDProduct();
    (void)service.IPAddress();
    (void)service.IPAddresses();
    const auto languages = service.supportedPDLMimeTypes();
    service.readDeviceID();
    const QString announced = service.discoveryDeviceID();
    if (!announced.isEmpty())
        txtFuzzDeviceID(announced);
    if (languages)
        (void)TRAKPrintContext::printContextForPDLMimeTypes(*languages);

    const QVariantMap info = GBBonjourPrintingExtension::bonjourDiscoveryInfo(record);
    (void)GBBonjourPrintingAttributes::printerQueueName(info);
    (void)GBBonjourPrintingAttributes::printerLocationNote(info);
    (void)GBBonjourPrinting1284DeviceID::printerManufacturer(info);
    const QString model = GBBonjourPrinting1284DeviceID::printerModel(info);
    for (const QString &name : { model, GBBonjourPrintingAttributes::printerMakeAndModelDescription(info) }) {
        (void)NSStringModelNameExtension::isCorinDeviceModelName(name);
        (void)NSStringModelNameExtension::isColorCorinDeviceModelName(name);
        (void)NSStringModelNameExtension::isCorinDeviceWithDuplexModelName(name);
    }

    // The bytes as a device ID read from the printer itself.
    txtFuzzDeviceID(QString::fromUtf8(record));
    return 0;
}
