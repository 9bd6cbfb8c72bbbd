/*
 * Shows one print queue record as table sections and turns its warning state into an alert.
 * update() rebuilds the sections, while a change of the progress message refreshes just the
 * progress section when it can. Progress is followed for as long as the record is set; warnings
 * are followed from viewDidAppear() to viewDidDisappear(), and printer availability from
 * viewWillAppear(). The alert's answer comes back through alertViewDidDismissWithButtonIndex(),
 * which cancels the job or runs the action chosen when the alert was made.
 */
#include "KRPrintQueueJobHistoryInfoViewController.h"

#include "KRAlertController.h"
#include "KRFilesListSection.h"
#include "KRJobStatusSection.h"
#include "KRPrinterInfoSection.h"
#include "KRProgressSection.h"
#include "KRTRAKPrintJobHistoryJob.h"

#include "GBDocument.h"
#include "GBPrintableContent.h"
#include "GBPrinter.h"
#include "platform/Bundle.h"

namespace {

// The lambda runs during static initialisation, so the screen is registered for this record class
// without any explicit call.
const bool printQueueInfoScreenRegistered = [] {
    KRPrintJobHistoryInfoViewController::registerInfoViewController<KRPrintQueueJobHistoryInfoViewController>(
        KRTRAKPrintJobHistoryJob::ClassName);
    return true;
}();

} // namespace

KRPrintQueueJobHistoryInfoViewController::KRPrintQueueJobHistoryInfoViewController(const KRPrintJobHistoryJobPtr &job)
    : KRPrintJobHistoryInfoViewController(job)
{
    Q_UNUSED(printQueueInfoScreenRegistered);
    observeJob(true);
}

KRPrintQueueJobHistoryInfoViewController::~KRPrintQueueJobHistoryInfoViewController()
{
    // The screen can be destroyed without viewDidDisappear() having run, so it leaves the manager
    // here if it is still joined.
    if (m_joinedPrintersManager)
        GBPrintersManager::defaultManager().removeDelegate(this);
    observeJob(false);
    observeWarningState(false);
    m_progressSection.reset();
    if (m_warningAlertView) {
        // The alert may outlive the screen; without this it would report its dismissal to a
        // destroyed delegate.
        m_warningAlertView->setDelegate(nullptr);
        m_warningAlertView = nullptr;
    }
}

// Null when there is no job or the job is a record of another class, so callers check the result.
std::shared_ptr<KRPrintQueueJobHistoryJob> KRPrintQueueJobHistoryInfoViewController::printQueueJobHistoryJob() const
{
    return std::dynamic_pointer_cast<KRPrintQueueJobHistoryJob>(job());
}

// Drops the old connection first, so repeated calls never deliver a signal twice. The stored
// handle is enough to disconnect, even after the job has changed.
void KRPrintQueueJobHistoryInfoViewController::observeJob(bool observe)
{
    QObject::disconnect(m_progressConnection);
    m_progressConnection = {};
    if (!observe)
        return;
    if (auto record = printQueueJobHistoryJob())
        m_progressConnection = connect(record.get(), &KRPrintQueueJobHistoryJob::printProgressMessageChanged, this,
            &KRPrintQueueJobHistoryInfoViewController::printProgressMessageDidChange);
}

void KRPrintQueueJobHistoryInfoViewController::observeWarningState(bool observe)
{
    QObject::disconnect(m_warningConnection);
    m_warningConnection = {};
    m_observingWarningState = false;
    if (!observe)
        return;
    // The flag is set even when there is no suitable record to connect to, so that setJob()
    // carries the observation over to the next job.
    m_observingWarningState = true;
    if (auto record = printQueueJobHistoryJob())
        m_warningConnection = connect(record.get(), &KRPrintQueueJobHistoryJob::warningStateChanged, this,
            &KRPrintQueueJobHistoryInfoViewController::checkWarning);
}

void KRPrintQueueJobHistoryInfoViewController::setJob(const KRPrintJobHistoryJobPtr &newJob)
{
    if (newJob == job())
        return;
    // Remembered first because observeWarningState(false) clears the flag. Both connections are
    // then made anew after the base class has the new job, since they are taken from job().
    const bool warnings = m_observingWarningState;
    observeJob(false);
    observeWarningState(false);
    KRPrintJobHistoryInfoViewController::setJob(newJob);
    observeJob(true);
    if (warnings)
        observeWarningState(true);
}

KRDismissableAlertView *KRPrintQueueJobHistoryInfoViewController::warningAlertView() const
{
    return m_warningAlertView.data();
}

void KRPrintQueueJobHistoryInfoViewController::update()
{
    KRPrintJobHistoryInfoViewController::update();
    const auto record = printQueueJobHistoryJob();
    QList<std::shared_ptr<KRTableViewSection>> list;
    if (auto status = KRJobStatusSection::sectionWithPrintJobHistoryJob(job()))
        list.append(status);
    if (record && record->job()) {
        // A null content adds an empty name, so there is one entry for each content.
        QStringList names;
        // The names only: the contents, not the documents, whose making decodes every photo.
        for (const auto &content : record->job()->jobDocumentsContents())
            names.append(content ? content->contentTitle() : QString());
        if (auto files = KRFilesListSection::sectionWithFileNames(names))
            list.append(files);
    }
    // Kept in a member so that later progress messages can change this section in place; each
    // update() replaces it.
    m_progressSection = record ? KRProgressSection::sectionWithProgressMessage(
                            record->printProgressMessage(), record->printProgressLevel())
                               : nullptr;
    if (m_progressSection)
        list.append(m_progressSection);
    if (record && record->printer() && record->printer()->currentPrintService())
        list.append(std::make_shared<KRPrinterInfoSection>(record->printer()->currentPrintService()));
    installSections(list);
}

