/*
 * Takes one remote document from the screen's appearance to a loaded file, or to an error the user
 * can act on. Appearing starts downloadDocument, which hands over a document that is already
 * loaded, puts up the error view when no loader fits, or starts the loader and waits for its
 * callbacks. A finished load calls downloadDocument again, and this time the loaded branch tells
 * the host. A failure opens an alert while the holder is visible and otherwise waits in
 * m_pendingError for the next appearance; the alert leads either to closing or to another
 * downloadDocument.
 */
#include "KRPreviewHolderRemoteDocumentController.h"

#include "KRAlertController.h"
#include "KRInterfaceConditions.h"

#include "foundation/KRFile.h"
#include "foundation/KRGATracker.h"
#include "foundation/NumberExtension.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/ui/View.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <cmath>

KRPreviewHolderRemoteDocumentController::~KRPreviewHolderRemoteDocumentController()
{
    if (m_documentLoader) {
        // The delegate goes before the cancel, so a report sent while cancelling cannot reach a
        // half-destroyed holder.
        m_documentLoader->setDelegate(nullptr);
        m_documentLoader->cancel();
        // The loader may be the one calling us: let it go on the next turn, not under its feet.
        platform::Scheduler::current().schedule(std::chrono::milliseconds(0), nullptr, [loader = m_documentLoader] {});
    }
    // The alert may still be on screen when the holder goes, and it must not keep a pointer to it.
    if (m_errorAlertView)
        m_errorAlertView->setDelegate(nullptr);
}

std::shared_ptr<KRDocumentLoader> KRPreviewHolderRemoteDocumentController::documentLoader()
{
    // The flag is separate from the pointer so that a lookup that found no loader is remembered
    // too and not repeated.
    if (!m_loaderLookedUp) {
        m_loaderLookedUp = true;
        m_documentLoader = KRDocumentLoader::documentLoaderForDocument(documentInfo());
        if (m_documentLoader)
            m_documentLoader->setDelegate(this);
    }
    return m_documentLoader;
}

KRDismissableAlertView *KRPreviewHolderRemoteDocumentController::errorAlertView() const
{
    return static_cast<KRDismissableAlertView *>(m_errorAlertView.data());
}

QString KRPreviewHolderRemoteDocumentController::downloadingMessage() const
{
    if (isPad())
        return platform::localizedString(QStringLiteral("cProcessingEllipsis"));
    // The title comes first, then the file's own name: without a title, a path ending in
    // /docs/report.pdf gives "report.pdf". With neither, the second line stays empty.
    const auto document = documentInfo();
    QString name = document ? document->title() : QString();
    if (name.isEmpty() && document && document->file())
        name = QFileInfo(document->file()->path()).fileName();
    return QStringLiteral("%1\n%2").arg(platform::localizedString(QStringLiteral("cDownloading")), name);
}

QString KRPreviewHolderRemoteDocumentController::progressMessageFor(float progress, qint64 size) const
{
    if (size < 1)
        return downloadingMessage();
    // A loader may overshoot, go below zero or give no number at all; the count never exceeds the total.
    const float fraction = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    // A size of 1000 with progress 0.25 gives 250, and progress 1.7 is clamped to 1 and gives
    // 1000. NaN had to be replaced before the clamp, which would let it through to an undefined
    // integer conversion.
    const auto loaded = quint64(float(size) * fraction);
    return QStringLiteral("%1\n(%2 / %3)")
        .arg(downloadingMessage(), KRExtension::fileSizeStringRepresentation(loaded),
            KRExtension::fileSizeStringRepresentation(quint64(size)));
}

QColor KRPreviewHolderRemoteDocumentController::progressBackgroundColorForFullScreen(bool fullScreen) const
{
    if (isPad())
        return Qt::transparent;
    return KRPreviewHolderControllerBase::progressBackgroundColorForFullScreen(fullScreen);
}

void KRPreviewHolderRemoteDocumentController::viewDidLoad()
{
    KRPreviewHolderControllerBase::viewDidLoad();
    view()->setBackgroundColor(Qt::white);
}

void KRPreviewHolderRemoteDocumentController::viewWillAppear(bool animated)
{
    // The host may replace this holder while it appears.
    const auto keepAlive = weak_from_this().lock();
    KRPreviewHolderControllerBase::viewWillAppear(animated);
    // Set before the download starts, so a failure reported at once opens its alert instead of
    // being stored.
    m_visible = true;
    if (m_pendingError) {
        // The stored error is used up here: it is shown once, and no download starts until the
        // user asks for a retry. The next appearance without a new error goes to downloadDocument.
        const auto error = std::move(m_pendingError);
        m_pendingError.reset();
        showErrorAllert(error);
    } else {
        downloadDocument();
    }
}

