#pragma once

#include "KRResetAppDataTableViewSection.h"

#include <functional>
#include <memory>

class KRActivityViewController;

// The reset section's screens: the confirmation as an alert of the application's own, the
// "data has been reset" box as the activity overlay, and the reload handed to the settings screen.
class KRResetAppDataAlertUI : public KRResetAppDataSectionUI
{
public:
    explicit KRResetAppDataAlertUI(std::function<void()> reload = {});
    ~KRResetAppDataAlertUI() override;

    void showAlert(const QString &title, const QString &message, const QString &cancelTitle,
        const QString &actionTitle, std::function<void()> action) override;
    void showActivity(const QString &title, const QString &message) override;
    void dismissActivity() override;
    void notifyDelegateNeedsReload() override;

    KRActivityViewController *activity() const { return m_activity.get(); }

private:
    std::function<void()> m_reload;
    std::shared_ptr<KRActivityViewController> m_activity;
};
