#include "Sources/Controllers/ContentSources/Web/KRURLRequestManager.h"
#include "Sources/Controllers/ContentSources/Web/KRHTMLDocumentContent.h"
#include "Sources/Controllers/ContentSources/Web/KRImageDocumentContent.h"
#include "Sources/Controllers/ContentSources/Web/KRPDFDocumentContent.h"

#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"

#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestSupport.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <string_view>

#include <gtest/gtest.h>

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;

namespace {

struct RequestManagerRecorder : KRURLRequestManagerDelegate
{
    QStringList calls;
    int setUps = 0;
    int finishes = 0;
    KRWebContentPtr content;
    platform::ErrorPtr error;
    QUrl finishedURL;

    void requestManagerDidSetUp(KRURLRequestManager *) override { ++setUps; }
    void requestManagerDidStartLoadingURL(KRURLRequestManager *, const QUrl &url) override
    {
        calls << "start " + url.path();
    }
    void requestManagerDidObtainTitle(KRURLRequestManager *, const QString &title, const QUrl &) override
    {
        if (!calls.contains("title " + title))
            calls << "title " + title;
    }
    void requestManagerDidChangeProgress(KRURLRequestManager *, float progress, const QUrl &) override
    {
        calls << QStringLiteral("progress %1").arg(double(progress));
    }
    void requestManagerDidFinishLoadingURL(KRURLRequestManager *, const QUrl &url, const KRWebContentPtr &finished,
        const platform::ErrorPtr &failure) override
    {
        ++finishes;
        finishedURL = url;
        content = finished;
        error = failure;
        calls << "finish " + url.path();
    }
};

struct ReadyRequestManager
{
    KRURLRequestManager manager;
    RequestManagerRecorder recorder;
    ReadyRequestManager()
    {
        manager.setDelegate(&recorder);
        manager.setUpWithWebView(nullptr);
    }
    bool load(const QUrl &url)
    {
        manager.scheduleRequest(platform::URLRequest(url));
        return testsupport::waitUntil([this] { return recorder.finishes > 0; });
    }
};

} // namespace

TEST(KRURLRequestManagerTest, ReadyOnlyAfterSetUp)
{
    KRURLRequestManager manager;
    RequestManagerRecorder recorder;
    manager.setDelegate(&recorder);
    EXPECT_FALSE(manager.isReady());
    EXPECT_TRUE(manager.scheduleRequest(platform::URLRequest(QUrl("http://127.0.0.1:1/x"))).isEmpty());
    EXPECT_FALSE(manager.isLoading());
    manager.setUpWithWebView(nullptr);
    manager.setUpWithWebView(nullptr);
    EXPECT_TRUE(manager.isReady());
    EXPECT_TRUE(manager.requestHeader().isEmpty());
    EXPECT_EQ(recorder.setUps, 1);
}

TEST(KRURLRequestManagerTest, DownloadsReportProgressTitleAndContent)
{
    LocalHttpServer server;
    const QByteArray pdf = "%PDF-1.4\n" + QByteArray(3000, 'x') + "\n%%EOF\n";
    server.route("/doc.pdf", [pdf](const HttpRequest &) { return LocalHttpServer::text(200, pdf, "application/pdf"); });
    const QByteArray page = "<html><head><title> News </title></head><body>" + QByteArray(2000, 'p') + "</body></html>";
    const QByteArray packed = testsupport::gzipped(page);
    server.route("/page", [packed](const HttpRequest &) {
        auto response = LocalHttpServer::text(200, packed, "text/html; charset=utf-8");
        response.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
        return response;
    });

    {
        ReadyRequestManager pdfLoad;
        platform::URLRequest request(server.url("/doc.pdf"));
        request.setValue("http://referring.test/", "Referer");
        EXPECT_EQ(pdfLoad.manager.scheduleRequest(request), server.url("/doc.pdf"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return pdfLoad.recorder.finishes > 0; }));
        const QStringList calls = pdfLoad.recorder.calls;
        ASSERT_GE(calls.size(), 4);
        EXPECT_EQ(calls.first(), "start /doc.pdf");
        EXPECT_EQ(calls.at(1), "progress 0");
        EXPECT_EQ(calls.at(calls.size() - 2), "progress 1");
        EXPECT_EQ(calls.last(), "finish /doc.pdf");
        EXPECT_FALSE(pdfLoad.recorder.error);
        ASSERT_TRUE(pdfLoad.recorder.content && pdfLoad.recorder.content->preparedDocumentFile());
        EXPECT_EQ(pdfLoad.recorder.content->MIMEType(), "application/pdf");
        EXPECT_EQ(testsupport::readFile(pdfLoad.recorder.content->preparedDocumentFile()->path()), pdf);
        EXPECT_EQ(pdfLoad.manager.currentContent(), pdfLoad.recorder.content);
        EXPECT_EQ(server.requests().last().header("Referer"), "http://referring.test/");
    }

    // The compressed page arrives unpacked and without a length: no progress, still complete.
    ReadyRequestManager pageLoad;
    ASSERT_TRUE(pageLoad.load(server.url("/page")));
    EXPECT_EQ(pageLoad.recorder.calls, QStringList({ "start /page", "title News", "finish /page" }));
    ASSERT_TRUE(pageLoad.recorder.content);
    EXPECT_EQ(pageLoad.recorder.content->receivedDataLength(), page.size());
    EXPECT_FALSE(pageLoad.recorder.content->preparedDocumentFile());
}

