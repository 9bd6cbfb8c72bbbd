/*
 * Wraps the print preview of its documents and, for a single spreadsheet, a first screen where a
 * sheet is chosen, and keeps both in step with the current printer. Appearing for the first time
 * registers the wrapper with the printers manager, and the registration lasts until the
 * destructor, so a hidden wrapper still hears of printer changes. A change of printer, or of the
 * current printer's availability, is posted to the main loop, where it refreshes the print
 * preview. The inner screens report back through the delegate pointers set here, and rotation
 * questions go to the print preview once there is one.
 */
#include "KRComplexContentPreviewController.h"

#include "Sources/ui/ViewControllerNavigationAdditions.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "platform/RunLoop.h"

#include <QtCore/QPointer>

bool KRComplexContentPreviewController::tabSelectionApplies(
    const QList<KRDocumentInfoPtr> &documentInfos, const GBPrinter::Ptr &printer)
{
    // A second document rules the sheet choice out even if both are spreadsheets.
    if (documentInfos.size() != 1)
        return false;
    const KRDocumentInfoPtr &document = documentInfos.first();
    if (!document || !document->isValid() || (document->isRemoteDocumentInfo() && !document->isLoaded()))
        return false;
    const KRUTIPtr type = document->UTI();
    if (!type || !type->isMSExcelUTI())
        return false;
    // Without a current printer the answer is false, so the sheet step waits until a printer is
    // chosen.
    return printer && !GBPrinterKinds::isMSRPrinter(*printer);
}

KRComplexContentPreviewController::KRComplexContentPreviewController(
    const QList<KRDocumentInfoPtr> &documentInfos, int type, const GBPrintInfo::Ptr &printInfo)
    : m_documentInfos(documentInfos)
    , m_type(type)
    , m_printInfo(printInfo)
{ }

KRComplexContentPreviewController::~KRComplexContentPreviewController()
{
    // The manager holds a plain pointer to this object, and the inner screens are shared and may
    // outlive it. All of them must let go of the wrapper here, or a later callback would reach a
    // destroyed object.
    joinPrintersManager(false);
    if (m_printPreviewController)
        m_printPreviewController->setDelegate(nullptr);
    if (m_contentPreviewController)
        m_contentPreviewController->setDelegate(nullptr);
}

GBPrinter::Ptr KRComplexContentPreviewController::currentPrinter() const
{
    return GBPrintersManager::defaultManager().currentPrinter();
}

void KRComplexContentPreviewController::setContentPreviewController(
    const std::shared_ptr<KRContentPreviewHolderController> &controller)
{
    // The delegate is not set here: a sheet screen already gets it in
    // contentPreviewControllerForDocumentInfos().
    m_contentPreviewController = controller;
}

void KRComplexContentPreviewController::setPrintPreviewController(
    const std::shared_ptr<KRContentPreviewHolderController> &controller)
{
    // Handing in the same screen again leaves its delegate and rotation flag untouched.
    if (controller == m_printPreviewController)
        return;
    // Someone else may still own the replaced screen, so it is detached first and can no longer
    // report to this wrapper.
    if (m_printPreviewController)
        m_printPreviewController->setDelegate(nullptr);
    m_printPreviewController = controller;
    if (controller) {
        controller->setDelegate(asPreviewDelegate());
        // The flag is copied at this moment, so it has to be set on the wrapper before the screen
        // is handed in.
        controller->setDisableUIRotation(m_disableUIRotation);
    }
}

std::shared_ptr<KRTabSelectionViewController> KRComplexContentPreviewController::contentPreviewControllerForDocumentInfos(
    const QList<KRDocumentInfoPtr> &documentInfos)
{
    if (!tabSelectionApplies(documentInfos, currentPrinter()))
        return nullptr;
    // The hook returns null in this class, so a sheet screen appears only with a subclass that
    // makes one.
    auto controller = tabSelectionControllerForDocumentInfos(documentInfos);
    if (controller)
        controller->setDelegate(asTabSelectionDelegate());
    return controller;
}

std::shared_ptr<KRContentPreviewHolderController> KRComplexContentPreviewController::printPreviewControllerForDocumentInfos(
    const QList<KRDocumentInfoPtr> &)
{
    // Builds from the wrapper's own documents, whatever list is passed. The factory returns the
    // general preview type, so the cast yields null both for no screen and for a class that is not
    // a holder controller.
    auto preview = std::dynamic_pointer_cast<KRContentPreviewHolderController>(
        KRContentPreviewController::printPreviewWithDocumentInfos(m_documentInfos, m_type, m_printInfo));
    if (!preview)
        return nullptr;
    // The wrapper follows the printers manager for it.
    preview->setAutoupdatingPrinter(false);
    // With automatic following switched off, the new preview needs its first printer by hand;
    // later ones reach it through updatePrintPreview().
    preview->updateWithPrinter(currentPrinter());
    preview->setSource(source());
    return preview;
}

void KRComplexContentPreviewController::updatePrintPreview()
{
    // A preview that is not visible is left as it is, and so is the case where none has been made
    // yet.
    if (m_printPreviewController && m_printPreviewController->isVisible())
        m_printPreviewController->updateWithPrinter(currentPrinter());
}

