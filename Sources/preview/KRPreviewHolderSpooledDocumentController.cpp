/*
 * Shows a document as it will print, by having a spool generator render it and then displaying the
 * result. update() is the hub: it shows a valid cached rendering, clears the screen and asks for a
 * new one, or puts back the last output. New renderings start in preview(), either directly from
 * the preview-required screen or after a short delay through localPreview(), and come back through
 * spoolGeneratorDidCompleteWithError. A PDF result goes into an embedded PDF holder, other results
 * into the inherited web view, with an office conversion to PDF as the fallback. Two scheduled
 * calls, m_localPreviewCall and m_generatorCall, hold the pending work, and new decisions cancel
 * or replace them.
 */
#include "KRPreviewHolderSpooledDocumentController.h"

#include "KRInterfaceConditions.h"
#include "KRPreviewRequiredController.h"
#include "MPUIBuilder.h"
#include "MPUIManager.h"

#include "Sources/shell/KRSignInCenterBinding.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "documents/Processors/KRHTMLDocumentProcessor.h"
#include "foundation/KRAutoremovableFile.h"
#include "foundation/KRFile.h"
#include "foundation/KRGATracker.h"
#include "foundation/StringExtension.h"
#include "foundation/MPNetworkTasksManager.h"
#include "platform/Bundle.h"
#include "platform/StandardPaths.h"
#include "platform/web/OfficeDocumentConverter.h"
#include "platform/ui/View.h"

#include <QtCore/QFileInfo>

using namespace std::chrono_literals;

namespace {

// A local rendering decided by an update starts this much later; another update in between
// replaces it.
constexpr std::chrono::milliseconds kSpooledLocalPreviewDelay = 100ms;
// Rendering on the main thread blocks the screen: the overlay shows first.
constexpr std::chrono::milliseconds kSpooledMainThreadRenderingDelay = 1000ms;

// Registers the maker during static initialization. A null result for an encrypted last document
// means that no spooled holder exists for it; create() keeps the same rule.
const bool spooledDocumentHolderRegistered = [] {
    KRPreviewHolderController::registerHolderClass(KRPreviewHolderController::SpooledDocumentClassName,
        [](const KRDocumentInfoList &documentInfos, const std::optional<KRDocumentInfoList> &presenting,
            const GBPrintInfo::Ptr &printInfo) -> KRPreviewHolderControllerPtr {
            const KRDocumentInfoPtr last = documentInfos.isEmpty() ? nullptr : documentInfos.last();
            if (last && last->isEncrypted())
                return nullptr;
            if (presenting)
                return std::make_shared<KRPreviewHolderSpooledDocumentController>(
                    documentInfos, *presenting, printInfo);
            return std::make_shared<KRPreviewHolderSpooledDocumentController>(documentInfos, printInfo);
        });
    return true;
}();

} // namespace

KRPreviewHolderSpooledDocumentController::KRPreviewHolderSpooledDocumentController(
    const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo)
    : KRPreviewHolderWebViewController(documentInfos, printInfo)
{
    setupSpooledDocumentHolder();
}

KRPreviewHolderSpooledDocumentController::KRPreviewHolderSpooledDocumentController(
    const KRDocumentInfoList &documentInfos, const KRDocumentInfoList &presentingDocumentInfos,
    const GBPrintInfo::Ptr &printInfo)
    : KRPreviewHolderWebViewController(documentInfos, presentingDocumentInfos, printInfo)
{
    setupSpooledDocumentHolder();
}

void KRPreviewHolderSpooledDocumentController::setupSpooledDocumentHolder()
{
    Q_UNUSED(spooledDocumentHolderRegistered);
    // Both constructors get here after the base is built, because the generator is chosen from the
    // base's documentInfo().
    setDocumentSpoolGenerator(KRDocumentSpoolGenerator::spoolGeneratorWithDocumentInfo(documentInfo()));
}

KRPreviewHolderSpooledDocumentController::~KRPreviewHolderSpooledDocumentController()
{
    // Pending calls go first, as they capture this holder. The generator then loses its delegate
    // before it is cancelled, so a report about the cancelling cannot reach an object being
    // destroyed.
    cancelHolderCalls();
    cancelGeneratorCalls();
    if (const auto generator = std::exchange(m_documentSpoolGenerator, nullptr)) {
        generator->removeDelegate(this);
        generator->cancelSpoolGeneration();
    }
    if (m_previewRequiredController)
        m_previewRequiredController->dismiss();
}

