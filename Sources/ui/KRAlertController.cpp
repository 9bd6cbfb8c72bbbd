/*
 * Shows a set of titled actions as one alert or action sheet and runs the handler of the button
 * chosen. Presenting builds a fresh system view from the stored actions; the view's delegate calls
 * then lead to didPresent and later to didDismiss. finishPresentation undoes what presenting set
 * up: the count, the observers and the reference that keeps the controller alive. Actions, style
 * and text field handlers must therefore be in place before presenting. The active count is shared
 * by all controllers, and m_counted ties each one to at most one entry in it.
 */
#include "KRAlertController.h"
#include "KRInterfaceConditions.h"

#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/TextField.h"


namespace {

// One plain counter for the whole process, with no locking, so changes to it must come from a
// single thread.
qint64 g_activeAlerts = 0;

} // namespace

KRAlertControllerAction::KRAlertControllerAction(const QString &title, Handler handler)
    : m_title(title)
    , m_handler(std::move(handler))
{ }

std::shared_ptr<KRAlertControllerAction> KRAlertControllerAction::actionWithTitle(
    const QString &title, Handler handler)
{
    if (title.isEmpty())
        return nullptr;
    // The constructor is private, which std::make_shared cannot reach, hence the explicit new.
    return std::shared_ptr<KRAlertControllerAction>(new KRAlertControllerAction(title, std::move(handler)));
}

std::shared_ptr<KRAlertController> KRAlertController::alertControllerWithTitle(
    const QString &title, const QString &message, unsigned style)
{
    return std::make_shared<KRAlertController>(title, message, style);
}

KRAlertController::KRAlertController(const QString &title, const QString &message, unsigned style)
    : m_message(message)
    , m_style(style)
{
    setTitle(title);
}

KRAlertController::~KRAlertController()
{
    stopObserving();
    // Gone without its dismissal callback: it no longer counts.
    if (m_counted) {
        m_counted = false;
        decreaseActiveAlerts();
    }
    // The system view may outlive the controller, so its delegate is cleared to keep it from
    // calling a destroyed object.
    if (m_actionView) {
        if (auto *alert = qobject_cast<platform::ui::AlertView *>(m_actionView))
            alert->setDelegate(nullptr);
        else if (auto *sheet = qobject_cast<platform::ui::ActionSheet *>(m_actionView))
            sheet->setDelegate(nullptr);
    }
}

void KRAlertController::addActionWithTitle(const QString &title, KRAlertControllerAction::Handler handler)
{
    if (auto action = KRAlertControllerAction::actionWithTitle(title, std::move(handler)))
        m_actions.push_back(std::move(action));
}

void KRAlertController::setCancelWithTitle(const QString &title, KRAlertControllerAction::Handler handler)
{
    // An empty title yields a null action, so calling this with one removes the cancel button from
    // the next presentation.
    m_cancelAction = KRAlertControllerAction::actionWithTitle(title, std::move(handler));
}

void KRAlertController::setDestructiveWithTitle(const QString &title, KRAlertControllerAction::Handler handler)
{
    m_destructiveAction = KRAlertControllerAction::actionWithTitle(title, std::move(handler));
}

void KRAlertController::addTextFieldWithConfigurationHandler(TextFieldHandler handler)
{
    // The style is checked when the handler is added, so setStyle has to come first. Two is the
    // limit because presentInView picks between a one-field and a two-field alert.
    if (m_style != AlertViewStyle || !handler || m_textFieldsHandlers.size() >= 2)
        return;
    m_textFieldsHandlers.push_back(std::move(handler));
}

std::vector<platform::ui::TextField *> KRAlertController::textFields() const
{
    std::vector<platform::ui::TextField *> fields;
    auto *alert = qobject_cast<platform::ui::AlertView *>(m_actionView);
    if (m_style != AlertViewStyle || !alert)
        return fields;
    for (int i = 0; i < int(m_textFieldsHandlers.size()); ++i)
        if (auto *field = alert->textFieldAtIndex(i))
            fields.push_back(field);
    return fields;
}

