#pragma once

#include "documents/SavedPages/KRRange.h"
#include "documents/SavedPages/KRWebResourcesDownloader.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

class KRCSSProcessor;

class KRCSSProcessorDelegate
{
public:
    virtual ~KRCSSProcessorDelegate() = default;
    virtual void CSSProcessorDidFinish(KRCSSProcessor *) { }
    virtual void CSSProcessorDidFailWithError(KRCSSProcessor *, const platform::ErrorPtr &) { }
};

// Saves the files one downloaded style sheet refers to beside it and rewrites the sheet to name
// them locally. One sheet at a time; main thread.
class KRCSSProcessor : private KRWebResourcesDownloaderDelegate
{
public:
    explicit KRCSSProcessor(const QVariantMap &requestHeaders = {});
    ~KRCSSProcessor() override;

    void setRequestHeaders(const QVariantMap &headers) { m_requestHeaders = headers; }
    // The result comes through the delegate (at once when there is nothing to download).
    void processCSSFile(const QString &path, const QUrl &URL);
    // Abandons the current sheet without a report.
    void stopProcessing();

    bool isProcessing() const { return m_processing; }
    const QUrl &CSSURL() const { return m_CSSURL; }
    const QString &processedCSSText() const { return m_processedCSSText; }
    KRCSSProcessorDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRCSSProcessorDelegate *delegate) { m_delegate = delegate; }

private:
    void reportSuccess();
    void reportFailure();
    void finishRewriting();

    void resourcesDownloaderDidLoadResourceWithURL(
        KRWebResourcesDownloader *, const QUrl &, const QVariantMap &, const QString &path) override;
    void resourcesDownloaderDidFailLoadResourceWithURL(KRWebResourcesDownloader *, const QUrl &) override;
    void resourcesDownloaderDidFinishLoading(KRWebResourcesDownloader *) override;

    QUrl m_CSSURL;
    QString m_CSSFilePath;
    QString m_CSSText;
    QString m_processedCSSText;
    QVariantMap m_requestHeaders;
    std::unique_ptr<KRWebResourcesDownloader> m_resourcesDownloader;
    // In the order first met in the sheet.
    QList<QPair<QUrl, QList<KRRange>>> m_URLRangeTable;
    // By location: the range and what it becomes.
    QMap<quint64, QPair<KRRange, QString>> m_relativePathRangeTable;
    bool m_processing = false;
    KRCSSProcessorDelegate *m_delegate = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
