/*
 * Stands between a test and the interface: the constructor hooks into the shared application,
 * whose callbacks then append to the public lists. Alerts and sheets are kept twice, as copied
 * text that outlives them and as guarded pointers through which the tap methods find the one on
 * screen. The hooks hold a pointer to this object, so the destructor takes them out.
 */
#include "RecordingInterface.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"

namespace testsupport {

using namespace platform::ui;

RecordingInterface::RecordingInterface()
{
    Application &app = Application::shared();
    app.setUrlOpener(
        [this](const QUrl &url) {
            // Nothing is really opened; the caller is told that it was.
            openedUrls.push_back(url);
            return true;
        },
        [this](const QUrl &) { return canOpenAnswer; });
    app.setNotificationPresenter([this](const LocalNotification &n) { notifications.push_back(n); });
    app.addObserver(this);
}

RecordingInterface::~RecordingInterface()
{
    Application &app = Application::shared();
    app.removeObserver(this);
    app.setUrlOpener(nullptr);
    app.setNotificationPresenter(nullptr);
}

AlertView *RecordingInterface::visibleAlert() const
{
    // Searched from the newest back. Entries are not removed on dismissal, so those destroyed
    // (null) or no longer shown are skipped.
    for (auto it = m_visibleAlerts.rbegin(); it != m_visibleAlerts.rend(); ++it)
        if (*it && (*it)->isShown())
            return *it;
    return nullptr;
}

ActionSheet *RecordingInterface::visibleActionSheet() const
{
    for (auto it = m_visibleSheets.rbegin(); it != m_visibleSheets.rend(); ++it)
        if (*it && (*it)->isShown())
            return *it;
    return nullptr;
}

bool RecordingInterface::tapAlertButton(int index)
{
    AlertView *alert = visibleAlert();
    // An index out of range is refused here, without a tap.
    if (!alert || index < 0 || index >= alert->numberOfButtons())
        return false;
    alert->tapButton(index);
    return true;
}

bool RecordingInterface::tapActionSheetButton(int index)
{
    ActionSheet *sheet = visibleActionSheet();
    if (!sheet || index < 0 || index >= sheet->numberOfButtons())
        return false;
    sheet->tapButton(index);
    return true;
}

void RecordingInterface::controllerPresented(ViewController *presenter, ViewController *presented)
{
    // The class name is stored as text because the guarded pointers turn null once the controllers
    // are destroyed.
    presentations.push_back(
        { presenter, presented, presented ? QString::fromLatin1(presented->metaObject()->className()) : QString() });
}

void RecordingInterface::controllerDismissed(ViewController *presented)
{
    dismissals.push_back(presented ? QString::fromLatin1(presented->metaObject()->className()) : QString());
}

void RecordingInterface::alertShown(AlertView *alert)
{
    QStringList buttons;
    for (int i = 0; i < alert->numberOfButtons(); ++i)
        buttons << alert->buttonTitleAtIndex(i);
    alerts.push_back({ alert->title(), alert->message(), buttons });
    m_visibleAlerts.emplace_back(alert);
}

void RecordingInterface::alertDismissed(AlertView *alert, int buttonIndex)
{
    // The record is found by its text, among those still open. If two open alerts read the same,
    // the first dismissal is written to the older one.
    for (auto &record : alerts)
        if (record.dismissedWith == -2 && record.title == alert->title() && record.message == alert->message()) {
            record.dismissedWith = buttonIndex;
            break;
        }
}

void RecordingInterface::actionSheetShown(ActionSheet *sheet)
{
    QStringList buttons;
    for (int i = 0; i < sheet->numberOfButtons(); ++i)
        buttons << sheet->buttonTitleAtIndex(i);
    actionSheets.push_back({ sheet->title(), QString(), buttons });
    m_visibleSheets.emplace_back(sheet);
}

void RecordingInterface::actionSheetDismissed(ActionSheet *sheet, int buttonIndex)
{
    // Sheets are matched by title alone, since their records hold no message.
    for (auto &record : actionSheets)
        if (record.dismissedWith == -2 && record.title == sheet->title()) {
            record.dismissedWith = buttonIndex;
            break;
        }
}

} // namespace testsupport
