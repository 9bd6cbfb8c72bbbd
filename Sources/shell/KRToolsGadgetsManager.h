#pragma once

#include "KRGadgetsManager.h"

#include <optional>

// The title bar's subtree: the settings gadget in a tools holder. The gadgets made first are
// handed out again by later calls.
class KRToolsGadgetsManager : public KRGadgetsManager
{
public:
    static std::shared_ptr<KRToolsGadgetsManager> gadgetsManager() { return std::make_shared<KRToolsGadgetsManager>(); }

    KRGadgetsHolder::GadgetList gadgets() override;
    std::shared_ptr<KRGadgetsHolder> gadgetsHolder() override;

private:
    std::optional<KRGadgetsHolder::GadgetList> m_gadgets;
};
