#pragma once

#include "KRPrintConfigurationGroupController.h"

// The bottom bar of the phone photo editor: move, crop, rotate and resize. The offered tools share
// 320 points; the first one opens when the bar is first filled.
class KRPhotoEditToolBarController : public KRPrintConfigurationGroupController
{
public:
    explicit KRPhotoEditToolBarController(const std::shared_ptr<GBPrintInfo> &printInfo);

    void setup() override;
    void update() override;
    void tabBarDidSelectItem(KRTabBar *tabBar, KRTabBarItem *item) override;
};
