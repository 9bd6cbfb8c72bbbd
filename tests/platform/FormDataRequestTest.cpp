#include "platform/FormDataRequest.h"
#include "platform/URLConnection.h"

#include "PrintLocationsStandIn.h"

#include <gtest/gtest.h>

using platform::FormDataRequest;
using testsupport::PrintLocationsStandIn;

TEST(FormDataRequest, OnlyHttpAndHttpsAddressesAreFetched)
{
    PrintLocationsStandIn standIn;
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
