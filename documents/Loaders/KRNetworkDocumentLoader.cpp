#include "documents/Loaders/KRNetworkDocumentLoader.h"

#include "documents/DocumentInfos/KRRemoteFileDocumentInfo.h"
#include "foundation/MIMETypeStringExtension.h"
#include "foundation/StringExtension.h"
#include "platform/RunLoop.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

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
const bool registeredKRNetworkDocumentLoader = [] {
    KRDocumentLoader::registerLoaderClass(&networkLoaderClass);
    return true;
}();

// A file name from the address, safe to use inside our own folder.
QString fileNameForURL(const QUrl &URL)
{
    QString name = QFileInfo(URL.path()).fileName();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.size() > 200)
        name = QStringLiteral("document");
    return name;
}

} // namespace

KRNetworkDocumentLoader::KRNetworkDocumentLoader() = default;

KRNetworkDocumentLoader::~KRNetworkDocumentLoader()
{
    if (m_downloader) {
        m_downloader->setDelegate(nullptr);
        m_downloader->cancel();
    }
    if (m_scheduler) {
        m_scheduler->setDelegate(nullptr);
        m_scheduler->cancel();
    }
}

bool KRNetworkDocumentLoader::canLoadDocument(const KRDocumentInfoPtr &documentInfo)
{
    if (!dynamic_cast<const KRRemoteFileDocumentInfo *>(documentInfo.get()))
        return false;
    const QUrl URL = documentInfo->documentURL();
    const QString scheme = URL.scheme().toLower();
    return URL.isValid() && !URL.isLocalFile() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !URL.host().isEmpty();
}

void KRNetworkDocumentLoader::cancel()
{
    if (m_downloader)
        m_downloader->cancel();
    if (m_scheduler)
        m_scheduler->cancel();
    resetTransfer();
}

void KRNetworkDocumentLoader::resetTransfer()
{
    m_output.reset();
    m_folder.reset();
    m_MIMEType.clear();
    m_expectedLength = -1;
    m_received = 0;
    m_writeFailed = false;
}

void KRNetworkDocumentLoader::onStartLoadingDocument()
{
    KRDocumentLoaderBase::onStartLoadingDocument();
    const KRDocumentInfoPtr document = currentDocument();
    if (!document)
        return;
    resetTransfer();
    const QVariant referer = document->documentURLHeaders().value(QStringLiteral("Referer"));
    if (!std::exchange(m_downloaderMade, true)) {
        m_downloader = KRRemoteDocumentDownloader::make();
        if (m_downloader)
            m_downloader->setDelegate(this);
    }
    if (m_downloader) {
        platform::URLRequest request(document->documentURL());
        if (referer.isValid())
            request.setValue(referer.toString(), QStringLiteral("Referer"));
        m_downloader->scheduleRequest(request);
        return;
    }
    auto request = GBHTTPRequest::requestWithURL(document->documentURL());
    if (referer.isValid())
        request->setValue(referer.toString(), QStringLiteral("Referer"));
    if (!m_scheduler) {
        m_scheduler = std::make_unique<GBRequestScheduler>();
        m_scheduler->setDelegate(this);
        m_scheduler->scheduleInRunLoop(platform::RunLoop::current(), {});
    }
    m_scheduler->scheduleRequest(request);
}

void KRNetworkDocumentLoader::requestSchedulerDidReceiveResponse(
    GBRequestScheduler *, const GBHTTPResponsePtr &response, const GBHTTPRequestPtr &)
{
    m_MIMEType = response->MIMEType();
    m_expectedLength = response->expectedContentLength();
    m_received = 0;
    const QString folder = QDir(platform::StandardPaths::temporaryDirectory())
                               .filePath(QStringLiteral("Downloads/") + MPExtension::generateUUID());
    if (!QDir().mkpath(folder)) {
        m_writeFailed = true;
        return;
    }
    m_folder = KRAutoremovableFile::fileWithPath(folder);
    m_output = std::make_unique<QFile>(QDir(folder).filePath(fileNameForURL(currentDocument()->documentURL())));
    if (!m_output->open(QIODevice::WriteOnly))
        m_writeFailed = true;
}

bool KRNetworkDocumentLoader::requestSchedulerDidReceiveData(
    GBRequestScheduler *, const QByteArray &data, const GBHTTPRequestPtr &, const GBHTTPResponsePtr &)
{
    if (m_writeFailed || !m_output)
        return true;
    if (m_output->write(data) != data.size())
        m_writeFailed = true;
    m_received += data.size();
    if (m_expectedLength > 0)
        notifyDidChangeProgress(std::min(1.0f, float(double(m_received) / double(m_expectedLength))), m_expectedLength);
    return true;
}

void KRNetworkDocumentLoader::requestSchedulerDidFinishLoadingRequest(
    GBRequestScheduler *, const GBHTTPRequestPtr &, const GBHTTPResponsePtr &, const platform::ErrorPtr &error)
{
    std::shared_ptr<KRFile> file;
    if (!error && m_output && !m_writeFailed && m_output->flush()) {
        const QString path = m_output->fileName();
        m_output->close();
        // The file keeps its folder: the folder is removed with the last owner of the file.
        auto folder = m_folder;
        file = std::shared_ptr<KRFile>(new KRFile(QUrl::fromLocalFile(path)), [folder](KRFile *made) { delete made; });
    }
    m_output.reset();
    m_folder.reset();
    finishDocument(file, m_MIMEType, error);
}

void KRNetworkDocumentLoader::remoteDocumentDownloaderDidChangeProgress(
    KRRemoteDocumentDownloader *, float progress, qint64 expectedLength)
{
    notifyDidChangeProgress(progress, expectedLength);
}

void KRNetworkDocumentLoader::remoteDocumentDownloaderDidFinish(KRRemoteDocumentDownloader *,
    const std::shared_ptr<KRFile> &file, const QString &MIMEType, const platform::ErrorPtr &error)
{
    finishDocument(file && !file->path().isEmpty() ? file : nullptr, MIMEType, error);
}

void KRNetworkDocumentLoader::finishDocument(
    const std::shared_ptr<KRFile> &file, const QString &contentType, platform::ErrorPtr error)
{
    const KRDocumentInfoPtr document = currentDocument();
    if (!error && file && document) {
        if (auto *remote = dynamic_cast<KRFileDocumentInfo *>(document.get()))
            remote->setFile(file);
        QString type = MPMIMETypeStringExtension::MIMETypeFromContentType(contentType);
        if (MPMIMETypeStringExtension::documentTypeFromMIMEType(type) == MPDocumentTypeUnknown) {
            const QString byExtension
                = MPMIMETypeStringExtension::MIMETypeFromPathExtension(document->documentURL().path());
            if (MPMIMETypeStringExtension::documentTypeFromMIMEType(byExtension) != MPDocumentTypeUnknown)
                type = byExtension;
        }
        document->setMIMEType(type);
    } else if (!error) {
        error = std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0);
    }
    onFinishLoadingDocumentWithError(error);
}

void KRNetworkDocumentLoader::onFinishLoadingDocumentWithError(const platform::ErrorPtr &error)
{
    KRDocumentLoaderBase::onFinishLoadingDocumentWithError(error);
}
