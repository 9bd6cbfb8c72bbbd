#pragma once

#include "documents/Loaders/KRDocumentLoaderBase.h"
#include "foundation/GBRequestScheduler.h"
#include "foundation/KRAutoremovableFile.h"
#include "platform/RunLoop.h"

#include <QtCore/QFile>

// Loads documents from web addresses (http and https) into files of the private temporary folder.
class KRNetworkDocumentLoader : public KRDocumentLoaderBase, private GBRequestSchedulerDelegate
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

    std::unique_ptr<GBRequestScheduler> m_scheduler;
    // The file being written, in its own folder; the folder goes when the last owner of the file does.
    std::shared_ptr<KRAutoremovableFile> m_folder;
    std::unique_ptr<QFile> m_output;
    QString m_MIMEType;
    qint64 m_expectedLength = -1;
    qint64 m_received = 0;
    bool m_writeFailed = false;
};
