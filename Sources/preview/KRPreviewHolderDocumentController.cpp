/*
 * Loads a document's file into the web view when the screen appears and turns the outcome into a
 * report to the host. loadDocument picks one of three ways: an error view, a direct load, or for a
 * workbook a conversion to a page that is loaded afterwards. The loads that start end in
 * onDidFinishLoadingWithError, which drops the loading flag and decides whether a failure concerns
 * the document itself. The flag and isContentLoaded together keep repeated appearances from
 * starting a second load.
 */
#include "KRPreviewHolderDocumentController.h"

#include "KRWorkbookPageConverter.h"

#include "documents/Types/KRUTI.h"
#include "foundation/KRFile.h"
#include "platform/URLConnection.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

QString documentHolderFailingPath(const platform::ErrorPtr &error)
{
    // The failing address is looked up under two keys. A local file gives a cleaned path that can
    // be compared with a document's path, and an error without an address gives an empty one.
    const QVariantMap info = error->userInfo();
    QVariant URL = info.value(platform::ErrorFailingURLKey);
    if (!URL.isValid())
        URL = info.value(QStringLiteral("NSURLErrorFailingURLErrorKey"));
    const QUrl address = URL.toUrl();
    return address.isLocalFile() ? QDir::cleanPath(address.toLocalFile()) : address.path();
}

bool documentHolderSamePath(const std::shared_ptr<KRFile> &file, const QString &path)
{
    // The empty path is ruled out first: an error without an address also has an empty path, and
    // the two would otherwise match.
    return file && !file->path().isEmpty() && QDir::cleanPath(file->path()) == path;
}

platform::ErrorPtr documentHolderUnknownError()
{
    return std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0);
}

} // namespace

KRPreviewHolderDocumentController::~KRPreviewHolderDocumentController() = default;

bool KRPreviewHolderDocumentController::isContentLoaded() const
{
    // An error view counts as loaded too, so loadDocument does not try a failed document again
    // while that view is up.
    return (webView() && !webView()->request().isEmpty()) || isErrorViewInstalled();
}

void KRPreviewHolderDocumentController::viewWillAppear(bool animated)
{
    KRPreviewHolderWebViewController::viewWillAppear(animated);
    installWebView();
    loadDocument();
}

void KRPreviewHolderDocumentController::loadDocument()
{
    // A view handed back by the sheet selection has loaded already and keeps its sheet.
    if (isContentLoaded() || m_contentLoading)
        return;
    const KRDocumentInfoPtr document = documentInfo();
    // Encryption is tested before validity, so a locked document gets its own error view, and no
    // failure is reported from here.
    if (document && document->isEncrypted()) {
        installEncryptedContentErrorView();
        return;
    }
    const auto file = document ? document->file() : nullptr;
    if (!file || file->path().isEmpty() || !document->isValid()) {
        installNoPreviewAvailableErrorView();
        notifyDidFailLoadContentWithError(documentHolderUnknownError());
        return;
    }
    // The web engine shows no workbook: without the office suite the file is loaded as it is and
    // fails like any file the engine cannot show.
    if (const KRUTIPtr type = document->UTI(); type && type->isMSExcelUTI() && KRWorkbookPageConverter::isAvailable())
        return loadWorkbook(document);
    platform::ErrorPtr error;
    if (loadDocumentInfo(document, &error)) {
        m_contentLoading = true;
        setupPrintOrientation();
        setupDocumentPageCount(document->numberOfPages());
    } else {
        installNoPreviewAvailableErrorView();
        notifyDidFailLoadContentWithError(error);
    }
}

void KRPreviewHolderDocumentController::loadWorkbook(const KRDocumentInfoPtr &document)
{
    // The web view has no request until the conversion ends, so this flag alone stops another
    // appearance from starting a second one.
    m_contentLoading = true;
    setupPrintOrientation();
    installWebView();
    // The conversion takes a while: the loading overlay shows from now on.
    onDidStartLoading();
    if (!m_workbookConverter)
        m_workbookConverter = std::make_unique<KRWorkbookPageConverter>();
    const QString path = document->file()->path();
    QString extension = document->UTI()->fileNameExtension();
    // Without an extension from the type, the file name decides: "a.b.xlsx" gives "xlsx".
    if (extension.isEmpty())
        extension = QFileInfo(path).suffix();
    // The converter belongs to this holder: its report never outlives it.
    m_workbookConverter->convert(path, extension, [this](const QString &pagePath, const platform::ErrorPtr &error) {
        // No web load follows in this case, so the flag, the overlay and the report are dealt with
        // here instead of in onDidFinishLoadingWithError.
        if (error || !webView()) {
            m_contentLoading = false;
            uninstallProgress();
            installNoPreviewAvailableErrorView();
            notifyDidFailLoadContentWithError(error ? error : documentHolderUnknownError());
            return;
        }
        // Remembered before loading, because a failure of the converted page is recognised by this
        // path. The loading flag stays up until the web view has finished.
        m_workbookPagePath = pagePath;
        webView()->loadRequest(QUrl::fromLocalFile(pagePath));
    });
}

void KRPreviewHolderDocumentController::onDidFinishLoadingWithError(const platform::ErrorPtr &error)
{
    KRPreviewHolderWebViewController::onDidFinishLoadingWithError(error);
    m_contentLoading = false;
    if (!error) {
        notifyDidLoadContent();
        return;
    }
    const KRDocumentInfoPtr document = documentInfo();
    const auto file = document ? document->file() : nullptr;
    const QString failing = documentHolderFailingPath(error);
    // The document can fail under three paths: its own file, its link file or the converted
    // workbook page.
    const bool ownFile = documentHolderSamePath(file, failing)
        || (document && documentHolderSamePath(document->linkFile(), failing))
        || (!m_workbookPagePath.isEmpty() && QDir::cleanPath(m_workbookPagePath) == failing);
    // Another resource of the page (a style sheet, a picture) failed: the document still shows.
    if (!ownFile && file && !file->path().isEmpty())
        return;
    installNoPreviewAvailableErrorView();
    // The error view is up in both cases, but a type that cannot be printed is still reported as
    // loaded.
    const KRUTIPtr type = document ? document->UTI() : nullptr;
    if (type && type->isPrintableUTI())
        notifyDidFailLoadContentWithError(error);
    else
        notifyDidLoadContent();
}
