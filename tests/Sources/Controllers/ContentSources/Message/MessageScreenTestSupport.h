#pragma once

#include "Sources/Controllers/ContentSources/Message/KRMessageAttachment.h"
#include "Sources/Controllers/ContentSources/Message/KRMessageDescriptionView.h"
#include "Sources/Controllers/ContentSources/Message/KRMessageViewController.h"

#include "tests/Sources/ui/UIFixture.h"

#include <QtCore/QStringList>

// A body view whose content size the test sets; it records what it is asked to load and tells
// its delegate of a finished load when the test says so.
class StubBodyWebView : public KRWebView
{
    Q_OBJECT

public:
    void loadRequest(const QUrl &URL) override
    {
        calls << QStringLiteral("load ") + URL.toString();
        m_request = URL;
    }
    void loadHTMLString(const QString &, const QUrl &baseURL) override
    {
        calls << QStringLiteral("html");
        m_request = baseURL;
    }
    void stopLoading() override { calls << QStringLiteral("stop"); }
    QUrl request() const override { return m_request; }
    QSizeF contentSize() const override { return m_contentSize; }

    void setContentHeight(qreal height)
    {
        m_contentSize = QSizeF(frame().width(), height);
        emit contentSizeChanged();
    }
    void finishLoad()
    {
        if (delegate())
            delegate()->webViewDidFinishLoad(this);
    }
    // What the screen answers about a navigation to the URL.
    std::optional<bool> ask(
        const QUrl &URL, platform::WebViewNavigationType type = platform::WebViewNavigationType::LinkClicked)
    {
        return delegate() ? delegate()->webViewShouldStartLoadWithRequest(this, URL, type) : std::nullopt;
    }

    QStringList calls;

private:
    QUrl m_request;
    QSizeF m_contentSize;
};

// A header of a fixed height.
class FixedHeightDescriptionView : public KRMessageDescriptionView
{
    Q_OBJECT

public:
    QSizeF sizeThatFits(const QSizeF &size) const override { return QSizeF(size.width(), 60); }
    void pressPrintButton() { printButtonPressed(); }
};

// A message screen over the stub body with the rows and loading state the test sets; it records
// the hooks the base calls.
class TestMessageViewController : public KRMessageViewController
{
    Q_OBJECT

public:
    bool isBodyLoaded() const override { return bodyLoaded; }
    KRMessageDescriptionView *descriptionView() override
    {
        if (!m_header) {
            m_header = new FixedHeightDescriptionView();
            m_header->setDelegate(this);
        }
        return m_header;
    }
    KRMessageAttachmentList attachments() override { return rows; }
    void displayContent() override { calls << QStringLiteral("display"); }
    void didDisplayContent() override { calls << QStringLiteral("didDisplay"); }
    void printContent() override { calls << QStringLiteral("printContent"); }
    void printAll() override { calls << QStringLiteral("printAll"); }
    void downloadContent() override
    {
        calls << QStringLiteral("download");
        KRMessageViewController::downloadContent();
    }

    StubBodyWebView *body() const { return static_cast<StubBodyWebView *>(webView()); }
    FixedHeightDescriptionView *header() const { return m_header; }
    bool bodyLoaded = true;
    KRMessageAttachmentList rows;
    QStringList calls;

protected:
    KRWebView *createWebView() override { return new StubBodyWebView(); }

private:
    FixedHeightDescriptionView *m_header = nullptr;
};

inline KRMessageAttachmentPtr messageRow(const QString &name, bool selected = false, bool body = false)
{
    auto row = std::make_shared<KRMessageAttachment>();
    row->setFileName(name);
    row->setSize(2048);
    row->setSelected(selected);
    row->setMessageBody(body);
    return row;
}