// Changes the existing section and reloads the table while there is a message to show. With no
// section yet, or with the message gone, the whole list is rebuilt instead.
void KRPrintQueueJobHistoryInfoViewController::printProgressMessageDidChange()
{
    const auto record = printQueueJobHistoryJob();
    if (m_progressSection && record && !record->printProgressMessage().isNull()) {
        m_progressSection->updateWithProgressMessage(record->printProgressMessage(), record->printProgressLevel());
        if (tableView())
            tableView()->reloadData();
    } else {
        update();
    }
}

// The record signals on every state report, not only on real changes, so the alert is compared
// with the state here. A warning that persists leaves the open alert alone, and one that has ended
// closes it.
void KRPrintQueueJobHistoryInfoViewController::checkWarning()
{
    const auto record = printQueueJobHistoryJob();
    const auto state = record ? record->warningState() : std::nullopt;
    if (state && !m_warningAlertView)
        showWarningWithState(*state);
    else if (!state && m_warningAlertView)
        hideCurrentAlert();
}

void KRPrintQueueJobHistoryInfoViewController::showWarningWithState(const QVariantMap &state)
{
    // Must come before m_warningAction is set, as closing an earlier alert clears it.
    hideCurrentAlert();
    const QString title = state.value(QStringLiteral("warningTitle")).toString();
    const QString message = state.value(QStringLiteral("warningMessage")).toString();
    const int type = state.value(QStringLiteral("warningType")).toInt();
    // The button title and the action depend on different types. Type 1 shows cPrintAnyway and
    // continues; type 3 shows cRetry and restarts the job; the rest, including a missing type read
    // as 0, show cRetry and continue.
    const QString actionTitle
        = platform::localizedString(type == 1 ? QStringLiteral("cPrintAnyway") : QStringLiteral("cRetry"));
    m_warningAction = type == 3 ? &KRPrintQueueJobHistoryInfoViewController::retryPrinting
                                : &KRPrintQueueJobHistoryInfoViewController::continuePrinting;
    auto *alert = new KRDismissableAlertView(
        title, message, this, platform::localizedString(QStringLiteral("cCancel")), { actionTitle });
    m_warningAlertView = alert;
    alert->show();
}

void KRPrintQueueJobHistoryInfoViewController::hideCurrentAlert()
{
    KRPrintJobHistoryInfoViewController::hideCurrentAlert();
    if (!m_warningAlertView)
        return;
    KRDismissableAlertView *alert = m_warningAlertView.data();
    // The dismissal below uses the cancel index, so the delegate and the member are cleared first.
    // Otherwise it could be taken for the user's own cancel and stop the job.
    alert->setDelegate(nullptr);
    m_warningAction = nullptr;
    m_warningAlertView = nullptr;
    alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
}

void KRPrintQueueJobHistoryInfoViewController::continuePrinting()
{
    if (const auto record = printQueueJobHistoryJob())
        record->resolveWarning();
}

// The restart is left to the delegate; without one nothing happens.
void KRPrintQueueJobHistoryInfoViewController::retryPrinting()
{
    if (delegate())
        delegate()->printJobHistoryInfoViewControllerRequiresJobRestarting(this, job());
}

void KRPrintQueueJobHistoryInfoViewController::alertViewDidDismissWithButtonIndex(
    platform::ui::AlertView *alertView, int index)
{
    if (!m_warningAlertView || alertView != m_warningAlertView.data()) {
        KRPrintJobHistoryInfoViewController::alertViewDidDismissWithButtonIndex(alertView, index);
        return;
    }
    // The action is copied and the alert forgotten before anything runs, so the cancel or the
    // action may bring up another alert without its state being wiped afterwards. Alerts other
    // than the warning have already gone to the base class.
    const WarningAction action = m_warningAction;
    m_warningAction = nullptr;
    alertView->setDelegate(nullptr);
    m_warningAlertView = nullptr;
    if (index == alertView->cancelButtonIndex())
        performCancel();
    else if (action)
        (this->*action)();
}

void KRPrintQueueJobHistoryInfoViewController::viewWillAppear(bool animated)
{
    KRPrintJobHistoryInfoViewController::viewWillAppear(animated);
    GBPrintersManager::defaultManager().addDelegate(this);
    m_joinedPrintersManager = true;
}

void KRPrintQueueJobHistoryInfoViewController::viewDidAppear(bool animated)
{
    KRPrintJobHistoryInfoViewController::viewDidAppear(animated);
    // The signal tells only of later changes, so a warning that arose before the screen appeared
    // is picked up here.
    checkWarning();
    if (!m_observingWarningState)
        observeWarningState(true);
}

void KRPrintQueueJobHistoryInfoViewController::viewDidDisappear(bool animated)
{
    GBPrintersManager::defaultManager().removeDelegate(this);
    m_joinedPrintersManager = false;
    if (m_observingWarningState)
        observeWarningState(false);
    KRPrintJobHistoryInfoViewController::viewDidDisappear(animated);
}

void KRPrintQueueJobHistoryInfoViewController::printersManagerPrinterAvailabilityDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &printer, qint32)
{
    // The manager reports on any printer, so others than the record's own are ignored. For a match
    // the record gets the reported object, and the sections are rebuilt from it.
    const auto record = printQueueJobHistoryJob();
    if (!printer || !record || !record->printer() || !record->printer()->isEqual(*printer))
        return;
    record->updateWithPrinter(printer);
    update();
}