void KRAlertController::presentInViewController(
    platform::ui::ViewController *controller, bool animated, std::function<void()> completion)
{
    // Both values are stored before presentInView because didPresent reads them, possibly while
    // the view is still being shown.
    m_animatePresentation = animated;
    m_presentCompletion = std::move(completion);
    presentInView(controller ? controller->view() : nullptr);
}

void KRAlertController::presentInView(platform::ui::View *view)
{
    // Reset for each presentation; otherwise didPresent would return early the second time and
    // neither count the alert nor fade it in.
    m_presented = false;
    this->view()->setBackgroundColor(Qt::transparent);
    // Requires the controller to be owned by a shared_ptr, or shared_from_this throws. The
    // reference is held until finishPresentation, so callers need not keep the controller.
    m_selfReference = shared_from_this();
    // Drops connections left from an earlier presentation, so that presenting twice does not react
    // twice to one event.
    stopObserving();
    if (m_shouldAutodismiss)
        m_backgroundConnection = QObject::connect(platform::Application::shared(),
            &platform::Application::didEnterBackground, this, [this] { applicationDidEnterBackground(); });

    if (m_style != AlertViewStyle) {
        if (isPad())
            platform::NotificationCenter::defaultCenter().addObserver(
                this, KRDeviceOrientationDidChangeNotification, [this](const platform::Notification &) {
                    orientationDidChange();
                });
        auto *sheet = new platform::ui::ActionSheet(title(), this);
        // The actions go in first, so a button index equals its position in m_actions. With two
        // actions, cancel gets index 2 and destructive index 3.
        for (const auto &action : m_actions)
            sheet->addButtonWithTitle(action->title());
        if (m_cancelAction)
            sheet->setCancelButtonIndex(sheet->addButtonWithTitle(m_cancelAction->title()));
        if (m_destructiveAction)
            sheet->setDestructiveButtonIndex(sheet->addButtonWithTitle(m_destructiveAction->title()));
        m_actionView = sheet;
        m_shownInView = view;
        // Starts invisible; didPresent fades it in once the system reports the sheet on screen.
        if (m_animatePresentation)
            sheet->setAlpha(0);
        sheet->showInView(view);
    } else {
        auto *alert = new platform::ui::AlertView(title(), m_message, this);
        // Cancel goes in first here, unlike in the sheet, which moves every action up by one.
        // alertViewDidDismissWithButtonIndex relies on this order.
        if (m_cancelAction)
            alert->setCancelButtonIndex(alert->addButtonWithTitle(m_cancelAction->title()));
        for (const auto &action : m_actions)
            alert->addButtonWithTitle(action->title());
        if (m_textFieldsHandlers.size() == 1)
            alert->setAlertViewStyle(platform::ui::AlertView::Style::PlainTextInput);
        else if (m_textFieldsHandlers.size() == 2)
            alert->setAlertViewStyle(platform::ui::AlertView::Style::LoginAndPasswordInput);
        // The alert style has to be chosen before this loop, since it decides which fields exist.
        // The handlers run before the alert is shown.
        for (int i = 0; i < int(m_textFieldsHandlers.size()); ++i)
            if (auto *field = alert->textFieldAtIndex(i))
                m_textFieldsHandlers[i](field);
        // Set before show(), so a delegate call made during it already finds the view.
        m_actionView = alert;
        if (m_animatePresentation)
            alert->setAlpha(0);
        alert->show();
    }
}

void KRAlertController::didPresentAlertView(platform::ui::AlertView *)
{
    didPresent();
}

void KRAlertController::didPresentActionSheet(platform::ui::ActionSheet *)
{
    didPresent();
}