std::shared_ptr<KRPreviewHolderSpooledDocumentController> KRPreviewHolderSpooledDocumentController::create(
    const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo)
{
    // Only the last document decides: a plain one after an encrypted one gives a holder, an
    // encrypted one after a plain one gives null. An empty list passes the check.
    const KRDocumentInfoPtr last = documentInfos.isEmpty() ? nullptr : documentInfos.last();
    if (last && last->isEncrypted())
        return nullptr;
    return std::make_shared<KRPreviewHolderSpooledDocumentController>(documentInfos, printInfo);
}

void KRPreviewHolderSpooledDocumentController::setDocumentSpoolGenerator(
    const std::shared_ptr<KRDocumentSpoolGenerator> &generator)
{
    // Setting the same generator again must not register this holder as its delegate twice.
    if (generator == m_documentSpoolGenerator)
        return;
    if (m_documentSpoolGenerator) {
        // A delayed start still pending was meant for the old generator. That generator is not
        // cancelled here, only no longer listened to.
        cancelGeneratorCalls();
        m_documentSpoolGenerator->removeDelegate(this);
    }
    m_documentSpoolGenerator = generator;
    if (!generator)
        return;
    generator->addDelegate(this);
    // Only a document previewed on its own renders through a preview job of the printer's service.
    const KRDocumentInfoPtr document = documentInfo();
    generator->setPreviewJobAvailable(document && document->isStandalone());
}

bool KRPreviewHolderSpooledDocumentController::isPDFViewInstalled() const
{
    // Having the holder is not enough: its view must also be loaded and sit in a superview.
    return m_PDFHolderController && m_PDFHolderController->isViewLoaded()
        && m_PDFHolderController->view()->superview() != nullptr;
}

bool KRPreviewHolderSpooledDocumentController::canZoom() const
{
    // The error view and the preview-required screen stand in place of pages, so there is nothing
    // to zoom.
    return !isErrorViewInstalled() && !m_previewRequiredController;
}

bool KRPreviewHolderSpooledDocumentController::canGoToFullScreen() const
{
    return isWebViewInstalled() || isPDFViewInstalled();
}

void KRPreviewHolderSpooledDocumentController::viewDidLoad()
{
    KRPreviewHolderWebViewController::viewDidLoad();
    // The host hears of the content before any spool exists.
    notifyDidLoadContent();
    setupPrintOrientation();
}

void KRPreviewHolderSpooledDocumentController::viewWillAppear(bool animated)
{
    KRPreviewHolderWebViewController::viewWillAppear(animated);
    const auto &generator = m_documentSpoolGenerator;
    if (!generator)
        return;
    // The screen is tracked as unrendered only when there is neither a valid cached rendering nor
    // one in progress.
    const KRDocumentInfoPtr cached = generator->cachedPreviewOutputDocumentInfoForPrintInfo(printInfo());
    if (!(cached && cached->isValid()) && !generator->isSpooling())
        KRGATracker::trackScreen(QStringLiteral("/preview/no-render"));
}

void KRPreviewHolderSpooledDocumentController::viewWillDisappear(bool animated)
{
    KRPreviewHolderWebViewController::viewWillDisappear(animated);
    // Stops the pending settle and local preview. A generator start already scheduled by preview()
    // is held in m_generatorCall and is not touched.
    cancelHolderCalls();
}

void KRPreviewHolderSpooledDocumentController::updatePreviewRequiredButton()
{
    if (!m_previewRequiredController)
        return;
    const auto current = printer();
    // Three conditions must hold together: a printer is set, it is available, and the user is
    // signed in.
    m_previewRequiredController->setAllowPreview(
        current && current->isAvailable() && KRSignInCenterBinding::defaultCenter().isAuthorized());
}

