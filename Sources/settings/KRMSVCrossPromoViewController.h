/*
 * Declares the phone panel and its tablet subclass. Texts and picture name are handed to the base
 * through protected overrides, which the tablet variant inherits while changing the styling and
 * label placement.
 */
#pragma once

#include "KRCrossPromoViewController.h"

// The print-locations panel: picture and texts only.
class KRMSVCrossPromoViewController : public KRCrossPromoViewController
{
    Q_OBJECT

public:
    using KRCrossPromoViewController::KRCrossPromoViewController;
    void viewWillAppear(bool animated) override;

protected:
    QString titleText() const override;
    QString subTitleText() const override;
    QString imageName() const override { return QStringLiteral("cross-promo-map"); }
};

class KRiPadMSVCrossPromoViewController : public KRMSVCrossPromoViewController
{
    Q_OBJECT

public:
    using KRMSVCrossPromoViewController::KRMSVCrossPromoViewController;
    void viewDidLoad() override;
    void layoutViews() override;

protected:
    QColor textColor() const override;
};
