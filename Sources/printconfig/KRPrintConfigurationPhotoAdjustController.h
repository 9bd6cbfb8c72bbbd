#pragma once

#include "KRPrintConfigurationGroupController.h"

// The tablet's photo adjust group: the four transform steps, each on its own copy of the print info.
class KRPrintConfigurationPhotoAdjustController : public KRPrintConfigurationGroupController
{
public:
    using KRPrintConfigurationGroupController::KRPrintConfigurationGroupController;

    // A photo print info with one image per sheet and a preview image.
    bool isAvailable() const override;
    void setup() override;
    void appearAnimated(bool animated) override;
};

// The phone's rotate tool: the four transform steps on the group's own print info.
class KRPrintConfigurationRotateController : public KRPrintConfigurationGroupController
{
public:
    using KRPrintConfigurationGroupController::KRPrintConfigurationGroupController;

    // A photo print info with a preview image, whatever the images per sheet.
    bool isAvailable() const override;
    void setup() override;
    void appearAnimated(bool animated) override;
};
