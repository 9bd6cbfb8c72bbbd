#pragma once

#include "foundation/GBHTTPRequest.h"
#include "foundation/GBHTTPResponse.h"
#include "foundation/MPXMLCoder.h"

#include <QtCore/QFile>

#include <memory>

// A request of the cloud print client: the client's fixed headers ("Accept", "User-Agent" and the
// client API version) are set when it is made.
class GBCPHTTPRequest : public GBHTTPRequest
{
public:
    static inline const QString UserAgent = QStringLiteral("Toolwright");
    static inline const QString APIVersionHeader = QStringLiteral("X-Orvio-Client-API-Version");

    GBCPHTTPRequest(const QUrl &url, const QString &method, double timeoutInterval = DefaultTimeoutInterval);

    // The path resolved against the base address: a leading "/" is dropped, then standard relative
    // resolution (a path with a scheme stands for itself). Empty for an empty path or no base.
    static QUrl URLWithEntryPoint(const QString &entryPoint, const QUrl &serverURL);

    // Each builder answers null, and nothing is sent, when the URL (or what the call carries) is
    // missing. The media type is added to "Accept"; create and update also set it as the body's
    // "Content-Type".
    static std::shared_ptr<GBCPHTTPRequest> GETRequest(const QUrl &url, const QString &mediaType);
    static std::shared_ptr<GBCPHTTPRequest> bodyRequest(
        const QUrl &url, const QString &method, const QString &mediaType, const QByteArray &XMLBody);
    static std::shared_ptr<GBCPHTTPRequest> actionRequest(const QUrl &url, const QString &method);
    static std::shared_ptr<GBCPHTTPRequest> uploadRequest(
        const QUrl &url, const QString &method, const QByteArray &data);
    static std::shared_ptr<GBCPHTTPRequest> downloadRequest(const QUrl &url, const QString &method);

    ResponseClass responseClass() const override;
};

// A download: a successful answer's body goes to a file.
class GBCPDownloadDataRequest : public GBCPHTTPRequest
{
public:
    using GBCPHTTPRequest::GBCPHTTPRequest;
    ResponseClass responseClass() const override;
};

class GBCPHTTPResponse : public GBHTTPResponse
{
public:
    using GBHTTPResponse::GBHTTPResponse;
    bool isSuccessful() const { return statusCode() >= 200 && statusCode() <= 299; }
};

// The response of a download. The body of a successful answer is written to a new file in the
// private temporary folder, created exclusively (mode 0600) when the first bytes arrive; the
// body of any other answer is kept in memory. The client never deletes the file.
class GBCPDownloadFileResponse : public GBCPHTTPResponse
{
public:
    using GBCPHTTPResponse::GBCPHTTPResponse;
    ~GBCPDownloadFileResponse() override;

    // Writes the bytes to the file, making it on first use; false when it cannot be written.
    bool writeData(const QByteArray &data);
    // The file that holds the body; null while no byte has been written.
    QString localPath() const { return m_localPath; }
    // Whether every byte that arrived is in the file.
    bool isComplete() const { return !m_failed && !m_localPath.isNull(); }
    void closeFile();

private:
    QString m_localPath;
    std::unique_ptr<QFile> m_fileHandle;
    bool m_failed = false;
};

// An XML coder over a response body, in the text encoding the response names; null when the body
// is empty or not well-formed XML.
namespace MPXMLCoderCloudPrintAdditions {
std::unique_ptr<MPXMLCoder> coderWithResponse(const GBHTTPResponse &response);
}
