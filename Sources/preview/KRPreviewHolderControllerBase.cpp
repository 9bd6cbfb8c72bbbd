/*
 * Keeps the state shared by preview holders: a live print info that follows the selected printer,
 * a snapshot to return to while settings are edited, and the error view and progress overlay. A
 * change of printer or orientation first goes back to the snapshot, then exchanges settings with
 * the printer's last used ones, takes a new snapshot if an edit is still open, and tells the
 * delegate last. willStartEditing() and didFinishEditingSuccessfully() bracket an edit. The error
 * view and the overlay are each held in a member while shown, and that member decides whether an
 * install or uninstall does something.
 */
#include "KRPreviewHolderControllerBase.h"

#include "ApplicationAdditions.h"
#include "KRInterfaceConditions.h"
#include "KRSuggestionViewController.h"
#include "KRUIBuilder.h"
#include "MPProgressViewController.h"
#include "MPUIBuilder.h"
#include "MPUIManager.h"
#include "ViewControllerUIAdditions.h"

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "documents/Types/KRUTI.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

// The size of the system's label font, which the overlay text uses.
constexpr qreal kPreviewHolderLabelFontSize = 17.0;

} // namespace

// Keeps the given print info itself, not a copy, so changes made here are seen by others who hold
// it.
KRPreviewHolderControllerBase::KRPreviewHolderControllerBase(
    const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo)
    : m_documentInfos(documentInfos)
    , m_printInfo(printInfo ? printInfo : GBPrintInfo::defaultEverydayProfilePrintInfo())
{
    // Paired with the destructor, since the handler is given a raw pointer to this holder.
    KRResetAppDataHandler::registerResetConsumer(this);
}

KRPreviewHolderControllerBase::KRPreviewHolderControllerBase(
    const KRDocumentInfoList &documentInfos, const KRDocumentInfoList &, const GBPrintInfo::Ptr &printInfo)
    : KRPreviewHolderControllerBase(documentInfos, printInfo)
{
}

KRPreviewHolderControllerBase::~KRPreviewHolderControllerBase()
{
    KRResetAppDataHandler::unregisterResetConsumer(this);
    // A full-screen overlay may sit in another controller's view or in the window, so it would not
    // go away with this holder's own view.
    uninstallProgress();
}

KRDocumentInfoPtr KRPreviewHolderControllerBase::documentInfo() const
{
    return m_documentInfos.isEmpty() ? nullptr : m_documentInfos.last();
}

std::shared_ptr<GBPrinter> KRPreviewHolderControllerBase::printer() const
{
    // Null also when the print info's printer is not a GBPrinter.
    return m_printInfo ? std::dynamic_pointer_cast<GBPrinter>(m_printInfo->printer()) : nullptr;
}

QString KRPreviewHolderControllerBase::coachMarkID() const
{
    // One null or non-image document is enough for the document coach mark; an empty list gets the
    // image one.
    for (const auto &document : m_documentInfos) {
        if (!document || !document->isImageDocumentInfo())
            return QStringLiteral("KRContentPreviewCoachMarkID_document");
    }
    return QStringLiteral("KRContentPreviewCoachMarkID_image");
}

void KRPreviewHolderControllerBase::viewWillAppear(bool animated)
{
    KRPreviewHolderController::viewWillAppear(animated);
    // Runs on each appearance, so edits still pending then are dropped by the revert in update().
    update();
}

void KRPreviewHolderControllerBase::storeSavedPrintInfoWhileEditing()
{
    // Needed after revertPrintInfo(), which clears the snapshot while m_editing stays true;
    // without a new one, cancelling the edit would have nothing to go back to.
    if (m_editing)
        m_savedPrintInfo = m_printInfo->copyPrintInfo();
}

void KRPreviewHolderControllerBase::update()
{
    // Pending edits are thrown away first, so that they are not saved as the printer's last used
    // settings.
    revertPrintInfo();
    // The copy count is carried over the reset and the merge: if it was 3, it is set to 3 again
    // afterwards, whatever the last used settings hold.
    const quint64 copies = m_printInfo->numberOfCopies();
    if (const auto current = printer()) {
        current->savePrintInfoAsLastUsed(*m_printInfo);
        m_printInfo->resetPrinterSettings();
        current->mergePrintInfoWithLastUsed(*m_printInfo);
    } else {
        m_printInfo->resetPrinterSettings();
    }
    m_printInfo->setNumberOfCopies(copies);
    storeSavedPrintInfoWhileEditing();
    // Kept last because the delegate may release this holder; the keep-alive in the notification
    // ends once the callback has returned.
    notifyDidChangeAttributes();
}

