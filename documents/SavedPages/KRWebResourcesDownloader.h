#pragma once

#include "documents/Archives/MPGzipDecompressOperation.h"
#include "foundation/GBRequestScheduler.h"

#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <memory>

namespace platform {
class OperationQueue;
}

class KRWebResourcesDownloader;

class KRWebResourcesDownloaderDelegate
{
public:
    virtual ~KRWebResourcesDownloaderDelegate() = default;
    // info: "type" (MIME type) and "charset", each when known.
    virtual void resourcesDownloaderDidLoadResourceWithURL(
        KRWebResourcesDownloader *, const QUrl &, const QVariantMap &info, const QString &path)
    {
        (void)info;
        (void)path;
    }
    virtual void resourcesDownloaderDidFailLoadResourceWithURL(KRWebResourcesDownloader *, const QUrl &) { }
    // Nothing is queued, running or being decompressed.
    virtual void resourcesDownloaderDidFinishLoading(KRWebResourcesDownloader *) { }
};

// A download whose body goes straight into a file.
class KRDownloadFileResponse : public GBHTTPResponse
{
public:
    using GBHTTPResponse::GBHTTPResponse;
    const QString &localPath() const { return m_localPath; }
    void setLocalPath(const QString &path) { m_localPath = path; }
    // The file is made (replacing any there) on the first block; without a path data is dropped.
    void writeData(const QByteArray &data);
    // Flushes and closes the file (done when the download ends).
    void closeFile();

private:
    QString m_localPath;
    std::unique_ptr<QFile> m_fileHandle;
};

class KRDownloadFileRequest : public GBHTTPRequest
{
public:
    using GBHTTPRequest::GBHTTPRequest;
    ResponseClass responseClass() const override;
};

// Fetches the resources of a page being saved into numbered files of one folder: at most five
// downloads at once, gzip bodies decompressed on a queue, local files copied. Main thread.
class KRWebResourcesDownloader : private GBRequestSchedulerDelegate, private MPGzipDecompressOperationDelegate
{
public:
    // Null when the storage path is a file or the folder cannot be made.
    static std::unique_ptr<KRWebResourcesDownloader> create(
        const QString &storagePath, const QString &resourceNamePrefix, const QVariantMap &requestHeader);
    ~KRWebResourcesDownloader() override;

    // A null address is ignored. File addresses are refused (reported failed) unless allowed.
    void scheduleRequestWithURL(const QUrl &URL);
    // Drops queued and running downloads without reports; decompressions go on and report.
    void cancel();

    // Local files may only be taken into pages that are local themselves.
    bool allowsFileURLs() const { return m_allowsFileURLs; }
    void setAllowsFileURLs(bool allow) { m_allowsFileURLs = allow; }

    KRWebResourcesDownloaderDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRWebResourcesDownloaderDelegate *delegate) { m_delegate = delegate; }
    const QString &storagePath() const { return m_storagePath; }
    const QString &resourceNamePrefix() const { return m_resourceNamePrefix; }
    quint64 currentResourceIndex() const { return m_currentResourceIndex; }

    // The first free "<prefix>_resource_<n>[.<ext>]" from *index on, reserved by creating it
    // empty; *index moves past it. The extension is kept only when it is short and alphanumeric.
    static QString reservePathForFileName(
        const QString &folder, const QString &prefix, const QString &suggestedName, quint64 *index);

private:
    KRWebResourcesDownloader(const QString &storagePath, const QString &resourceNamePrefix, const QVariantMap &requestHeader);

    GBRequestScheduler &requestScheduler();
    platform::OperationQueue &decompressQueue();
    bool isIdle() const;
    // Each answers false when the delegate destroyed the downloader during the call.
    bool reportLoaded(const QUrl &URL, const QVariantMap &info, const QString &path);
    bool reportFailed(const QUrl &URL);
    void reportFinishedIfIdle();
    void copyLocalFile(const QUrl &URL);

    void requestSchedulerDidReceiveResponse(GBRequestScheduler *, const GBHTTPResponsePtr &, const GBHTTPRequestPtr &) override;
    bool requestSchedulerDidReceiveData(
        GBRequestScheduler *, const QByteArray &, const GBHTTPRequestPtr &, const GBHTTPResponsePtr &) override;
    void requestSchedulerDidFinishLoadingRequest(
        GBRequestScheduler *, const GBHTTPRequestPtr &, const GBHTTPResponsePtr &, const platform::ErrorPtr &) override;
    void requestSchedulerDidFinish(GBRequestScheduler *) override;
    void gzipDecompressOperationDidFinish(MPGzipDecompressOperation *, const platform::ErrorPtr &) override;

    QString m_storagePath;
    QString m_resourceNamePrefix;
    QVariantMap m_requestHeader;
    KRWebResourcesDownloaderDelegate *m_delegate = nullptr;
    quint64 m_currentResourceIndex = 0;
    std::unique_ptr<GBRequestScheduler> m_requestScheduler;
    std::unique_ptr<platform::OperationQueue> m_decompressQueue;
    QList<std::shared_ptr<MPGzipDecompressOperation>> m_decompressOperations;
    quint64 m_decompressOperationsCount = 0;
    bool m_allowsFileURLs = false;
    bool m_finishPosted = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