void KRPreviewHolderSpooledDocumentController::update()
{
    KRPreviewHolderWebViewController::update();
    updatePreviewRequiredButton();
    // The local copy keeps the generator alive through the calls below, even if one of them leads
    // to the member being replaced.
    const std::shared_ptr<KRDocumentSpoolGenerator> generator = m_documentSpoolGenerator;
    if (!generator) {
        installNoPreviewAvailableErrorView();
        return;
    }
    const GBPrintInfo::Ptr info = printInfo();
    const KRDocumentInfoPtr cached = generator->cachedPreviewOutputDocumentInfoForPrintInfo(info);
    // A valid cached rendering answers the request, so work that is scheduled or running is
    // dropped before it could replace these pages with its own result.
    if (cached && cached->isValid()) {
        cancelGeneratorCalls();
        // A local rendering still pending from an earlier update is not wanted any more either.
        cancelLocalPreview();
        generator->cancelSpoolGeneration();
        uninstallProgress();
        uninstallPreviewRequired();
        installSpooledDocument(cached);
        setupDocumentPageCount(cached->numberOfPages());
    } else if (generator->needsPreviewRespoolForPrintInfo(info)) {
        // The pages on screen no longer match the settings. Pending and running work stops and the
        // old pages go before the new rendering is arranged.
        cancelGeneratorCalls();
        cancelHolderCalls();
        generator->cancelSpoolGeneration();
        uninstallSpooledDocument();
        uninstallProgress();
        // An external rendering waits for the user to ask for it, with the page count at zero
        // until then; a local one starts by itself after the short delay.
        if (generator->isExternalPreviewRenderingRequiredForPrintInfo(info)) {
            installPreviewRequired();
            setupDocumentPageCount(0);
            // A screen installed just now starts with the same rule as one that stays.
            updatePreviewRequiredButton();
        } else {
            localPreview();
        }
    } else if (!generator->isSpooling()) {
        // Nothing is cached, needed or running, so the last output is put back; a null or invalid
        // one is ignored by installSpooledDocument. While a rendering runs, nothing is done here,
        // because its completion installs the result.
        installSpooledDocument(generator->outputDocumentInfo());
    }
}

void KRPreviewHolderSpooledDocumentController::preview()
{
    const std::shared_ptr<KRDocumentSpoolGenerator> generator = m_documentSpoolGenerator;
    MPNetworkTasksManager::sharedInternetTasksManager().setForceConnectionRequired(true);
    uninstallPreviewRequired();
    if (!generator)
        return;
    const GBPrintInfo::Ptr info = printInfo();
    // An empty job name takes the document's title; a name already set is kept.
    if (info->jobName().isEmpty() && generator->documentInfo())
        info->setJobName(generator->documentInfo()->title());
    // Rendering on the main thread gets the full-screen overlay and a delayed start, so the
    // overlay can be drawn before the thread is busy. Other renderings start at once.
    const bool onMainThread = generator->isPreviewRenderingInMainThreadForPrintInfo(info);
    installProgressFullScreen(onMainThread);
    if (!onMainThread) {
        generator->startPreviewSpoolGeneration(info);
        return;
    }
    // A second call within the delay replaces the first: calls at 0 ms and 400 ms lead to one
    // start, at 1400 ms.
    cancelGeneratorCalls();
    // The weak pointer lets a generator that is replaced and released during the wait go; the call
    // then does nothing. The print info is the one taken above, not one set during the wait.
    const std::weak_ptr<KRDocumentSpoolGenerator> weak = generator;
    m_generatorCall
        = platform::Scheduler::current().schedule(kSpooledMainThreadRenderingDelay, this, [this, weak, info] {
              // The call has fired, so its id is cleared first; otherwise a later cancel would act
              // on a spent id.
              m_generatorCall = 0;
              if (const auto target = weak.lock())
                  target->startPreviewSpoolGeneration(info);
          });
}

void KRPreviewHolderSpooledDocumentController::localPreview()
{
    // Cancelling first restarts the wait, so updates at 0 ms and 60 ms give one preview(), at 160
    // ms. A pending settle is dropped as well.
    cancelHolderCalls();
    m_localPreviewCall = platform::Scheduler::current().schedule(kSpooledLocalPreviewDelay, this, [this] {
        m_localPreviewCall = 0;
        preview();
    });
}

