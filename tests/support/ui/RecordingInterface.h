#pragma once

#include "platform/ui/Application.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <vector>

namespace testsupport {

// Installs itself as the application's URL opener, notification presenter and interface
// observer, and records what the screens do: URLs opened, notifications, presentations and
// dismissals, alerts and action sheets shown and answered. A test answers the alert on screen
// with tapAlertButton(). Restores the defaults when destroyed.
class RecordingInterface : public platform::ui::InterfaceObserver
{
public:
    RecordingInterface();
    ~RecordingInterface() override;

    struct Presentation
    {
        QPointer<QObject> presenter;
        QPointer<QObject> presented;
        QString presentedClass;
    };
    struct AlertRecord
    {
        QString title;
        QString message;
        QStringList buttons;
        int dismissedWith = -2; // -2: still shown
    };

    std::vector<QUrl> openedUrls;
    bool canOpenAnswer = true;
    std::vector<platform::ui::LocalNotification> notifications;
    std::vector<Presentation> presentations;
    std::vector<QString> dismissals;
    std::vector<AlertRecord> alerts;
    std::vector<AlertRecord> actionSheets;

    // The alert or action sheet shown last and still on screen.
    platform::ui::AlertView *visibleAlert() const;
    platform::ui::ActionSheet *visibleActionSheet() const;
    // Answers the visible alert (or action sheet) as a tap on the button would; false when none.
    bool tapAlertButton(int index);
    bool tapActionSheetButton(int index);

    void controllerPresented(platform::ui::ViewController *presenter, platform::ui::ViewController *presented) override;
    void controllerDismissed(platform::ui::ViewController *presented) override;
    void alertShown(platform::ui::AlertView *alert) override;
    void alertDismissed(platform::ui::AlertView *alert, int buttonIndex) override;
    void actionSheetShown(platform::ui::ActionSheet *sheet) override;
    void actionSheetDismissed(platform::ui::ActionSheet *sheet, int buttonIndex) override;

private:
    std::vector<QPointer<platform::ui::AlertView>> m_visibleAlerts;
    std::vector<QPointer<platform::ui::ActionSheet>> m_visibleSheets;
};

} // namespace testsupport