TEST(KRURLRequestManagerTest, ServedTypesChooseTheContent)
{
    LocalHttpServer server;
    const struct
    {
        const char *path;
        QByteArray type;
        QByteArray body;
        const char *kind;
        const char *title;
    } cases[] = {
        { "/page", "text/html", "<HTML><TITLE> News </TITLE></HTML>", "html", "News" },
        { "/late", "text/html", QByteArray(4090, ' ') + "<title>News</title>", "html", "" },
        { "/odd", "text/html; charset=x-no-such-charset", "<title>\xC3\xA9t\xC3\xA9</title>", "html",
            "\xC3\xA9t\xC3\xA9" },
        { "/saved.webarchive", "application/x-webarchive", "<title>Inside</title>", "html", "saved.webarchive" },
        { "/p.png", "image/png", "png bytes", "image", "p.png" },
        { "/doc", "APPLICATION/PDF", "%PDF-1.4", "pdf", "doc.pdf" },
        { "/f.pdf", "application/octet-stream", "%PDF-1.4", "pdf", "f.pdf" },
        { "/f.txt", "application/octet-stream", "text", "generic", "f.txt" },
        { "/n.txt", "text/plain", "text", "generic", "n.txt" },
        { "/empty.pdf", "application/pdf", "", "pdf", "empty.pdf" },
    };
    for (const auto &c : cases) {
        const QByteArray type = c.type;
        const QByteArray bytes = c.body;
        server.route(c.path, [type, bytes](const HttpRequest &) { return LocalHttpServer::text(200, bytes, type); });
    }
    for (const auto &c : cases) {
        ReadyRequestManager load;
        ASSERT_TRUE(load.load(server.url(c.path))) << c.path;
        const KRWebContentPtr content = load.recorder.content;
        ASSERT_TRUE(content) << c.path;
        EXPECT_FALSE(load.recorder.error) << c.path;
        const char *kind = dynamic_cast<KRHTMLDocumentContent *>(content.get()) ? "html"
            : dynamic_cast<KRPDFDocumentContent *>(content.get())               ? "pdf"
            : dynamic_cast<KRImageDocumentContent *>(content.get())             ? "image"
                                                                                : "generic";
        EXPECT_STREQ(kind, c.kind) << c.path;
        EXPECT_EQ(content->title(), QString::fromUtf8(c.title)) << c.path;
        EXPECT_EQ(content->receivedDataLength(), c.body.size()) << c.path;
        if (std::string_view(c.kind) != "html") {
            // The body, even an empty one, is in the prepared file.
            ASSERT_TRUE(content->preparedDocumentFile()) << c.path;
            EXPECT_TRUE(QFileInfo(content->preparedDocumentFile()->path()).isFile()) << c.path;
            EXPECT_EQ(testsupport::readFile(content->preparedDocumentFile()->path()), c.body) << c.path;
        }
    }
}

