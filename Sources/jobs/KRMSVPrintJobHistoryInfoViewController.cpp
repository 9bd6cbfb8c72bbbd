/*
 * Builds the detail screen of a print-location job as a list of sections. updateWithJob() reads
 * the record, its SDK job and m_printer, and hands the finished list to installSections(). The
 * printer arrives separately: viewWillAppear() joins the printers manager as a delegate and asks
 * for it, and printersManagerDidFindPrinterForHistoryJob() stores it and calls update(). Joining
 * and leaving the manager have to stay paired, and m_joinedPrintersManager tells the destructor
 * whether a removal is still due.
 */
#include "KRMSVPrintJobHistoryInfoViewController.h"

#include "KRFilesListSection.h"
#include "KRInterfaceConditions.h"
#include "KRJobStatusSection.h"
#include "KRMSVInfoSection.h"
#include "KRMSVPrintLocationSections.h"
#include "KRReleaseCodeSection.h"

#include "ViewControllerUIAdditions.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"

#include <QtCore/QFileInfo>

#include <algorithm>

using namespace platform::ui;

namespace {

// The value itself carries nothing: the lambda runs during static initialisation to register this
// screen for the record class. ClassName is an inline variable from a header included above, so it
// is constructed before this line uses it.
const bool locationInfoScreenRegistered = [] {
    KRPrintJobHistoryInfoViewController::registerInfoViewController<KRMSVPrintJobHistoryInfoViewController>(
        KRMSVPrintJobHistoryJob::ClassName);
    return true;
}();

// A job waiting at the location to be released.
constexpr quint64 kReadyStateCode = 4;

} // namespace

KRMSVPrintJobHistoryInfoViewController::KRMSVPrintJobHistoryInfoViewController(const KRPrintJobHistoryJobPtr &job)
    : KRPrintJobHistoryInfoViewController(job)
{
    // The constant is read nowhere else; naming it here keeps it from being reported as unused.
    Q_UNUSED(locationInfoScreenRegistered);
}

KRMSVPrintJobHistoryInfoViewController::~KRMSVPrintJobHistoryInfoViewController()
{
    // The screen can be destroyed without viewDidDisappear() having run, which would leave the
    // manager with a dangling delegate.
    if (m_joinedPrintersManager)
        GBPrintersManager::defaultManager().removeDelegate(this);
}

std::shared_ptr<KRMSVPrintJobHistoryJob> KRMSVPrintJobHistoryInfoViewController::MSVJobHistoryJob() const
{
    // Null when the record is of another class, so the callers test the result before using it.
    return std::dynamic_pointer_cast<KRMSVPrintJobHistoryJob>(job());
}

QString KRMSVPrintJobHistoryInfoViewController::removalMessage() const
{
    const auto record = MSVJobHistoryJob();
    const auto sdkJob = record ? record->MSVJob() : nullptr;
    if ((sdkJob && !sdkJob->releaseCode().isEmpty()) || m_printer)
        return platform::localizedString(QStringLiteral("cRemoveNotificationMessageMSV"));
    return KRPrintJobHistoryInfoViewController::removalMessage();
}

void KRMSVPrintJobHistoryInfoViewController::updateWithJob(const KRPrintJobHistoryJobPtr &newJob)
{
    // The code below reads job() rather than newJob, so it relies on the base call having come
    // first.
    KRPrintJobHistoryInfoViewController::updateWithJob(newJob);
    // The release code's mail composer is open: the sections stay until it is gone.
    if (presentedViewController())
        return;
    const auto record = MSVJobHistoryJob();
    const auto sdkJob = record ? record->MSVJob() : nullptr;
    auto &location = KRMSVPrintLocationSections::shared();
    QList<std::shared_ptr<KRTableViewSection>> list;

    // The banner and the info section's service cell exclude each other; see setShowsServiceCell()
    // below.
    const auto banner = location.partnerBannerSectionWithPrinter(m_printer);
    if (banner)
        list << banner;
    // The release code section further down requires the ready code, so it and the status section
    // never appear together.
    if (record && record->stateCode() != kReadyStateCode)
        if (auto status = KRJobStatusSection::sectionWithPrintJobHistoryJob(record))
            list << status;
    if (sdkJob && sdkJob->files().size() >= 2) {
        auto files = sdkJob->files();
        std::stable_sort(files.begin(), files.end(), [](const OVFileInfoPtr &a, const OVFileInfoPtr &b) {
            // A missing file or file ID sorts as 0, and the stable sort keeps equal entries in
            // their given order. IDs 3, none, 1 become none, 1, 3.
            const double left = a && a->fileId() ? *a->fileId() : 0;
            const double right = b && b->fileId() ? *b->fileId() : 0;
            return left < right;
        });
        auto section = std::make_shared<KRFilesListSection>();
        for (const auto &file : files)
            if (file && !file->name().isEmpty())
                section->addFileWithName(file->name());
        list << section;
    }
    if (sdkJob) {
        // sdkJob was obtained through record, so record cannot be null inside this block.
        auto info = std::make_shared<KRMSVInfoSection>(sdkJob, record->MSVUser());
        info->setTitle(isPad() ? platform::localizedString(QStringLiteral("cWhere")) : QString());
        info->setPrinter(m_printer);
        info->setShowsServiceCell(!banner);
        list << info;
        if (!sdkJob->releaseCode().isEmpty() && record->stateCode() == kReadyStateCode) {
            const QString message = m_printer ? location.importantMessageForPrinter(*m_printer) : QString();
            auto release = std::make_shared<KRReleaseCodeSection>(sdkJob, message);
            release->setTitle(platform::localizedString(QStringLiteral("cGetYourPrintout")));
            list << release;
        }
        if (!sdkJob->messages().isEmpty()) {
            auto messages = std::make_shared<KRMessagesSection>(sdkJob->messages());
            messages->setTitle(platform::localizedString(QStringLiteral("cMessage")));
            list << messages;
        }
    }
    // The service is looked up from the printer, so these sections are absent until the manager
    // has reported one.
    if (m_printer) {
        QStringList excluded { QStringLiteral("CONTACT") };
        if (isPad())
            excluded << QStringLiteral("IMPORTANT");
        list << location.sectionsForMSVService(location.MSVServiceForPrinter(*m_printer), excluded);
    }
    installSections(list);
}

