/*
 * Describes a saved page folder and a live web view as document infos. For a saved page, paths are
 * built by joining the folder's path with the stored file names, and loading checks the resulting
 * root file before the view is asked to show it. For a live view, the title is looked up through a
 * chain of fallbacks.
 */
#include "documents/SavedPages/KRHTMLInfo.h"

#include "documents/Types/KRUTIGroup.h"
#include "platform/web/WebView.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {
// The saved and live web page infos' start-up registration.
const bool pageTypesRegistered = [] {
    KRUTIGroup::registerPrintableUTI(&KRUTI::directoryHTMLUTI);
    KRUTIGroup::registerPrintableUTI(&KRUTI::UIWebViewUTI);
    return true;
}();
} // namespace

// The map is made at once so that every copy shares it.
KRHTMLInfo::KRHTMLInfo()
    : m_resourceMap(std::make_shared<KRResourceMap>())
{
    setUTI(KRUTI::directoryHTMLUTI());
}

std::shared_ptr<KRResourceMap> KRHTMLInfo::resourceMap()
{
    // The constructor already makes a map, so this applies after setResourceMap was given null. A
    // map made here is not shared with copies taken earlier.
    if (!m_resourceMap)
        m_resourceMap = std::make_shared<KRResourceMap>();
    return m_resourceMap;
}

QString KRHTMLInfo::rootFilePath() const
{
    const std::shared_ptr<KRFile> folder = file();
    return folder && !folder->path().isEmpty() ? QDir(folder->path()).filePath(m_rootFileName) : QString();
}

QString KRHTMLInfo::resourcesFolderPath() const
{
    const std::shared_ptr<KRFile> folder = file();
    return folder && !folder->path().isEmpty() ? QDir(folder->path()).filePath(m_resourcesFolderName) : QString();
}

bool KRHTMLInfo::loadToWebView(platform::WebView *webView, platform::ErrorPtr *error)
{
    const QString root = rootFilePath();
    if (!webView || !isValid() || root.isEmpty() || !QFileInfo(root).isFile()) {
        platform::setError(error, std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0));
        return false;
    }
    const QUrl address = QUrl::fromLocalFile(root);
    // Paths alone are compared, so a view that went to a fragment of the same file is not
    // reloaded.
    if (webView->request().path() != address.path())
        webView->loadRequest(address);
    return true;
}

KRWebViewInfo::KRWebViewInfo()
{
    setUTI(KRUTI::UIWebViewUTI());
}

QString KRWebViewInfo::title() const
{
    // The qualified call reaches the base title; an unqualified one would recurse.
    const QString own = KRDocumentInfo::title();
    if (!own.isEmpty())
        return own;
    // Once a content document is set its title is final, even when empty.
    if (m_contentDocumentInfo)
        return m_contentDocumentInfo->title();
    const auto *view = qobject_cast<const platform::WebView *>(m_webView.data());
    return view ? view->title() : QString();
}
