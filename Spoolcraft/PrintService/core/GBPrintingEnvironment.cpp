/*
 * Ties printer discovery, device sleep, background execution and temporary files to the progress
 * of print jobs. The printers manager reports a new current printer, this object listens to it,
 * and its job callbacks switch the idle timer, forward alerts and decide when background work is
 * over. Entering the background stops discovery unless jobs are queued; one flag remembers whether
 * the foreground must start it again, and job completion reads that flag too. Suggested file names
 * are cut to a plain name before they are placed in the run's folder.
 */
#include "GBPrintingEnvironment.h"

#include "GBPrintJobState.h"
#include "KRFavoritesPrinterManager.h"
#include "KRPrintJobQueue.h"
#include "KRPrintServicesBrowsingManager.h"
#include "KRPrinterSearchCriteriaManager.h"

#include "foundation/MPBackgroundTaskManager.h"
#include "foundation/StringExtension.h"
#include "platform/Application.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/StandardPaths.h"

namespace {

// A suggested name may come from a document or a server: only a plain file name is used, so that
// it cannot reach outside the folder.
QString plainFileName(const QString &name)
{
    // Keeps what follows the last slash: "a/b/report.pdf" gives "report.pdf", and "docs/" gives an
    // empty name.
    const QString last = name.section(QLatin1Char('/'), -1);
    if (last == QLatin1String(".") || last == QLatin1String("..") || last.contains(QChar(0)))
        return {};
    return last;
}

} // namespace

GBPrintingEnvironment &GBPrintingEnvironment::environment()
{
    // Made once on first use and never deleted, so the destructor doesn't run for the shared
    // object. It joins the manager's listeners only after construction is complete.
    static GBPrintingEnvironment *shared = [] {
        auto *made = new GBPrintingEnvironment(GBPrintersManager::defaultManager(),
            KRFavoritesPrinterManager::sharedFavoritesPrinterManager(), MPBackgroundTaskManager::sharedManager());
        made->printersManager().addDelegate(made);
        return made;
    }();
    return *shared;
}

GBPrintingEnvironment::GBPrintingEnvironment(GBPrintersManager &printersManager,
    KRFavoritesPrinterManager &favoritesPrintersManager, MPBackgroundTaskManager *backgroundTaskManager,
    std::function<bool()> queueHasJobs)
    : m_printersManager(printersManager)
    , m_favoritesPrintersManager(favoritesPrintersManager)
    , m_backgroundTaskManager(backgroundTaskManager)
    , m_queueHasJobs(std::move(queueHasJobs))
{
    if (m_backgroundTaskManager)
        m_backgroundTaskManager->addBackgroundTask(this);
}

GBPrintingEnvironment::~GBPrintingEnvironment()
{
    // The pending timer's callback captures this object, so it must not outlive it.
    if (m_delayedStop)
        platform::Scheduler::current().cancel(m_delayedStop);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_backgroundTaskManager)
        m_backgroundTaskManager->removeBackgroundTask(this);
    m_printersManager.removeDelegate(this);
    if (m_currentPrinter)
        m_currentPrinter->removeDelegate(this);
}

bool GBPrintingEnvironment::queueHasJobs() const
{
    // An answer supplied at construction takes precedence, and the shared queue is then not
    // consulted.
    if (m_queueHasJobs)
        return m_queueHasJobs();
    const auto queue = KRPrintJobQueue::sharedQueue();
    return queue && queue->hasJobs();
}

// Discovery

void GBPrintingEnvironment::startPrintersBrowsing()
{
    KRPrintServicesBrowsingManager::startPrintServicesBrowsingManager();
    m_favoritesPrintersManager.start();
    m_printersManager.start();
}

void GBPrintingEnvironment::stopPrintersBrowsing()
{
    m_printersManager.stop();
    m_favoritesPrintersManager.stop();
}

