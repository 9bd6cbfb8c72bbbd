#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace trak {

class PrinterProxy;

// The process-wide list of printer families. The most recently registered proxy comes first, so a
// lookup meets the families in the reverse of their registration order. The kit's own families are
// registered (PrinterFamilies) before the first lookup; afterwards the list is only read.
class ProxyList
{
public:
    static ProxyList &Instance();

    void Register(PrinterProxy *proxy);
    void Unregister(PrinterProxy *proxy);

    // The first proxy in list order whose Match accepts the text; none for a text that looks like
    // a device ID.
    static const PrinterProxy *FindProxy(std::string_view text);
    // Cursor walks: a null cursor starts at the head; null at the end.
    static const char *NextFamily(const PrinterProxy *&cursor);
    // modelCursor: -1 starts at the first model and becomes -1 again at the end.
    static const char *NextModel(const PrinterProxy *proxy, int &modelCursor);

    // For listing: family names in list order, all model names proxy by proxy, and the model
    // names of each family.
    static std::vector<std::string> FamilyNames();
    static std::vector<std::string> ModelNames();
    static std::map<std::string, std::vector<std::string>> ModelsByFamily();

    size_t Size() const { return m_proxies.size(); }
    size_t TotalModelCount() const { return m_modelCount; }

private:
    ProxyList() = default;
    static const ProxyList &Populated();

    std::vector<PrinterProxy *> m_proxies;
    size_t m_modelCount = 0;
};

} // namespace trak
