/*
 * Lets the document loader download through a KRURLRequestManager. Requests and cancellation pass
 * down to the manager, while its progress and completion calls come back here and are translated
 * for m_delegate. A maker registered during static initialization lets the loader create these
 * objects without naming the class.
 */
#include "KRURLRequestManagerDocumentDownloader.h"

namespace {
const bool requestManagerDocumentDownloaderRegistered = [] {
    KRRemoteDocumentDownloader::setMaker([] { return std::make_unique<KRURLRequestManagerDocumentDownloader>(); });
    return true;
}();
} // namespace

KRURLRequestManagerDocumentDownloader::KRURLRequestManagerDocumentDownloader()
{
    m_requestManager.setDelegate(this);
    m_requestManager.setUpWithWebView(nullptr);
}

KRURLRequestManagerDocumentDownloader::~KRURLRequestManagerDocumentDownloader()
{
    // The delegate is cleared before the cancel, so the manager cannot call into an object that is
    // being destroyed.
    m_requestManager.setDelegate(nullptr);
    m_requestManager.cancelCurrentRequest();
}

void KRURLRequestManagerDocumentDownloader::scheduleRequest(const platform::URLRequest &request)
{
    m_requestManager.scheduleRequest(request, false);
}

void KRURLRequestManagerDocumentDownloader::cancel()
{
    m_requestManager.cancelCurrentRequest();
}

void KRURLRequestManagerDocumentDownloader::requestManagerDidChangeProgress(
    KRURLRequestManager *, float progress, const QUrl &)
{
    // The progress call carries only a fraction, so the expected length is read from the content;
    // -1 stands for unknown.
    const KRWebContentPtr content = m_requestManager.currentContent();
    if (m_delegate)
        m_delegate->remoteDocumentDownloaderDidChangeProgress(
            this, progress, content ? content->expectedContentLength() : -1);
}

void KRURLRequestManagerDocumentDownloader::requestManagerDidFinishLoadingURL(
    KRURLRequestManager *, const QUrl &, const KRWebContentPtr &content, const platform::ErrorPtr &error)
{
    if (!m_delegate)
        return;
    // The file is prepared only when there is content and no error; otherwise the delegate
    // receives a null file.
    m_delegate->remoteDocumentDownloaderDidFinish(this, content && !error ? content->preparedDocumentFile() : nullptr,
        content ? content->MIMEType() : QString(), error);
}