void GBPrintingEnvironment::stopBrowsingUnlessJobsWait()
{
    // Reading the queue first means that with jobs waiting, discovery is left as it is and the
    // flag is cleared: there is nothing to restart on return to the foreground.
    if (queueHasJobs()) {
        // Queued jobs still have to reach their printers.
        m_shouldRestartPrintersManager = false;
        return;
    }
    // Records whether discovery was running before stopping it, so that returning to the
    // foreground doesn't start a discovery that was already off.
    m_shouldRestartPrintersManager = m_printersManager.isStarted();
    if (m_shouldRestartPrintersManager)
        stopPrintersBrowsing();
}

void GBPrintingEnvironment::stopPrintersBrowsingInBackground()
{
    // The timer has fired; zero means none is pending, so neither the destructor nor a later job
    // end cancels a spent id.
    m_delayedStop = 0;
    stopBrowsingUnlessJobsWait();
    if (m_backgroundTaskDelegate)
        m_backgroundTaskDelegate->backgroundTaskDidFinish(this);
}

void GBPrintingEnvironment::backgroundTaskDidEnterBackground()
{
    stopBrowsingUnlessJobsWait();
}

void GBPrintingEnvironment::backgroundTaskWillEnterForeground()
{
    if (!m_shouldRestartPrintersManager)
        return;
    m_shouldRestartPrintersManager = false;
    startPrintersBrowsing();
}

void GBPrintingEnvironment::backgroundTaskWillTerminate()
{
    if (m_currentPrinter)
        m_currentPrinter->cancelJob();
    // A rendering may still read its spool from the folder until the termination notice, which
    // follows, has ended it: the folder goes once every observer of the notice has been told (one
    // added now is told last).
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    // Dropping an earlier registration keeps a single observer if this is called twice, and puts
    // the new one at the end of the order.
    center.removeObserver(this, KRPrinterSearchCriteriaManager::WillTerminateNotification);
    center.addObserver(
        this, KRPrinterSearchCriteriaManager::WillTerminateNotification, [this](const platform::Notification &) {
            platform::NotificationCenter::defaultCenter().removeObserver(
                this, KRPrinterSearchCriteriaManager::WillTerminateNotification);
            cleanupResources();
        });
}

// Device sleep

bool GBPrintingEnvironment::isApplicationSleepingPrevented() const
{
    return platform::Application::shared()->isIdleTimerDisabled();
}

void GBPrintingEnvironment::setApplicationSleepingPrevented(bool prevented)
{
    platform::Application *application = platform::Application::shared();
    if (application->isIdleTimerDisabled() != prevented)
        application->setIdleTimerDisabled(prevented);
}

// Current printer and its jobs

void GBPrintingEnvironment::setCurrentPrinter(const GBPrinter::Ptr &printer)
{
    // For the same printer, listening continues undisturbed; null is accepted and just ends
    // listening to the previous one.
    if (printer == m_currentPrinter)
        return;
    if (m_currentPrinter)
        m_currentPrinter->removeDelegate(this);
    m_currentPrinter = printer;
    if (m_currentPrinter)
        m_currentPrinter->addDelegate(this);
}

void GBPrintingEnvironment::printersManagerCurrentPrinterDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &printer, const GBPrinter::Ptr &, qint32)
{
    setCurrentPrinter(printer);
}

void GBPrintingEnvironment::printerJobDidStart(GBPrinter *, GBPrintJob *)
{
    setApplicationSleepingPrevented(true);
}

void GBPrintingEnvironment::printerJobStateDidChange(GBPrinter *, GBPrintJob *, const QVariantMap &state)
{
    // An error's description comes first, and the warning text is used only when that is empty. A
    // state with neither forgets the last alert, so the same text is sent again if the problem
    // returns: "No paper", "No paper", nothing, "No paper" gives two alerts.
    QString message;
    if (const auto error = GBPrintJobState::errorInfo(state))
        message = error->localizedDescription();
    if (message.isEmpty())
        message = state.value(GBPrintJobState::WarningMessageKey).toString();
    if (message.isEmpty()) {
        m_savedAlertMessage.clear();
        return;
    }
    if (message == m_savedAlertMessage)
        return;
    // Leaves before the message is saved, so an alert nobody could receive is still sent when it
    // is reported again with a delegate set.
    if (!m_backgroundTaskDelegate)
        return;
    m_savedAlertMessage = message;
    m_backgroundTaskDelegate->backgroundTask(this, QVariantMap { { AlertMessageKey, message } });
}

