#pragma once

#include "KRViewController.h"

namespace platform::ui {
class View;
}

// The view of the phone's print progress screen: a clear full-size view holding the bottom panel.
class KRiPhonePrintProgressViewController : public KRViewController
{
    Q_OBJECT

public:
    KRiPhonePrintProgressViewController();
    ~KRiPhonePrintProgressViewController() override;

    void viewDidLoad() override;
    platform::ui::View *progressHolder() const { return m_progressHolder; }

private:
    platform::ui::View *m_progressHolder = nullptr;
};
