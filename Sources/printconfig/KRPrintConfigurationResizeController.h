#pragma once

#include "KRPrintConfigurationGroupController.h"

// The resize tool: by hand, at the photo's own size, or fitted to the page.
class KRPrintConfigurationResizeController : public KRPrintConfigurationGroupController
{
public:
    using KRPrintConfigurationGroupController::KRPrintConfigurationGroupController;

    // A photo print info with one image per sheet and a preview image.
    bool isAvailable() const override;
    void setup() override;
};

// One resize mode: it sends its edit mode while open and 0 when it closes.
class KRPrintConfigurationResizePhotoController : public KRPrintConfigurationController
{
public:
    KRPrintConfigurationResizePhotoController(
        const std::shared_ptr<GBPrintInfo> &printInfo, const char *titleKey, const char *analytics, qint64 editMode);

    qint64 editMode() const { return m_editMode; }
    void setup() override;
    void appearAnimated(bool animated) override;
    void disapearAnimated(bool animated) override;

private:
    const char *m_titleKey;
    const char *m_analytics;
    qint64 m_editMode;
};

class KRPrintConfigurationManualResizePhotoController : public KRPrintConfigurationResizePhotoController
{
public:
    explicit KRPrintConfigurationManualResizePhotoController(const std::shared_ptr<GBPrintInfo> &printInfo)
        : KRPrintConfigurationResizePhotoController(printInfo, "cManual", "Manual", 3)
    { }
};

class KRPrintConfigurationOriginalResizePhotoController : public KRPrintConfigurationResizePhotoController
{
public:
    explicit KRPrintConfigurationOriginalResizePhotoController(const std::shared_ptr<GBPrintInfo> &printInfo)
        : KRPrintConfigurationResizePhotoController(printInfo, "cOriginalSize", "Original-size", 4)
    { }
};

class KRPrintConfigurationFitResizePhotoController : public KRPrintConfigurationResizePhotoController
{
public:
    explicit KRPrintConfigurationFitResizePhotoController(const std::shared_ptr<GBPrintInfo> &printInfo)
        : KRPrintConfigurationResizePhotoController(printInfo, "cFitToPage", "Fit-to-page", 2)
    { }
};
