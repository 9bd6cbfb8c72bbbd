#pragma once

#include "ParsedDeviceID.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trak {

class Printer;
class SystemServices;

// Turns what is known about a printer (probed device ID, device ID text, document formats) into a
// printer type, an index into the family table, and creates the printer of that type through its
// family's proxy. One per SystemServices.
//
// Device IDs are plain text ("MFG:NQ;MDL:...;CMD:...;"), read with bounds: a short, truncated or
// hostile ID selects no family.
class DeviceRegistry
{
public:
    static constexpr int kFamilyCount = 41;

    DeviceRegistry();
    virtual ~DeviceRegistry();
    DeviceRegistry(const DeviceRegistry &) = delete;
    DeviceRegistry &operator=(const DeviceRegistry &) = delete;

    // Chooses the type from what the services probed; the probe is updated when the printer is
    // asked again.
    virtual int SelectFromProbe(ParsedDeviceID &probe, SystemServices &services);
    virtual int SelectFromPDLTypes(const std::vector<std::string> &mimeTypes);
    virtual int SelectFromDeviceID(std::string_view deviceID);
    virtual int SelectFromDeviceIDText(std::string_view deviceID, SystemServices &services);
    // Types outside the family table are refused and the old type kept.
    virtual int SetPrinterType(int type);
    virtual int ReprobeDevice(ParsedDeviceID &probe, SystemServices &services);
    virtual int InstantiatePrinter(std::unique_ptr<Printer> &printer, SystemServices &services);
    virtual int InstantiatePrinter(
        std::unique_ptr<Printer> &printer, SystemServices &services, std::string &familyName);

    int PrinterType() const { return m_printerType; }

    // The family-table name of a type; null outside the table.
    static const char *FamilyNameForType(int type);
    // Model, status-format level and status text of a device ID.
    static int ParseDeviceID(std::string_view deviceID, ParsedDeviceID &parsed);

private:
    int m_printerType = -1;
};

} // namespace trak
