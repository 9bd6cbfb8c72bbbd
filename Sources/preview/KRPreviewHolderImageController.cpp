/*
 * Shows one photo and keeps its print placement. A load asks the document or the shared image
 * manager for a picture; either answer passes through a short timer to setupPreviewForThumbnail,
 * which makes the preview view or reports a failure. From then on the preview holds the placement,
 * and the update methods copy it to the document info in the print path's frame. Before the
 * preview exists most placement calls do nothing or return an all-zero transform. The holder also
 * watches its documents and shows the error view when one turns invalid.
 */
#include "KRPreviewHolderImageController.h"

#include "KRInterfaceConditions.h"
#include "MPUIBuilder.h"
#include "MPUIManager.h"

#include "Sources/printconfig/KRiPhonePhotoEditViewController.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "platform/Bundle.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

namespace {

// The answer while there is no preview. It is not the identity, which would be a real placement.
const QTransform kNoImageHolderTransform(0, 0, 0, 0, 0, 0);

MPImageProcessingManager &imageHolderProcessingManager()
{
    return MPImageProcessingManager::sharedImageProcessingManager();
}

platform::ErrorPtr imageHolderError(const QString &domain, int code)
{
    return std::make_shared<platform::Error>(domain, code);
}

} // namespace

KRPreviewHolderImageController::KRPreviewHolderImageController(
    const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo)
    : KRPreviewHolderControllerBase(documentInfos, printInfo ? printInfo : GBPrintInfo::defaultPhotoProfilePrintInfo())
{
    // Observers are registered by plain pointer, so the destructor has to undo this.
    subscribeForDocumentObserving();
}

KRPreviewHolderImageController::KRPreviewHolderImageController(const KRDocumentInfoList &documentInfos,
    const KRDocumentInfoList &presentingDocumentInfos, const GBPrintInfo::Ptr &printInfo)
    : KRPreviewHolderControllerBase(
        documentInfos, presentingDocumentInfos, printInfo ? printInfo : GBPrintInfo::defaultPhotoProfilePrintInfo())
{
    subscribeForDocumentObserving();
}

KRPreviewHolderImageController::~KRPreviewHolderImageController()
{
    // The manager is shared and knows this holder as a sender, so a pending request is withdrawn
    // before the holder goes away.
    imageHolderProcessingManager().dissmissSender(this);
    if (m_handOverTimer)
        platform::Scheduler::current().cancel(m_handOverTimer);
    unsubsribeFromDocumentObserving();
    // The view pointer clears itself if the view was destroyed first. The delegate is removed
    // before the cancelling, so nothing is called back on a half-destroyed holder.
    if (m_previewView) {
        m_previewView->setDelegate(nullptr);
        m_previewView->cancelImageProcessing();
    }
}

void KRPreviewHolderImageController::subscribeForDocumentObserving()
{
    // The list is kept so that the observer is later removed from exactly the documents it was
    // added to.
    m_observedDocumentInfos = documentInfos();
    for (const auto &document : std::as_const(m_observedDocumentInfos))
        if (document)
            document->addValidObserver(this);
}

void KRPreviewHolderImageController::unsubsribeFromDocumentObserving()
{
    for (const auto &document : std::as_const(m_observedDocumentInfos))
        if (document)
            document->removeValidObserver(this);
    m_observedDocumentInfos.clear();
}

// Loading the picture

void KRPreviewHolderImageController::loadView()
{
    KRPreviewHolderControllerBase::loadView();
    // A repeated call finds a request running or the preview made, and must not start a second
    // request.
    if (m_loadingThumbnail || m_previewView)
        notifyDidLoadContent();
    else
        loadThumbnail();
}

void KRPreviewHolderImageController::retryLoadingThumbnail()
{
    // Ignored while a load is running, since its answer is still to come.
    if (!m_loadingThumbnail)
        loadThumbnail();
}

