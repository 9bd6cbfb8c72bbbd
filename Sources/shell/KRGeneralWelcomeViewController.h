#pragma once

#include "KRWelcomeBaseViewController.h"

// The phone page that introduces printing: a phone with documents flying out of it.
class KRGeneralWelcomeViewController : public KRWelcomeBaseViewController
{
    Q_OBJECT

public:
    KRGeneralWelcomeViewController();

    QString GANScreenName() const override;
    void loadView() override;
    void viewDidLoad() override;
    void setupAnimatableViews() override;
};
