/*
 * Runs print jobs one at a time, in list order, and relays their progress to their printers, the
 * queue's listeners and analytics. An added job enters the active list, and processJobs, the
 * scheduling step, starts the first entry once nothing is running or being cancelled. The job
 * calls back through jobDidStart, jobStateDidChange and jobDidComplete, the last of which drops a
 * running or cancelling item and schedules another step. Taking the running item out of the active
 * list acts as the cancel request: the next step finds it missing, moves it to the cancelling list
 * and stops its job.
 */
#include "KRPrintJobQueue.h"

#include "GBDocument.h"
#include "GBPrintInfo.h"
#include "GBPrintJobState.h"
#include "GBPrintServiceBase.h"
#include "GBPrinter.h"
#include "GBPrinterKinds.h"
#include "KRDocumentManagerBinding.h"
#include "KRPrintServicesAccountManagerBinding.h"

#include "foundation/KRGATracker.h"
#include "foundation/MPBackgroundTaskManager.h"
#include "foundation/StringExtension.h"
#include "foundation/UIApplicationAdditions.h"
#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/RunLoop.h"
#include "platform/Scheduler.h"

#include <cmath>

// Item

KRPrintJobQueueItem::KRPrintJobQueueItem(std::shared_ptr<GBPrintJob> job, std::shared_ptr<GBPrinter> printer)
    : m_job(std::move(job))
    , m_printer(std::move(printer))
    , m_timestamp(platform::Scheduler::current().now())
{
    // The job gets a bare pointer to this item, so the destructor has to take it back before the
    // item's memory goes.
    m_job->addDelegate(this);
}

KRPrintJobQueueItem::~KRPrintJobQueueItem()
{
    m_job->removeDelegate(this);
}

bool KRPrintJobQueueItem::start()
{
    if (!m_printer)
        return false;
    // A copy: a service may change the printer's list while it starts the job.
    const auto services = m_printer->printServices();
    // The first service to accept wins and later ones are not asked. Null entries are skipped, and
    // an empty list counts as a refusal.
    for (const auto &service : services) {
        if (service && service->startJob(m_job))
            return true;
    }
    return false;
}

void KRPrintJobQueueItem::stop()
{
    m_job->cancel();
}

void KRPrintJobQueueItem::jobStateDidChange(GBPrintJob *job, const QVariantMap &state)
{
    Q_UNUSED(job);
    // Each report replaces the whole previous state; nothing is merged.
    m_jobState = state;
}

// Queue

KRPrintJobQueue::KRPrintJobQueue()
{
    if (auto *manager = MPBackgroundTaskManager::sharedManager())
        manager->addBackgroundTask(this);
}

KRPrintJobQueue::~KRPrintJobQueue()
{
    if (auto *manager = MPBackgroundTaskManager::sharedManager())
        manager->removeBackgroundTask(this);
    // Jobs are shared and may outlive the queue, so each one must forget this pointer.
    for (const auto &item : queueItems())
        item->job()->removeDelegate(this);
}

std::shared_ptr<KRPrintJobQueue> KRPrintJobQueue::sharedQueue()
{
    static const std::shared_ptr<KRPrintJobQueue> queue = std::make_shared<KRPrintJobQueue>();
    return queue;
}

platform::ErrorPtr KRPrintJobQueue::jobNotAcceptedError()
{
    return platform::makeError(
        QStringLiteral("PrinterDomain"), 0, platform::localizedString(QStringLiteral("cWeCouldntCompleteJob")));
}

bool KRPrintJobQueue::containsJob(const GBPrintJob *job) const
{
    // Jobs are compared by address. Cancelling items count too, so a job cannot be queued again
    // until its cancel has ended.
    const auto has = [job](const KRPrintJobQueueItemPtr &item) { return item->job().get() == job; };
    return std::any_of(m_activeQueueItems.cbegin(), m_activeQueueItems.cend(), has)
        || std::any_of(m_cancelingQueueItems.cbegin(), m_cancelingQueueItems.cend(), has);
}

