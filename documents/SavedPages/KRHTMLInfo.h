/*
 * Two document infos for web pages, one stored on disk as a folder and one shown in a web view.
 * The saved page keeps file names relative to its folder and turns them into full paths on
 * request, so the folder must be set before a path or a load can succeed. The live page is tied to
 * its view, and its validity ends when the view is destroyed. Both are duplicated through
 * makeCopy, which uses the protected memberwise copy constructor.
 */
#pragma once

#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/SavedPages/KRResourceInfo.h"

#include <QtCore/QPointer>

// A saved web page: its file is the page folder.
class KRHTMLInfo : public KRFileDocumentInfo
{
public:
    KRHTMLInfo();

    const QUrl &originalURL() const { return m_originalURL; }
    void setOriginalURL(const QUrl &URL) { m_originalURL = URL; }
    const QString &rootFileName() const { return m_rootFileName; }
    // A name within the page folder, not a full path; rootFilePath joins the two.
    void setRootFileName(const QString &name) { m_rootFileName = name; }
    const QString &resourcesFolderName() const { return m_resourcesFolderName; }
    void setResourcesFolderName(const QString &name) { m_resourcesFolderName = name; }
    const QString &charset() const { return m_charset; }
    void setCharset(const QString &charset) { m_charset = charset; }
    // Made empty on first read; copies share it.
    std::shared_ptr<KRResourceMap> resourceMap();
    // Replaces the map of this object alone; copies made before keep the former one.
    void setResourceMap(const std::shared_ptr<KRResourceMap> &map) { m_resourceMap = map; }
    bool canBeConvertedToMHTML() const { return m_canBeConvertedToMHTML; }
    void setCanBeConvertedToMHTML(bool can) { m_canBeConvertedToMHTML = can; }
    bool canBeConvertedToHTMLWithEmbeddedImages() const override { return m_canBeConvertedToHTMLWithEmbeddedImages; }
    void setCanBeConvertedToHTMLWithEmbeddedImages(bool can) { m_canBeConvertedToHTMLWithEmbeddedImages = can; }

    // Empty when there is no file or its path is empty. The root file itself is not looked for
    // here; loadToWebView does that.
    QString rootFilePath() const;
    // Loads the root file by its address, unless the view already shows it.
    bool loadToWebView(platform::WebView *webView, platform::ErrorPtr *error = nullptr) override;
    QString resourcesFolderPath() const;

protected:
    // Protected, so outside code copies through makeCopy and keeps the dynamic type.
    KRHTMLInfo(const KRHTMLInfo &) = default;
    KRDocumentInfoPtr makeCopy() const override { return KRDocumentInfoPtr(new KRHTMLInfo(*this)); }

private:
    QUrl m_originalURL;
    QString m_rootFileName;
    QString m_resourcesFolderName;
    QString m_charset;
    // The memberwise copy duplicates the pointer, not the map, so a resource added through one
    // copy is seen by the others.
    std::shared_ptr<KRResourceMap> m_resourceMap;
    bool m_canBeConvertedToMHTML = true;
    bool m_canBeConvertedToHTMLWithEmbeddedImages = true;
};

// A live web view. The view belongs to the web layer; this holds it without owning it.
class KRWebViewInfo : public KRDocumentInfo
{
public:
    KRWebViewInfo();

    QObject *webView() const { return m_webView.data(); }
    void setWebView(QObject *webView) { m_webView = webView; }
    // The variant carries a bare pointer, which is not cleared when the view dies the way
    // m_webView is, so it should not be kept.
    QVariant documentData() const override { return QVariant::fromValue(m_webView.data()); }
    bool isValid() const override { return !m_webView.isNull(); }
    bool isMemoryDocumentInfo() const override { return true; }
    const QVariantMap &headers() const { return m_headers; }
    void setHeaders(const QVariantMap &headers) { m_headers = headers; }
    const KRDocumentInfoPtr &contentDocumentInfo() const { return m_contentDocumentInfo; }
    void setContentDocumentInfo(const KRDocumentInfoPtr &info) { m_contentDocumentInfo = info; }
    bool canBeConvertedToMHTML() const { return m_canBeConvertedToMHTML; }
    void setCanBeConvertedToMHTML(bool can) { m_canBeConvertedToMHTML = can; }
    bool canBeConvertedToHTMLWithEmbeddedImages() const override { return m_canBeConvertedToHTMLWithEmbeddedImages; }
    void setCanBeConvertedToHTMLWithEmbeddedImages(bool can) { m_canBeConvertedToHTMLWithEmbeddedImages = can; }
    // Its own title, else the content document's, else the title of the page the web view shows.
    QString title() const override;

protected:
    KRWebViewInfo(const KRWebViewInfo &) = default;
    KRDocumentInfoPtr makeCopy() const override { return KRDocumentInfoPtr(new KRWebViewInfo(*this)); }

private:
    // Becomes null by itself when the view is destroyed, which turns isValid to false. Typed as
    // QObject, so title() has to cast it before asking for the page title.
    QPointer<QObject> m_webView;
    QVariantMap m_headers;
    KRDocumentInfoPtr m_contentDocumentInfo;
    bool m_canBeConvertedToMHTML = true;
    bool m_canBeConvertedToHTMLWithEmbeddedImages = true;
};
