/*
 * Hosts one holder controller inside a preview screen and passes it the printer, its size, the
 * phone's rotation and the screen's appearance events. The first viewWillAppear builds the holder
 * through setupPreviewHolder and resetPreviewHolderForDocumentInfo, and showPreviewHolder lets the
 * delegate swap it before it is installed. Printer changes, from the printers manager or from
 * updateWithPrinter, end in update, which reads printer() afresh. m_visible decides whether the
 * holder redraws at once and whether the screen may register with the manager, so it has to be set
 * before the holder is made.
 */
#include "KRContentPreviewHolderController.h"

#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"

#include <QtCore/QtMath>

KRContentPreviewHolderController::KRContentPreviewHolderController(
    const QList<KRDocumentInfoPtr> &documentInfos, const GBPrintInfo::Ptr &printInfo)
    : m_documentInfos(documentInfos)
    , m_initialPrintInfo(printInfo)
{
}

KRContentPreviewHolderController::~KRContentPreviewHolderController()
{
    // The holder is shared and may outlive this screen, so its raw delegate pointer is cleared
    // along with both registrations.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    joinPrintersManager(false);
    if (m_previewHolderController)
        m_previewHolderController->setDelegate(nullptr);
}

std::optional<QTransform> KRContentPreviewHolderController::holderRotationForDeviceOrientation(
    int deviceOrientation, bool screenUpsideDown)
{
    // Landscape turns change sign when the screen itself is upside down: orientation 3 gives +90
    // degrees on an upright screen and -90 on an inverted one.
    switch (deviceOrientation) {
    case 1:
        return QTransform();
    case 2:
        return QTransform().rotateRadians(M_PI);
    case 3:
        return QTransform().rotateRadians(screenUpsideDown ? -M_PI_2 : M_PI_2);
    case 4:
        return QTransform().rotateRadians(screenUpsideDown ? M_PI_2 : -M_PI_2);
    default:
        return std::nullopt;
    }
}

bool KRContentPreviewHolderController::shouldAutorotateHolder()
{
    return platform::Device::current().userInterfaceIdiom() != platform::Device::UserInterfaceIdiom::Pad;
}

// An empty list counts as invalid, and one null or invalid document makes the whole list invalid.
bool KRContentPreviewHolderController::isContentValid() const
{
    if (m_documentInfos.isEmpty())
        return false;
    for (const auto &document : m_documentInfos) {
        if (!document || !document->isValid())
            return false;
    }
    return true;
}

GBPrintInfo::Ptr KRContentPreviewHolderController::printInfo() const
{
    return m_previewHolderController ? m_previewHolderController->printInfo() : nullptr;
}

// A printer given through updateWithPrinter is kept while the screen follows the manager, but is
// used once following is switched off.
GBPrinter::Ptr KRContentPreviewHolderController::printer() const
{
    return m_autoupdatingPrinter ? printersManager().currentPrinter() : m_printer;
}

void KRContentPreviewHolderController::joinPrintersManager(bool join)
{
    // Repeated calls with the same value stop here, so each addDelegate is matched by one
    // removeDelegate and viewDidDisappear and the destructor may both leave.
    if (join == m_joinedPrintersManager)
        return;
    m_joinedPrintersManager = join;
    if (join)
        printersManager().addDelegate(this);
    else
        printersManager().removeDelegate(this);
}

void KRContentPreviewHolderController::setAutoupdatingPrinter(bool autoupdating)
{
    if (autoupdating == m_autoupdatingPrinter)
        return;
    m_autoupdatingPrinter = autoupdating;
    // While hidden only the flag changes; the next viewWillAppear joins the manager if needed and
    // updates the holder.
    if (m_visible) {
        joinPrintersManager(autoupdating);
        update();
    }
}

KRPreviewHolderControllerPtr KRContentPreviewHolderController::setupPreviewHolder()
{
    // Null tells viewWillAppear that no holder was built here, so it has to lay out and update by
    // itself.
    if (m_previewHolderController)
        return nullptr;
    return resetPreviewHolderForDocumentInfo(nullptr);
}

