#pragma once

#include "Sources/ui/KRPrintConfigurationUIBuilder.h"

// The print settings' look on tablets, found by name as the twin of KRPrintConfigurationUIBuilder: tablet
// bar buttons, and the navigation bar left as it is.
class KRiPadPrintConfigurationUIBuilder : public KRPrintConfigurationUIBuilder
{
    Q_OBJECT

public:
    KRiPadPrintConfigurationUIBuilder() = default;

    std::shared_ptr<KRBarButtonItem> barButtonItem() override;
    std::shared_ptr<KRBarButtonItem> backBarButtonItem() override;
    void setupNavigationBar(platform::ui::NavigationBar *) override { }
};
