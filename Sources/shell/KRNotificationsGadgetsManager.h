#pragma once

#include "KRGadgetsManager.h"

#include <optional>

// The notification panels' subtree: the job history and the promotion of other applications.
class KRNotificationsGadgetsManager : public KRGadgetsManager
{
public:
    static std::shared_ptr<KRNotificationsGadgetsManager> gadgetsManager()
    {
        return std::make_shared<KRNotificationsGadgetsManager>();
    }

    KRGadgetsHolder::GadgetList gadgets() override;
    std::shared_ptr<KRGadgetsHolder> gadgetsHolder() override;

private:
    std::optional<KRGadgetsHolder::GadgetList> m_gadgets;
};