void GBPrintingEnvironment::printerJobDidComplete(GBPrinter *, GBPrintJob *)
{
    // The next job may meet the same problem and must raise its own alert.
    m_savedAlertMessage.clear();
    // With more jobs queued the device stays awake and the background task isn't reported
    // finished.
    if (queueHasJobs())
        return;
    setApplicationSleepingPrevented(false);
    // A set flag means discovery was already stopped on entering the background. Going through the
    // delayed stop then would find it not running and overwrite the flag with false, losing the
    // restart.
    if (m_backgroundTaskManager && m_backgroundTaskManager->isInBackground() && !m_shouldRestartPrintersManager) {
        // On the next turn of the main run loop, once the job has finished reporting.
        if (m_delayedStop)
            platform::Scheduler::current().cancel(m_delayedStop);
        // The finish is reported by the delayed call, after discovery has stopped, hence the
        // return below. Cancelling an earlier timer leaves at most one pending.
        m_delayedStop = platform::Scheduler::current().schedule(
            std::chrono::milliseconds(0), nullptr, [this] { stopPrintersBrowsingInBackground(); });
        return;
    }
    if (m_backgroundTaskDelegate)
        m_backgroundTaskDelegate->backgroundTaskDidFinish(this);
}

// Temporary files

QString GBPrintingEnvironment::sharedTemporaryFolderPath()
{
    return platform::StandardPaths::temporaryDirectory() + QLatin1Char('/') + TemporaryFolderName;
}

QString GBPrintingEnvironment::temporaryFolderPath()
{
    const QString shared = sharedTemporaryFolderPath();
    if (!platform::StandardPaths::makePrivateDirectory(shared))
        return {};
    return m_temporaryFolder.path(shared);
}

QUrl GBPrintingEnvironment::uniqueTemporaryURLForSuggestedFileName(const QString &suggestedName)
{
    const QString folder = temporaryFolderPath();
    if (folder.isNull())
        return {};
    const QString suffix = plainFileName(suggestedName);
    // The three-argument form of arg fills all places in one pass, so a "%2" inside the folder or
    // the suggested name stays literal. An empty suffix is fine here: the random part alone makes
    // a name.
    const QString path = MPExtension::makeTemporaryFileNameFromTemplateWithSuffix(
        QStringLiteral("%1/%2XXXXXXXX%3").arg(folder, QStringLiteral("tmp_"), suffix), suffix);
    return path.isNull() ? QUrl() : QUrl::fromLocalFile(path);
}

QUrl GBPrintingEnvironment::temporaryURLForSuggestedFileName(const QString &name)
{
    const QString fileName = plainFileName(name);
    const QString folder = temporaryFolderPath();
    // Unlike the unique variant, nothing is added to the name, so an empty one would point at the
    // folder itself.
    if (folder.isNull() || fileName.isEmpty())
        return {};
    return QUrl::fromLocalFile(folder + QLatin1Char('/') + fileName);
}

void GBPrintingEnvironment::removeTemporaryFiles()
{
    m_temporaryFolder.remove();
}

void GBPrintingEnvironment::removeTemporaryFilesOfEndedRuns()
{
    // The path is worked out on the calling thread and captured by value, so the background work
    // depends on no environment object.
    platform::Dispatch::asyncBackground([shared = sharedTemporaryFolderPath()] {
        KRRunFolder::removeEndedRuns(shared, KRRunFolder::Leftovers::FoldersAndFiles);
    });
}
