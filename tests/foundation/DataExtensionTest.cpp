/*
 * Checks an MD5 helper against the md5sum program and a text reader that returns a file's bytes
 * together with the name of the encoding it detected. The reader's cases are written to a
 * temporary folder and read back through file URLs, so detection works from the bytes on disk. The
 * data must come back as stored, without conversion. Failed reads must leave the caller's encoding
 * string alone.
 */
#include "foundation/DataExtension.h"

#include "TestSupport.h"
#include "platform/StandardPaths.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace MPExtension;

TEST(DataExtension, MD5AgreesWithMd5sum)
{
    if (!testsupport::haveProgram("md5sum"))
        GTEST_SKIP() << "md5sum missing";
    QByteArray binary;
    // The arithmetic is unsigned because 299999 × 7919 is about 2.38 billion, beyond a 32-bit int
    // but within an unsigned one.
    for (int i = 0; i < 300000; ++i)
        binary.append(char((unsigned(i) * 7919u) % 256u));
    // The length 3 is given because the data starts with a zero byte, which would otherwise end
    // the string at once.
    for (const QByteArray &data : { QByteArray(), QByteArray("abc"), QByteArray("\0\xff\n", 3), binary }) {
        const auto md5sum = testsupport::runProcess("md5sum", {}, data);
        ASSERT_TRUE(md5sum.ok);
        // md5sum prints the file name after the digest, so just the 32 hex digits are compared.
        EXPECT_EQ(MD5Hash(data), QString::fromLatin1(md5sum.out.left(32)));
    }
    // Empty input has a digest like any other.
    EXPECT_EQ(MD5Hash(QByteArray()), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(DataExtension, ReadsTextFilesWithTheirEncoding)
{
    QTemporaryDir folder(platform::StandardPaths::temporaryDirectory() + "/text-XXXXXX");
    ASSERT_TRUE(folder.isValid());
    const struct
    {
        const char *name;
        // In the literals, a letter after a hex escape may itself be written as an escape (\x65
        // for "e"), since a hex escape takes in every hex digit that follows. Data with zero bytes
        // needs an explicit length.
        QByteArray bytes;
        const char *encoding;
    } cases[] = {
        { "ascii", "plain text\n", "utf-8" },
        { "empty", "", "utf-8" },
        { "utf8", "Gr\xc3\xbc\xc3\x9f\x65 \xe6\x97\xa5\xe6\x9c\xac", "utf-8" },
        { "utf8-bom", "\xef\xbb\xbftext", "utf-8" },
        { "utf16", QByteArray("\xff\xfeh\0i\0", 6), "utf-16le" },
        // "日本語のテキストです。" in Shift JIS.
        { "sjis", "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\x82\xc5\x82\xb7\x81\x42",
            "shift_jis" },
        // Latin-1 text that is not UTF-8; "café" ends in a half pair, so it is not Shift JIS.
        { "latin1", "caf\xe9", "iso-8859-1" },
        // "élève" in Latin-1 is also valid Shift JIS, but holds no kana, punctuation or common kanji.
        { "latin1-sjis-lookalike", "\xe9l\xe8ve", "iso-8859-1" },
        { "latin1-c1", "\x80\xff", "iso-8859-1" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing flushes the buffered bytes; the reader opens the path on its own and could
        // otherwise see an empty file.
        file.close();
        QString encoding;
        const std::optional<QByteArray> data = initTextDataWithContentsOfURL(QUrl::fromLocalFile(path), &encoding);
        ASSERT_TRUE(data);
        EXPECT_EQ(*data, c.bytes); // unchanged, byte order mark and all
        EXPECT_EQ(encoding, QString::fromLatin1(c.encoding));
    }

    const QUrl existing = QUrl::fromLocalFile(folder.filePath("ascii"));
    // The file is readable, yet the call yields nothing because there is nowhere to put the
    // encoding.
    EXPECT_FALSE(initTextDataWithContentsOfURL(existing, nullptr));
    QString encoding = "untouched";
    // Three ways to fail with one string: a missing file, a URL that is not a local file, and a
    // folder.
    EXPECT_FALSE(initTextDataWithContentsOfURL(QUrl::fromLocalFile(folder.filePath("missing")), &encoding));
    EXPECT_FALSE(initTextDataWithContentsOfURL(QUrl("https://example.com/a.txt"), &encoding));
    EXPECT_FALSE(initTextDataWithContentsOfURL(QUrl::fromLocalFile(folder.path()), &encoding));
    EXPECT_EQ(encoding, "untouched");
}