void KRAlertController::didPresent()
{
    if (m_presented)
        return;
    m_presented = true;
    // The flag pairs each increase with one decrease, whichever of the dismissal paths or the
    // destructor comes first.
    if (!m_counted) {
        m_counted = true;
        increaseActiveAlerts();
    }
    // Moved out before it is run, so it runs at most once and may itself start a new presentation
    // with its own completion.
    auto completion = std::move(m_presentCompletion);
    m_presentCompletion = nullptr;
    if (m_animatePresentation && m_actionView) {
        // A guarded pointer, because the view can be destroyed before the fade runs.
        QPointer<platform::ui::View> shown = m_actionView;
        platform::ui::Animation::animate(
            platform::ui::Animation::DefaultDuration,
            [shown] {
                if (shown)
                    shown->setAlpha(1);
            },
            [completion](bool) {
                if (completion)
                    completion();
            });
    } else if (completion) {
        completion();
    }
}

int KRAlertController::cancelButtonIndex() const
{
    if (auto *alert = qobject_cast<platform::ui::AlertView *>(m_actionView))
        return alert->cancelButtonIndex();
    if (auto *sheet = qobject_cast<platform::ui::ActionSheet *>(m_actionView))
        return sheet->cancelButtonIndex();
    return -1;
}

void KRAlertController::alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alertView, int index)
{
    alertView->setDelegate(nullptr);
    std::shared_ptr<KRAlertControllerAction> chosen;
    // With a cancel button at index 0, the actions start at 1, so index 2 picks m_actions[1];
    // without one, index 2 picks m_actions[2]. Setting or removing the cancel action while the
    // alert is up would break this mapping. An index outside the range picks nothing, and the
    // presentation still ends.
    const int count = int(m_actions.size());
    if (!m_cancelAction) {
        if (index >= 0 && index < count)
            chosen = m_actions[index];
    } else if (index == alertView->cancelButtonIndex()) {
        chosen = m_cancelAction;
    } else if (index - 1 >= 0 && index - 1 < count) {
        chosen = m_actions[index - 1];
    }
    didDismiss(std::move(chosen));
}

void KRAlertController::actionSheetDidDismissWithButtonIndex(platform::ui::ActionSheet *actionSheet, int index)
{
    actionSheet->setDelegate(nullptr);
    std::shared_ptr<KRAlertControllerAction> chosen;
    // Cancel and destructive are compared by the sheet's own indexes and the rest map straight to
    // m_actions. The checks for a negative index keep a dismissal without a button from matching
    // an unset index.
    if (index >= 0 && index == actionSheet->cancelButtonIndex())
        chosen = m_cancelAction;
    else if (index >= 0 && index == actionSheet->destructiveButtonIndex())
        chosen = m_destructiveAction;
    else if (index >= 0 && index < int(m_actions.size()))
        chosen = m_actions[index];
    didDismiss(std::move(chosen));
}

void KRAlertController::didDismiss(std::shared_ptr<KRAlertControllerAction> chosen)
{
    // The handler may drop the last outside reference.
    auto keep = m_selfReference;
    // The handler runs before finishPresentation clears m_actionView, so it can still read what
    // was typed through textFields(). The alert also still counts as active meanwhile.
    if (chosen && chosen->handler())
        chosen->handler()(this);
    finishPresentation();
}

void KRAlertController::finishPresentation()
{
    if (m_counted) {
        m_counted = false;
        decreaseActiveAlerts();
    }
    stopObserving();
    m_actionView = nullptr;
    auto self = std::move(m_selfReference);
    m_selfReference = nullptr;
    // Released at the end of this call at the latest.
    self.reset();
}

