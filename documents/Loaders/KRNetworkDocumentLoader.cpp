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
    auto request = GBHTTPRequest::requestWithURL(document->documentURL());
    const QVariant referer = document->documentURLHeaders().value(QStringLiteral("Referer"));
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
    platform::ErrorPtr result = error;
    const KRDocumentInfoPtr document = currentDocument();
    if (!result) {
        if (m_output && !m_writeFailed && m_output->flush()) {
            const QString path = m_output->fileName();
            m_output->close();
            auto *remote = dynamic_cast<KRFileDocumentInfo *>(document.get());
            if (remote) {
                // The file keeps its folder: the folder is removed with the last owner of the file.
                auto folder = m_folder;
                remote->setFile(std::shared_ptr<KRFile>(
                    new KRFile(QUrl::fromLocalFile(path)), [folder](KRFile *file) { delete file; }));
            }
            QString type = MPMIMETypeStringExtension::MIMETypeFromContentType(m_MIMEType);
            if (MPMIMETypeStringExtension::documentTypeFromMIMEType(type) == MPDocumentTypeUnknown) {
                const QString byExtension
                    = MPMIMETypeStringExtension::MIMETypeFromPathExtension(document->documentURL().path());
                if (MPMIMETypeStringExtension::documentTypeFromMIMEType(byExtension) != MPDocumentTypeUnknown)
                    type = byExtension;
            }
            document->setMIMEType(type);
        } else {
            result = std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0);
        }
    }
    m_output.reset();
    m_folder.reset();
    onFinishLoadingDocumentWithError(result);
}

void KRNetworkDocumentLoader::onFinishLoadingDocumentWithError(const platform::ErrorPtr &error)
{
    KRDocumentLoaderBase::onFinishLoadingDocumentWithError(error);
}
