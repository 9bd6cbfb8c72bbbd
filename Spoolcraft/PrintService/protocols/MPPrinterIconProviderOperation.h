#pragma once

#include "MPPrinterIconRetriever.h"

#include "foundation/GBDelegateMultiplexer.h"

#include "platform/URLConnection.h"

#include <QtCore/QFile>
#include <QtCore/QList>

#include <functional>
#include <memory>

class MPPrinterIconManagerDelegate;

// Fetches one printer's icon of one size into a file: from the print service's icon address, or
// else from the address the printer gives over IPP. Runs on the main thread's loop; waiting
// objects share it.
class MPPrinterIconProviderOperation : public MPPrinterIconRetrieverDelegate,
                                       public platform::URLConnectionDelegate,
                                       public std::enable_shared_from_this<MPPrinterIconProviderOperation>
{
public:
    // Icons are small pictures; a larger download is refused.
    static constexpr qint64 MaxIconBytes = 8 * 1024 * 1024;

    MPPrinterIconProviderOperation(MPPrinterIconPrinterPtr printer, int iconSize);
    ~MPPrinterIconProviderOperation() override;

    static QString pathToIconsFolder();
    // A file name made from the printer's name that stays inside the icons folder whatever the
    // name holds.
    static QString safeFileName(const QString &printerName);

    const MPPrinterIconPrinterPtr &printer() const { return m_printer; }
    int iconSize() const { return m_iconSize; }
    QString iconFilePath() const;
    bool didFinishLoading() const { return m_didFinishLoading; }
    bool isCancelled() const { return m_cancelled; }
    bool isFinished() const { return m_finished; }

    void addDelegate(MPPrinterIconManagerDelegate *delegate) { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(MPPrinterIconManagerDelegate *delegate) { m_delegatesHolder.removeDelegate(delegate); }
    QList<MPPrinterIconManagerDelegate *> delegates() const { return m_delegatesHolder.delegates(); }

    // Called once when the operation ends (finished or cancelled), from the loop.
    void setCompletion(std::function<void(MPPrinterIconProviderOperation *)> completion)
    {
        m_completion = std::move(completion);
    }

    void main();
    void cancel();

    MPPrinterIconRetriever *currentRetriver() const;
    void printerIconRetriverDidObtainIconURL(MPPrinterIconRetriever *, const QUrl &url) override;
    void printerIconRetriverFailedWithError(MPPrinterIconRetriever *, const platform::ErrorPtr &) override;

    void connectionDidReceiveResponse(platform::URLConnection *, const platform::HTTPURLResponsePtr &) override;
    void connectionDidReceiveData(platform::URLConnection *, const QByteArray &data) override;
    void connectionDidFinishLoading(platform::URLConnection *) override;
    void connectionDidFailWithError(platform::URLConnection *, const platform::ErrorPtr &) override;

private:
    void downloadImageAtURL(const QUrl &url);
    void stopDownload();
    void finish();
    void startNextRetriever();

    MPPrinterIconPrinterPtr m_printer;
    int m_iconSize;
    QList<std::shared_ptr<MPPrinterIconRetriever>> m_iconURLRetrivers;
    qsizetype m_currentRetriverIndex = 0;
    GBDelegateMultiplexer<MPPrinterIconManagerDelegate> m_delegatesHolder;
    std::unique_ptr<platform::URLConnection> m_connection;
    std::unique_ptr<QFile> m_iconFileStream;
    qint64 m_written = 0;
    bool m_didFinishLoading = false;
    bool m_cancelled = false;
    bool m_finished = false;
    std::function<void(MPPrinterIconProviderOperation *)> m_completion;
};
