/*
 * Declares a welcome page that keeps a Record for the title, one for the picture, and an icon and
 * shadow pair for each of four map pins. The page fits into the base page's sequence. The base's
 * viewDidLoad calls setup once the shared views exist, and its layoutViews ends with
 * updateAnimatableViews.
 */
#pragma once

#include "KRiPadWelcomeBaseViewController.h"

// The tablet page that introduces public print locations: pins dropping onto a map.
class KRiPadMSRWelcomeViewController : public KRiPadWelcomeBaseViewController
{
    Q_OBJECT

public:
    KRiPadMSRWelcomeViewController();
    ~KRiPadMSRWelcomeViewController() override;

    QString GANScreenName() const override;
    void setup() override;
    void viewDidAppear(bool animated) override;
    void setupAnimatableViews() override;
    // Runs at the end of each base layout once the holder view exists, so it has to bear being
    // repeated, for instance after a rotation.
    void updateAnimatableViews() override;

    Record titleHolder() const { return m_titleHolder; }
    Record imageHolder() const { return m_imageHolder; }
    Record hotelIconHolder() const { return m_hotelIconHolder; }
    Record hotelIconShadowHolder() const { return m_hotelIconShadowHolder; }
    Record printerIconHolder() const { return m_printerIconHolder; }
    Record printerIconShadowHolder() const { return m_printerIconShadowHolder; }
    Record airportIconHolder() const { return m_airportIconHolder; }
    Record airportIconShadowHolder() const { return m_airportIconShadowHolder; }
    Record shopIconHolder() const { return m_shopIconHolder; }
    Record shopIconShadowHolder() const { return m_shopIconShadowHolder; }

private:
    Record m_titleHolder;
    Record m_imageHolder;
    Record m_hotelIconHolder;
    Record m_hotelIconShadowHolder;
    Record m_printerIconHolder;
    Record m_printerIconShadowHolder;
    Record m_airportIconHolder;
    Record m_airportIconShadowHolder;
    Record m_shopIconHolder;
    Record m_shopIconShadowHolder;
};