void KRPreviewHolderRemoteDocumentController::viewDidDisappear(bool animated)
{
    // The download keeps running; from now on a failure is stored rather than shown.
    m_visible = false;
    KRPreviewHolderControllerBase::viewDidDisappear(animated);
}

void KRPreviewHolderRemoteDocumentController::downloadDocument()
{
    m_pendingError.reset();
    const auto document = documentInfo();
    // Reached for a document loaded beforehand and again after a successful download. The page
    // count is set first because the type notice can make the host release this holder.
    if (document && document->isLoaded()) {
        setupDocumentPageCount(document->numberOfPages());
        notifyDocumentTypeDidChange(nullptr);
        return;
    }
    // The URL is checked first, so the one-time loader lookup is not spent on a document without a
    // valid address.
    const auto loader = document && document->documentURL().isValid() ? documentLoader() : nullptr;
    if (!loader) {
        installNoPreviewAvailableErrorView();
        notifyDidFailLoadContentWithError(std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0));
        return;
    }
    // Appearing again during a download leaves the running one and its overlay alone.
    if (loader->isLoading())
        return;
    // The overlay and the notice come before loadDocument, so the loader's first report already
    // has an overlay to write on.
    installProgressFullScreen(false);
    notifyWillLoadContent();
    loader->loadDocument(document);
    setProgressMessage(downloadingMessage());
    KRGATracker::trackScreen(QStringLiteral("/preview/downloading"));
}

void KRPreviewHolderRemoteDocumentController::documentLoaderDidChangeProgress(
    KRDocumentLoader *, float progress, qint64 size, const KRDocumentInfoPtr &)
{
    // A report without a known size leaves the present text standing.
    if (size < 1)
        return;
    setProgressMessage(progressMessageFor(progress, size));
}

void KRPreviewHolderRemoteDocumentController::documentLoaderDidFinishLoadingDocument(
    KRDocumentLoader *, const KRDocumentInfoPtr &, const platform::ErrorPtr &error)
{
    // Handing the document on makes the host release this holder.
    const auto keepAlive = weak_from_this().lock();
    notifyDidLoadContent();
    if (!error) {
        downloadDocument();
        return;
    }
    KRGATracker::trackScreen(QStringLiteral("/preview/error-download-file"));
    if (m_visible)
        showErrorAllert(error);
    else
        m_pendingError = error;
}

void KRPreviewHolderRemoteDocumentController::showErrorAllert(const platform::ErrorPtr &)
{
    // One alert at a time. The old one loses its delegate first, since its dismissal with the
    // cancel index would otherwise count as the user's Cancel and close the holder.
    if (m_errorAlertView) {
        m_errorAlertView->setDelegate(nullptr);
        m_errorAlertView->dismissWithClickedButtonIndex(m_errorAlertView->cancelButtonIndex(), false);
    }
    auto *alert = new KRDismissableAlertView(platform::localizedString(QStringLiteral("cOops")),
        platform::localizedString(QStringLiteral("cWeHadProblemDownloading")), this,
        platform::localizedString(QStringLiteral("cCancel")),
        QStringList { platform::localizedString(QStringLiteral("cRetry")) });
    m_errorAlertView = alert;
    alert->show();
}

void KRPreviewHolderRemoteDocumentController::alertViewWillDismissWithButtonIndex(
    platform::ui::AlertView *alertView, int buttonIndex)
{
    const auto keepAlive = weak_from_this().lock();
    // From here the alert is finished: it reports no more, and a later failure will not try to
    // dismiss it again.
    if (alertView)
        alertView->setDelegate(nullptr);
    if (alertView == m_errorAlertView)
        m_errorAlertView.clear();
    // Any button other than Cancel, and also a null alert, falls through to the retry below.
    if (alertView && buttonIndex == alertView->cancelButtonIndex()) {
        notifyShouldClose();
        return;
    }
    // The alert goes before the new download starts.
    platform::Scheduler::current().schedule(std::chrono::milliseconds(0), this, [this] { downloadDocument(); });
}

namespace {

// The constant exists for its initializer, which registers the maker under the class name during
// static initialization.
const bool kPreviewHolderRemoteDocumentRegistered = [] {
    KRPreviewHolderController::registerHolderClass(KRPreviewHolderController::RemoteDocumentClassName,
        makePreviewHolderMaker<KRPreviewHolderRemoteDocumentController>());
    return true;
}();

} // namespace