void KRPreviewHolderControllerBase::setPrinter(const std::shared_ptr<GBPrinter> &newPrinter)
{
    const auto old = printer();
    if (old == newPrinter)
        return;
    // The old printer is to get the settings from before the open edit, so the revert comes ahead
    // of the save.
    revertPrintInfo();
    if (old)
        old->savePrintInfoAsLastUsed(*m_printInfo);
    m_printInfo->setPrinter(newPrinter);
    // Set before the merge, so the merge has the last word on the count, unlike in update().
    m_printInfo->setNumberOfCopies(1);
    if (newPrinter)
        newPrinter->mergePrintInfoWithLastUsed(*m_printInfo);
    // The new snapshot already holds the new printer, so cancelling the edit does not bring the
    // old one back.
    storeSavedPrintInfoWhileEditing();
    notifyDidChangeAttributes();
}

// Saves, resets and merges as update() does, but on the print info as it stands: no revert, no
// restored copy count and no notification.
void KRPreviewHolderControllerBase::resetData()
{
    const auto current = printer();
    if (current)
        current->savePrintInfoAsLastUsed(*m_printInfo);
    m_printInfo->resetPrinterSettings();
    if (current)
        current->mergePrintInfoWithLastUsed(*m_printInfo);
}

void KRPreviewHolderControllerBase::applyPrintInfo(const GBPrintInfo::Ptr &printInfo)
{
    // The assignment has to come before the reset below: revertPrintInfo() passes m_savedPrintInfo
    // by reference, so clearing it first would leave printInfo null and lose the snapshot. A null
    // argument keeps the live print info but still drops the snapshot.
    if (printInfo)
        m_printInfo = printInfo;
    m_savedPrintInfo.reset();
}

void KRPreviewHolderControllerBase::revertPrintInfo()
{
    // The snapshot object itself becomes the live print info, so a pointer taken earlier from
    // printInfo() then refers to the abandoned one.
    if (m_savedPrintInfo)
        applyPrintInfo(m_savedPrintInfo);
}

void KRPreviewHolderControllerBase::willStartEditing()
{
    // A repeated start is ignored, so the settings from before the edit are not overwritten by
    // half-edited ones.
    if (m_editing)
        return;
    m_editing = true;
    m_savedPrintInfo = m_printInfo->copyPrintInfo();
}

void KRPreviewHolderControllerBase::didFinishEditingSuccessfully(bool success)
{
    if (!m_editing)
        return;
    m_editing = false;
    // Accepting keeps the live print info and drops the snapshot; cancelling puts the snapshot
    // back. With 1 copy at the start and 5 set during the edit, success leaves 5 and failure 1.
    if (success)
        applyPrintInfo(m_printInfo);
    else
        revertPrintInfo();
}

void KRPreviewHolderControllerBase::setupPrintOrientation()
{
    revertPrintInfo();
    const auto document = documentInfo();
    const KRUTIPtr type = document ? document->UTI() : nullptr;
    // The last document's type decides for the whole list, and a missing document or type takes
    // the else branch.
    if (type && (type->isMSPowerPointUTI() || type->isMSWordUTI() || type->isPDFUTI())) {
        m_printInfo->setPrintOrientationMode(0);
        m_printInfo->setPrintOrientation(2);
    } else {
        m_printInfo->setPrintOrientationMode(1);
        m_printInfo->setPrintOrientation(0);
    }
    // Merged after the values above, so the printer's last used settings are applied on top of
    // them.
    if (const auto current = printer())
        current->mergePrintInfoWithLastUsed(*m_printInfo);
    storeSavedPrintInfoWhileEditing();
    notifyDidChangeAttributes();
}

