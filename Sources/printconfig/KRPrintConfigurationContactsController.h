#pragma once

#include "KRPrintConfigurationController.h"
#include "KRPrintersAddressBookManager.h"

#include "platform/Scheduler.h"

#include <memory>

class KRActivityViewController;

// The tablet print-settings item of a cloud printer: one tap adds the printer's e-mail address to
// the contacts or takes it out again; the item never stays open. The root makes it through its
// contacts slot, which this file fills when the library loads.
class KRPrintConfigurationContactsController : public KRPrintConfigurationController
{
public:
    explicit KRPrintConfigurationContactsController(const std::shared_ptr<GBPrintInfo> &printInfo);
    ~KRPrintConfigurationContactsController() override;

    // Runs setup().
    static std::shared_ptr<KRPrintConfigurationContactsController> create(
        const std::shared_ptr<GBPrintInfo> &printInfo);

    bool isAvailable() const override;
    bool shouldShowDoneButton() const override { return false; }
    // The user tapped the item.
    void appearAnimated(bool animated) override;
    void setup() override;
    void update() override;
    void handleError(const platform::ErrorPtr &error);
    void showMessage(const QString &message, const QString &title);

    KRPrintersAddressBookManager &printersAddressBookManager();
    std::shared_ptr<KRActivityViewController> activityViewController() const { return m_activityViewController; }

private:
    std::unique_ptr<KRPrintersAddressBookManager> m_printersAddressBookManager;
    std::shared_ptr<KRActivityViewController> m_activityViewController;
    std::unique_ptr<platform::Timer> m_didDisappearTimer;
    // Lets late answers of the contacts find out the item is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