bool KRPrintJobQueue::addJob(const std::shared_ptr<GBPrintJob> &job, const std::shared_ptr<GBPrinter> &printer,
    const std::shared_ptr<KRPrintJobQueueItem> &afterItem)
{
    // Callbacks find their item by job pointer, so one job must never have two items.
    if (!job || containsJob(job.get()))
        return false;
    qsizetype position = m_activeQueueItems.size();
    if (afterItem) {
        // The new item goes directly behind afterItem: with A, B, C queued and B given, the index
        // is 1 and the position 2, ahead of C. An afterItem that has left the active list refuses
        // the job; without one the job goes last.
        const qsizetype index = m_activeQueueItems.indexOf(afterItem);
        if (index < 0)
            return false;
        position = index + 1;
    }
    auto item = std::make_shared<KRPrintJobQueueItem>(job, printer);
    m_activeQueueItems.insert(position, item);
    job->addDelegate(this);
    // Listeners hear of the item before the scheduling step, which may start or even reject it at
    // once. True therefore means queued, not accepted by a service.
    m_delegatesHolder.makeDelegatesPerform(&KRPrintJobQueueDelegate::printJobQueueDidAddQueueItem, this, item);
    processJobs();
    return true;
}

// The scheduling step. It can be called at any time, since it returns when a job is still running
// or a cancel is pending. The loop only comes round again after a job that no service accepted, to
// try the one behind it.
void KRPrintJobQueue::processJobs()
{
    while (true) {
        if (m_activeQueueItem) {
            if (m_activeQueueItems.contains(m_activeQueueItem))
                return;
            // Removed while running: it stays until its job reports the end of the cancel.
            const auto removed = m_activeQueueItem;
            // The item is filed as cancelling before the stop, so that an end reported from inside
            // stop() is still matched by jobDidComplete.
            m_cancelingQueueItems.append(removed);
            m_activeQueueItem.reset();
            removed->stop();
            // Nothing starts here even if the cancel has already ended: jobDidComplete schedules
            // the next step.
            return;
        }
        if (!m_cancelingQueueItems.isEmpty() || m_activeQueueItems.isEmpty())
            return;

        // A copy, because callbacks during the start may take the item out of the list and clear
        // the active pointer.
        const auto item = m_activeQueueItems.first();
        m_activeQueueItem = item;
        // Told before any service is asked, so the printer hears of the start ahead of the states
        // the job reports while starting.
        if (item->printer())
            item->printer()->jobDidStart(item->job().get());
        if (item->start())
            return;

        // No service would take it: the job's printer hears of an error, not of a user's cancel.
        if (item->printer()) {
            item->printer()->jobStateDidChange(item->job().get(),
                QVariantMap { { GBPrintJobState::IsCompletedKey, true },
                    { GBPrintJobState::ErrorInfoKey, QVariant::fromValue(jobNotAcceptedError()) } });
        }
        // The queue is still listening during this cancel, so an end reported at once goes through
        // jobDidComplete, which already removes the item.
        item->stop();
        item->job()->removeDelegate(this);
        // Still active means the cancel reported no end, so the item is taken out here; otherwise
        // the loop would pick the same job again.
        if (m_activeQueueItem == item) {
            m_activeQueueItems.removeOne(item);
            m_activeQueueItem.reset();
        }
    }
}

void KRPrintJobQueue::scheduleProcessJobs()
{
    // Run later on the main loop, so the next job does not start inside the callback of the one
    // that just ended. The weak token is checked before the captured pointer is used, as the queue
    // may be gone by then.
    platform::RunLoop::main()->perform([weak = std::weak_ptr<int>(m_aliveToken), this] {
        if (weak.lock())
            processJobs();
    });
}

void KRPrintJobQueue::cancelWaitingItem(const KRPrintJobQueueItemPtr &item)
{
    item->stop();
    // Listening stops only after the cancel, or an end reported from inside stop() would be lost.
    // The caller still has to take the item out of the active list.
    item->job()->removeDelegate(this);
}

void KRPrintJobQueue::removeLastJobForPrinter(const GBPrinter *printer)
{
    if (m_activeQueueItems.isEmpty())
        return;
    KRPrintJobQueueItemPtr found;
    // Searched from the back, so the newest position goes first. With A (running) and C for this
    // printer and B for another, in the order A, B, C, the first call cancels C and a second one
    // cancels A.
    for (auto it = m_activeQueueItems.crbegin(); it != m_activeQueueItems.crend(); ++it) {
        if ((*it)->printer().get() == printer) {
            found = *it;
            break;
        }
    }
    if (!found) {
        processJobs();
        return;
    }
    // The running item is not stopped here: removing it from the list makes processJobs cancel it
    // and wait for its end.
    if (found != m_activeQueueItem)
        cancelWaitingItem(found);
    m_activeQueueItems.removeOne(found);
    processJobs();
}