void KRPreviewHolderImageController::loadThumbnail()
{
    uninstallErrorView();
    setProgressMessage(platform::localizedString(QStringLiteral("cProcessingImageEllipsis")));
    installProgressFullScreen(false);
    // setupPreviewForThumbnail drops a picture that comes while this is false, so it is raised
    // before the request is made.
    m_loadingThumbnail = true;
    notifyWillLoadContent();
    // An error left from an earlier attempt would otherwise be taken for the result of this one.
    m_currentError.reset();

    const auto document = documentInfo();
    if (document && document->hasLargeThumbnail()) {
        // The answer may come after the holder is gone. The members are touched only once the lock
        // has succeeded, and the lock then keeps the holder alive for the rest of the call.
        const std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
        document->loadLargeThumbnailWithCompletionHandler([this, weak](const QImage &image) {
            const auto alive = weak.lock();
            if (!alive)
                return;
            // This domain marks a failure worth retrying: the photo list offers a retry for it and
            // for no other domain.
            if (image.isNull())
                m_currentError = imageHolderError(ErrorDomain, LargeThumbnailErrorCode);
            setupPreviewWithDelayForThumbnail(image);
        });
        return;
    }
    MPImageProcessingManager &manager = imageHolderProcessingManager();
    manager.prepareThumbnailImageForDocumentInfo(document, {}, this, QString());
    // A request the manager could not take would never be answered: it fails as one without a picture.
    const auto &entries = manager.operationEntries();
    const bool queued = std::any_of(entries.begin(), entries.end(),
        [this](const std::shared_ptr<MPImageProcessingOperationEntry> &entry) { return entry->sender() == this; });
    if (!queued) {
        // The failure goes through the timer as well, so the host hears of it after this method
        // has returned, just as with a real answer.
        m_currentError = imageHolderError(QStringLiteral("NSUnknownDomain"), -1);
        setupPreviewWithDelayForThumbnail(QImage());
    }
}

void KRPreviewHolderImageController::imageProcessingManagerDidPrepareThumbnailImage(
    MPImageProcessingManager *, const QImage &image, const QVariantMap &, const QString &)
{
    // This domain differs from ErrorDomain, so the photo list shows no retry alert for it.
    if (image.isNull())
        m_currentError = imageHolderError(QStringLiteral("NSUnknownDomain"), -1);
    setupPreviewWithDelayForThumbnail(image);
}

void KRPreviewHolderImageController::setupPreviewWithDelayForThumbnail(const QImage &image)
{
    platform::Scheduler &scheduler = platform::Scheduler::current();
    // Only the latest picture counts: one that arrives within the 100 ms of an earlier one
    // replaces it.
    if (m_handOverTimer)
        scheduler.cancel(m_handOverTimer);
    m_handOverTimer = scheduler.schedule(std::chrono::milliseconds(ThumbnailHandOverDelayMs), this, [this, image] {
        // The timer has fired, so its id is forgotten before anything below could schedule or
        // cancel again.
        m_handOverTimer = 0;
        setupPreviewForThumbnail(image);
    });
}

void KRPreviewHolderImageController::setupPreviewForThumbnail(const QImage &image)
{
    if (!m_loadingThumbnail)
        return;
    // The host may release this holder while it is told.
    const auto keepAlive = weak_from_this().lock();
    uninstallProgress();
    // Lowered before the host is told, so that a retry made from inside the failure report is not
    // ignored.
    m_loadingThumbnail = false;
    if (image.isNull()) {
        installNoPreviewAvailableErrorView();
        notifyDidFailLoadContentWithError(m_currentError);
        return;
    }
    // The preview is made once; a picture from a later load does not replace it.
    if (m_previewView)
        return;
    const auto document = documentInfo();
    QSizeF photoSize = document ? document->imageSize() : QSizeF();
    // A document that does not know its size is as large as its picture.
    if (photoSize.isEmpty())
        photoSize = QSizeF(image.size());
    auto *preview = new GBImagePreviewView(image, photoSize, printInfo(), document ? document->DPI() : QSizeF());
    m_previewView = preview;
    preview->setDelegate(this);
    // Touches stay off until setEditMode turns them on for moving or resizing.
    preview->setUserInteractionEnabled(false);
    preview->setFrame(view()->bounds());
    preview->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    if (isPad())
        preview->setBackgroundColor(UIBuilderOrPlain(this)->lightGreyBackgroundColor());
    view()->addSubview(preview);
    // The overlay stays until the preview's final photo is on screen.
    installProgressFullScreen(false);
}

void KRPreviewHolderImageController::imageLoadingDidComplete(GBImagePreviewView *)
{
    // The placement is stored before the host hears that the content is ready, so a host that
    // reads the document then finds it up to date.
    if (const auto document = documentInfo())
        document->setImageTransform(transform());
    uninstallProgress();
    notifyDidLoadContent();
}

void KRPreviewHolderImageController::imageTransformationDidChange(GBImagePreviewView *)
{
    // Keeps the print info in step with the view. The document gets its own form of the placement
    // from updateWithPrintInfo.
    if (m_previewView)
        printInfo()->setTransform(m_previewView->viewTransform());
}

