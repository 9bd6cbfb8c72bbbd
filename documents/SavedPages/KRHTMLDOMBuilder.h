#pragma once

#include "documents/SavedPages/KRCSSProcessor.h"
#include "documents/SavedPages/KRHTMLDOMIterator.h"
#include "documents/SavedPages/KRHTMLInfo.h"
#include "documents/SavedPages/KRRange.h"
#include "documents/SavedPages/KRWebResourcesDownloader.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class KRHTMLDOMBuilder;

class KRHTMLDOMBuilderDelegate
{
public:
    virtual ~KRHTMLDOMBuilderDelegate() = default;
    // The root file was written to path (error set when it could not be).
    virtual void DOMBuilderDidFinishDocument(KRHTMLDOMBuilder *, const QString &path, const platform::ErrorPtr &error)
    {
        (void)path, (void)error;
    }
    // The walk of the page and its frames is over; downloads may still run.
    virtual void DOMBuilderDidFinishDOMProcessing(KRHTMLDOMBuilder *, const platform::ErrorPtr &) { }
    virtual void DOMBuilderDidReportError(KRHTMLDOMBuilder *, const platform::ErrorPtr &) { }
};

// Captures the page of a live web view as a saved page folder: writes a new root file from the
// walk's reports, downloads what the page refers to, has linked style sheets rewritten, captures
// each frame into a file of its own, and finally points every reference at its local copy.
// Main thread only.
class KRHTMLDOMBuilder : private KRHTMLDOMIteratorDelegate,
                         private KRWebResourcesDownloaderDelegate,
                         private KRCSSProcessorDelegate,
                         private KRHTMLDOMBuilderDelegate,
                         private platform::WebViewDelegate
{
public:
    // The longest page folder name, in bytes.
    static constexpr int MaximumFolderNameLength = 255;

    // The top builder of a page.
    KRHTMLDOMBuilder(platform::WebView *webView, const QVariantMap &requestHeader);
    // Starts from an iterator made elsewhere (a page without a web view of its own, tests).
    KRHTMLDOMBuilder(std::unique_ptr<KRHTMLDOMIterator> iterator, const QVariantMap &requestHeader);
    // A frame's builder, writing documentFolderPath/documentFileName. documentInfo: "id", "range".
    KRHTMLDOMBuilder(const std::shared_ptr<KRHTMLDOMIterator> &iterator, const QString &documentFolderPath,
        const QString &documentFileName, const QVariantMap &documentInfo, const QVariantMap &requestHeader);
    ~KRHTMLDOMBuilder() override;
    KRHTMLDOMBuilder(const KRHTMLDOMBuilder &) = delete;
    KRHTMLDOMBuilder &operator=(const KRHTMLDOMBuilder &) = delete;

    void startDOMBuilding();
    void stopDOMBuilding();

    const std::shared_ptr<KRHTMLInfo> &HTMLInfo() const { return m_HTMLInfo; }
    const platform::ErrorPtr &processingError() const { return m_processingError; }
    KRHTMLDOMBuilderDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRHTMLDOMBuilderDelegate *delegate) { m_delegate = delegate; }
    const QString &documentFolderPath() const { return m_documentFolderPath; }
    const QString &documentFileName() const { return m_documentFileName; }
    const QVariantMap &documentInfo() const { return m_documentInfo; }
    // The page folder name for a title ("Untitled" when there is none) captured at the time.
    static QString folderNameForTitle(const QString &title, const QDateTime &time);
    // A frame id as it may stand in a file name.
    static QString fileNameComponentForFrameID(const QString &frameID);

