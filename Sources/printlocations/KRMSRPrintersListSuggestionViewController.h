#pragma once

#include "Sources/ui/KRSuggestionViewController.h"
#include "Spoolcraft/PrintService/core/KRPrintServicesAccountManagerBinding.h"

namespace platform::ui {
class Button;
}

// What the print-locations list shows while it has no location: none was found near the user,
// with a button that searches near the user again. It follows the print-location user while
// it is on screen. Main thread.
class KRMSRPrintersListSuggestionViewController : public KRSuggestionViewController,
                                                  public KRPrintServicesAccountManagerDelegate
{
    Q_OBJECT

public:
    KRMSRPrintersListSuggestionViewController();
    ~KRMSRPrintersListSuggestionViewController() override;

    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    QSizeF contentViewMaxSize() override;

    // Fills and styles the screen; every appearance builds it again.
    void setup();
    void refreshAction();

    platform::ui::Button *refreshButton() const { return m_refreshButton; }

    void printServicesAccountManagerDidChangeMSRUser(KRPrintServicesAccountManagerBinding *manager) override;

private:
    void leaveAccountManager();

    platform::ui::Button *m_refreshButton = nullptr;
    std::shared_ptr<KRPrintServicesAccountManagerBinding> m_accountManager;
};
