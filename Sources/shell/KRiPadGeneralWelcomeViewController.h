/*
 * Declares the page and keeps its animation records as members, so that setupAnimatableViews() can
 * make them once and updateAnimatableViews() can give them new points later.
 */
#pragma once

#include "KRiPadWelcomeBaseViewController.h"

// The tablet page that introduces printing: a tablet with documents flying away from it.
class KRiPadGeneralWelcomeViewController : public KRiPadWelcomeBaseViewController
{
    Q_OBJECT

public:
    KRiPadGeneralWelcomeViewController();
    ~KRiPadGeneralWelcomeViewController() override;

    QString GANScreenName() const override;
    void setup() override;
    void setupAnimatableViews() override;
    void updateAnimatableViews() override;

    // The record getters give null until setupAnimatableViews() has run.
    Record titleHolder() const { return m_titleHolder; }
    Record imageHolder() const { return m_imageHolder; }
    Record XLSIconHolder() const { return m_XLSIconHolder; }
    Record IMGIconHolder() const { return m_IMGIconHolder; }
    Record DOCIconHolder() const { return m_DOCIconHolder; }
    Record PDFIconHolder() const { return m_PDFIconHolder; }
    Record PPTIconHolder() const { return m_PPTIconHolder; }

private:
    // Also serves updateAnimatableViews() as the sign that the records exist.
    Record m_titleHolder;
    Record m_imageHolder;
    Record m_XLSIconHolder;
    Record m_IMGIconHolder;
    Record m_DOCIconHolder;
    Record m_PDFIconHolder;
    Record m_PPTIconHolder;
};
