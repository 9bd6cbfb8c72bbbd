/*
 * Splits messages into header block and body, through an open device and in a file, and compares
 * both halves byte for byte. A table of hand-written messages and of lines sized around the read
 * piece feeds the two routes with the same expectations. After read() the device stands at the
 * first byte of the body, so whatever is left in it is the body; removeFromFile() leaves just that
 * body in the file.
 */
#include "platform/mail/MailHeaderBlock.h"

#include "TestSupport.h"

#include <QtCore/QBuffer>

#include <gtest/gtest.h>

using platform::MailHeaderBlock::MailHeaderReadPiece;

namespace {

struct HeaderBlockCase
{
    std::string name;
    QByteArray message;
    QByteArray headers;
    QByteArray body;
};

// A header line of exactly length bytes, its line end included.
QByteArray headerLineOfLength(qint64 length)
{
    // The 8 bytes of the start and the 2 of the line end are taken off: length 1000 gives 990
    // times "a". The length must be at least 10.
    const QByteArray start = "X-Long: ";
    return start + QByteArray(length - start.size() - 2, 'a') + "\r\n";
}

QList<HeaderBlockCase> headerBlockCases()
{
    // A first line that is neither empty nor begins with a field name and a colon makes the whole
    // message body, whereas a line without a colon further down stays in the block.
    QList<HeaderBlockCase> cases {
        { "plain", "From: a@example.org\r\nSubject: s\r\n\r\nbody\r\n", "From: a@example.org\r\nSubject: s\r\n",
            "body\r\n" },
        { "folded", "Subject: one\r\n two\r\n\tthree\r\n\r\nbody\r\n", "Subject: one\r\n two\r\n\tthree\r\n",
            "body\r\n" },
        { "bare line feeds", "Subject: s\n\nbody\n\nmore\n", "Subject: s\n", "body\n\nmore\n" },
        { "empty block", "\r\nbody\r\nSubject: not a header\r\n", "", "body\r\nSubject: not a header\r\n" },
        { "no block", "Hello there,\r\nsee: below\r\n\r\nthe end\r\n", "",
            "Hello there,\r\nsee: below\r\n\r\nthe end\r\n" },
        { "no block, indented", " Hello\r\n\r\nthe end\r\n", "", " Hello\r\n\r\nthe end\r\n" },
        { "no block, a colon first", ": value\r\n\r\nthe end\r\n", "", ": value\r\n\r\nthe end\r\n" },
        { "a line without a colon in the block", "Subject: s\r\nbroken line\r\nTo: b@example.org\r\n\r\nbody\r\n",
            "Subject: s\r\nbroken line\r\nTo: b@example.org\r\n", "body\r\n" },
        { "headers only", "Subject: s\r\nTo: b@example.org\r\n", "Subject: s\r\nTo: b@example.org\r\n", "" },
        { "empty", "", "", "" },
    };
    // A header line that ends at, just before or just after a piece's end: its line end never
    // reads as the empty line, and a line end split in two stays one.
    for (qint64 delta = -3; delta <= 3; ++delta) {
        // With delta 1 a piece ends between the carriage return and the line feed; with delta 2
        // the next piece starts with the line end, which must not pass for the empty line that
        // closes the block.
        const QByteArray line = headerLineOfLength(MailHeaderReadPiece + delta);
        cases.append({ "long line " + std::to_string(delta), line + "Subject: s\r\n\r\nbody\r\n",
            line + "Subject: s\r\n", "body\r\n" });
        // The same line folded, its continuation starting where a piece begins.
        const QByteArray folded = line + " folded\r\n";
        cases.append({ "long folded line " + std::to_string(delta), folded + "\r\nbody\r\n", folded, "body\r\n" });
    }
    return cases;
}

} // namespace

TEST(MailHeaderBlock, SplitsAMessageIntoHeaderBlockAndBody)
{
    const QString folder = testsupport::freshFolder(QStringLiteral("mail-header-block"));
    for (const HeaderBlockCase &c : headerBlockCases()) {
        SCOPED_TRACE(c.name);
        QByteArray message = c.message;
        QBuffer buffer(&message);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        // The output starts with old text to show that read() replaces it, also when the block is
        // empty.
        QByteArray headers = "stale";
        ASSERT_TRUE(platform::MailHeaderBlock::read(buffer, &headers));
        EXPECT_EQ(headers.size(), c.headers.size());
        // Comparing inside EXPECT_TRUE keeps a failure from printing a piece-long value; at most
        // 200 bytes are shown.
        EXPECT_TRUE(headers == c.headers) << headers.left(200).toStdString();
        const QByteArray body = buffer.readAll();
        EXPECT_TRUE(body == c.body) << body.left(200).toStdString();

        // The file of a retrieved message keeps its body alone.
        const QString path = folder + QStringLiteral("/message.eml");
        testsupport::writeFile(path, c.message);
        QByteArray fileHeaders;
        ASSERT_TRUE(platform::MailHeaderBlock::removeFromFile(path, &fileHeaders));
        EXPECT_TRUE(fileHeaders == c.headers);
        EXPECT_TRUE(testsupport::readFile(path) == c.body);
    }
}

TEST(MailHeaderBlock, KeepsAtMostTheLimitOfAHugeBlockAndStillFindsTheBody)
{
    QByteArray message;
    // The loop stops once the block is larger than the limit, so at least one byte has to be
    // dropped.
    while (message.size() <= platform::MailHeaderBlock::MailHeaderKeptLimit)
        message += headerLineOfLength(1000);
    message += "\r\nbody\r\n";
    QBuffer buffer(&message);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QByteArray headers;
    ASSERT_TRUE(platform::MailHeaderBlock::read(buffer, &headers));
    // The kept text is cut at exactly the limit, wherever that falls in a line, while reading goes
    // on to the empty line so that the body is still found.
    EXPECT_EQ(headers.size(), platform::MailHeaderBlock::MailHeaderKeptLimit);
    EXPECT_EQ(buffer.readAll(), QByteArray("body\r\n"));
}