void KRPreviewHolderSpooledDocumentController::installPreviewRequired()
{
    // The web view goes even when the screen is already up; the screen itself is then kept rather
    // than built again.
    uninstallWebView();
    if (m_previewRequiredController)
        return;
    auto controller = std::make_shared<KRPreviewRequiredController>();
    // The screen's controller may outlive this holder. The guarded pointer turns its preview
    // action into nothing once the holder is gone.
    const QPointer<KRPreviewHolderSpooledDocumentController> self(this);
    controller->setPreviewTarget([self] {
        if (self)
            self->preview();
    });
    m_previewRequiredController = controller;
    uninstallErrorView();
    controller->view()->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    controller->showInView(view());
    if (isPad())
        controller->view()->setBackgroundColor(UIBuilderOrPlain(this)->lightGreyBackgroundColor());
    notifyShouldUpdateCoachMark();
}

void KRPreviewHolderSpooledDocumentController::uninstallPreviewRequired()
{
    // The member is emptied before the dismissal, so code that runs during it already sees no
    // screen installed, and a second call does nothing.
    if (const auto controller = std::exchange(m_previewRequiredController, nullptr))
        controller->dismiss();
}

void KRPreviewHolderSpooledDocumentController::installSpooledDocument(const KRDocumentInfoPtr &documentInfo)
{
    // A missing or invalid document leaves the present content as it is.
    if (!documentInfo || !documentInfo->isValid())
        return;
    // PDF and web content exclude each other: each branch takes down the other's view and stops an
    // office conversion that could later put its own pages on top.
    if (documentInfo->isPDFUTI()) {
        cancelOfficeConversion();
        uninstallWebView();
        uninstallErrorView();
        loadPDFDocumentInfo(documentInfo);
    } else {
        cancelOfficeConversion();
        // Remembered before loading starts, because a load can fail at once and
        // onDidFinishLoadingWithError needs to know which document failed.
        m_webSpool = documentInfo;
        uninstallPDFView();
        if (!isWebViewInstalled())
            uninstallErrorView();
        // The error may stay null even though loading could not start. A general error is then
        // made up, since onDidFinishLoadingWithError takes null for success and would show
        // nothing.
        platform::ErrorPtr error;
        // A spool the view cannot even start to load fails like a load that failed.
        if (!loadDocumentInfo(documentInfo, &error))
            onDidFinishLoadingWithError(
                error ? error : std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0));
    }
    notifyShouldUpdateCoachMark();
}

void KRPreviewHolderSpooledDocumentController::installOfficeDocument(const KRDocumentInfoPtr &documentInfo)
{
    // Converting or converted already.
    if (m_officeDocument == documentInfo && (m_PDFHolderController || (m_officeConverter && m_officeConverter->isConverting())))
        return;
    cancelOfficeConversion();
    uninstallSpooledDocument();
    // Must come after the two calls above, as both of them clear m_officeDocument.
    m_officeDocument = documentInfo;
    // The common end of every failed conversion. Forgetting the document lets the same one be
    // tried again later. The converter's callback gets its own copy, because this local is gone by
    // the time it runs.
    const auto fail = [this](const platform::ErrorPtr &error) {
        m_officeDocument.reset();
        uninstallProgress();
        setupDocumentPageCount(0);
        installNoPreviewAvailableErrorView();
        notifyDidFailLoadContentWithError(error);
    };
    const QString input = documentInfo->file() ? documentInfo->file()->path() : QString();
    // A fresh UUID gives every conversion its own folder, so the output of a cancelled one cannot
    // mix with the next.
    const QString folder = platform::StandardPaths::temporaryDirectory() + QStringLiteral("/OfficePreviews/")
        + MPExtension::generateUUID();
    if (input.isEmpty() || !platform::StandardPaths::makePrivateDirectory(folder))
        return fail(std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0));
    m_officeFolder = KRAutoremovableFile::fileWithPath(folder);
    installProgressFullScreen(false);
    // The extension of the document's type wins, and the path's suffix is the fallback:
    // "report.docx" gives "docx", and "a.b.xlsx" gives "xlsx".
    QString extension = documentInfo->UTI() ? documentInfo->UTI()->fileNameExtension() : QString();
    if (extension.isEmpty())
        extension = QFileInfo(input).suffix();
    if (!m_officeConverter)
        m_officeConverter = std::make_unique<platform::OfficeDocumentConverter>();
    // The converter belongs to this holder: its report never outlives it.
    m_officeConverter->convert(input, extension, folder, [this, fail](const QString &pdfPath, const platform::ErrorPtr &error) {
        if (error)
            return fail(error);
        // A conversion without an error still counts as failed when its output cannot be opened as
        // a valid document.
        const KRDocumentInfoPtr pages = KRDocumentInfo::documentInfoWithFile(KRFile::fileWithPath(pdfPath));
        if (!pages || !pages->isValid())
            return fail(std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0));
        uninstallProgress();
        uninstallErrorView();
        // The page count is set only when the pages could be installed; otherwise
        // loadPDFDocumentInfo has already put up the error view.
        if (loadPDFDocumentInfo(pages))
            setupDocumentPageCount(pages->numberOfPages());
        notifyShouldUpdateCoachMark();
    });
}

