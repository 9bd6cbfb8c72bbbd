#pragma once

#include "Sources/shell/KRContentSourceBase.h"

class KRNavigationController;

// The settings as a content source: the gear icon, and in a popover a navigation controller
// around a new settings screen, kept until the source's screen is dismissed.
class KRSettingsContentSource : public KRContentSourceBase
{
public:
    KRSettingsContentSource();
    ~KRSettingsContentSource() override;

    QImage icon() const override;
    std::shared_ptr<platform::ui::ViewController> contentControllerForViewInPopover() override;
    void contentSourceDidDismiss() override;

    KRNavigationController *navigationController() const { return m_navigationController.get(); }

private:
    std::shared_ptr<KRNavigationController> m_navigationController;
};