void KRPreviewHolderControllerBase::setupDocumentPageCount(quint64 count)
{
    if (count == m_printInfo->documentPageCount())
        return;
    // Written to the snapshot as well, so a cancelled edit keeps the count: if 12 arrives during
    // an edit, reverting still gives 12. The edit itself is not reverted here.
    m_printInfo->setDocumentPageCount(count);
    if (m_savedPrintInfo)
        m_savedPrintInfo->setDocumentPageCount(count);
    notifyDidChangeAttributes();
}

// Delegate callbacks: the delegate may release this holder while it is told, so keep it alive.
#define KR_NOTIFY_PREVIEW_HOLDER_DELEGATE(CALL)                                                                        \
    do {                                                                                                               \
        if (auto *target = m_delegate) {                                                                               \
            const auto keepAlive = weak_from_this().lock();                                                                 \
            target->CALL;                                                                                              \
        }                                                                                                              \
    } while (false)

// Like the other notifications, does nothing without a delegate and calls it synchronously. The
// keep-alive is empty when no shared pointer owns the holder, as during construction and
// destruction.
void KRPreviewHolderControllerBase::notifyWillLoadContent()
{
    KR_NOTIFY_PREVIEW_HOLDER_DELEGATE(previewHolderControllerWillLoadContent(this));
}

void KRPreviewHolderControllerBase::notifyDidLoadContent()
{
    KR_NOTIFY_PREVIEW_HOLDER_DELEGATE(previewHolderControllerDidLoadContent(this));
}

void KRPreviewHolderControllerBase::notifyDidChangeContent()
{
    KR_NOTIFY_PREVIEW_HOLDER_DELEGATE(previewHolderControllerDidChangeContent(this));
}

void KRPreviewHolderControllerBase::notifyDidFailLoadContentWithError(const platform::ErrorPtr &error)
{
    KR_NOTIFY_PREVIEW_HOLDER_DELEGATE(previewHolderControllerDidFailLoadContent(this, error));
}

void KRPreviewHolderControllerBase::notifyShouldClose()
{
    KR_NOTIFY_PREVIEW_HOLDER_DELEGATE(previewHolderControllerShouldClose(this));
}

void KRPreviewHolderControllerBase::notifyWantToShowController(
    const std::shared_ptr<platform::ui::ViewController> &controller)
{
    KR_NOTIFY_PREVIEW_HOLDER_DELEGATE(previewHolderControllerWantToShowController(this, controller));
}

void KRPreviewHolderControllerBase::notifyDidChangeAttributes()
{
    KR_NOTIFY_PREVIEW_HOLDER_DELEGATE(previewHolderControllerDidChangeAttributes(this));
}

void KRPreviewHolderControllerBase::notifyDocumentTypeDidChange(const KRDocumentInfoPtr &documentInfo)
{
    KR_NOTIFY_PREVIEW_HOLDER_DELEGATE(previewHolderControllerDocumentTypeDidChange(this, documentInfo));
}

void KRPreviewHolderControllerBase::notifyShouldUpdateCoachMark()
{
    KR_NOTIFY_PREVIEW_HOLDER_DELEGATE(previewHolderControllerShouldUpdateCoachmark(this));
}

#undef KR_NOTIFY_PREVIEW_HOLDER_DELEGATE

void KRPreviewHolderControllerBase::installErrorViewWithHeader(const QString &header, const QString &text)
{
    // An error already shown keeps its texts; call uninstallErrorView() first to show another.
    if (m_errorStatusController)
        return;
    auto controller = std::make_shared<KRSuggestionViewController>();
    controller->setContentAlignment(KRSuggestionAlignmentCenter);
    controller->setIcon(KRUIBuilder::image(QStringLiteral("generic_document_icon")));
    controller->setHeader(header);
    controller->setText(text);
    auto *errorView = controller->view();
    // On a pad just the background is set here; the label fonts and colours stay as the controller
    // has them.
    if (isPad()) {
        errorView->setBackgroundColor(UIBuilderOrPlain(this)->lightGreyBackgroundColor());
    } else {
        const auto builder = UIBuilderOrPlain(controller.get());
        errorView->setBackgroundColor(Qt::white);
        if (auto *label = controller->headerLabel()) {
            label->setFont(builder->defaultFontOfSize(18));
            label->setTextColor(grey(51));
            label->setShadowColor(Qt::transparent);
        }
        if (auto *label = controller->textLabel()) {
            label->setFont(builder->defaultFontOfSize(16));
            label->setTextColor(grey(140));
            label->setShadowColor(Qt::transparent);
        }
    }
    // Stored before the delegate is told, so isErrorViewInstalled() is already true in the
    // callback.
    m_errorStatusController = controller;
    controller->showInView(view());
    notifyShouldUpdateCoachMark();
}