void KRMSVPrintJobHistoryInfoViewController::performCancel()
{
    // Recorded before the base class acts, so the event counts requests to cancel, not jobs that
    // were cancelled.
    KRGATracker::trackEventWithCategory(QStringLiteral("Job Queue"), QStringLiteral("Cancel"), QStringLiteral("MSV"), 0);
    KRPrintJobHistoryInfoViewController::performCancel();
}

QString KRMSVPrintJobHistoryInfoViewController::analyticsScreenName() const
{
    const auto record = MSVJobHistoryJob();
    const auto user = record ? record->MSVUser() : nullptr;
    // A null name makes viewDidLoad() skip the screen tracking. Past this check record is known to
    // be set, because user came from it.
    if (!user || user->accountType() != 0)
        return QString();
    if (isPad())
        return QStringLiteral("/notifications-detail");
    const auto sdkJob = record->MSVJob();
    const auto files = sdkJob ? sdkJob->files() : QList<OVFileInfoPtr>();
    QString name = QStringLiteral("/job-queue/msv?");
    // Each file adds its suffix and a closing "&", so a.pdf and b.txt give
    // "/job-queue/msv?filetype=pdf&filetype=txt&files-number=2", and no files give
    // "/job-queue/msv?files-number=0".
    for (const auto &file : files)
        name += QStringLiteral("filetype=%1&").arg(file ? QFileInfo(file->name()).suffix() : QString());
    return name + QStringLiteral("files-number=%1").arg(files.size());
}

void KRMSVPrintJobHistoryInfoViewController::viewDidLoad()
{
    KRPrintJobHistoryInfoViewController::viewDidLoad();
    update();
    if (!KRGATracker::isTrackingEnabled())
        return;
    if (const QString name = analyticsScreenName(); !name.isEmpty())
        KRGATracker::trackScreen(name);
}

void KRMSVPrintJobHistoryInfoViewController::viewWillAppear(bool animated)
{
    KRPrintJobHistoryInfoViewController::viewWillAppear(animated);
    auto &printers = GBPrintersManager::defaultManager();
    // The delegate is added before the request, so an answer delivered during the call still
    // reaches this screen.
    printers.addDelegate(this);
    m_joinedPrintersManager = true;
    GBPrintersManagerJobHistoryAdditions::requestPrinterForHistoryJob(printers, job());
}

void KRMSVPrintJobHistoryInfoViewController::viewDidDisappear(bool animated)
{
    GBPrintersManager::defaultManager().removeDelegate(this);
    // Cleared so that the destructor does not remove the delegate a second time; viewWillAppear()
    // sets it again if the screen returns.
    m_joinedPrintersManager = false;
    KRPrintJobHistoryInfoViewController::viewDidDisappear(animated);
}

void KRMSVPrintJobHistoryInfoViewController::printersManagerDidFindPrinterForHistoryJob(
    GBPrintersManager *, const GBPrinter::Ptr &printer, const KRPrintJobHistoryRecordPtr &historyJob)
{
    const auto found = std::dynamic_pointer_cast<KRPrintJobHistoryJob>(historyJob);
    // Answers for other records are ignored. isEqual() also matches a different record object that
    // stands for the same job, so the answer need not carry the very object that was asked about.
    if (!found || !job() || !job()->isEqual(*found))
        return;
    m_printer = printer;
    update();
}

std::optional<qreal> KRMSVPrintJobHistoryInfoViewController::heightForHeaderInSection(TableView *tableView, int section)
{
    const auto height = KRPrintJobHistoryInfoViewController::heightForHeaderInSection(tableView, section);
    // On phones the location's rows open the page without a heading: they keep the grouped
    // table's top margin instead of sitting against the navigation bar.
    if (section == 0 && height && *height == 0 && tableView && tableView->style() == TableView::Style::Grouped)
        return std::nullopt;
    return height;
}

void KRMSVPrintJobHistoryInfoViewController::tableViewSectionNeedsShowViewController(
    KRTableViewSection *, const std::shared_ptr<ViewController> &controller)
{
    if (!controller)
        return;
    controller->setModalPresentationStyle(ViewController::ModalPresentationStyle::FormSheet);
    // The completion handler holds the controller weakly, so it does not prolong its life and does
    // nothing if the controller is already gone.
    const std::weak_ptr<ViewController> weakController = controller;
    presentViewController(controller, true, [this, weakController] {
        const auto shown = weakController.lock();
        if (!shown
            || !ViewControllerUIAdditions::shouldChangeModalPresentationStyleAfterPresentingController(this, shown.get()))
            return;
        // Switches to the other of the two sheet styles. As FormSheet was set before presenting,
        // the result is PageSheet unless the style was changed in between.
        shown->setModalPresentationStyle(
            shown->modalPresentationStyle() == ViewController::ModalPresentationStyle::FormSheet
                ? ViewController::ModalPresentationStyle::PageSheet
                : ViewController::ModalPresentationStyle::FormSheet);
    });
}

void KRMSVPrintJobHistoryInfoViewController::tableViewSectionShouldDismissContentViewController(
    KRTableViewSection *, bool animated)
{
    dismissViewControllerAnimated(animated);
}
