#pragma once

#include "KRGadgetBase.h"

// The content area of the content page: the chosen source's screen fills it.
class KRContentGadget : public KRGadgetBase
{
    Q_OBJECT

public:
    void viewDidLoad() override;
    const ViewControllerPtr &contentController() const { return m_contentController; }
    // Takes the old screen's view out and shows the new one.
    void setContentController(const ViewControllerPtr &controller);
    void layoutGadgets();
    void layoutViews() override { layoutGadgets(); }

private:
    ViewControllerPtr m_contentController;
};
