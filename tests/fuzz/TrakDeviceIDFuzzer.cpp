// Device IDs come from the network: every reader of them in the driver kit must stay inside the
// text whatever it holds. The input is used as a device ID text, and as the raw bytes of a channel
// read (with or without the two length bytes).
#include "DefaultSystemServices.h"
#include "DeviceRegistry.h"
#include "Header.h"
#include "KitStatus.h"
#include "PrintContext.h"
#include "Printer.h"
#include "PrinterProxy.h"
#include "ProxyList.h"
#include "SystemServices.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Answers every device ID read with the input; cancels after a few waits so that no retry loop of
// the kit runs long.
class FuzzServices : public trak::DefaultSystemServices
{
public:
    FuzzServices(const uint8_t *data, size_t size, bool statusByte)
        : m_data(data)
        , m_size(size)
        , m_statusByte(statusByte)
    {
        ProbeDevice();
    }

    int WaitMilliseconds(uint32_t) override { return ++m_waits > 6 ? 1 : 0; }
    int ReadRawDeviceID(uint8_t *buffer, size_t length) override
    {
        // An empty input may come as a null pointer, which memcpy must not see even for 0 bytes.
        if (m_size > 0)
            std::memcpy(buffer, m_data, std::min(length, m_size));
        return trak::StatusOk;
    }
    bool ReadStatusByte(uint8_t &byte) override
    {
        byte = m_size > 0 ? m_data[m_size - 1] : 0;
        return m_statusByte;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    bool m_statusByte;
    int m_waits = 0;
};

class FuzzPrinter : public trak::Printer
{
public:
    explicit FuzzPrinter(trak::SystemServices &services)
        : trak::Printer(services)
    {
        m_pollForCancel = 1;
        m_bytesSincePoll = 150000;
    }
    std::unique_ptr<trak::Header> MakeHeader(trak::PrintContext &) override { return nullptr; }
    int VerifyPens() override { return 0; }
};

// A family to be found by model name or by the device ID's command set.
class FuzzProxy : public trak::PrinterProxy
{
public:
    FuzzProxy()
        : trak::PrinterProxy("PCLm", kModels)
    {
        SetPrinterType(39);
    }
    std::unique_ptr<trak::Printer> NewPrinter(trak::SystemServices &services) const override
    {
        return std::make_unique<FuzzPrinter>(services);
    }

private:
    static constexpr const char *kModels[] = { "Orvio Jet 10$", "Corin", "" };
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzProxy proxy;
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    trak::ParsedDeviceID parsed;
    trak::DeviceRegistry::ParseDeviceID(text, parsed);
    trak::DeviceRegistry registry;
    registry.SelectFromDeviceID(text);
    trak::ProxyList::FindProxy(text);

    trak::DefaultSystemServices plain;
    trak::PrintContext context(plain, 0, 0, 3, 0, 0, 2, 0);
    context.SelectDeviceFromDeviceID(text);

    for (bool statusByte : { false, true }) {
        FuzzServices services(data, size, statusByte);
        if (services.HasDeviceID()) {
            trak::DeviceRegistry probed;
            probed.SelectFromProbe(services.Probe(), services);
            trak::PrintContext fromProbe(services, 0, 0, 3, 0, 0, 2, 0);
        }
        FuzzPrinter printer(services);
        std::optional<std::string> field;
        printer.LocatePenField(field, true);
        printer.LocatePenField(field, false);
        printer.CoverOpen(0);
        const uint8_t byte = 'x';
        printer.Send(&byte, 1);
    }
    return 0;
}
