#pragma once

#include "KREmailActivationBaseViewController.h"

#include "Sources/ui/KRLinkLabel.h"

// The e-mail step on a phone (and, moved in from the sides, on a tablet): the address field with
// the confirmation, terms and privacy statement texts below it.
class KREmailActivationViewController : public KREmailActivationBaseViewController
{
    Q_OBJECT

public:
    KREmailActivationViewController();

    platform::ui::Label *confirmationLabel() const { return m_confirmationLabel; }
    platform::ui::Label *reviewingAndPrintingLabel() const { return m_reviewingAndPrintingLabel; }
    KRLinkLabel *privacyLinkLabel() const { return m_privacyLinkLabel; }

    // Opens the privacy statement, when the bundle names one.
    void privacy();
    void setupLinkLabel(KRLinkLabel *label, const QString &text, std::function<void()> action);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QPointer<platform::ui::Label> m_confirmationLabel;
    QPointer<platform::ui::Label> m_reviewingAndPrintingLabel;
    QPointer<KRLinkLabel> m_privacyLinkLabel;
};
