/*
 * Holds one family's names, keeps the proxy listed for its lifetime, and decides whether a text
 * names the family. The family name must equal the text, while a model name need only occur within
 * it.
 */
#include "PrinterProxy.h"

#include "ProxyList.h"
#include "TextSearch.h"

namespace trak {

PrinterProxy::PrinterProxy(const char *familyName, std::span<const char *const> models)
    : m_familyName(familyName ? familyName : "")
{
    for (const char *model : models) {
        if (!model || !*model)
            break;
        m_models.emplace_back(model);
    }
    // Comes after the loop because Register adds ModelCount to the list's total.
    ProxyList::Instance().Register(this);
}

PrinterProxy::~PrinterProxy()
{
    ProxyList::Instance().Unregister(this);
}

bool PrinterProxy::Match(std::string_view text) const
{
    if (text == m_familyName)
        return true;
    for (const std::string &model : m_models) {
        // back() needs a non-empty string, which the constructor ensures by stopping at the first
        // empty entry.
        if (model.back() == '$') {
            const std::string_view stem(model.data(), model.size() - 1);
            const size_t at = text.find(stem);
            if (at == std::string_view::npos)
                continue;
            // Only the first occurrence counts; "Model 10$" must not match "Model 100".
            const char next = CharAt(text, at + stem.size());
            if (next == '\0' || static_cast<signed char>(next) < 0 || next < '0' || next > '9')
                return true;
        } else if (Contains(text, model)) {
            return true;
        }
    }
    return false;
}

} // namespace trak
