#pragma once

#include "documents/Loaders/KRDocumentLoaderBase.h"
#include "documents/Loaders/KRRemoteDocumentDownloader.h"

// Loads documents from web addresses (http and https) into files of the private temporary folder,
// through the registered remote document downloader (the web sources' request manager, with the
// network layer's own cookies, not the browser's). Without one registered, every document fails.
class KRNetworkDocumentLoader : public KRDocumentLoaderBase, private KRRemoteDocumentDownloader::Delegate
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
    void remoteDocumentDownloaderDidChangeProgress(
        KRRemoteDocumentDownloader *, float progress, qint64 expectedLength) override;
    void remoteDocumentDownloaderDidFinish(KRRemoteDocumentDownloader *, const std::shared_ptr<KRFile> &file,
        const QString &MIMEType, const platform::ErrorPtr &error) override;
    // Gives the current document its file and type, then ends it.
    void finishDocument(const std::shared_ptr<KRFile> &file, const QString &contentType, platform::ErrorPtr error);

    std::unique_ptr<KRRemoteDocumentDownloader> m_downloader;
    bool m_downloaderMade = false;
    // Counts starts and cancels, so that a failure told later belongs to the start that made it.
    quint64 m_transfer = 0;
};
