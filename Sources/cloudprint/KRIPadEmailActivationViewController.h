#pragma once

#include "KREmailActivationViewController.h"

// The e-mail step on a tablet: the phone's content, moved in from the sides.
class KRIPadEmailActivationViewController : public KREmailActivationViewController
{
    Q_OBJECT

public:
    static constexpr double XOffset = 40.0;

    void viewDidLoad() override;
    // The view spans the screen's width less the offset on each side; top and height are kept.
    void adjustViewFrame(platform::ui::View *view);
};
