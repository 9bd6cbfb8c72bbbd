#pragma once

#include "KRPrintConfigurationGroupController.h"

// The crop group: one sub-tab per crop mode. When it closes with a sub-tab open, that sub-tab's crop
// and the preview's transform go into the group's print info and a new preview is asked for.
class KRPrintConfigurationPhotoCropController : public KRPrintConfigurationGroupController
{
public:
    using KRPrintConfigurationGroupController::KRPrintConfigurationGroupController;

    // A photo print info with one image per sheet and a preview image.
    bool isAvailable() const override;
    void setup() override;
    void appearAnimated(bool animated) override;
    void disapearAnimated(bool animated) override;
};

// The crop tool of the phone photo editor: fewer modes, all on the group's own print info, and a
// mode popover whose dismissal leaves the group open.
class KRiPhonePrintConfigurationPhotoCropController : public KRPrintConfigurationPhotoCropController
{
public:
    using KRPrintConfigurationPhotoCropController::KRPrintConfigurationPhotoCropController;

    void setup() override;
    void hintControllerDidDismiss(KRHintController *controller) override;
    std::optional<std::vector<platform::ui::View *>> popoverControllerRequiresPassthroughViews(
        KRPrintConfigurationPopoverController *controller) override;
};
