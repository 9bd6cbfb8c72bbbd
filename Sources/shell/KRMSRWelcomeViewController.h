#pragma once

#include "KRWelcomeBaseViewController.h"

// The phone page that introduces public print locations: pins dropping onto a map.
class KRMSRWelcomeViewController : public KRWelcomeBaseViewController
{
    Q_OBJECT

public:
    KRMSRWelcomeViewController();

    QString GANScreenName() const override;
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void setupAnimatableViews() override;
};
