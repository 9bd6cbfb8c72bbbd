/*
 * Builds the HTTP requests of the cloud print service and handles what comes back. The constructor
 * sets the common headers, and each factory checks its arguments, returning null on a missing one,
 * before it adds its own headers or body. A request names its response type through
 * responseClass(): downloads get one that writes the data to a temporary file as it arrives. For
 * XML answers, coderWithResponse turns the body into a coder, using the charset named in the
 * response.
 */
#include "GBCPHTTPRequest.h"

#include "GBCloudPrintObject.h"

#include "foundation/ExclusiveFileCreation.h"
#include "foundation/GBXMLNodeDocument.h"
#include "platform/StandardPaths.h"

GBCPHTTPRequest::GBCPHTTPRequest(const QUrl &url, const QString &method, double timeoutInterval)
    : GBHTTPRequest(url, method, timeoutInterval)
{
    // The starting Accept value; the GET and body factories add a resource's media type to it.
    setValue(QStringLiteral("application/xml"), QStringLiteral("Accept"));
    setValue(UserAgent, QStringLiteral("User-Agent"));
    setValue(GBCloudPrint::APIVersion, APIVersionHeader);
}

QUrl GBCPHTTPRequest::URLWithEntryPoint(const QString &entryPoint, const QUrl &serverURL)
{
    if (entryPoint.isEmpty() || serverURL.isEmpty() || !serverURL.isValid())
        return {};
    QString path = entryPoint;
    // A leading slash would make the path resolve from the server's root and lose the base path.
    // With a base path of /api/, "/jobs" becomes "jobs" and resolves to /api/jobs. The base needs
    // its trailing slash: from /api the result is /jobs.
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    // An entry point of "/" alone means the server URL itself.
    if (path.isEmpty())
        return serverURL;
    // Strict parsing refuses malformed paths instead of repairing them, and the caller then gets
    // an empty URL.
    const QUrl relative(path, QUrl::StrictMode);
    if (!relative.isValid())
        return {};
    return serverURL.resolved(relative);
}

namespace {

void cloudPrintAppendAccept(GBCPHTTPRequest &request, const QString &mediaType)
{
    // With no media type, Accept stays at the constructor's application/xml.
    if (!mediaType.isEmpty())
        request.addValue(mediaType, QStringLiteral("Accept"));
}

} // namespace

std::shared_ptr<GBCPHTTPRequest> GBCPHTTPRequest::GETRequest(const QUrl &url, const QString &mediaType)
{
    if (url.isEmpty())
        return nullptr;
    auto request = std::make_shared<GBCPHTTPRequest>(url, QStringLiteral("GET"));
    cloudPrintAppendAccept(*request, mediaType);
    return request;
}

std::shared_ptr<GBCPHTTPRequest> GBCPHTTPRequest::bodyRequest(
    const QUrl &url, const QString &method, const QString &mediaType, const QByteArray &XMLBody)
{
    if (url.isEmpty() || method.isEmpty())
        return nullptr;
    auto request = std::make_shared<GBCPHTTPRequest>(url, method);
    cloudPrintAppendAccept(*request, mediaType);
    // The body is an XML document even for a resource without a media type of its own (a
    // document's print preview); unlabelled, it would go out as a form.
    request->setValue(
        mediaType.isEmpty() ? QStringLiteral("application/xml") : mediaType, QStringLiteral("Content-Type"));
    request->setHTTPBody(XMLBody);
    return request;
}

std::shared_ptr<GBCPHTTPRequest> GBCPHTTPRequest::actionRequest(const QUrl &url, const QString &method)
{
    if (url.isEmpty() || method.isEmpty())
        return nullptr;
    // Carries no body and adds no media type, so it goes out with the common headers alone.
    return std::make_shared<GBCPHTTPRequest>(url, method);
}

std::shared_ptr<GBCPHTTPRequest> GBCPHTTPRequest::uploadRequest(
    const QUrl &url, const QString &method, const QByteArray &data)
{
    // Tests for null and not for empty: a non-null array of zero bytes is accepted and sent with
    // Content-Length 0.
    if (url.isEmpty() || method.isEmpty() || data.isNull())
        return nullptr;
    auto request = std::make_shared<GBCPHTTPRequest>(url, method);
    request->setValue(QString::number(data.size()), QStringLiteral("Content-Length"));
    request->setHTTPBody(data);
    return request;
}

