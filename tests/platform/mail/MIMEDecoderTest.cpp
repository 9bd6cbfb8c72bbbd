/*
 * Decodes messages from files on disk into part files and checks what the decoder reports about
 * them and who owns them. Headers come either through setMessageHeaders(), with the file holding
 * only the body, or from the top of the message file itself. The decoder deletes its part files
 * when it goes, unless a path was taken from it.
 */
#include "platform/mail/MIMEDecoder.h"
#include "tests/support/TestSupport.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

TEST(MIMEDecoderTest, HeaderBlockAndEncodedBody)
{
    const QString folder = testsupport::freshFolder("mime-decoder");
    ASSERT_TRUE(testsupport::writeFile(folder + "/body", "aGVsbG8gd29ybGQ=\r\n"));
    platform::MIMEDecoder decoder;
    decoder.setMessageHeaders("Content-Type: text/plain; name=\"/tmp/x.txt\"\r\nContent-Transfer-Encoding: base64");
    decoder.setMessagePath(folder + "/body");
    ASSERT_TRUE(decoder.decode());
    ASSERT_EQ(decoder.partCount(), 1);
    EXPECT_EQ(testsupport::readFile(decoder.partFilePath(0)), QByteArray("hello world"));
    // The 16 base64 characters end in one "=", which gives 4 * 3 - 1 = 11 bytes; the line end
    // after them adds none.
    EXPECT_EQ(decoder.partSize(0), 11);
    EXPECT_EQ(decoder.partFileName(0), QString("/tmp/x.txt"));
    // The name in the header is reported unchanged but must not pick where the part is written, as
    // a message could otherwise name any path.
    EXPECT_NE(decoder.partFilePath(0), QString("/tmp/x.txt"));
    EXPECT_TRUE(decoder.decodedHeaders().startsWith("Content-Type: text/plain"));
    // An index outside the parts gives an empty or null value, above the range as well as below
    // it.
    EXPECT_TRUE(decoder.partHeaders(5).isEmpty());
    EXPECT_TRUE(decoder.partFilePath(-1).isNull());
}

TEST(MIMEDecoderTest, FilesNotTakenGoWithTheDecoder)
{
    const QString folder = testsupport::freshFolder("mime-decoder-owned");
    ASSERT_TRUE(testsupport::writeFile(folder + "/message",
        "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\none\r\n--b\r\n"
        "Content-Type: text/plain\r\n\r\ntwo\r\n--b--\r\n"));
    QString kept, dropped;
    {
        platform::MIMEDecoder decoder;
        decoder.setMessagePath(folder + "/message");
        ASSERT_TRUE(decoder.decode());
        ASSERT_EQ(decoder.partCount(), 2);
        // Taking the path hands the file to the caller, who removes it at the end; partFilePath()
        // leaves it with the decoder.
        kept = decoder.takePartFilePath(0);
        dropped = decoder.partFilePath(1);
        EXPECT_TRUE(QFile::exists(dropped));
    }
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_FALSE(QFile::exists(dropped));
    QFile::remove(kept);
}

TEST(MIMEDecoderTest, MissingFileIsAnError)
{
    platform::MIMEDecoder decoder;
    decoder.setMessagePath("/nonexistent/message");
    platform::ErrorPtr error;
    EXPECT_FALSE(decoder.decode(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), platform::MIMEDecoder::ErrorDomain);
    EXPECT_EQ(error->code(), platform::MIMEDecoder::CannotReadMessage);
    EXPECT_EQ(decoder.partCount(), 0);
}
