/*
 * Keeps the registered proxies, newest first, and answers lookups and listings over them. The
 * static queries go through Populated, which registers the kit's families first, whereas Register
 * and Unregister work on Instance. The list holds plain pointers and does not own the proxies;
 * they remove themselves when destroyed.
 */
#include "ProxyList.h"

#include "PrinterFamilies.h"
#include "PrinterProxy.h"
#include "TextSearch.h"

#include <algorithm>

namespace trak {

namespace {

// Needs both a maker and a model key, so a text with "MDL:" alone is still matched as a name.
bool LooksLikeDeviceID(std::string_view text)
{
    const bool maker = Contains(text, "MFG:") || Contains(text, "MANUFACTURER:");
    const bool model = Contains(text, "MDL:") || Contains(text, "MODEL:");
    return maker && model && !text.empty();
}

} // namespace

ProxyList &ProxyList::Instance()
{
    static ProxyList list;
    return list;
}

// Proxy constructors must use Instance instead: calling this during registration would re-enter
// the call_once that is still running.
const ProxyList &ProxyList::Populated()
{
    PrinterFamilies::EnsureRegistered();
    return Instance();
}

void ProxyList::Register(PrinterProxy *proxy)
{
    if (!proxy)
        return;
    m_proxies.insert(m_proxies.begin(), proxy);
    m_modelCount += proxy->ModelCount();
}

void ProxyList::Unregister(PrinterProxy *proxy)
{
    const auto it = std::find(m_proxies.begin(), m_proxies.end(), proxy);
    if (it == m_proxies.end())
        return;
    m_modelCount -= proxy->ModelCount();
    m_proxies.erase(it);
}

const PrinterProxy *ProxyList::FindProxy(std::string_view text)
{
    text = UpToNul(text);
    const bool deviceID = LooksLikeDeviceID(text);
    for (const PrinterProxy *proxy : Populated().m_proxies) {
        // MatchDeviceID is false for any text, so a device ID runs through the list and yields
        // null.
        if (deviceID ? proxy->MatchDeviceID(text) : proxy->Match(text))
            return proxy;
    }
    return nullptr;
}

const char *ProxyList::NextFamily(const PrinterProxy *&cursor)
{
    const auto &proxies = Populated().m_proxies;
    auto it = proxies.begin();
    if (cursor) {
        it = std::find(proxies.begin(), proxies.end(), cursor);
        // A cursor that is no longer in the list ends the walk, just as the last family does.
        if (it != proxies.end())
            ++it;
    }
    if (it == proxies.end()) {
        cursor = nullptr;
        return nullptr;
    }
    cursor = *it;
    return cursor->FamilyName().c_str();
}

const char *ProxyList::NextModel(const PrinterProxy *proxy, int &modelCursor)
{
    if (!proxy) {
        modelCursor = -1;
        return nullptr;
    }
    // With two models the cursor goes from -1 to 0, then 1; the next call computes 2, resets it to
    // -1 and returns null.
    const size_t next = modelCursor < 0 ? 0 : size_t(modelCursor) + 1;
    if (next >= proxy->ModelCount()) {
        modelCursor = -1;
        return nullptr;
    }
    modelCursor = int(next);
    return proxy->Models()[next].c_str();
}

std::vector<std::string> ProxyList::FamilyNames()
{
    std::vector<std::string> names;
    for (const PrinterProxy *proxy : Populated().m_proxies)
        names.push_back(proxy->FamilyName());
    return names;
}

std::vector<std::string> ProxyList::ModelNames()
{
    std::vector<std::string> names;
    for (const PrinterProxy *proxy : Populated().m_proxies)
        names.insert(names.end(), proxy->Models().begin(), proxy->Models().end());
    return names;
}

std::map<std::string, std::vector<std::string>> ProxyList::ModelsByFamily()
{
    std::map<std::string, std::vector<std::string>> families;
    for (const PrinterProxy *proxy : Populated().m_proxies) {
        // Creates the entry even for a family without models, and merges proxies that share a
        // family name.
        auto &models = families[proxy->FamilyName()];
        models.insert(models.end(), proxy->Models().begin(), proxy->Models().end());
    }
    return families;
}

} // namespace trak
