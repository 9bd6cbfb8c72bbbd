/*
 * Holds the file made for a message and shows it in a web view, as a plain address, an HTML page
 * or a text. Invalidating lets go of the file and the message, after which loading through the
 * base or text class does nothing.
 */
#include "KREmailMessageRepresentationBase.h"

#include "platform/web/WebView.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

KREmailMessageRepresentationBase::KREmailMessageRepresentationBase(const std::shared_ptr<KRFile> &file)
    : m_file(file)
{ }

void KREmailMessageRepresentationBase::invalidate()
{
    m_file.reset();
    m_emailMessage = nullptr;
}

void KREmailMessageRepresentationBase::loadToWebView(platform::WebView *webView)
{
    if (webView && m_file)
        webView->loadRequest(m_file->URL());
}

const std::shared_ptr<KRHTMLInfo> &KREmailMessageHTMLRepresentation::HTMLInfo()
{
    // Made on first call and kept, so what the builder sets is what loading reads later.
    if (!m_HTMLInfo)
        m_HTMLInfo = std::make_shared<KRHTMLInfo>();
    return m_HTMLInfo;
}

void KREmailMessageHTMLRepresentation::invalidate()
{
    // The info shares the file, so it has to let go too; otherwise the file object would outlive
    // the representation's own release.
    if (m_HTMLInfo)
        m_HTMLInfo->setFile(nullptr);
    KREmailMessageRepresentationBase::invalidate();
}

void KREmailMessageHTMLRepresentation::loadToWebView(platform::WebView *webView)
{
    const QString root = HTMLInfo()->rootFilePath();
    QFile file(root);
    if (!webView || root.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    // The root file's address as base, so the resources' local paths resolve.
    webView->loadData(file.readAll(), QStringLiteral("text/html"), QStringLiteral("utf-8"), QUrl::fromLocalFile(root));
}

void KREmailMessageTXTRepresentation::loadToWebView(platform::WebView *webView)
{
    if (!webView || !file())
        return;
    QFile text(file()->path());
    // The text is read here and passed with its charset, as a bare file doesn't name one. It needs
    // no base address, having no links to resolve.
    if (text.open(QIODevice::ReadOnly))
        webView->loadData(text.readAll(), QStringLiteral("text/plain"), QStringLiteral("utf-8"), QUrl());
}
