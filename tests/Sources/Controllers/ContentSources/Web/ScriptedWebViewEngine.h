/*
 * Plays both neighbours of a web view for the tests: the page engine below it and the delegate
 * above it. What the view asks of the engine is noted in ScriptedWebViewEngine as short text
 * lines, and the test sends page events up through client(). WebViewCallRecorder notes in the same
 * way what the view tells its delegate. ScriptedWebView joins a scripted engine to a
 * KRUIKitWebView for tests that need no controller.
 */
#pragma once

#include "Sources/Controllers/ContentSources/Web/KRUIKitWebView.h"
#include "Sources/Controllers/ContentSources/Web/KRWebViewEngine.h"

#include "foundation/KRFile.h"

#include <QtCore/QStringList>

#include <memory>

// A page engine the test plays: it records what it is asked and answers with what the test sets;
// the test makes its calls to the view through client().
class ScriptedWebViewEngine : public KRWebViewEngine
{
public:
    // The fully encoded form keeps the escapes visible, so a test can tell %20 from a space; the
    // default form of toString() would show the space.
    void loadRequest(const QUrl &URL) override { calls << QStringLiteral("load ") + URL.toString(QUrl::FullyEncoded); }
    void loadHTMLString(const QString &, const QUrl &) override { calls << QStringLiteral("html"); }
    void loadData(const QByteArray &, const QString &, const QString &, const QUrl &) override
    {
        calls << QStringLiteral("data");
    }
    void stopLoading() override { calls << QStringLiteral("stop"); }
    void reload() override { calls << QStringLiteral("reload"); }
    void goBack() override { calls << QStringLiteral("back"); }
    void goForward() override { calls << QStringLiteral("forward"); }
    // Questions are answered but not recorded, so calls holds just the commands.
    bool canGoBack() const override { return back; }
    bool canGoForward() const override { return forward; }
    QUrl requestURL() const override { return request; }
    QString locationHref() const override { return location; }
    QString title() const override { return pageTitle; }
    // Answers before the call returns, with an empty type if the test has set none.
    void documentContentType(std::function<void(const QString &)> done) override { done(shownType); }
    void downloadShownDocument() override { calls << QStringLiteral("download shown"); }

    QStringList calls;
    QUrl request;
    QString location;
    QString pageTitle;
    // The MIME type of the document the page shows.
    QString shownType;
    bool back = false;
    bool forward = false;
};

// A view over a scripted engine, with the engine at hand.
struct ScriptedWebView
{
    ScriptedWebView()
    {
        auto made = std::make_unique<ScriptedWebViewEngine>();
        engine = made.get();
        // A lambda that holds a unique_ptr cannot be copied, which std::function requires, so the
        // engine travels inside a shared pointer. The factory can give it out once; a second call
        // would return null.
        auto handOver = std::make_shared<std::unique_ptr<ScriptedWebViewEngine>>(std::move(made));
        view = std::make_unique<KRUIKitWebView>(
            QRectF(0, 0, 320, 400), [handOver] { return std::unique_ptr<KRWebViewEngine>(std::move(*handOver)); });
        // Asks for the inner view at once, so that the engine is in place before the test uses
        // client().
        view->internalWebView();
    }
    KRWebViewEngineClient *client() const { return engine->client(); }

    // Points to the engine that was handed to the view, so it must not be used after the view is
    // gone.
    ScriptedWebViewEngine *engine = nullptr;
    std::unique_ptr<KRUIKitWebView> view;
};

// Records what a web view tells, one line a call.
class WebViewCallRecorder : public KRWebViewDelegate
{
public:
    void webViewDidStartLoad(KRWebView *) override { calls << QStringLiteral("start"); }
    void webViewDidFinishLoad(KRWebView *) override { calls << QStringLiteral("finish"); }
    std::optional<bool> webViewShouldStartLoadWithRequest(
        KRWebView *, const QUrl &URL, platform::WebViewNavigationType) override
    {
        // Without a decision the delegate leaves the choice to the view, and the question is not
        // recorded.
        if (!decision)
            return std::nullopt;
        calls << QStringLiteral("should ") + URL.toString();
        return decision;
    }
    bool respondsToDidGetResponseForDocument() const override { return takesDocuments; }
    void webViewDidGetResponseForDocument(KRWebView *, const platform::HTTPURLResponsePtr &response) override
    {
        calls << QStringLiteral("document ") + response->URL().toString();
        document = response;
    }
    // Keeps the file and passes on to the form without one, so both leave the same "document"
    // line; documentFile tells them apart.
    void webViewDidGetResponseForDocument(
        KRWebView *view, const platform::HTTPURLResponsePtr &response, const std::shared_ptr<KRFile> &file) override
    {
        documentFile = file;
        webViewDidGetResponseForDocument(view, response);
    }
    void webViewDidFailLoadWithError(KRWebView *, const platform::ErrorPtr &error) override
    {
        // An error 102 of WebKitErrorDomain is noted as "fail WebKitErrorDomain 102". The error
        // must not be null.
        calls << QStringLiteral("fail %1 %2").arg(error->domain()).arg(error->code());
    }

    QStringList calls;
    std::optional<bool> decision;
    // Set to false, it makes this a delegate that does not take documents.
    bool takesDocuments = true;
    platform::HTTPURLResponsePtr document;
    std::shared_ptr<KRFile> documentFile;
};