private:
    struct Frame
    {
        QString ID;
        KRRange range;
    };

    void append(const QString &text) { m_HTMLData += text; }
    KRRange appendReturningRange(const QString &text);
    void appendAttributes(const QString &tag, const QString &attributes);
    void appendStyle(const QString &styles);
    void recordReference(const KRRange &range, const QString &address = QString());
    void recordStyleReferences(const KRRange &range);
    QString relativePathForFileName(const QString &fileName) const;
    KRWebResourcesDownloader *resourcesDownloader();
    void setUpPageFolder(const QString &title);
    void reportError(const platform::ErrorPtr &error);
    void processNextStyleSheet();
    void takeNextFrame();
    void startFrameBuilder(const Frame &frame, const std::shared_ptr<KRHTMLDOMIterator> &iterator, bool switched);
    void dropDeferredFrame();
    bool checkEnd();
    void save();

    // Iterator reports.
    void DOMIteratorDidStartDocument(
        KRHTMLDOMIterator *, const QString &title, const QString &type, const QUrl &URL, const QUrl &baseURL) override;
    void DOMIteratorDidFinishDocument(KRHTMLDOMIterator *) override;
    void DOMIteratorDidObtainHTMLHead(KRHTMLDOMIterator *, const QString &head) override;
    void DOMIteratorDidFinishStylesIteration(KRHTMLDOMIterator *) override;
    void DOMIteratorDidBeginStylesheetWithMedia(
        KRHTMLDOMIterator *, const QString &media, const QString &href, bool canProcess) override;
    void DOMIteratorDidEndStyleSheet(KRHTMLDOMIterator *) override;
    void DOMIteratorDidObtainStyleRule(KRHTMLDOMIterator *, const QString &rule) override;
    void DOMIteratorDidBeginContainerElement(
        KRHTMLDOMIterator *, const QString &tag, const QString &attributes, const QString &styles) override;
    void DOMIteratorDidEndContainerElement(KRHTMLDOMIterator *, const QString &tag) override;
    void DOMIteratorDidObtainSingleElement(KRHTMLDOMIterator *, const QString &tag, const QString &attributes,
        const QString &styles, const QString &text) override;
    void DOMIteratorDidReportError(KRHTMLDOMIterator *, const platform::ErrorPtr &error) override;

    // Downloads.
    void resourcesDownloaderDidLoadResourceWithURL(
        KRWebResourcesDownloader *, const QUrl &, const QVariantMap &info, const QString &path) override;
    void resourcesDownloaderDidFailLoadResourceWithURL(KRWebResourcesDownloader *, const QUrl &) override;
    void resourcesDownloaderDidFinishLoading(KRWebResourcesDownloader *) override;

    // Style sheets.
    void CSSProcessorDidFinish(KRCSSProcessor *) override;
    void CSSProcessorDidFailWithError(KRCSSProcessor *, const platform::ErrorPtr &) override;

    // Frame builders.
    void DOMBuilderDidFinishDocument(KRHTMLDOMBuilder *, const QString &path, const platform::ErrorPtr &error) override;
    void DOMBuilderDidFinishDOMProcessing(KRHTMLDOMBuilder *, const platform::ErrorPtr &) override;
    void DOMBuilderDidReportError(KRHTMLDOMBuilder *, const platform::ErrorPtr &error) override;

    // The separate web view of a frame the walk cannot enter.
    void webViewDidFinishLoad(platform::WebView *) override;
    void webViewDidFailLoadWithError(platform::WebView *, const platform::ErrorPtr &) override;

    std::shared_ptr<KRHTMLDOMIterator> m_DOMIterator;
    QString m_documentFolderPath;
    QString m_documentFileName;
    QString m_resourcesFolderName;
    QVariantMap m_documentInfo;
    QVariantMap m_requestHeader;
    QString m_HTMLData;
    QUrl m_documentBaseURL;
    bool m_allowsFileURLs = false;
    // Frames of a remote page never take local files, whatever their own address.
    bool m_fileURLsPermitted = true;
    std::shared_ptr<KRHTMLInfo> m_HTMLInfo;
    bool m_documentExtractionPending = false;
    bool m_documentSaved = false;
    platform::ErrorPtr m_processingError;
    QHash<QUrl, QList<KRRange>> m_referencesTable;
    // A null string marks a failed download.
    QHash<QUrl, QString> m_resourceDownloaderCache;
    // By (location, length).
    QMap<QPair<quint64, quint64>, QString> m_rangesReplacementTable;
    std::unique_ptr<KRWebResourcesDownloader> m_resourcesDownloader;
    QList<QUrl> m_CSSURLs;
    std::unique_ptr<KRCSSProcessor> m_CSSProcessor;
    bool m_linkedCSS = false;
    bool m_styleSheetWritten = false;
    // In the order met.
    QList<Frame> m_frameSourcesRanges;
    std::vector<std::unique_ptr<KRHTMLDOMBuilder>> m_frameBuilders;
    // Frames whose builder switched the shared iterator, by builder.
    QList<KRHTMLDOMBuilder *> m_switchedFrameBuilders;
    std::optional<Frame> m_deferredFrameInfo;
    std::unique_ptr<platform::WebView> m_frameWebView;
    std::optional<Frame> m_currentFrame;
    // Finished frame builders, released once their report has returned.
    std::vector<std::unique_ptr<KRHTMLDOMBuilder>> m_finishedFrameBuilders;
    KRHTMLDOMBuilderDelegate *m_delegate = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