void KRPreviewHolderSpooledDocumentController::cancelOfficeConversion()
{
    if (m_officeConverter)
        m_officeConverter->cancel();
    // Without this, installing the same document again could be taken for a conversion already
    // done or under way.
    m_officeDocument.reset();
}

void KRPreviewHolderSpooledDocumentController::uninstallSpooledDocument()
{
    // Clears both kinds of content, so callers need not know which one is on screen.
    cancelOfficeConversion();
    uninstallWebView();
    uninstallPDFView();
}

bool KRPreviewHolderSpooledDocumentController::loadPDFDocumentInfo(
    const KRDocumentInfoPtr &documentInfo, platform::ErrorPtr *)
{
    // A holder made for another document cannot be reused. For the same document the holder stays
    // and only takes the new print info.
    if (m_PDFHolderController && m_PDFHolderController->documentInfo() != documentInfo)
        uninstallPDFView();
    if (m_PDFHolderController) {
        m_PDFHolderController->applyPrintInfo(printInfo());
        return true;
    }
    // The holder is made through the class registry. A class that is not registered and a maker
    // that returns null end the same way, in the error view and false.
    const auto maker = KRPreviewHolderController::holderClassMaker(PDFHolderClassName);
    KRPreviewHolderControllerPtr holder = maker ? maker({ documentInfo }, std::nullopt, printInfo()) : nullptr;
    if (!holder) {
        installNoPreviewAvailableErrorView();
        return false;
    }
    // The PDF holder's layout is set through its properties, by name.
    holder->setProperty("distanceBetweenImages", isPad() ? 4.0 : 1.0);
    // Outside the pad the 21 must match the value goToFullScreenMode sets on leaving full screen,
    // or the pages would shift after one round trip.
    holder->setProperty("imagesOffset", isPad() ? 80.0 : 21.0);
    m_PDFHolderController = holder;
    platform::ui::View *pages = holder->view();
    pages->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    // The pages fill the view now, and the flexible mask lets them follow its later size changes.
    pages->setFrame(view()->bounds());
    view()->addSubview(pages);
    return true;
}

void KRPreviewHolderSpooledDocumentController::uninstallPDFView()
{
    // Emptied before the view is removed, so isPDFViewInstalled already answers false during the
    // removal.
    if (const auto holder = std::exchange(m_PDFHolderController, nullptr)) {
        if (holder->isViewLoaded())
            holder->view()->removeFromSuperview();
    }
}

QString KRPreviewHolderSpooledDocumentController::renderingMessage() const
{
    return platform::localizedString(isPad() ? QStringLiteral("cRenderingEllipsis") : QStringLiteral("cRendering"));
}

void KRPreviewHolderSpooledDocumentController::installProgressFullScreen(bool fullScreen)
{
    // An overlay already up stays as it was first installed: one put up with false does not turn
    // full screen when true is asked for later.
    if (isProgressInstalled())
        return;
    uninstallErrorView();
    KRPreviewHolderWebViewController::installProgressFullScreen(fullScreen);
    if (isPad())
        KRGATracker::trackScreen(QStringLiteral("/preview/rendering"));
    // Set after the base has installed the overlay, which would otherwise have no text of its own
    // for rendering.
    setProgressMessage(renderingMessage());
}

