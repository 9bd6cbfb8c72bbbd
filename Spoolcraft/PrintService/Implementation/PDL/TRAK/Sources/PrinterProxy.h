#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trak {

class Printer;
class SystemServices;

// The face of one printer family: its family name, the model names it serves and its printer
// type. Constructing a proxy registers it in the process-wide ProxyList; destroying it removes it.
// The kit's own families are constructed in a fixed order by PrinterFamilies.
class PrinterProxy
{
public:
    // models: the family's model names, up to the first empty or null entry. A name ending in '$'
    // matches only when no digit follows it in the looked-up text.
    PrinterProxy(const char *familyName, std::span<const char *const> models);
    virtual ~PrinterProxy();
    PrinterProxy(const PrinterProxy &) = delete;
    PrinterProxy &operator=(const PrinterProxy &) = delete;

    // A new printer of the family; the caller owns it and reads its construction status.
    virtual std::unique_ptr<Printer> NewPrinter(SystemServices &services) const = 0;
    virtual int PrinterType() const { return m_printerType; }

    // Whether the text names this family: the family name itself or one of its model names.
    bool Match(std::string_view text) const;
    // Device IDs never match a proxy; they go through DeviceRegistry::SelectFromDeviceID.
    bool MatchDeviceID(std::string_view) const { return false; }

    const std::string &FamilyName() const { return m_familyName; }
    const std::vector<std::string> &Models() const { return m_models; }
    size_t ModelCount() const { return m_models.size(); }

protected:
    void SetPrinterType(int type) { m_printerType = type; }

private:
    int m_printerType = -1;
    std::string m_familyName;
    std::vector<std::string> m_models;
};

} // namespace trak
