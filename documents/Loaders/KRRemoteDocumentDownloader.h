#pragma once

#include "foundation/KRFile.h"
#include "platform/Error.h"
#include "platform/URLRequest.h"

#include <functional>
#include <memory>

// Fetches one remote document at a time into a file for the network document loader. The web
// content sources give theirs at start-up (their URL request manager); until then there is none.
class KRRemoteDocumentDownloader
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // Only while the expected length is known.
        virtual void remoteDocumentDownloaderDidChangeProgress(
            KRRemoteDocumentDownloader *, float progress, qint64 expectedLength)
            = 0;
        // Once per download that is not cancelled: the document's file and MIME type, or the error.
        virtual void remoteDocumentDownloaderDidFinish(KRRemoteDocumentDownloader *,
            const std::shared_ptr<KRFile> &file, const QString &MIMEType, const platform::ErrorPtr &error)
            = 0;
    };

    using Maker = std::function<std::unique_ptr<KRRemoteDocumentDownloader>()>;
    // Null puts back "none".
    static void setMaker(Maker maker);
    // Null when none is registered.
    static std::unique_ptr<KRRemoteDocumentDownloader> make();

    virtual ~KRRemoteDocumentDownloader() = default;
    virtual void setDelegate(Delegate *delegate) = 0;
    // Starts the download; one that runs is cancelled first.
    virtual void scheduleRequest(const platform::URLRequest &request) = 0;
    // Stops the running download; nothing is reported for it.
    virtual void cancel() = 0;
};