void KRComplexContentPreviewController::joinPrintersManager(bool join)
{
    // The flag pairs each addDelegate() with one removeDelegate(): a second viewWillAppear() does
    // not register the wrapper twice, and a wrapper that never appeared has nothing to remove.
    if (join == m_joinedPrintersManager)
        return;
    m_joinedPrintersManager = join;
    if (join)
        GBPrintersManager::defaultManager().addDelegate(this);
    else
        GBPrintersManager::defaultManager().removeDelegate(this);
}

void KRComplexContentPreviewController::viewWillAppear(bool animated)
{
    KRContentPreviewController::viewWillAppear(animated);
    // viewDidDisappear() does not undo this, so the wrapper keeps following the printer while
    // another screen covers it.
    joinPrintersManager(true);
    m_visible = true;
}

void KRComplexContentPreviewController::viewDidDisappear(bool animated)
{
    m_visible = false;
    KRContentPreviewController::viewDidDisappear(animated);
}

bool KRComplexContentPreviewController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    // The print preview's answer replaces the wrapper's own, so the rotation rules of the inner
    // screen hold for the whole preview.
    return m_printPreviewController ? m_printPreviewController->shouldAutorotateToInterfaceOrientation(orientation)
                                    : KRContentPreviewController::shouldAutorotateToInterfaceOrientation(orientation);
}

bool KRComplexContentPreviewController::shouldAutorotate() const
{
    return m_printPreviewController ? m_printPreviewController->shouldAutorotate()
                                    : KRContentPreviewController::shouldAutorotate();
}

unsigned KRComplexContentPreviewController::supportedInterfaceOrientations() const
{
    return m_printPreviewController ? m_printPreviewController->supportedInterfaceOrientations()
                                    : KRContentPreviewController::supportedInterfaceOrientations();
}

void KRComplexContentPreviewController::willRotateToInterfaceOrientation(int orientation, double duration)
{
    KRContentPreviewController::willRotateToInterfaceOrientation(orientation, duration);
    // The print preview is told by hand after the base class has handled the rotation.
    if (m_printPreviewController)
        m_printPreviewController->willRotateToInterfaceOrientation(orientation, duration);
}

void KRComplexContentPreviewController::didRotateFromInterfaceOrientation(int fromOrientation)
{
    KRContentPreviewController::didRotateFromInterfaceOrientation(fromOrientation);
    if (m_printPreviewController)
        m_printPreviewController->didRotateFromInterfaceOrientation(fromOrientation);
}

void KRComplexContentPreviewController::contentPreviewControllerShouldClose(KRContentPreviewController *)
{
    if (m_delegate) {
        // The opener is given the wrapper, not the inner screen that asked, because the wrapper is
        // what it opened. Without a delegate the wrapper pops itself.
        m_delegate->contentPreviewControllerShouldClose(this);
        return;
    }
    ViewControllerNavigationAdditions::popViewController(this, this, true);
}

std::optional<KRPreviewHolderControllerPtr> KRComplexContentPreviewController::contentPreviewControllerWillShowHolderController(
    KRContentPreviewHolderController *, const KRPreviewHolderControllerPtr &holder)
{
    // The holder passes through unchanged. The optional is filled even when the holder pointer is
    // null.
    return holder;
}

void KRComplexContentPreviewController::tabSelectionViewControllerDidFinish(KRTabSelectionViewController *)
{
    m_didSelectTab = true;
}

void KRComplexContentPreviewController::performOnMainQueue(std::function<void(KRComplexContentPreviewController *)> work)
{
    // The queued work holds a QPointer, which turns null when the wrapper is destroyed, so work
    // that runs too late does nothing.
    const QPointer<KRComplexContentPreviewController> self(this);
    platform::RunLoop::main()->perform([self, work = std::move(work)] {
        if (self)
            work(self.data());
    });
}

void KRComplexContentPreviewController::printersManagerCurrentPrinterDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &, const GBPrinter::Ptr &, qint32)
{
    performOnMainQueue([](KRComplexContentPreviewController *self) {
        // The screens are arranged for the new printer first, so that the refresh after it acts on
        // the print preview that is then in place.
        self->setupController();
        self->updatePrintPreview();
    });
}

void KRComplexContentPreviewController::printersManagerPrinterAvailabilityDidChange(
    GBPrintersManager *manager, const GBPrinter::Ptr &printer, qint32)
{
    const auto current = manager ? manager->currentPrinter() : nullptr;
    // Printers are compared with isEqual(), so a different object for the same printer still
    // counts. News about other printers is ignored.
    if (printer && current && printer->isEqual(*current))
        performOnMainQueue([](KRComplexContentPreviewController *self) { self->updatePrintPreview(); });
}

void KRComplexContentPreviewController::printersManagerPrinterAttributesDidChange(
    GBPrintersManager *manager, const GBPrinter::Ptr &printer, const std::optional<QVariantMap> &)
{
    const auto current = manager ? manager->currentPrinter() : nullptr;
    // The printer is the same one with other attributes, so the preview gets update() and not
    // updateWithPrinter().
    if (printer && current && printer->isEqual(*current) && m_printPreviewController)
        m_printPreviewController->update();
}