std::shared_ptr<GBCPHTTPRequest> GBCPHTTPRequest::downloadRequest(const QUrl &url, const QString &method)
{
    if (url.isEmpty() || method.isEmpty())
        return nullptr;
    // The subclass is returned as its base type; its responseClass() override is what sends the
    // answer to a file.
    return std::make_shared<GBCPDownloadDataRequest>(url, method);
}

GBHTTPRequest::ResponseClass GBCPHTTPRequest::responseClass() const
{
    // Returns a factory and not a response: the object is made when the original response is
    // passed in.
    return [](const platform::HTTPURLResponsePtr &original) { return std::make_shared<GBCPHTTPResponse>(original); };
}

GBHTTPRequest::ResponseClass GBCPDownloadDataRequest::responseClass() const
{
    return [](const platform::HTTPURLResponsePtr &original) {
        return std::make_shared<GBCPDownloadFileResponse>(original);
    };
}

GBCPDownloadFileResponse::~GBCPDownloadFileResponse()
{
    // Closes the file if the transfer ended without doing so; the file itself stays on disk.
    closeFile();
}

bool GBCPDownloadFileResponse::writeData(const QByteArray &data)
{
    // A failure is final: later chunks are refused, so no data is appended after a gap.
    if (m_failed)
        return false;
    // The file is made with the first chunk, so a response that brings no data leaves none behind.
    if (!m_fileHandle) {
        const QString folder = platform::StandardPaths::temporaryDirectory();
        m_localPath = MPExtension::createTemporaryFileWithSuffix(folder, QStringLiteral(".pdf"));
        if (m_localPath.isNull()) {
            m_failed = true;
            return false;
        }
        m_fileHandle = std::make_unique<QFile>(m_localPath);
        // The file was made just now, empty and private; open it without truncating another.
        if (!m_fileHandle->open(QIODevice::WriteOnly | QIODevice::Append)) {
            m_failed = true;
            return false;
        }
    }
    // write() returns the number of bytes taken, or -1 on an error, so a short write counts as a
    // failure too.
    if (m_fileHandle->write(data) != data.size()) {
        m_failed = true;
        return false;
    }
    return true;
}

void GBCPDownloadFileResponse::closeFile()
{
    if (m_fileHandle) {
        // Buffered bytes may reach the disk only here, so a full disk can show up now, after each
        // write has succeeded.
        if (!m_fileHandle->flush())
            m_failed = true;
        // The handle is kept after closing, so a late writeData() fails on the closed file instead
        // of starting a second one.
        m_fileHandle->close();
    }
}

std::unique_ptr<MPXMLCoder> MPXMLCoderCloudPrintAdditions::coderWithResponse(const GBHTTPResponse &response)
{
    const QByteArray body = response.body();
    if (body.isEmpty())
        return nullptr;
    // Lower-cased so that "UTF-8" and "utf-8" match the same name below.
    const QString name = response.textEncodingName().toLower();
    // Stays in force when the response names no charset or one not listed here, such as "koi8-r".
    quint32 encoding = GBXMLNodeDocument::NoEncoding;
    if (name == QLatin1String("utf-8") || name == QLatin1String("utf8"))
        encoding = GBXMLNodeDocument::UTF8StringEncoding;
    else if (name == QLatin1String("iso-8859-1") || name == QLatin1String("latin1"))
        encoding = GBXMLNodeDocument::ISOLatin1StringEncoding;
    else if (name == QLatin1String("us-ascii"))
        encoding = GBXMLNodeDocument::ASCIIStringEncoding;
    else if (name == QLatin1String("windows-1252"))
        encoding = GBXMLNodeDocument::WindowsCP1252StringEncoding;
    else if (name == QLatin1String("utf-16"))
        encoding = GBXMLNodeDocument::UnicodeStringEncoding;
    return MPXMLCoder::createWithXMLData(body, encoding);
}
