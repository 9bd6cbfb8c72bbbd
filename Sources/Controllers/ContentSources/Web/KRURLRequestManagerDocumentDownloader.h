#pragma once

#include "KRURLRequestManager.h"

#include "documents/Loaders/KRRemoteDocumentDownloader.h"

// The network document loader's downloads go through a URL request manager: marked addresses are
// cleaned, pages of the hosts that are complete at once end early, and the typed content chosen for
// the response prepares the document's file.
class KRURLRequestManagerDocumentDownloader : public KRRemoteDocumentDownloader, private KRURLRequestManagerDelegate
{
public:
    KRURLRequestManagerDocumentDownloader();
    ~KRURLRequestManagerDocumentDownloader() override;

    void setDelegate(Delegate *delegate) override { m_delegate = delegate; }
    void scheduleRequest(const platform::URLRequest &request) override;
    void cancel() override;

    KRURLRequestManager *requestManager() { return &m_requestManager; }

private:
    void requestManagerDidChangeProgress(KRURLRequestManager *, float progress, const QUrl &) override;
    void requestManagerDidFinishLoadingURL(
        KRURLRequestManager *, const QUrl &, const KRWebContentPtr &content, const platform::ErrorPtr &error) override;

    Delegate *m_delegate = nullptr;
    KRURLRequestManager m_requestManager;
};
