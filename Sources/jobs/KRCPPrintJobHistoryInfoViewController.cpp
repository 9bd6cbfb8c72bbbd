/*
 * Builds the details screen of a cloud print job from table sections: status, file names,
 * progress, then printer. updateWithJob assembles the list from the current job, and the other
 * methods mostly decide when that has to happen again. A progress signal from the job either
 * refreshes the progress section in place or calls update(), while answers from the printers
 * manager set or clear m_printer and then call update(). The screen is a delegate of that manager
 * from viewWillAppear until viewDidDisappear.
 */
#include "KRCPPrintJobHistoryInfoViewController.h"

#include "KRCPPrinterInfoSection.h"
#include "KRFilesListSection.h"
#include "KRJobStatusSection.h"
#include "KRProgressSection.h"

#include "GBCloudPrintPrintJobDocument.h"
#include "GBCloudPrintPrintJobs.h"
#include "GBPrinterCloudPrintAdditions.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"

namespace {

// The initializer runs during static initialization, so the screen is registered under the job's
// ClassName with no explicit call.
const bool cloudPrintInfoScreenRegistered = [] {
    KRPrintJobHistoryInfoViewController::registerInfoViewController<KRCPPrintJobHistoryInfoViewController>(
        MPCPPrintJobHistoryJob::ClassName);
    return true;
}();

} // namespace

KRCPPrintJobHistoryInfoViewController::KRCPPrintJobHistoryInfoViewController(const KRPrintJobHistoryJobPtr &job)
    : KRPrintJobHistoryInfoViewController(job)
{
    Q_UNUSED(cloudPrintInfoScreenRegistered);
    observeJob(true);
}

KRCPPrintJobHistoryInfoViewController::~KRCPPrintJobHistoryInfoViewController()
{
    observeJob(false);
    // Covers destruction while the screen is still showing, when viewDidDisappear has not run and
    // the manager would keep a dangling delegate.
    if (m_joinedPrintersManager)
        GBPrintersManager::defaultManager().removeDelegate(this);
}

std::shared_ptr<MPCPPrintJobHistoryJob> KRCPPrintJobHistoryInfoViewController::cloudPrintJobHistoryJob() const
{
    // Null when there is no job or it is of another class, so callers test the result.
    return std::dynamic_pointer_cast<MPCPPrintJobHistoryJob>(job());
}

void KRCPPrintJobHistoryInfoViewController::observeJob(bool observe)
{
    // Dropping the old connection first means repeated calls leave at most one, and one change
    // never triggers the slot twice.
    QObject::disconnect(m_progressConnection);
    m_progressConnection = {};
    if (!observe)
        return;
    if (auto record = cloudPrintJobHistoryJob())
        m_progressConnection = connect(record.get(), &KRPrintQueueJobHistoryJob::printProgressMessageChanged, this,
            &KRCPPrintJobHistoryInfoViewController::printProgressMessageDidChange);
}

void KRCPPrintJobHistoryInfoViewController::setJob(const KRPrintJobHistoryJobPtr &newJob)
{
    if (newJob == job())
        return;
    // observeJob(true) connects to whatever job() returns, so it has to follow the base call that
    // takes the new job.
    observeJob(false);
    KRPrintJobHistoryInfoViewController::setJob(newJob);
    observeJob(true);
}

void KRCPPrintJobHistoryInfoViewController::updateWithJob(const KRPrintJobHistoryJobPtr &newJob)
{
    KRPrintJobHistoryInfoViewController::updateWithJob(newJob);
    const auto record = cloudPrintJobHistoryJob();
    QList<std::shared_ptr<KRTableViewSection>> list;

    // If no status section can be made now, the last one built stays in the list.
    if (auto status = KRJobStatusSection::sectionWithPrintJobHistoryJob(job())) {
        m_jobStatusSection = status;
        list.append(status);
    } else if (m_jobStatusSection) {
        list.append(m_jobStatusSection);
    }

    const auto cloudJob = record ? record->cloudPrintJob() : nullptr;
    const auto documents = cloudJob && cloudJob->documents() ? cloudJob->documents()->elements()
                                                             : QList<std::shared_ptr<GBCloudPrintPrintJobDocument>>();
    QStringList names;
    // A document without a description still adds a null name, so three documents always give
    // three entries.
    for (const auto &document : documents) {
        const auto description = document ? document->documentDescription() : nullptr;
        names.append(description ? description->name() : QString());
    }
    if (auto files = KRFilesListSection::sectionWithFileNames(names))
        list.append(files);

    m_progressSection = record ? KRProgressSection::sectionWithProgressMessage(
                            record->printProgressMessage(), record->printProgressLevel())
                               : nullptr;
    if (m_progressSection)
        list.append(m_progressSection);

    // A printer found by the manager takes precedence; the service recorded with the job is the
    // fallback.
    std::shared_ptr<GBPrintService> service;
    if (m_printer)
        service = GBPrinterCloudPrintAdditions::cloudPrintService(*m_printer);
    if (!service && record)
        service = record->printService();
    // Nothing known about the printer leaves the place out, not an empty row.
    if (KRCPPrinterInfoSection::describes(service))
        list.append(std::make_shared<KRCPPrinterInfoSection>(service));
    installSections(list);
}

