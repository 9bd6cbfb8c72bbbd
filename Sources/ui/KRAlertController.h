#pragma once

#include "platform/Scheduler.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {
class TextField;
}

class KRAlertController;

inline const QString KRDeviceOrientationDidChangeNotification
    = QStringLiteral("UIDeviceOrientationDidChangeNotification");

// One choice of an alert: a title and what to do when it is chosen.
class KRAlertControllerAction
{
public:
    using Handler = std::function<void(KRAlertController *)>;

    // Null without a title.
    static std::shared_ptr<KRAlertControllerAction> actionWithTitle(const QString &title, Handler handler = {});

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    const Handler &handler() const { return m_handler; }
    void setHandler(Handler handler) { m_handler = std::move(handler); }

private:
    KRAlertControllerAction(const QString &title, Handler handler);
    QString m_title;
    Handler m_handler;
};

// A question or a choice shown through the system alert view (style 0) or action sheet (style 1).
// While shown it keeps itself alive; each presentation the system reports on screen counts once
// among the active alerts and is uncounted once when it goes, however it goes.
class KRAlertController : public platform::ui::ViewController,
                          public platform::ui::AlertViewDelegate,
                          public platform::ui::ActionSheetDelegate
{
    Q_OBJECT

public:
    enum Style : unsigned { AlertViewStyle = 0, ActionSheetStyle = 1 };
    using TextFieldHandler = std::function<void(platform::ui::TextField *)>;

    static std::shared_ptr<KRAlertController> alertControllerWithTitle(
        const QString &title, const QString &message, unsigned style);
    KRAlertController(const QString &title, const QString &message, unsigned style);
    ~KRAlertController() override;

    void addActionWithTitle(const QString &title, KRAlertControllerAction::Handler handler = {});
    void setCancelWithTitle(const QString &title, KRAlertControllerAction::Handler handler = {});
    void setDestructiveWithTitle(const QString &title, KRAlertControllerAction::Handler handler = {});
    // Alert style only; a third and later handler is ignored.
    void addTextFieldWithConfigurationHandler(TextFieldHandler handler);
    // Empty for the action-sheet style and before the alert is shown.
    std::vector<platform::ui::TextField *> textFields() const;

    // The completion runs once the alert is on screen (after its fade-in when animated). The
    // controller may be null for the alert style.
    void presentInViewController(
        platform::ui::ViewController *controller, bool animated = true, std::function<void()> completion = {});
    void presentInView(platform::ui::View *view);
    // Dismisses through the cancel button (fading out first when animated); the completion runs
    // once the alert is gone.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {}) override;

    bool shouldAutodismiss() const { return m_shouldAutodismiss; }
    void setShouldAutodismiss(bool v) { m_shouldAutodismiss = v; }
    bool isPresented() const { return m_presented; }
    QString message() const { return m_message; }
    void setMessage(const QString &message) { m_message = message; }
    unsigned style() const { return m_style; }
    void setStyle(unsigned style) { m_style = style; }
    const std::vector<std::shared_ptr<KRAlertControllerAction>> &actions() const { return m_actions; }
    std::shared_ptr<KRAlertControllerAction> cancelAction() const { return m_cancelAction; }
    std::shared_ptr<KRAlertControllerAction> destructiveAction() const { return m_destructiveAction; }
    platform::ui::View *actionView() const { return m_actionView; }
    platform::ui::View *shownInView() const { return m_shownInView; }

    static bool hasActiveAlerts();
    static void increaseActiveAlerts();
    static void decreaseActiveAlerts();
    static qint64 activeAlertsCount();

    void didPresentAlertView(platform::ui::AlertView *alertView) override;
    void didPresentActionSheet(platform::ui::ActionSheet *actionSheet) override;
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alertView, int index) override;
    void actionSheetDidDismissWithButtonIndex(platform::ui::ActionSheet *actionSheet, int index) override;
    void applicationDidEnterBackground();
    void orientationDidChange();

private:
    void didPresent();
    void didDismiss(std::shared_ptr<KRAlertControllerAction> chosen);
    void stopObserving();
    void finishPresentation();
    int cancelButtonIndex() const;
    void dismissActionView(bool animated);

    QString m_message;
    unsigned m_style = AlertViewStyle;
    bool m_shouldAutodismiss = true;
    bool m_presented = false;
    // Whether this presentation is among the active alerts.
    bool m_counted = false;
    bool m_animatePresentation = false;
    std::function<void()> m_presentCompletion;
    std::vector<std::shared_ptr<KRAlertControllerAction>> m_actions;
    std::shared_ptr<KRAlertControllerAction> m_cancelAction;
    std::shared_ptr<KRAlertControllerAction> m_destructiveAction;
    std::vector<TextFieldHandler> m_textFieldsHandlers;
    QPointer<platform::ui::View> m_actionView;
    QPointer<platform::ui::View> m_shownInView;
    std::shared_ptr<platform::ui::ViewController> m_selfReference;
    QMetaObject::Connection m_backgroundConnection;
    std::unique_ptr<platform::Timer> m_represent;
};

// The system alert view that cancels itself when the application goes to the background.
class KRDismissableAlertView : public platform::ui::AlertView
{
    Q_OBJECT

public:
    using platform::ui::AlertView::AlertView;
    ~KRDismissableAlertView() override;

    void show();
    void applicationDidEnterBackground();

private:
    QMetaObject::Connection m_backgroundConnection;
};
