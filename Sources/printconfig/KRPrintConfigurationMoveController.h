#pragma once

#include "KRPrintConfigurationGroupController.h"

// The move tool: while it is open the photo follows the finger.
class KRPrintConfigurationMoveController : public KRPrintConfigurationGroupController
{
public:
    using KRPrintConfigurationGroupController::KRPrintConfigurationGroupController;

    // A photo print info with one image per sheet and a preview image.
    bool isAvailable() const override;
    void setup() override;
    void appearAnimated(bool animated) override;
    void disapearAnimated(bool animated) override;
};