void KRPrintJobQueue::removeJobForQueueItem(const KRPrintJobQueueItemPtr &item)
{
    if (!item || !m_activeQueueItems.contains(item))
        return;
    // The parameter is only a reference; this keeps the item alive once the list lets go of it.
    const auto keep = item;
    m_activeQueueItems.removeOne(item);
    // A running item skips this block, since its listeners and printer are told when its job
    // reports the end of the cancel.
    if (item != m_activeQueueItem) {
        // One whose job already ended was reported stopped then.
        if (!item->m_ended)
            m_delegatesHolder.makeDelegatesPerform(&KRPrintJobQueueDelegate::printJobQueueDidStopQueueItem, this, item);
        item->job()->removeDelegate(this);
        // The job will never start, so never end: its services let it go rather than keep it
        // (and, through its print info and printer, themselves) as printing for good.
        if (item->printer()) {
            const auto services = item->printer()->printServices();
            for (const auto &service : services) {
                if (auto base = std::dynamic_pointer_cast<GBPrintServiceBase>(service))
                    base->removeJob(item->job());
            }
        }
    }
    processJobs();
}

void KRPrintJobQueue::resolveCurrentJobWarningForPrinter(const GBPrinter *printer)
{
    // Does nothing when the running job belongs to another printer, even if this printer has jobs
    // waiting.
    if (m_activeQueueItem && m_activeQueueItem->printer().get() == printer)
        m_activeQueueItem->job()->resolveWarning();
}

bool KRPrintJobQueue::hasJobsForPrinter(const GBPrinter *printer)
{
    // A printer still has jobs while its cancelled one is winding down.
    const auto has = [printer](const KRPrintJobQueueItemPtr &item) { return item->printer().get() == printer; };
    return std::any_of(m_activeQueueItems.cbegin(), m_activeQueueItems.cend(), has)
        || std::any_of(m_cancelingQueueItems.cbegin(), m_cancelingQueueItems.cend(), has);
}

std::shared_ptr<KRPrintJobQueueItem> KRPrintJobQueue::queueItemForJob(const std::shared_ptr<GBPrintJob> &job)
{
    for (const auto &item : queueItems()) {
        if (item->job() == job)
            return item;
    }
    return nullptr;
}

void KRPrintJobQueue::finishBackgroundActivity()
{
    // Waiting jobs are cancelled one by one so that each reports its end; the running one is
    // cancelled by the scheduling step below.
    const auto waiting = m_activeQueueItems;
    // The loop walks a copy and checks membership again, because callbacks from one cancel may
    // remove other items.
    for (const auto &item : waiting) {
        if (item != m_activeQueueItem && m_activeQueueItems.contains(item)) {
            cancelWaitingItem(item);
            m_activeQueueItems.removeOne(item);
        }
    }
    // Drops the running item, which is what makes processJobs cancel it. With A running and B and
    // C waiting, B and C are cancelled in the loop and A by the step below.
    m_activeQueueItems.clear();
    processJobs();
}

void KRPrintJobQueue::jobDidStart(GBPrintJob *job)
{
    Q_UNUSED(job);
    if (m_activeQueueItem)
        m_delegatesHolder.makeDelegatesPerform(
            &KRPrintJobQueueDelegate::printJobQueueDidStartQueueItem, this, m_activeQueueItem);
}

void KRPrintJobQueue::jobStateDidChange(GBPrintJob *job, const QVariantMap &state)
{
    KRPrintJobQueueItemPtr item;
    // Only running and cancelling items pass states on to their printer; a waiting job's state is
    // still kept by its own item.
    if (m_activeQueueItem && m_activeQueueItem->job().get() == job) {
        item = m_activeQueueItem;
    } else {
        for (const auto &canceling : m_cancelingQueueItems) {
            if (canceling->job().get() == job) {
                item = canceling;
                break;
            }
        }
    }
    if (item && item->printer())
        item->printer()->jobStateDidChange(job, state);
    if (job->warningState())
        trackWarning(job);
}

