/*
 * Fetches http and https documents and registers the loader class that offers this.
 * onStartLoadingDocument sends a request to the downloader, whose callbacks return as progress and
 * finish; finishDocument then stores the file and MIME type on the document before the base class
 * moves the queue on. The downloader is made at the first start and reused for later documents of
 * the same loader.
 */
#include "documents/Loaders/KRNetworkDocumentLoader.h"

#include "documents/DocumentInfos/KRRemoteFileDocumentInfo.h"
#include "foundation/MIMETypeStringExtension.h"
#include "foundation/StringExtension.h"

#include <QtCore/QCoreApplication>

namespace {

class NetworkLoaderClass : public KRDocumentLoaderClass
{
public:
    bool canLoadDocument(const KRDocumentInfoPtr &documentInfo) const override
    {
        return KRNetworkDocumentLoader::canLoadDocument(documentInfo);
    }
    std::shared_ptr<KRDocumentLoader> makeLoader() const override
    {
        return std::make_shared<KRNetworkDocumentLoader>();
    }
};

const NetworkLoaderClass networkLoaderClass;
// The registry keeps the plain address, so the class object must have static storage and be
// defined above this line.
const bool registeredKRNetworkDocumentLoader = [] {
    KRDocumentLoader::registerLoaderClass(&networkLoaderClass);
    return true;
}();

} // namespace

KRNetworkDocumentLoader::KRNetworkDocumentLoader() = default;

KRNetworkDocumentLoader::~KRNetworkDocumentLoader()
{
    // The delegate is detached before the cancel, so the downloader cannot call into a loader that
    // is being destroyed.
    if (m_downloader) {
        m_downloader->setDelegate(nullptr);
        m_downloader->cancel();
    }
}

bool KRNetworkDocumentLoader::canLoadDocument(const KRDocumentInfoPtr &documentInfo)
{
    // A null document also fails this cast, so no separate check is needed before the pointer is
    // used.
    if (!dynamic_cast<const KRRemoteFileDocumentInfo *>(documentInfo.get()))
        return false;
    const QUrl URL = documentInfo->documentURL();
    const QString scheme = URL.scheme().toLower();
    return URL.isValid() && !URL.isLocalFile() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !URL.host().isEmpty();
}

void KRNetworkDocumentLoader::cancel()
{
    // Makes a queued failure stale: a start numbered 1 posts its failure with 1, the cancel raises
    // the counter to 2, and the posted call finds no match.
    ++m_transfer;
    if (m_downloader)
        m_downloader->cancel();
}

void KRNetworkDocumentLoader::onStartLoadingDocument()
{
    KRDocumentLoaderBase::onStartLoadingDocument();
    const KRDocumentInfoPtr document = currentDocument();
    if (!document)
        return;
    const quint64 transfer = ++m_transfer;
    const QVariant referer = document->documentURLHeaders().value(QStringLiteral("Referer"));
    // The exchange gives the old value, so the maker is asked once per loader, even when it
    // returned nothing.
    if (!std::exchange(m_downloaderMade, true)) {
        m_downloader = KRRemoteDocumentDownloader::make();
        if (m_downloader)
            m_downloader->setDelegate(this);
    }
    if (!m_downloader) {
        // Documents are fetched by the web sources' request manager; without it nobody can. The
        // failure is told later, never from inside the start.
        const std::weak_ptr<KRDocumentLoader> weak = weak_from_this();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, transfer] {
                const auto loader = std::static_pointer_cast<KRNetworkDocumentLoader>(weak.lock());
                // With neither file nor error given, finishDocument makes up the error itself.
                if (loader && loader->m_transfer == transfer)
                    loader->finishDocument(nullptr, {}, nullptr);
            },
            Qt::QueuedConnection);
        return;
    }
    platform::URLRequest request(document->documentURL());
    if (referer.isValid())
        request.setValue(referer.toString(), QStringLiteral("Referer"));
    m_downloader->scheduleRequest(request);
}

void KRNetworkDocumentLoader::remoteDocumentDownloaderDidChangeProgress(
    KRRemoteDocumentDownloader *, float progress, qint64 expectedLength)
{
    notifyDidChangeProgress(progress, expectedLength);
}

void KRNetworkDocumentLoader::remoteDocumentDownloaderDidFinish(KRRemoteDocumentDownloader *,
    const std::shared_ptr<KRFile> &file, const QString &MIMEType, const platform::ErrorPtr &error)
{
    // A file without a path counts as no file, which finishDocument turns into a failure.
    finishDocument(file && !file->path().isEmpty() ? file : nullptr, MIMEType, error);
}

void KRNetworkDocumentLoader::finishDocument(
    const std::shared_ptr<KRFile> &file, const QString &contentType, platform::ErrorPtr error)
{
    const KRDocumentInfoPtr document = currentDocument();
    // File and type must be in place before the document is ended, because the delegate may check
    // its validity in the finish callback.
    if (!error && file && document) {
        if (auto *remote = dynamic_cast<KRFileDocumentInfo *>(document.get()))
            remote->setFile(file);
        QString type = MPMIMETypeStringExtension::MIMETypeFromContentType(contentType);
        // The server's type is kept when it maps to a known document type. Otherwise the extension
        // of the URL's path, without the query, is tried: a path ending in .pdf can supply the
        // type when the server's says nothing useful. If neither is known, the server's type
        // stays.
        if (MPMIMETypeStringExtension::documentTypeFromMIMEType(type) == MPDocumentTypeUnknown) {
            const QString byExtension
                = MPMIMETypeStringExtension::MIMETypeFromPathExtension(document->documentURL().path());
            if (MPMIMETypeStringExtension::documentTypeFromMIMEType(byExtension) != MPDocumentTypeUnknown)
                type = byExtension;
        }
        document->setMIMEType(type);
    } else if (!error) {
        // A null error would read as success to the delegate, so a finish without a file gets one
        // here.
        error = std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0);
    }
    onFinishLoadingDocumentWithError(error);
}

void KRNetworkDocumentLoader::onFinishLoadingDocumentWithError(const platform::ErrorPtr &error)
{
    KRDocumentLoaderBase::onFinishLoadingDocumentWithError(error);
}