TEST(KRURLRequestManagerTest, NewRequestAndCancelSilenceTheRunningOne)
{
    LocalHttpServer server;
    server.setHoldResponses(true);
    server.route(
        "/first.pdf", [](const HttpRequest &) { return LocalHttpServer::text(200, "first", "application/pdf"); });
    server.route(
        "/second.pdf", [](const HttpRequest &) { return LocalHttpServer::text(200, "second", "application/pdf"); });
    server.route(
        "/third.pdf", [](const HttpRequest &) { return LocalHttpServer::text(200, "third", "application/pdf"); });

    ReadyRequestManager loads;
    loads.manager.scheduleRequest(platform::URLRequest(server.url("/first.pdf")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    loads.manager.scheduleRequest(platform::URLRequest(server.url("/second.pdf")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requestCount() == 2; }));
    server.releaseAll();
    ASSERT_TRUE(testsupport::waitUntil([&] { return loads.recorder.finishes > 0; }));
    EXPECT_EQ(loads.recorder.finishedURL.path(), "/second.pdf");

    // Cancelled: nothing is heard of it, even once its answer comes; the next one is heard.
    loads.recorder.calls.clear();
    loads.recorder.finishes = 0;
    loads.manager.scheduleRequest(platform::URLRequest(server.url("/first.pdf")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    loads.manager.cancelCurrentRequest();
    EXPECT_FALSE(loads.manager.isLoading());
    server.releaseAll();
    server.setHoldResponses(false);
    ASSERT_TRUE(loads.load(server.url("/third.pdf")));
    EXPECT_EQ(loads.recorder.calls.filter("first").size(), 0) << loads.recorder.calls.join(", ").toStdString();
    EXPECT_EQ(loads.recorder.finishes, 1);
}

TEST(KRURLRequestManagerTest, FailuresAndErrorStatusesCompleteWithoutContent)
{
    // Deliberate: an error status fails the download, so an error page is never printed as the document.
    LocalHttpServer server;
    server.route("/missing.pdf",
        [](const HttpRequest &) { return LocalHttpServer::text(404, "<html>Not found</html>", "text/html"); });
    server.route(
        "/broken.pdf", [](const HttpRequest &) { return LocalHttpServer::text(500, "oops", "application/pdf"); });

    const struct
    {
        QUrl url;
        qint64 code;
    } cases[] = {
        { server.url("/missing.pdf"), 404 },
        { server.url("/broken.pdf"), 500 },
        { QUrl("http://127.0.0.1:1/refused.pdf"), platform::URLError::CannotConnectToHost },
    };
    for (const auto &c : cases) {
        ReadyRequestManager load;
        ASSERT_TRUE(load.load(c.url)) << c.url.toString().toStdString();
        ASSERT_TRUE(load.recorder.error) << c.url.toString().toStdString();
        EXPECT_EQ(load.recorder.error->domain(), platform::Error::URLDomain);
        EXPECT_EQ(load.recorder.error->code(), c.code);
        EXPECT_FALSE(load.recorder.content);
        EXPECT_TRUE(load.recorder.finishedURL.isEmpty());
        EXPECT_EQ(load.recorder.finishes, 1);
        EXPECT_FALSE(load.recorder.calls.contains("start " + c.url.path()));
    }
}

TEST(KRURLRequestManagerTest, MarkerWordIsRemovedFromAddresses)
{
    auto &defaults = platform::UserDefaults::standard();
    const QString marker = "Marker0123456789abcdefghi";
    ASSERT_EQ(marker.size(), 25);
    defaults.setObject(marker, KRURLRequestManager::MarkerWordKey);
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        { "http://h/doc.pdf?" + marker, "http://h/doc.pdf" },
        { "http://h/doc.pdf?a=1&" + marker, "http://h/doc.pdf?a=1" },
        { "http://h/a/" + marker + "/b?" + marker, "http://h/a/b" },
        { "http://h/doc.pdf?a=1", "http://h/doc.pdf?a=1" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(KRURLRequestManager::adjustedURLForURL(QUrl(c.in)).toString(), c.out) << c.in.toStdString();

    LocalHttpServer server;
    server.route("/doc.pdf", [](const HttpRequest &) { return LocalHttpServer::text(200, "pdf", "application/pdf"); });
    ReadyRequestManager load;
    ASSERT_TRUE(load.load(server.url("/doc.pdf?" + marker)));
    EXPECT_EQ(server.requests().last().target, "/doc.pdf");
    EXPECT_EQ(load.recorder.finishedURL, server.url("/doc.pdf"));

    defaults.removeObjectForKey(KRURLRequestManager::MarkerWordKey);
    EXPECT_EQ(KRURLRequestManager::adjustedURLForURL(QUrl("http://h/doc.pdf?" + marker)).toString(),
        "http://h/doc.pdf?" + marker);
}

TEST(KRURLRequestManagerTest, ReadyHostsCompleteAtTheResponseAndTabletsFollowRefreshPages)
{
    auto &defaults = platform::UserDefaults::standard();
    defaults.setObject(QVariantList { "/portal-mail/", "/portal-maps/" }, KRHTMLDocumentContent::ReadyLoadHostsKey);
    defaults.setObject("/portal-search/", KRHTMLDocumentContent::RefreshSearchDomainKey);

    LocalHttpServer server;
    server.route("/portal-mail/inbox", [](const HttpRequest &) {
        return LocalHttpServer::text(200, "<title>Inbox</title>" + QByteArray(50000, ' '), "text/html");
    });
    const QByteArray refresh = "<html><head><META HTTP-EQUIV=\"Refresh\" CONTENT=\"0;URL='"
        + server.url("/result.pdf").toEncoded() + "'\"></head></html>";
    server.route("/portal-search/q",
        [refresh](const HttpRequest &) { return LocalHttpServer::text(200, refresh, "text/html"); });
    server.route("/result.pdf",
        [](const HttpRequest &) { return LocalHttpServer::text(200, "%PDF-result", "application/pdf"); });

    ReadyRequestManager mail;
    ASSERT_TRUE(mail.load(server.url("/portal-mail/inbox")));
    EXPECT_EQ(mail.recorder.calls, QStringList({ "finish /portal-mail/inbox" }));
    ASSERT_TRUE(mail.recorder.content);
    EXPECT_EQ(mail.recorder.content->receivedDataLength(), 0);
    EXPECT_FALSE(mail.recorder.error);

    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    ReadyRequestManager tablet;
    const bool tabletDone = tablet.load(server.url("/portal-search/q"));
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
    ASSERT_TRUE(tabletDone);
    ASSERT_TRUE(testsupport::waitUntil([&] { return tablet.recorder.calls.last() == "finish /result.pdf"; }));
    EXPECT_EQ(tablet.recorder.calls.filter("finish").size(), 1);
    ASSERT_TRUE(tablet.recorder.content && tablet.recorder.content->preparedDocumentFile());
    EXPECT_EQ(testsupport::readFile(tablet.recorder.content->preparedDocumentFile()->path()), "%PDF-result");

    ReadyRequestManager phone;
    ASSERT_TRUE(phone.load(server.url("/portal-search/q")));
    EXPECT_EQ(phone.recorder.finishedURL.path(), "/portal-search/q");
    EXPECT_EQ(phone.recorder.content->MIMEType(), "text/html");

    defaults.removeObjectForKey(KRHTMLDocumentContent::ReadyLoadHostsKey);
    defaults.removeObjectForKey(KRHTMLDocumentContent::RefreshSearchDomainKey);
}

TEST(KRURLRequestManagerTest, BundleDefaultsNameTheMarkerAndHosts)
{
    const auto defaults = platform::Bundle::main().propertyListForResource("Defaults");
    ASSERT_TRUE(defaults.has_value());
    const QVariantMap values = defaults->toMap();
    const QString marker = values.value(KRURLRequestManager::MarkerWordKey).toString();
    EXPECT_EQ(marker.size(), 25);
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]+$").match(marker).hasMatch()) << marker.toStdString();
    const QVariantList hosts = values.value(KRHTMLDocumentContent::ReadyLoadHostsKey).toList();
    ASSERT_EQ(hosts.size(), 2);
    for (const QVariant &host : hosts)
        EXPECT_FALSE(host.toString().isEmpty());
    EXPECT_FALSE(values.value(KRHTMLDocumentContent::RefreshSearchDomainKey).toString().isEmpty());
}