// Invalid documents

void KRPreviewHolderImageController::documentInfoValidDidChange(KRDocumentInfo *documentInfo)
{
    // Handled on the main thread; the call is dropped when this holder is gone by then.
    QMetaObject::invokeMethod(
        this, [this, documentInfo] { documentBecameInvalid(documentInfo); }, Qt::QueuedConnection);
}

void KRPreviewHolderImageController::documentBecameInvalid(KRDocumentInfo *documentInfo)
{
    // The pointer is only compared, not followed, because the document may have gone since the
    // call was queued. A match is held by the list and so is alive. Its validity is read again, as
    // it may have changed back in the meantime.
    const auto observed = std::find_if(m_observedDocumentInfos.begin(), m_observedDocumentInfos.end(),
        [documentInfo](const KRDocumentInfoPtr &document) { return document.get() == documentInfo; });
    if (observed == m_observedDocumentInfos.end() || (*observed)->isValid())
        return;
    // Reporting the failure may release this holder, as in setupPreviewForThumbnail.
    const auto keepAlive = weak_from_this().lock();
    installNoPreviewAvailableErrorView();
    m_currentError = imageHolderError(QStringLiteral("NSUnknownErrorDomain"), -1);
    notifyDidFailLoadContentWithError(m_currentError);
}

// Layout and appearance

void KRPreviewHolderImageController::layoutViews()
{
    KRPreviewHolderControllerBase::layoutViews();
    if (m_previewView && isViewLoaded())
        m_previewView->setFrame(view()->bounds());
}

void KRPreviewHolderImageController::viewDidDisappear(bool animated)
{
    KRPreviewHolderControllerBase::viewDidDisappear(animated);
    // Work for a photo that is no longer on screen is stopped.
    if (m_previewView)
        m_previewView->cancelImageProcessing();
}

// Placement

QImage KRPreviewHolderImageController::previewImage() const
{
    const auto document = documentInfo();
    // An invalid document gives no picture even if its preview still exists. The photo list reads
    // an empty picture as "not loaded".
    if (!m_previewView || !document || !document->isValid())
        return QImage();
    return m_previewView->previewImage();
}

QTransform KRPreviewHolderImageController::previewTransform() const
{
    return m_previewView ? m_previewView->viewTransform() : kNoImageHolderTransform;
}

QTransform KRPreviewHolderImageController::transform() const
{
    if (!m_previewView)
        return kNoImageHolderTransform;
    // The preview works the placement out with y up, in the photo's stored pixels (of the selected
    // part) and on the printable page; the print path draws with y down in both.
    const QSizeF photo = m_previewView->originalImageSize();
    const QRectF area = printInfo()->selectedPhotoArea();
    // A zero m11 means a quarter turn, so the stored height lies along the shown width. A photo of
    // 4000 x 3000 with the whole area selected gives 3000 unturned and 4000 turned; with half the
    // width selected the turned one gives 2000.
    const bool turned = m_previewView->imageRotationCGTransform().m11() == 0;
    const double storedHeight
        = std::round(float(turned ? photo.width() * area.width() : photo.height() * area.height()));
    const double pageHeight = printInfo()->pageRect().height();
    // The leftmost matrix applies first. The first one flips y inside the photo: with a stored
    // height of 3000, y = 0 becomes 3000 and y = 3000 becomes 0. Then comes the preview's
    // placement, and the last one flips y on the page. Changing the order would flip about the
    // wrong height.
    return QTransform(1, 0, 0, -1, 0, storedHeight) * m_previewView->imageTransform()
        * QTransform(1, 0, 0, -1, 0, pageHeight);
}

QTransform KRPreviewHolderImageController::userTransform() const
{
    return m_previewView ? m_previewView->userTransform() : kNoImageHolderTransform;
}

void KRPreviewHolderImageController::updateWithPrintInfo(const GBPrintInfo::Ptr &info)
{
    // Keeps the zoom the view has now. The 0 without a preview is not used, since the other
    // overload passes the factor to the preview alone.
    updateWithPrintInfo(info, m_previewView ? m_previewView->viewScaleFactor() : 0);
}

void KRPreviewHolderImageController::updateWithPrintInfo(const GBPrintInfo::Ptr &info, double viewScaleFactor)
{
    if (m_previewView)
        m_previewView->updateWithPrintInfo(info, viewScaleFactor);
    const auto document = documentInfo();
    if (!document)
        return;
    // The document takes its values from the preview and the holder's own print info, not from the
    // argument, so this has to follow the preview's update.
    document->setImageTransform(transform());
    document->setImageSelectedArea(printInfo()->selectedPhotoArea());
    // Set in both directions: going back to the fill mode clears the edited mark.
    document->setEdited(printInfo()->contentMode() != GBImagePreviewView::ContentModeFill);
}

