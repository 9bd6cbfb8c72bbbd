#pragma once

#include "documents/Loaders/KRDocumentLoaderBase.h"
#include "documents/Loaders/KRRemoteDocumentDownloader.h"
#include "foundation/GBRequestScheduler.h"
#include "foundation/KRAutoremovableFile.h"
#include "platform/RunLoop.h"

#include <QtCore/QFile>

// Loads documents from web addresses (http and https) into files of the private temporary folder,
// through the registered remote document downloader (the web sources' request manager), else
// through a request scheduler of its own.
class KRNetworkDocumentLoader : public KRDocumentLoaderBase,
                                private GBRequestSchedulerDelegate,
                                private KRRemoteDocumentDownloader::Delegate
{
public:
    KRNetworkDocumentLoader();
    ~KRNetworkDocumentLoader() override;

    static bool canLoadDocument(const KRDocumentInfoPtr &documentInfo);
    void cancel() override;

protected:
    void onStartLoadingDocument() override;
    void onFinishLoadingDocumentWithError(const platform::ErrorPtr &error) override;

private:
    void requestSchedulerDidReceiveResponse(
        GBRequestScheduler *, const GBHTTPResponsePtr &response, const GBHTTPRequestPtr &) override;
    bool requestSchedulerDidReceiveData(
        GBRequestScheduler *, const QByteArray &data, const GBHTTPRequestPtr &, const GBHTTPResponsePtr &) override;
    void requestSchedulerDidFinishLoadingRequest(GBRequestScheduler *, const GBHTTPRequestPtr &,
        const GBHTTPResponsePtr &, const platform::ErrorPtr &error) override;
    void resetTransfer();
    void remoteDocumentDownloaderDidChangeProgress(
        KRRemoteDocumentDownloader *, float progress, qint64 expectedLength) override;
    void remoteDocumentDownloaderDidFinish(KRRemoteDocumentDownloader *, const std::shared_ptr<KRFile> &file,
        const QString &MIMEType, const platform::ErrorPtr &error) override;
    // Gives the current document its file and type, then ends it.
    void finishDocument(const std::shared_ptr<KRFile> &file, const QString &contentType, platform::ErrorPtr error);

    std::unique_ptr<KRRemoteDocumentDownloader> m_downloader;
    bool m_downloaderMade = false;
    std::unique_ptr<GBRequestScheduler> m_scheduler;
    // The file being written, in its own folder; the folder goes when the last owner of the file does.
    std::shared_ptr<KRAutoremovableFile> m_folder;
    std::unique_ptr<QFile> m_output;
    QString m_MIMEType;
    qint64 m_expectedLength = -1;
    qint64 m_received = 0;
    bool m_writeFailed = false;
};