KRPreviewHolderControllerPtr KRContentPreviewHolderController::resetPreviewHolderForDocumentInfo(
    const KRDocumentInfoPtr &documentInfo)
{
    // Without a document the holder gets the full list alone; with one, that document is passed as
    // an extra one-item list.
    const auto holder = documentInfo
        ? KRPreviewHolderController::previewHolderControllerWithDocumentInfos(
              m_documentInfos, KRDocumentInfoList { documentInfo }, m_initialPrintInfo)
        : KRPreviewHolderController::previewHolderControllerWithDocumentInfos(m_documentInfos, m_initialPrintInfo);
    showPreviewHolder(holder);
    update();
    // Returns the member, not the local holder, because the delegate may have put another one in
    // its place.
    return m_previewHolderController;
}

void KRContentPreviewHolderController::showPreviewHolder(KRPreviewHolderControllerPtr holder)
{
    // The old holder goes before the null check, so passing null leaves the screen without a
    // holder.
    dismissPreviewHolder();
    if (!holder)
        return;
    // m_delegate has the base type; a null delegate or one without the extended interface fails
    // the cast and the given holder stays.
    if (auto *hostDelegate = dynamic_cast<KRContentPreviewHolderControllerDelegate *>(m_delegate)) {
        if (auto replacement = hostDelegate->contentPreviewControllerWillShowHolderController(this, holder))
            holder = *replacement;
    }
    setPreviewHolderController(holder);
    layoutPreviewHolder();
    // Repeats the layout from the scheduler, reading the holder and the bounds again, so a holder
    // or size changed by then is the one used.
    platform::Scheduler::current().schedule(std::chrono::milliseconds(0), this, [this] { layoutPreviewHolder(); });
}

void KRContentPreviewHolderController::setPreviewHolderController(const KRPreviewHolderControllerPtr &holder)
{
    if (holder == m_previewHolderController)
        return;
    // Detaches the old holder first, so that it can't call back into this screen if someone else
    // still keeps it.
    if (m_previewHolderController)
        m_previewHolderController->setDelegate(nullptr);
    m_previewHolderController = holder;
    if (holder)
        holder->setDelegate(this);
}

void KRContentPreviewHolderController::layoutPreviewHolder()
{
    if (m_previewHolderController && isViewLoaded())
        m_previewHolderController->view()->setFrame(view()->bounds());
}

void KRContentPreviewHolderController::update()
{
    if (!m_previewHolderController)
        return;
    // The holder may be replaced while it updates.
    const auto holder = m_previewHolderController;
    // The printer is handed over even while hidden; the holder's own update waits until the screen
    // is visible.
    holder->setPrinter(printer());
    if (m_visible)
        holder->update();
}

void KRContentPreviewHolderController::updateWithPrinter(const GBPrinter::Ptr &printer)
{
    m_printer = printer;
    update();
}

void KRContentPreviewHolderController::updatePreviewWithPrintInfo(const GBPrintInfo::Ptr &printInfo)
{
    // m_initialPrintInfo stays untouched, so a holder rebuilt later starts again from the print
    // info given to the constructor.
    if (m_previewHolderController)
        m_previewHolderController->updateWithPrintInfo(printInfo);
}

void KRContentPreviewHolderController::deviceOrientationChanged()
{
    const auto holder = m_previewHolderController;
    if (!holder || !holder->canAutoRotate() || !m_autorotateHolderEnabled)
        return;
    const auto &application = platform::ui::Application::shared();
    const auto rotation = holderRotationForDeviceOrientation(
        application.deviceOrientation(), application.statusBarOrientation() == 2);
    // An orientation without a rotation, such as face up, keeps the last turn.
    if (!rotation)
        return;
    auto *holderView = holder->view();
    // Skips the animation when the view already has this rotation, as on a repeated notification.
    if (holderView->transform() == *rotation)
        return;
    platform::ui::Animation::animate(0.2, [holderView, turn = *rotation] { holderView->setTransform(turn); });
    layoutPreviewHolder();
}