void KRPreviewHolderControllerBase::installEncryptedContentErrorView()
{
    installErrorViewWithHeader(platform::localizedString(QStringLiteral("cPasswordProtectedPDF")),
        platform::localizedString(QStringLiteral("cPasswordProtectedPDFNotSupported")));
}

void KRPreviewHolderControllerBase::installNoPreviewAvailableErrorView()
{
    // Reported even when another error view is already up and stays in place.
    KRGATracker::trackScreen(QStringLiteral("/preview/no-preview-available"));
    installErrorViewWithHeader(platform::localizedString(QStringLiteral("cNoPreviewAvailable")),
        platform::localizedString(QStringLiteral("cCannotRenderFile")));
}

void KRPreviewHolderControllerBase::uninstallErrorView()
{
    if (!m_errorStatusController)
        return;
    // Moved out of the member first, so isErrorViewInstalled() is false during the dismissal and a
    // nested call returns early; the local keeps the controller alive until the end.
    const auto controller = std::move(m_errorStatusController);
    m_errorStatusController.reset();
    controller->dismiss();
    notifyShouldUpdateCoachMark();
}

QColor KRPreviewHolderControllerBase::progressBackgroundColorForFullScreen(bool fullScreen) const
{
    // Alpha 153 of 255 is 60 per cent, so the content stays visible underneath.
    if (fullScreen)
        return QColor(0, 0, 0, 153);
    return isPad() ? UIBuilderOrPlain(this)->lightGreyBackgroundColor() : QColor(Qt::white);
}

void KRPreviewHolderControllerBase::installProgressFullScreen(bool fullScreen)
{
    // The mode is fixed while an overlay is up; switching to or from full screen needs
    // uninstallProgress() first.
    if (m_progressController)
        return;
    auto controller = std::make_shared<MPProgressViewController>(fullScreen ? 1 : 2);
    const auto builder = UIBuilderOrPlain(this);
    auto *overlay = controller->view();
    overlay->setBackgroundColor(progressBackgroundColorForFullScreen(fullScreen));
    auto *styled = dynamic_cast<KRUIBuilder *>(builder.get());
    // The white text colour comes from KRUIBuilder; with a different builder, full-screen text
    // falls back to half-transparent black, 128 of 255.
    controller->setTextColor(fullScreen && styled ? styled->blurredWhiteTextColor() : QColor(0, 0, 0, 128));
    controller->setTextFont(builder->listFontOfSize(kPreviewHolderLabelFontSize));
    controller->setMessage(m_progressMessage);
    overlay->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    m_progressController = controller;

    platform::ui::View *host = view();
    if (fullScreen) {
        // Without a top controller the overlay goes into this holder's own view.
        if (auto *top = ApplicationAdditions::topViewController()) {
            host = top->view();
            // The window lies outside the controller's view, so an overlay placed there has to be
            // turned to the status bar orientation itself.
            if (isPad() && host->window()) {
                host = host->window();
                overlay->setTransform(ViewControllerUIAdditions::transformForStatusBarOrientation());
            }
        }
        // Made invisible before it is added, so the fade-in does not start with a flash at full
        // strength.
        overlay->setAlpha(0);
        controller->showInView(host);
        platform::ui::Animation::animate(
            platform::ui::Animation::DefaultDuration, [overlay] { overlay->setAlpha(1); });
    } else {
        controller->showInView(host);
    }
}

void KRPreviewHolderControllerBase::uninstallProgress()
{
    if (!m_progressController)
        return;
    const auto controller = std::move(m_progressController);
    m_progressController.reset();
    controller->dismiss();
}

void KRPreviewHolderControllerBase::setProgressMessage(const QString &message)
{
    // Kept even with no overlay up, since installProgressFullScreen() reads it for the next one.
    m_progressMessage = message;
    if (m_progressController)
        m_progressController->setMessage(message);
}