void KRPreviewHolderImageController::resetImageTransform()
{
    if (m_previewView)
        m_previewView->resetImageTransform();
}

// Print settings

void KRPreviewHolderImageController::applyPrintInfo(const GBPrintInfo::Ptr &info)
{
    // The preview takes the settings first, then the base class. The last step reads printInfo()
    // anew instead of using the argument, so it has to stay after the base call.
    updateWithPrintInfo(info);
    KRPreviewHolderControllerBase::applyPrintInfo(info);
    if (m_previewView)
        m_previewView->applyPrintInfo(printInfo());
}

void KRPreviewHolderImageController::setPrinter(const std::shared_ptr<GBPrinter> &newPrinter)
{
    const auto current = printer();
    if (current == newPrinter)
        return;
    // Another object for the same printer keeps the placement.
    const bool different = !current || !newPrinter || !current->isEqual(*newPrinter);
    KRPreviewHolderControllerBase::setPrinter(newPrinter);
    // Reset before the update below, so that the document receives the fresh placement and not the
    // one made for the old printer.
    if (different)
        resetImageTransform();
    updateWithPrintInfo(printInfo());
}

void KRPreviewHolderImageController::update()
{
    if (!m_previewView)
        return;
    KRPreviewHolderControllerBase::update();
    // The layout is forced now, because the update after it takes the placement from the preview
    // and would otherwise see the old size.
    m_previewView->setNeedsLayout();
    m_previewView->layoutIfNeeded();
    updateWithPrintInfo(printInfo());
}

void KRPreviewHolderImageController::resetData()
{
    auto fresh = GBPrintInfo::defaultPhotoProfilePrintInfo();
    // Everything goes back to the photo defaults except the printer, which the user has chosen
    // separately.
    fresh->setPrinter(printInfo()->printer());
    applyPrintInfo(fresh);
    KRPreviewHolderControllerBase::resetData();
}

// Editing

int KRPreviewHolderImageController::editMode() const
{
    return m_previewView ? m_previewView->editMode() : GBImagePreviewView::EditModeNone;
}

void KRPreviewHolderImageController::setEditMode(int mode)
{
    if (!m_previewView)
        return;
    // Other modes leave touches to the views around the photo.
    const bool touches = mode == GBImagePreviewView::EditModeMove || mode == GBImagePreviewView::EditModeResize;
    m_previewView->setUserInteractionEnabled(touches);
    m_previewView->setExclusiveTouch(touches);
    // The placement is committed only when an edit really ends; setting none twice does nothing
    // here. The preview's old mode is needed for this test, so the new one is set last.
    if (mode == GBImagePreviewView::EditModeNone && m_previewView->editMode() != GBImagePreviewView::EditModeNone) {
        printInfo()->setTransform(m_previewView->viewTransform());
        updateWithPrintInfo(printInfo(), m_previewView->viewScaleFactor());
    }
    m_previewView->setEditMode(mode);
}

std::shared_ptr<platform::ui::ViewController> KRPreviewHolderImageController::editController()
{
    // Nothing to edit before the photo is shown.
    if (!m_previewView)
        return nullptr;
    const QImage image = m_previewView->previewImage();
    auto edit = std::make_shared<KRiPhonePhotoEditViewController>(image, image, printInfo(), m_previewView->DPI());
    // The editor starts from the zoom of this preview and hands a factor back with the edited
    // settings, which the preview then takes over.
    edit->setOriginalViewScaleFactor(m_previewView->viewScaleFactor());
    const std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
    // The editor can outlive this holder, and its result is then dropped.
    edit->setCompletionHandler([this, weak](const std::shared_ptr<GBPrintInfo> &edited, double factor) {
        if (const auto alive = weak.lock())
            updateWithPrintInfo(edited, factor);
    });
    return edit;
}

namespace {

// The value itself is not used. Initialising it registers the class, so that a holder can be made
// by class name without other code naming this type.
const bool kPreviewHolderImageRegistered = [] {
    KRPreviewHolderController::registerHolderClass(
        KRPreviewHolderController::ImageClassName, makePreviewHolderMaker<KRPreviewHolderImageController>());
    return true;
}();

} // namespace
