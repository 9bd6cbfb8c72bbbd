#include "PrintLocationsStandIn.h"
#include "OVUser.h"
#include "PrintArguments.h"

#include <gtest/gtest.h>

using testsupport::PrintLocationsStandIn;
using testsupport::StandInPart;
using testsupport::StandInRequest;

namespace {

// Fills PrintArguments with values whose characters must be escaped: spaces, a slash, equals signs
// and an ampersand. Left raw, the ampersand in the password would end that parameter early and
// begin another.
QByteArray sdkCreateBody(qint32 accountType)
{
    PrintArguments arguments;
    auto service = std::make_shared<OVService>();
    service->setServiceHash(QStringLiteral("h a/sh=="));
    arguments.setService(service);
    arguments.setLabel(QStringLiteral("Quarterly report"));
    arguments.setLatitude(48.858844);
    arguments.setLongitude(2.294351);
    arguments.setAccuracy(65.9);
    arguments.setAccepted(1);
    arguments.setPassword(QStringLiteral("p&ss word"));
    QList<OVPrintableContentPtr> files;
    // Gives two files, "file 1.pdf" with 100 bytes and "file 2.pdf" with 200, so that the file
    // list has more than one entry and the sizes differ.
    for (int i = 1; i <= 2; ++i) {
        auto content = std::make_shared<OVPrintableContent>();
        content->setFileId(i);
        content->setFileName(QStringLiteral("file %1.pdf").arg(i));
        content->setFileBuffer(QByteArray(100 * i, 'x'));
        files.append(content);
    }
    arguments.setFiles(files);
    return arguments.getFullQueryString(accountType).toUtf8();
}

// Wraps the given part lines in a request that otherwise stays the same, so a different verdict
// comes from those lines or from the method.
StandInRequest upload(const QList<QPair<QByteArray, QByteArray>> &lines, const QByteArray &method = "POST")
{
    StandInRequest request;
    request.method = method;
    request.path = QStringLiteral("/job/7");
    // Content-Length counts the four bytes of "body" set below; change the two together.
    request.headers = { { "User-Agent", "key/profile/device/1.0" }, { "X-Orvio-UserTag", "tag" },
        { "Content-Type", "multipart/form-data; charset=utf-8; boundary=Boundary-1" }, { "Content-Length", "4" } };
    request.body = "body";
    StandInPart part;
    part.headers = lines;
    part.contentType = "application/pdf";
    request.parts = { part };
    return request;
}

} // namespace

// The service reads a create body only as the SDK's parameters in their order, its texts escaped.
TEST(PrintLocationsStandIn, CreateBodiesAreCheckedParameterByParameter)
{
    // The account type is an argument of getFullQueryString, so the body is checked for both kinds
    // of account.
    for (const qint32 account : { OVUser::PublicAccount, OVUser::EnterpriseAccount }) {
        const QByteArray body = sdkCreateBody(account);
        EXPECT_EQ(PrintLocationsStandIn::createBodyRefusal(body), QString()) << body.constData();
    }
    const QByteArray good = sdkCreateBody(OVUser::PublicAccount);
    struct Case
    {
        const char *what;
        QByteArray body;
    };
    const QList<Case> refused {
        { "no timestamp", QByteArray("delivery=1&filenames=") },
        { "delivery first", QByteArray("delivery=1&timestamp=1&filenames=") },
        { "repeated", QByteArray("timestamp=1&delivery=1&filenames=&filenames=") },
        { "unknown parameter", QByteArray("timestamp=1&delivery=1&filenames=&lang=en") },
        { "label with a raw space", QByteArray("timestamp=1&delivery=1&label=a b&filenames=") },
        { "file list not escaped", QByteArray("timestamp=1&delivery=1&filenames=\"a.pdf\"/10") },
        { "file list without sizes", QByteArray("timestamp=1&delivery=1&filenames=%22a.pdf%22") },
        { "latitude without six places",
            QByteArray("timestamp=1&delivery=1&latitude=1.5&longitude=2.000000&filenames=") },
        { "longitude alone", QByteArray("timestamp=1&delivery=1&longitude=2.000000&filenames=") },
        { "the SDK's body with a parameter added", good + "&from=me" },
    };
    // The case's name is printed on failure, because the empty text that comes back would not tell
    // which input was let through.
    for (const Case &c : refused)
        EXPECT_NE(PrintLocationsStandIn::createBodyRefusal(c.body), QString()) << c.what;
}

TEST(PrintLocationsStandIn, UploadPartsAreCheckedLineByLine)
{
    const QByteArray disposition = "form-data; name=\"a.pdf\"; filename=\"a.pdf\"";
    EXPECT_EQ(PrintLocationsStandIn::wireRefusal(upload({ { "Content-Disposition", disposition },
                  { "Content-Type", "application/pdf" }, { "Content-Transfer-Encoding", "binary" }, { "cid", "3" } })),
        QString());
    // The same part without its cid line is accepted too: the content ID may be missing, but when
    // present it has to be a number.
    EXPECT_EQ(PrintLocationsStandIn::wireRefusal(upload({ { "Content-Disposition", disposition },
                  { "Content-Type", "application/pdf" }, { "Content-Transfer-Encoding", "binary" } })),
        QString());
    struct Case
    {
        const char *what;
        StandInRequest request;
    };
    const QList<Case> refused {
        { "no filename",
            upload({ { "Content-Disposition", "form-data; name=\"a.pdf\"" }, { "Content-Type", "application/pdf" },
                { "Content-Transfer-Encoding", "binary" } }) },
        { "content ID not a number",
            upload({ { "Content-Disposition", disposition }, { "Content-Type", "application/pdf" },
                { "Content-Transfer-Encoding", "binary" }, { "cid", "a.pdf" } }) },
        { "sent with PUT",
            upload({ { "Content-Disposition", disposition }, { "Content-Type", "application/pdf" },
                       { "Content-Transfer-Encoding", "binary" } },
                "PUT") },
    };
    for (const Case &c : refused)
        EXPECT_NE(PrintLocationsStandIn::wireRefusal(c.request), QString()) << c.what;

    // A closing GET has no part and no content fields, and is accepted in that form.
    StandInRequest close;
    close.method = "GET";
    close.path = QStringLiteral("/job/process/7");
    close.headers = { { "User-Agent", "key/profile/device/1.0" }, { "X-Orvio-UserTag", "tag" } };
    EXPECT_EQ(PrintLocationsStandIn::wireRefusal(close), QString());
    // One byte of body is the sole change from the accepted request, so the refusal can come from
    // nothing else.
    close.body = "x";
    EXPECT_NE(PrintLocationsStandIn::wireRefusal(close), QString()) << "a GET with a body";
}
