#pragma once

#include "GBPrintersManager.h"

#include "foundation/KRRunFolder.h"
#include "foundation/MPBackgroundTask.h"
#include "platform/Scheduler.h"

#include <QtCore/QUrl>

class KRFavoritesPrinterManager;
class MPBackgroundTaskManager;

// The application's printing environment: starts and stops discovery as a whole, keeps the device
// awake while the current printer prints, keeps discovery running in the background while jobs
// are queued, hands job warnings and errors to the background task manager, and owns this run's
// temporary folder in "Printing". Main thread only.
class GBPrintingEnvironment : public GBPrinterDelegate, public GBPrintersManagerDelegate, public MPBackgroundTask
{
public:
    static inline const QString TemporaryFolderName = QStringLiteral("Printing");
    static inline const QString AlertMessageKey = QStringLiteral("alertMessage");

    // The shared environment, bound to the shared managers; a listener of the printers manager.
    static GBPrintingEnvironment &environment();

    // Registers with the background task manager when there is one. Null queue answer: the
    // shared print job queue is asked whether it holds jobs.
    GBPrintingEnvironment(GBPrintersManager &printersManager, KRFavoritesPrinterManager &favoritesPrintersManager,
        MPBackgroundTaskManager *backgroundTaskManager, std::function<bool()> queueHasJobs = {});
    ~GBPrintingEnvironment() override;
    GBPrintingEnvironment(const GBPrintingEnvironment &) = delete;
    GBPrintingEnvironment &operator=(const GBPrintingEnvironment &) = delete;

    GBPrintersManager &printersManager() const { return m_printersManager; }
    KRFavoritesPrinterManager &favoritesPrintersManager() const { return m_favoritesPrintersManager; }

    void startPrintersBrowsing();
    void stopPrintersBrowsing();
    void stopPrintersBrowsingInBackground();
    void cleanupResources() { removeTemporaryFiles(); }

    bool isApplicationSleepingPrevented() const;
    void setApplicationSleepingPrevented(bool prevented);

    GBPrinter::Ptr currentPrinter() const { return m_currentPrinter; }
    void setCurrentPrinter(const GBPrinter::Ptr &printer);
    bool shouldRestartPrintersManager() const { return m_shouldRestartPrintersManager; }
    void setShouldRestartPrintersManager(bool restart) { m_shouldRestartPrintersManager = restart; }
    QString savedAlertMessage() const { return m_savedAlertMessage; }
    void setSavedAlertMessage(const QString &message) { m_savedAlertMessage = message; }

    // Temporary files.
    // This run's own folder in "Printing" of the private temporary folder, so that another run's
    // start or quit never takes its files. Made on first request; null when it cannot be made,
    // and tried again at the next request.
    QString temporaryFolderPath();
    // A new empty file "tmp_" + eight random characters + the name; invalid when none was made.
    QUrl uniqueTemporaryURLForSuggestedFileName(const QString &suggestedName);
    QUrl uniqueTemporaryFileURL() { return uniqueTemporaryURLForSuggestedFileName(QString()); }
    // The name in the folder; nothing is made. Invalid for a name that is not a plain file name.
    QUrl temporaryURLForSuggestedFileName(const QString &name);
    // Removes this run's folder with everything in it (and "Printing" when that is left empty);
    // makes nothing.
    void removeTemporaryFiles();
    // Removes, on a background thread, what runs that ended without their clean-up (crashed,
    // killed) left in "Printing": folders no running process holds, and the files an earlier
    // version kept there directly. For a run that starts.
    static void removeTemporaryFilesOfEndedRuns();

    // Printers manager and printer.
    void printersManagerCurrentPrinterDidChange(
        GBPrintersManager *, const GBPrinter::Ptr &printer, const GBPrinter::Ptr &, qint32) override;
    void printerJobDidStart(GBPrinter *printer, GBPrintJob *job) override;
    void printerJobStateDidChange(GBPrinter *printer, GBPrintJob *job, const QVariantMap &state) override;
    void printerJobDidComplete(GBPrinter *printer, GBPrintJob *job) override;

    // Background execution.
    void backgroundTaskDidEnterBackground() override;
    void backgroundTaskWillEnterForeground() override;
    void backgroundTaskWillTerminate() override;
    MPBackgroundTaskDelegate *backgroundTaskDelegate() const override { return m_backgroundTaskDelegate; }
    void setBackgroundTaskDelegate(MPBackgroundTaskDelegate *delegate) override { m_backgroundTaskDelegate = delegate; }

private:
    bool queueHasJobs() const;
    void stopBrowsingUnlessJobsWait();
    static QString sharedTemporaryFolderPath();

    KRRunFolder m_temporaryFolder;
    MPBackgroundTaskDelegate *m_backgroundTaskDelegate = nullptr;
    bool m_shouldRestartPrintersManager = false;
    GBPrinter::Ptr m_currentPrinter;
    QString m_savedAlertMessage;

    GBPrintersManager &m_printersManager;
    KRFavoritesPrinterManager &m_favoritesPrintersManager;
    MPBackgroundTaskManager *m_backgroundTaskManager;
    std::function<bool()> m_queueHasJobs;
    platform::Scheduler::TimerId m_delayedStop = 0;
};
