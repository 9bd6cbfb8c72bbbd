#pragma once

#include "KREmailMessageRepresentation.h"

#include "documents/SavedPages/KRHTMLInfo.h"
#include "foundation/KRFile.h"

// A representation kept in a file of the private temporary folder, removed with it.
class KREmailMessageRepresentationBase : public KREmailMessageRepresentation
{
public:
    explicit KREmailMessageRepresentationBase(const std::shared_ptr<KRFile> &file);

    // The message is not owned: it owns its representations.
    KREmailMessageBase *emailMessage() const { return m_emailMessage; }
    void setEmailMessage(KREmailMessageBase *message) { m_emailMessage = message; }
    const std::shared_ptr<KRFile> &file() const { return m_file; }
    virtual QString MIMEType() const { return {}; }

    // Drops the file (which removes it) and the message.
    void invalidate() override;
    void loadToWebView(platform::WebView *webView) override;

private:
    KREmailMessageBase *m_emailMessage = nullptr;
    std::shared_ptr<KRFile> m_file;
};
using KREmailMessageRepresentationBasePtr = std::shared_ptr<KREmailMessageRepresentationBase>;

// A folder with "index.html" and a "resources" folder of the message's images.
class KREmailMessageHTMLRepresentation : public KREmailMessageRepresentationBase
{
public:
    using KREmailMessageRepresentationBase::KREmailMessageRepresentationBase;
    QString MIMEType() const override { return QStringLiteral("text/html"); }
    // Made on first use; its file is the representation's folder.
    const std::shared_ptr<KRHTMLInfo> &HTMLInfo();
    void invalidate() override;
    void loadToWebView(platform::WebView *webView) override;

private:
    std::shared_ptr<KRHTMLInfo> m_HTMLInfo;
};

// One UTF-8 text file.
class KREmailMessageTXTRepresentation : public KREmailMessageRepresentationBase
{
public:
    using KREmailMessageRepresentationBase::KREmailMessageRepresentationBase;
    QString MIMEType() const override { return QStringLiteral("text/plain"); }
    void loadToWebView(platform::WebView *webView) override;
};