void KRPreviewHolderSpooledDocumentController::goToFullScreenMode(bool fullScreen)
{
    // Only the PDF pages outside the pad change their offset; web content and the pad layout stay
    // as they are.
    if (isPad() || !m_PDFHolderController)
        return;
    // In full screen the pages move back by the paper's border width: a border of 12 gives an
    // offset of -12, and leaving full screen gives 21 again.
    const double border = m_PDFHolderController->property("paperBorderDepth").toSizeF().width();
    m_PDFHolderController->setProperty("imagesOffset", fullScreen ? -border : 21.0);
}

void KRPreviewHolderSpooledDocumentController::onDidFinishLoadingWithError(const platform::ErrorPtr &error)
{
    KRPreviewHolderWebViewController::onDidFinishLoadingWithError(error);
    // A null error means the load succeeded, and the web view keeps its content.
    if (!error)
        return;
    // An office document the web view could not show is shown as the office suite renders it;
    // "no preview" waits for that rendering to fail.
    if (const KRDocumentInfoPtr failed = std::exchange(m_webSpool, nullptr);
        failed && KRHTMLDocumentProcessor::needsOfficeConversion(*failed) && platform::OfficeDocumentConverter::isAvailable()) {
        // The exchange in the condition has emptied m_webSpool, so a further error finds no
        // document to convert until another spool is installed in the web view.
        installOfficeDocument(failed);
        return;
    }
    uninstallSpooledDocument();
    installNoPreviewAvailableErrorView();
}

void KRPreviewHolderSpooledDocumentController::applyPrintInfo(const GBPrintInfo::Ptr &printInfo)
{
    // The embedded holder works from its own print info, so it has to be handed the new one as
    // well; otherwise its pages would keep to the old settings.
    if (m_PDFHolderController)
        m_PDFHolderController->applyPrintInfo(printInfo);
    KRPreviewHolderWebViewController::applyPrintInfo(printInfo);
}

void KRPreviewHolderSpooledDocumentController::resetData()
{
    const GBPrintInfo::Ptr fresh = GBPrintInfo::defaultEverydayProfilePrintInfo();
    // Resetting returns to the everyday defaults but keeps the chosen printer; without a current
    // print info the printer becomes null.
    fresh->setPrinter(printInfo() ? printInfo()->printer() : nullptr);
    applyPrintInfo(fresh);
    KRPreviewHolderWebViewController::resetData();
}

void KRPreviewHolderSpooledDocumentController::spoolGenerationStateDidChange(KRDocumentSpoolGenerator *generator)
{
    // A report from a generator that has since been replaced is ignored; the completion callback
    // makes the same check.
    if (generator == m_documentSpoolGenerator.get())
        setProgressMessage(renderingMessage());
}

void KRPreviewHolderSpooledDocumentController::spoolGeneratorDidCompleteWithError(
    KRDocumentSpoolGenerator *generator, const platform::ErrorPtr &error)
{
    if (generator != m_documentSpoolGenerator.get())
        return;
    // The overlay goes on success and failure alike, before either the pages or the error view is
    // put up.
    uninstallProgress();
    const KRDocumentInfoPtr output = generator->outputDocumentInfo();
    // A missing error is not enough: the output must exist and be valid, or the result is handled
    // as a failure with a page count of zero.
    if (!error && output && output->isValid()) {
        setupDocumentPageCount(output->numberOfPages());
        installSpooledDocument(output);
        return;
    }
    setupDocumentPageCount(0);
    installNoPreviewAvailableErrorView();
    notifyDidFailLoadContentWithError(error);
}

void KRPreviewHolderSpooledDocumentController::cancelHolderCalls()
{
    // Covers the calls tied to the holder being on screen. The delayed generator start has its own
    // cancel, because some callers must stop one without the other.
    cancelSettle();
    cancelLocalPreview();
}

void KRPreviewHolderSpooledDocumentController::cancelLocalPreview()
{
    // Zero means nothing is pending. The id is cleared as it is handed to the scheduler, so the
    // same call is not cancelled twice.
    if (m_localPreviewCall)
        platform::Scheduler::current().cancel(std::exchange(m_localPreviewCall, 0));
}

void KRPreviewHolderSpooledDocumentController::cancelGeneratorCalls()
{
    // Stops only a start that is still waiting; a generation already running needs
    // cancelSpoolGeneration on the generator.
    if (m_generatorCall)
        platform::Scheduler::current().cancel(std::exchange(m_generatorCall, 0));
}
