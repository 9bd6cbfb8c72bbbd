#include "KRPreviewHolderDocumentController.h"

#include "documents/Types/KRUTI.h"
#include "foundation/KRFile.h"
#include "platform/URLConnection.h"

#include <QtCore/QDir>

namespace {

QString documentHolderFailingPath(const platform::ErrorPtr &error)
{
    const QVariantMap info = error->userInfo();
    QVariant URL = info.value(platform::ErrorFailingURLKey);
    if (!URL.isValid())
        URL = info.value(QStringLiteral("NSURLErrorFailingURLErrorKey"));
    const QUrl address = URL.toUrl();
    return address.isLocalFile() ? QDir::cleanPath(address.toLocalFile()) : address.path();
}

bool documentHolderSamePath(const std::shared_ptr<KRFile> &file, const QString &path)
{
    return file && !file->path().isEmpty() && QDir::cleanPath(file->path()) == path;
}

platform::ErrorPtr documentHolderUnknownError()
{
    return std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0);
}

} // namespace

bool KRPreviewHolderDocumentController::isContentLoaded() const
{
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
    const bool ownFile
        = documentHolderSamePath(file, failing) || (document && documentHolderSamePath(document->linkFile(), failing));
    // Another resource of the page (a style sheet, a picture) failed: the document still shows.
    if (!ownFile && file && !file->path().isEmpty())
        return;
    installNoPreviewAvailableErrorView();
    const KRUTIPtr type = document ? document->UTI() : nullptr;
    if (type && type->isPrintableUTI())
        notifyDidFailLoadContentWithError(error);
    else
        notifyDidLoadContent();
}
