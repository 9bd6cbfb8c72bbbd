#pragma once

#include "GBDelegateMultiplexer.h"

#include "platform/Error.h"
#include "platform/URLConnection.h"

#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class RunLoop;
}

// A party waiting for an image; the operation only keeps track of who still waits.
class KRImageRetrievingOperationDelegate
{
public:
    virtual ~KRImageRetrievingOperationDelegate() = default;
};

// Downloads one image into memory (decoding it) or into a file, on the thread that runs it.
// An operation nobody waits for does not download. A reply with an HTTP error status is a
// failure: nothing is decoded and the file is removed.
//
// start(), cancel() and the finished state stand in for the operation-queue base class this
// will sit on; start() is what a queue calls on its worker thread.
class KRImageRetrievingOperation : private platform::URLConnectionDelegate
{
public:
    KRImageRetrievingOperation(const QString &identifier, const QUrl &URL);
    ~KRImageRetrievingOperation() override;
    KRImageRetrievingOperation(const KRImageRetrievingOperation &) = delete;
    KRImageRetrievingOperation &operator=(const KRImageRetrievingOperation &) = delete;

    void addDelegate(KRImageRetrievingOperationDelegate *delegate) { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(KRImageRetrievingOperationDelegate *delegate) { m_delegatesHolder.removeDelegate(delegate); }
    QList<KRImageRetrievingOperationDelegate *> delegates() const { return m_delegatesHolder.delegates(); }
    GBDelegateMultiplexer<KRImageRetrievingOperationDelegate> &delegatesHolder() { return m_delegatesHolder; }
    bool isValid() const { return !m_delegatesHolder.isEmpty(); }

    // Runs main() unless already cancelled, then marks the operation finished and runs the
    // completion work.
    void start();
    virtual void main();
    // Drops every delegate and stops a running download after its current run-loop pass. Safe
    // from any thread.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }
    bool isExecuting() const { return m_executing.load(); }
    bool isFinished() const { return m_finished.load(); }
    void setCompletionBlock(std::function<void()> block) { m_completionBlock = std::move(block); }

    const QUrl &URL() const { return m_URL; }
    const QString &identifier() const { return m_identifier; }
    const QImage &image() const { return m_image; }
    platform::URLConnection *URLConnection() const { return m_URLConnection.get(); }
    const std::optional<QByteArray> &URLConnectionData() const { return m_URLConnectionData; }
    QFile *fileHandle() const { return m_fileHandle.get(); }
    const QString &filePath() const { return m_filePath; }
    // Set before the operation runs to store the image in this file instead of memory.
    void setFilePath(const QString &path) { m_filePath = path; }
    const platform::ErrorPtr &error() const { return m_error; }
    void setError(const platform::ErrorPtr &error) { m_error = error; }

private:
    void connectionDidReceiveResponse(platform::URLConnection *, const platform::HTTPURLResponsePtr &) override;
    void connectionDidReceiveData(platform::URLConnection *, const QByteArray &) override;
    void connectionDidFinishLoading(platform::URLConnection *) override;
    void connectionDidFailWithError(platform::URLConnection *, const platform::ErrorPtr &) override;

    // Ends the transfer with an error, removing a partial file.
    void fail(const platform::ErrorPtr &error);
    void discardFile();
    bool transferring() const { return m_URLConnectionData.has_value() || m_fileHandle; }

    QUrl m_URL;
    QString m_identifier;
    GBDelegateMultiplexer<KRImageRetrievingOperationDelegate> m_delegatesHolder;
    QImage m_image;
    std::unique_ptr<platform::URLConnection> m_URLConnection;
    std::optional<QByteArray> m_URLConnectionData;
    std::unique_ptr<QFile> m_fileHandle;
    QString m_filePath;
    platform::ErrorPtr m_error;
    platform::ErrorPtr m_statusError;

    std::atomic<bool> m_cancelled { false };
    std::atomic<bool> m_executing { false };
    std::atomic<bool> m_finished { false };
    std::function<void()> m_completionBlock;
    QMutex m_loopMutex;
    QPointer<platform::RunLoop> m_loop;
};
