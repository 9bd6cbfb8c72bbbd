#include "platform/FormDataRequest.h"
#include "platform/URLConnection.h"

#include "LocalHttpServer.h"
#include "PrintLocationsStandIn.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using platform::FormDataRequest;
using testsupport::PrintLocationsStandIn;

TEST(FormDataRequest, OnlyHttpAndHttpsAddressesAreFetched)
{
    PrintLocationsStandIn standIn;
    standIn.setWireChecks(false);
    ASSERT_TRUE(standIn.isListening());
    const QString refused[] = {
        QStringLiteral("file:///etc/hostname"),
        QStringLiteral("ftp://") + standIn.hostAndPort() + QStringLiteral("/msv"),
        QString(),
    };
    for (const QString &address : refused) {
        SCOPED_TRACE(address.toStdString());
        FormDataRequest request;
        request.setURL(QUrl(address));
        request.startSynchronous();
        ASSERT_TRUE(request.error());
        EXPECT_EQ(request.error()->code(), platform::URLError::UnsupportedURL);
        EXPECT_EQ(request.responseStatusCode(), 0);
        EXPECT_TRUE(request.responseData().isEmpty());
    }
    EXPECT_EQ(standIn.requestCount(), 0);
}

TEST(FormDataRequest, CancelledBeforeItStartsSendsNothing)
{
    PrintLocationsStandIn standIn;
    standIn.setWireChecks(false);
    FormDataRequest request;
    request.setURL(standIn.url(QStringLiteral("/msv/")));
    request.cancel();
    request.startSynchronous();
    ASSERT_TRUE(request.error());
    EXPECT_EQ(request.error()->code(), platform::URLError::Cancelled);
    EXPECT_EQ(standIn.requestCount(), 0);
}

// Names in a part's disposition cannot end the header line and smuggle in fields of their own.
TEST(FormDataRequest, PartNamesStayInsideTheirDisposition)
{
    PrintLocationsStandIn standIn;
    standIn.setWireChecks(false);
    standIn.setAnswer("POST", QStringLiteral("/msv/job/"), { 200, "<response/>", "application/xml", {} });
    FormDataRequest request;
    request.setURL(standIn.url(QStringLiteral("/msv/job/")));
    request.addData("payload", QStringLiteral("a\"b\r\nX-Smuggled: 1\r\n\r\nc.pdf"), QString(),
        QStringLiteral("fi\"eld\nX-Other: 2"), { { "X-Part-Id", "7" } });
    request.startSynchronous();
    EXPECT_FALSE(request.error());
    EXPECT_EQ(request.responseStatusCode(), 200);

    const auto requests = standIn.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    ASSERT_EQ(requests[0].parts.size(), 1);
    const auto &part = requests[0].parts[0];
    EXPECT_EQ(part.body, "payload");
    EXPECT_EQ(part.contentType, "application/octet-stream");
    EXPECT_EQ(part.fileName, "a%22b%0D%0AX-Smuggled: 1%0D%0A%0D%0Ac.pdf");
    EXPECT_EQ(part.name, "fi%22eld%0AX-Other: 2");
    for (const auto &field : part.headers) {
        EXPECT_NE(field.first, "X-Smuggled");
        EXPECT_NE(field.first, "X-Other");
    }
    bool tagged = false;
    for (const auto &field : part.headers)
        tagged = tagged || (field.first == "X-Part-Id" && field.second == "7");
    EXPECT_TRUE(tagged);
}

// The request goes out once with the fields it was given: no language, agent or encoding of the
// HTTP layer's, and a multipart body labelled with its charset.
TEST(FormDataRequest, SendsItsOwnFieldsOnly)
{
    testsupport::LocalHttpServer server;
    server.setFallback([](const testsupport::HttpRequest &) { return testsupport::LocalHttpServer::text(200, "ok"); });
    FormDataRequest request;
    request.setURL(server.url(QStringLiteral("/msv/job/7")));
    request.addRequestHeader("User-Agent", "key/profile/device/1.0");
    request.addRequestHeader("X-Orvio-UserTag", "TAG");
    request.addData("payload", QStringLiteral("a.pdf"), QStringLiteral("application/octet-stream"),
        QStringLiteral("a.pdf"), { { "Content-Transfer-Encoding", "binary" }, { "cid", "1" } });
    request.startSynchronous();
    ASSERT_FALSE(request.error());
    ASSERT_EQ(server.requestCount(), 1);
    const testsupport::HttpRequest sent = server.requests().first();
    QList<QByteArray> names;
    for (const auto &field : sent.headers)
        names.append(field.first.toLower());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
        (QList<QByteArray> {
            "connection", "content-length", "content-type", "host", "user-agent", "x-orvio-usertag" }));
    const QByteArray type = sent.header("Content-Type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; charset=utf-8; boundary=")) << type.constData();
    const QByteArray boundary = type.mid(type.indexOf("boundary=") + 9);
    EXPECT_EQ(sent.body,
        "--" + boundary
            + "\r\nContent-Disposition: form-data; name=\"a.pdf\"; filename=\"a.pdf\"\r\n"
              "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\ncid: "
              "1\r\n\r\npayload\r\n--"
            + boundary + "--\r\n");
}

// A service that read the whole request, acted on it and lost the connection before answering
// sees the request once; the exchange ends with a lost connection.
TEST(FormDataRequest, ADroppedRequestIsNeverSentAgain)
{
    for (const QByteArray method : { "POST", "PUT", "GET", "DELETE" }) {
        SCOPED_TRACE(method.constData());
        testsupport::LocalHttpServer server;
        server.setFallback([](const testsupport::HttpRequest &) {
            testsupport::HttpResponse dropped;
            dropped.dropWithoutAnswer = true;
            return dropped;
        });
        FormDataRequest request;
        request.setURL(server.url(QStringLiteral("/msv/job/")));
        request.setRequestMethod(method);
        if (method == "POST" || method == "PUT")
            request.setPostBody("timestamp=1&delivery=1");
        request.startSynchronous();
        ASSERT_TRUE(request.error());
        EXPECT_EQ(request.error()->code(), platform::URLError::NetworkConnectionLost);
        EXPECT_EQ(request.responseStatusCode(), 0);
        EXPECT_EQ(server.requestCount(), 1);
        if (method == "POST" || method == "PUT")
            EXPECT_EQ(server.requests().value(0).body, "timestamp=1&delivery=1");
    }
}