void KRCPPrintJobHistoryInfoViewController::printProgressMessageDidChange()
{
    const auto record = cloudPrintJobHistoryJob();
    // Only the text and level change here, so the existing section is reused. With no section yet,
    // or a null message, the list itself may have to change and is rebuilt. An empty but non-null
    // message still takes the first path.
    if (m_progressSection && record && !record->printProgressMessage().isNull()) {
        m_progressSection->updateWithProgressMessage(record->printProgressMessage(), record->printProgressLevel());
        if (tableView())
            tableView()->reloadData();
    } else {
        update();
    }
}

void KRCPPrintJobHistoryInfoViewController::performCancel()
{
    KRGATracker::trackEventWithCategory(
        QStringLiteral("Job Queue"), QStringLiteral("Cancel"), QStringLiteral("Orvio"), 0);
    KRPrintJobHistoryInfoViewController::performCancel();
}

void KRCPPrintJobHistoryInfoViewController::performRemove()
{
    KRGATracker::trackEventWithCategory(
        QStringLiteral("Job Queue"), QStringLiteral("Remove"), QStringLiteral("Orvio"), 0);
    KRPrintJobHistoryInfoViewController::performRemove();
}

void KRCPPrintJobHistoryInfoViewController::viewDidLoad()
{
    KRPrintJobHistoryInfoViewController::viewDidLoad();
    update();
}

void KRCPPrintJobHistoryInfoViewController::viewWillAppear(bool animated)
{
    KRPrintJobHistoryInfoViewController::viewWillAppear(animated);
    auto &printers = GBPrintersManager::defaultManager();
    // Joining comes before the request because the answer arrives through the delegate callbacks.
    printers.addDelegate(this);
    m_joinedPrintersManager = true;
    GBPrintersManagerJobHistoryAdditions::requestPrinterForHistoryJob(printers, job());
}

void KRCPPrintJobHistoryInfoViewController::viewDidDisappear(bool animated)
{
    GBPrintersManager::defaultManager().removeDelegate(this);
    m_joinedPrintersManager = false;
    KRPrintJobHistoryInfoViewController::viewDidDisappear(animated);
}

void KRCPPrintJobHistoryInfoViewController::printersManagerDidStart(GBPrintersManager *manager)
{
    if (manager)
        GBPrintersManagerJobHistoryAdditions::requestPrinterForHistoryJob(*manager, job());
}

void KRCPPrintJobHistoryInfoViewController::printersManagerDidStop(GBPrintersManager *)
{
    // Without m_printer, the rebuilt list falls back to the job's own print service.
    m_printer.reset();
    update();
}

void KRCPPrintJobHistoryInfoViewController::printersManagerDidFindPrinterForHistoryJob(
    GBPrintersManager *, const GBPrinter::Ptr &printer, const KRPrintJobHistoryRecordPtr &historyJob)
{
    const auto found = std::dynamic_pointer_cast<KRPrintJobHistoryJob>(historyJob);
    // The answer may concern a different job, so it is matched with isEqual, by content rather
    // than by pointer, before its printer is accepted.
    if (!found || !job() || !job()->isEqual(*found))
        return;
    m_printer = printer;
    update();
}

// A failed lookup leaves m_printer and the sections as they were.
void KRCPPrintJobHistoryInfoViewController::printersManagerFailedToFindPrinterForHistoryJob(
    GBPrintersManager *, const KRPrintJobHistoryRecordPtr &, const platform::ErrorPtr &)
{ }