void KRContentPreviewHolderController::viewWillAppear(bool animated)
{
    KRContentPreviewController::viewWillAppear(animated);
    // Set before the holder is built, because update, called during the build, redraws the holder
    // only when this is true.
    m_visible = true;
    if (!setupPreviewHolder()) {
        layoutPreviewHolder();
        update();
    }
    if (shouldAutorotateHolder()) {
        platform::NotificationCenter::defaultCenter().addObserver(this,
            platform::ui::DeviceOrientationDidChangeNotification,
            [this](const platform::Notification &) { deviceOrientationChanged(); });
        // Notifications report later changes only, so the present orientation is applied by hand.
        deviceOrientationChanged();
    }
    if (m_previewHolderController)
        m_previewHolderController->viewWillAppear(animated);
    if (m_autoupdatingPrinter)
        joinPrintersManager(true);
}

void KRContentPreviewHolderController::viewDidAppear(bool animated)
{
    KRContentPreviewController::viewDidAppear(animated);
    m_appeared = true;
    if (m_previewHolderController)
        m_previewHolderController->viewDidAppear(animated);
}

void KRContentPreviewHolderController::viewWillDisappear(bool animated)
{
    KRContentPreviewController::viewWillDisappear(animated);
    // m_visible stays true until viewDidDisappear, so printer changes during the transition still
    // reach the holder.
    m_appeared = false;
    if (m_previewHolderController)
        m_previewHolderController->viewWillDisappear(animated);
}

void KRContentPreviewHolderController::viewDidDisappear(bool animated)
{
    if (shouldAutorotateHolder())
        platform::NotificationCenter::defaultCenter().removeObserver(
            this, platform::ui::DeviceOrientationDidChangeNotification);
    joinPrintersManager(false);
    if (m_previewHolderController)
        m_previewHolderController->viewDidDisappear(animated);
    m_visible = false;
    KRContentPreviewController::viewDidDisappear(animated);
}

void KRContentPreviewHolderController::previewHolderControllerDidFailLoadContent(
    KRPreviewHolderController *, const platform::ErrorPtr &)
{
    // The error isn't used here; on devices other than tablets the holder is just fitted to the
    // bounds again.
    if (shouldAutorotateHolder())
        layoutPreviewHolder();
}

void KRContentPreviewHolderController::previewHolderControllerDocumentTypeDidChange(
    KRPreviewHolderController *holder, const KRDocumentInfoPtr &documentInfo)
{
    // Replacing the holder releases it; keep the sender alive until it returns.
    const auto keepAlive = holder ? holder->weak_from_this().lock() : nullptr;
    resetPreviewHolderForDocumentInfo(documentInfo);
    // The screen forwards its appearance only to the holder it had then: a holder that takes over
    // while the screen is shown (a finished download) appears now, or it would never show its content.
    if (const auto replacement = m_previewHolderController; replacement && m_visible) {
        replacement->viewWillAppear(false);
        if (m_appeared)
            replacement->viewDidAppear(false);
    }
}

void KRContentPreviewHolderController::previewHolderControllerDidChangeContent(KRPreviewHolderController *holder)
{
    // Takes over the holder's list, so that a holder rebuilt later, and isContentValid, work with
    // the changed documents.
    if (holder)
        m_documentInfos = holder->documentInfos();
}

void KRContentPreviewHolderController::previewHolderControllerShouldClose(KRPreviewHolderController *)
{
    if (m_delegate)
        m_delegate->contentPreviewControllerShouldClose(this);
}

void KRContentPreviewHolderController::printersManagerPrinterAvailabilityDidChange(
    GBPrintersManager *manager, const GBPrinter::Ptr &printer, qint32)
{
    // Compares with isEqual rather than by pointer, and ignores availability changes of printers
    // other than the current one.
    const auto current = manager ? manager->currentPrinter() : nullptr;
    if (printer && current && printer->isEqual(*current))
        update();
}

void KRContentPreviewHolderController::printersManagerCurrentPrinterDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &, const GBPrinter::Ptr &, qint32)
{
    // The arguments aren't needed, since update asks printer() for the new current printer.
    update();
}
