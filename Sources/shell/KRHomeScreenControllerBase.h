#pragma once

#include "KRHomeScreenController.h"

#include "foundation/MPBackgroundTask.h"
#include "foundation/MPNetworkTasksManager.h"
#include "platform/ui/AlertView.h"

#include <QtCore/QPointer>

// What both home screens share: the title, the "/home" screen report, the analytics variables of
// the current printer, and the alert shown when an operation needs the Internet and there is none
// (at most once until a connection is back, the application returns to the foreground, or an
// operation insists).
class KRHomeScreenControllerBase : public KRHomeScreenController,
                                   public MPNetworkTasksManagerDelegate,
                                   public MPBackgroundTask,
                                   public platform::ui::AlertViewDelegate
{
    Q_OBJECT

public:
    KRHomeScreenControllerBase();
    ~KRHomeScreenControllerBase() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Analytics variables of the connection, the print path, the printer and the sign-in.
    void sendPrintersInfoToGAN();

    void backgroundTaskWillEnterForeground() override;
    void networkTasksManagerEstablishedConnection(MPNetworkTasksManager *manager) override;
    void networkTasksManagerRequiresConnection(MPNetworkTasksManager *manager) override;
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alert, int buttonIndex) override;

    bool shouldShowNoInternetConnectionAlert() const { return m_shouldShowNoInternetConnectionAlert; }
    void setShouldShowNoInternetConnectionAlert(bool show) { m_shouldShowNoInternetConnectionAlert = show; }
    platform::ui::AlertView *connectionRequiredAlertView() const { return m_connectionRequiredAlertView.data(); }

private:
    bool m_shouldShowNoInternetConnectionAlert = false;
    QPointer<platform::ui::AlertView> m_connectionRequiredAlertView;
    bool m_observing = false;
};
