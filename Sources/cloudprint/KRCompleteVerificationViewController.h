#pragma once

#include "KRCompleteVerificationBaseViewController.h"

// The code step on a phone (and, moved in from the sides, on a tablet).
class KRCompleteVerificationViewController : public KRCompleteVerificationBaseViewController
{
    Q_OBJECT

public:
    void viewWillAppear(bool animated) override;
};

// The code step on a tablet: the phone's content, moved in from the sides.
class KRIPadCompleteVerificationViewController : public KRCompleteVerificationViewController
{
    Q_OBJECT

public:
    static constexpr double XOffset = 40.0;

    void viewDidLoad() override;
    // The view spans the screen's width less the offset on each side; top and height are kept.
    void adjustViewFrame(platform::ui::View *view);
};