// Handles an end in three cases: the running item and a cancelling item leave the queue here,
// while a waiting item stays listed for whoever is removing it. In each case the item is marked
// ended, then the printer, the listeners and analytics hear of it, in that order.
void KRPrintJobQueue::jobDidComplete(GBPrintJob *job)
{
    KRPrintJobQueueItemPtr item;
    if (m_activeQueueItem && m_activeQueueItem->job().get() == job) {
        item = m_activeQueueItem;
        m_activeQueueItems.removeOne(item);
        job->removeDelegate(this);
        m_activeQueueItem.reset();
    } else {
        for (const auto &canceling : m_cancelingQueueItems) {
            if (canceling->job().get() == job) {
                item = canceling;
                break;
            }
        }
        if (item) {
            job->removeDelegate(this);
            // Removed after the search loop, as changing the list inside it would invalidate the
            // iteration.
            m_cancelingQueueItems.removeOne(item);
        } else {
            // A waiting job that ended early; whoever removes it takes it out of the queue.
            for (const auto &waiting : m_activeQueueItems) {
                if (waiting->job().get() == job) {
                    item = waiting;
                    break;
                }
            }
        }
    }
    if (item) {
        // Set before the callbacks, so that removeJobForQueueItem does not report the same stop a
        // second time.
        item->m_ended = true;
        if (item->printer())
            item->printer()->jobDidComplete(job);
        m_delegatesHolder.makeDelegatesPerform(&KRPrintJobQueueDelegate::printJobQueueDidStopQueueItem, this, item);
        trackSuccess(item);
    }
    // Needed after a cancel as well, because a cancelling item holds back the next job.
    scheduleProcessJobs();
}

// Analytics

void KRPrintJobQueue::trackWarning(GBPrintJob *job)
{
    static const QList<std::pair<QString, QString>> screens = {
        { QStringLiteral("cPrintJobErrorOutOfPaper"), QStringLiteral("/printing/error-out-of-paper") },
        { QStringLiteral("cPrintJobErrorPrinterOffline"), QStringLiteral("/printing/error-printer-offline") },
        { QStringLiteral("cPrintJobErrorPrinterOutOfInk"), QStringLiteral("/printing/error-out-of-ink") },
        { QStringLiteral("cPrintJobErrorPrinterOutOfToner"), QStringLiteral("/printing/error-out-of-toner") },
        { QStringLiteral("cPrintJobErrorPrinterJammed"), QStringLiteral("/printing/error-printer-jammed") },
        { QStringLiteral("cPrintJobErrorPrinterDoorOpened"), QStringLiteral("/printing/error-cover-door-open") },
        { QStringLiteral("cPaperSizeMismatchDescription"), QStringLiteral("/preview/error-paper-mismatch") },
        { QStringLiteral("cPaperTypeMismatchDescription"), QStringLiteral("/preview/error-paper-mismatch") },
    };
    const auto warning = job->warningState();
    if (!warning)
        return;
    const QString message = warning->value(GBPrintJobState::WarningMessageKey).toString();
    if (message.isEmpty())
        return;
    for (const auto &[key, screen] : screens) {
        // A paper mismatch goes on with the papers' names.
        const QString text = platform::Bundle::main().localizedString(key, QString());
        // The space keeps a text from matching a longer word: for the text "Wrong paper", "Wrong
        // paper A4" matches and "Wrong papers" does not. The first match in the table wins.
        if (message == text || message.startsWith(text + QLatin1Char(' '))) {
            KRGATracker::trackScreen(screen);
            return;
        }
    }
}