void KRAlertController::stopObserving()
{
    if (m_backgroundConnection)
        QObject::disconnect(m_backgroundConnection);
    m_backgroundConnection = {};
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void KRAlertController::dismissActionView(bool animated)
{
    // Read before the dismissal, which may clear m_actionView and would then turn the result into
    // -1.
    const int index = cancelButtonIndex();
    if (auto *alert = qobject_cast<platform::ui::AlertView *>(m_actionView)) {
        // The delegate is cleared only after this call, so a dismissal reported during it still
        // reaches the cancel action's handler.
        alert->dismissWithClickedButtonIndex(index, animated);
        alert->setDelegate(nullptr);
    } else if (auto *sheet = qobject_cast<platform::ui::ActionSheet *>(m_actionView)) {
        sheet->dismissWithClickedButtonIndex(index, animated);
        sheet->setDelegate(nullptr);
    }
    m_actionView = nullptr;
    // A view that never reported its dismissal must not stay counted.
    if (m_counted || m_selfReference)
        finishPresentation();
}

void KRAlertController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    // Alive until this call returns, or until the fade-out ends. Never parked in the event
    // queue: a queued event that owns the last reference would destroy the view from Qt's own
    // teardown of undelivered events, which deadlocks.
    auto self = std::static_pointer_cast<KRAlertController>(weak_from_this().lock());
    m_shownInView = nullptr;
    // A presentation cut short never runs its completion.
    m_presentCompletion = nullptr;
    QPointer<platform::ui::View> shown = m_actionView;
    // Only a view already reported on screen is faded out; one still on its way is taken down at
    // once.
    if (animated && shown && m_presented) {
        platform::ui::Animation::animate(
            platform::ui::Animation::DefaultDuration,
            [shown] {
                if (shown)
                    shown->setAlpha(0);
            },
            [self, me = QPointer<KRAlertController>(this), shown, completion](bool) {
                // If another presentation has replaced the view during the fade, the new one is
                // left alone. The completion still runs.
                if (me && shown && me->m_actionView == shown)
                    me->dismissActionView(true);
                if (completion)
                    completion();
            });
        return;
    }
    dismissActionView(false);
    if (completion)
        completion();
}

void KRAlertController::applicationDidEnterBackground()
{
    // Checked again because the setting may have been turned off after presentInView made the
    // connection.
    if (m_shouldAutodismiss)
        dismissViewControllerAnimated(false);
}

// Takes a visible sheet down without choosing an action and presents it again in the same view 100
// ms later.
void KRAlertController::orientationDidChange()
{
    auto *sheet = qobject_cast<platform::ui::ActionSheet *>(m_actionView);
    if (!sheet || !sheet->isShown())
        return;
    QPointer<platform::ui::View> view = m_shownInView;
    // Shown again in a moment: no action is chosen by taking it away, and the next
    // presentation counts on its own.
    auto self = m_selfReference;
    sheet->setDelegate(nullptr);
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    m_actionView = nullptr;
    m_shownInView = nullptr;
    finishPresentation();
    // finishPresentation has just dropped this reference; putting it back keeps the controller
    // alive while the timer waits.
    m_selfReference = self;
    m_represent = std::make_unique<platform::Timer>(
        std::chrono::milliseconds(100), false,
        [this, view] {
            if (view) {
                presentInView(view);
                return;
            }
            // The view went away meanwhile: let go. The timer's work may destroy its owner.
            auto self = std::move(m_selfReference);
            m_selfReference = nullptr;
        },
        this);
    m_represent->start();
}

bool KRAlertController::hasActiveAlerts()
{
    return g_activeAlerts > 0;
}

void KRAlertController::increaseActiveAlerts()
{
    // Callers from outside the controller must match each increase with one decrease, or
    // hasActiveAlerts gives a wrong answer from then on.
    ++g_activeAlerts;
}

void KRAlertController::decreaseActiveAlerts()
{
    --g_activeAlerts;
}

qint64 KRAlertController::activeAlertsCount()
{
    return g_activeAlerts;
}

KRDismissableAlertView::~KRDismissableAlertView()
{
    if (m_backgroundConnection)
        QObject::disconnect(m_backgroundConnection);
}

void KRDismissableAlertView::show()
{
    // Connected once, however often show() is called on the same alert.
    if (!m_backgroundConnection)
        m_backgroundConnection = QObject::connect(platform::Application::shared(),
            &platform::Application::didEnterBackground, this, [this] { applicationDidEnterBackground(); });
    platform::ui::AlertView::show();
}

void KRDismissableAlertView::applicationDidEnterBackground()
{
    dismissWithClickedButtonIndex(cancelButtonIndex(), false);
}