void KRPrintJobQueue::trackSuccess(const KRPrintJobQueueItemPtr &item)
{
    const auto &job = item->job();
    // Cancelled and failed jobs also arrive here through jobDidComplete and are left out.
    if (!job->isCompletedSuccessfully())
        return;
    const GBPrinter *printer = item->printer().get();
    UIApplicationAdditions::setupGANConnectionTypeCustomVariable();
    GBPrinter::setupGANPrintPathCustomVariables(printer);
    GBPrinter::setupGANPrinterCustomVariables(printer);
    if (const auto accounts = KRPrintServicesAccountManagerBinding::defaultManager())
        accounts->setupGANCustomVariables();
    if (!KRGATracker::isTrackingEnabled())
        return;
    KRGATracker::trackScreen(job->isMSVPrintJob() ? QStringLiteral("/printing/success/msv-notification")
                                                  : QStringLiteral("/printing/success"));

    const auto info = job->printInfo();
    QString printerName;
    if (printer)
        printerName
            = GBPrinterKinds::isMSRPrinter(*printer) ? printer->humanReadableName() : printer->makeAndModelName();
    quint64 pages = info ? info->selectedPageCount() : 0;
    // Without a page count, each document counts as one page, and zero copies count as one.
    if (pages == 0)
        pages = quint64(job->jobDocumentsContents().size());
    quint64 copies = info ? info->numberOfCopies() : 1;
    if (copies == 0)
        copies = 1;
    // Colour needs both the setting and a printer not known to be monochrome. A colour setting on
    // a monochrome printer gets the lower price and the category BLACK ONLY.
    const bool color = info && info->colorMode() == QLatin1String("color") && !(printer && printer->isMonochrome());
    const double pricePerPage = color ? 0.1 : 0.015;
    const QString category = color                                  ? QStringLiteral("COLOR")
        : (info && info->colorMode() == QLatin1String("grayscale")) ? QStringLiteral("GRAYSCALE")
                                                                    : QStringLiteral("BLACK ONLY");
    // Three selected pages in two copies give 6, for a total of 0.6 in colour or 0.09 otherwise.
    const quint64 count = pages * copies;
    const QString transactionID = MPExtension::generateUUID();
    KRGATracker::trackAddTransaction(transactionID, pricePerPage * double(count), printerName, QVariant(), QVariant());
    // The shared transaction ID ties the document items to the transaction just sent.
    trackDocuments(*job, transactionID, printerName, pricePerPage, count, category);
    if (!info)
        return;
    const QString printing = QStringLiteral("Printing");
    const auto option = info->paperOption();
    KRGATracker::trackEventWithCategory(printing, QStringLiteral("Paper size"), option ? option->name() : QString());
    KRGATracker::trackEventWithCategory(printing, QStringLiteral("Two-sided"), info->duplexMode());
    KRGATracker::trackEventWithCategory(printing, QStringLiteral("Quality"), info->quality());
    KRGATracker::trackEventWithCategory(printing, QStringLiteral("Paper type"), info->mediaType());
    KRGATracker::trackEventWithCategory(printing, QStringLiteral("Media type"), info->paperSource());
    KRGATracker::trackEventWithCategory(printing, QStringLiteral("Settings applied"), QStringLiteral("YES"));
}

// One item per document the user chose, with what is known of its size.
void KRPrintJobQueue::trackDocuments(const GBPrintJob &job, const QString &transactionID, const QString &printerName,
    double pricePerPage, quint64 count, const QString &category)
{
    const QString printing = QStringLiteral("Printing");
    // The contents, not the documents: making a photo's document decodes the photo.
    for (const auto &content : job.jobDocumentsContents()) {
        // Contents of another kind have no such details and add no item.
        const auto info = std::dynamic_pointer_cast<KRDocumentInfoBinding>(content);
        if (!info)
            continue;
        QString itemName = info->isWebContentUTI() ? QStringLiteral("html") : info->UTIFileNameExtension();
        if (info->isImageDocumentInfo()) {
            const QSizeF size = info->imageSize();
            KRGATracker::trackEventWithCategory(printing, QStringLiteral("Photo size"),
                QStringLiteral("{%1, %2}").arg(size.width()).arg(size.height()));
            // Read from the image's own metadata: clamped, so no value can overflow the conversion.
            const QSizeF dpi = info->DPI();
            // Null only when both sides are zero. The height is what gets reported, cut to a whole
            // number: 299.7 becomes 299.
            if (!dpi.isNull())
                KRGATracker::trackEventWithCategory(printing, QStringLiteral("Photo resolution"),
                    QString::number(qint64(qBound(0.0, dpi.height(), 1e9))));
            if (itemName.isEmpty())
                itemName = QStringLiteral("png");
        } else if (const auto file = info->file()) {
            // Missing attributes read as size 0, which sends no size event, but the item is still
            // added.
            const quint64 size
                = file->fileAttributes().value_or(QVariantMap()).value(platform::FileManager::FileSize).toULongLong();
            if (size != 0)
                KRGATracker::trackEventWithCategory(
                    printing, QStringLiteral("Document"), QStringLiteral("Document size"), QVariant(size));
        }
        KRGATracker::trackAddItem(transactionID, printerName, pricePerPage, count, itemName, category);
    }
}
