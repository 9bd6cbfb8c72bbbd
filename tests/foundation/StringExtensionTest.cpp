/*
 * Checks the string helpers for percent encoding, hashing, charset names, identifiers, XML
 * entities, key-value text, dates, address validation and temporary files. Percent encoding and
 * MD5 are compared with what python3 and md5sum answer for the same input, and those tests are
 * skipped where the program is missing. Failure is reported as a null string, an empty optional or
 * an invalid object. QString compares null and empty as equal, so the tests ask isNull() wherever
 * the difference matters.
 */
#include "foundation/StringExtension.h"

#include "TestSupport.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace MPExtension;
using platform::StringEncoding;

namespace {

// Asks python3's urllib for its answers: one per [text, encoding] pair.
QJsonArray askPython(const char *expression, const QJsonArray &cases)
{
    // The expression replaces %1 and may use the names text and encoding. A Python exception
    // appends None instead of ending the loop, so answers keep the same index as their cases.
    const QString script = QStringLiteral("import sys, json, urllib.parse\n"
                                          "cases = json.load(sys.stdin)\n"
                                          "out = []\n"
                                          "for text, encoding in cases:\n"
                                          "    try:\n"
                                          "        out.append(%1)\n"
                                          "    except Exception:\n"
                                          "        out.append(None)\n"
                                          "print(json.dumps(out))\n")
                               .arg(QLatin1String(expression));
    // The cases travel as JSON over standard input, so quotes, line breaks and non-ASCII samples
    // need no escaping on the command line.
    const auto result = testsupport::runProcess("python3", { "-c", script }, QJsonDocument(cases).toJson());
    EXPECT_TRUE(result.ok) << result.err.constData();
    return QJsonDocument::fromJson(result.out).array();
}

// Covers reserved and unreserved characters, a literal percent sign, control characters, and
// letters of two, three and four UTF-8 bytes, such as "ü", "日" and the printer sign.
const QStringList EncodingSamples {
    "",
    "plain",
    "a b",
    ":/?#[]@!$&'()*+,;= ",
    "-._~",
    "100% sure",
    "Grüße aus Köln",
    QString::fromUtf8("日本語のテキスト"),
    QString::fromUtf8("emoji 🖨 printer"),
    "line\nbreak\ttab\"quote\"<>{}|\\^`",
};

} // namespace

TEST(StringExtension, PercentEncodingAgreesWithPython)
{
    if (!testsupport::haveProgram("python3"))
        GTEST_SKIP() << "python3 missing";
    QJsonArray cases;
    for (const QString &sample : EncodingSamples)
        cases.append(QJsonArray { sample, "utf-8" });
    // The same text as a UTF-8 sample, but "ü" must now become %FC instead of %C3%BC.
    cases.append(QJsonArray { "Grüße aus Köln", "latin-1" });
    // With safe='' Python escapes the slash too, which quote() would otherwise leave alone.
    const QJsonArray expected = askPython("urllib.parse.quote(text, safe='', encoding=encoding)", cases);
    // Must stop the test on a mismatch, because the loop indexes both arrays together; output that
    // is not JSON would give an empty array.
    ASSERT_EQ(expected.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const QString sample = cases.at(i).toArray().at(0).toString();
        const bool latin = cases.at(i).toArray().at(1).toString() == "latin-1";
        SCOPED_TRACE(sample.toStdString());
        const QString encoded = latin ? persentEncodedStringWithEncoding(sample, StringEncoding::isoLatin1())
                                      : persentEncodedString(sample);
        EXPECT_EQ(encoded, expected.at(i).toString());
        // Decoding with the same encoding has to return the original text.
        EXPECT_EQ(latin ? persentDecodedStringWithEncoding(encoded, StringEncoding::isoLatin1())
                        : persentDecodedString(encoded),
            sample);
    }
}

TEST(StringExtension, PercentDecodingAgreesWithPythonAndRefusesBadEscapes)
{
    if (!testsupport::haveProgram("python3"))
        GTEST_SKIP() << "python3 missing";
    // Hex digits may be of either case, and "+" stays a plus sign. "%25%32%35" decodes to "%25"
    // and must not be decoded a second time to "%".
    const QStringList valid { "a%20b", "%e6%97%A5%E6%9C%AC", "caf%C3%A9+x", "no escapes", "%25%32%35", "" };
    QJsonArray cases;
    for (const QString &sample : valid)
        cases.append(QJsonArray { sample, "utf-8" });
    // With errors='strict' Python raises on bad bytes instead of inserting replacement characters.
    const QJsonArray expected = askPython("urllib.parse.unquote(text, encoding=encoding, errors='strict')", cases);
    ASSERT_EQ(expected.size(), cases.size());
    for (qsizetype i = 0; i < valid.size(); ++i) {
        SCOPED_TRACE(valid.at(i).toStdString());
        EXPECT_EQ(persentDecodedString(valid.at(i)), expected.at(i).toString());
        // The empty sample is the case that matters here: it decodes successfully to an empty
        // string, which must differ from the null that marks failure.
        EXPECT_FALSE(persentDecodedString(valid.at(i)).isNull());
    }

    // Malformed escapes, and bytes that are no text in the encoding.
    for (const QString bad : { "%", "abc%2", "%zz", "%C3", "%FF%FE", "%E9t%E9" }) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_TRUE(persentDecodedString(bad).isNull());
    }
    // The same escapes were refused as UTF-8 above. In Latin-1 each byte is a character of its
    // own, so E9 is simply "é".
    EXPECT_EQ(persentDecodedStringWithEncoding("%E9t%E9", StringEncoding::isoLatin1()), QString::fromUtf8("été"));
    // A default-constructed encoding is invalid, so even plain ASCII is refused.
    EXPECT_TRUE(persentDecodedStringWithEncoding("a", StringEncoding()).isNull());
}

TEST(StringExtension, PercentEncodingOfTextTheEncodingCannotHold)
{
    EXPECT_TRUE(persentEncodedStringWithEncoding(QString::fromUtf8("日本"), StringEncoding::isoLatin1()).isNull());
    EXPECT_TRUE(persentEncodedString(QString(QChar(0xD83D))).isNull()); // a lone surrogate half
    EXPECT_TRUE(persentEncodedStringWithEncoding("a", StringEncoding()).isNull());
    EXPECT_EQ(persentEncodedString(""), "");
    EXPECT_FALSE(persentEncodedString("").isNull());
}

TEST(StringExtension, PercentEncodingWithALengthLimitNeverSplitsAnEscape)
{
    // The limit counts encoded characters. For "a b c" the running lengths are 1 for "a", 4 with
    // "%20" and 5 with "b", so a limit of 4 gives "a%20". At 3 the escape no longer fits and
    // encoding stops there; "b" is not pulled forward although it would fit. The surrogate row
    // also ends at the character that fails, dropping the "b" after it.
    const struct
    {
        QString text;
        qsizetype max;
        QString expected;
    } cases[] = {
        { "a b c", 5, "a%20b" },
        { "a b c", 4, "a%20" },
        { "a b c", 3, "a" },
        { "a b c", 100, "a%20b%20c" },
        { "a b c", 0, "" },
        { "", 10, "" },
        { QString::fromUtf8("é"), 5, "" }, // "%C3%A9" needs 6
        { QString::fromUtf8("xé"), 7, "x%C3%A9" },
        // A character outside the basic plane is two units; each half alone cannot be encoded.
        { QString::fromUtf8("a🖨b"), 100, "a" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " max " + std::to_string(c.max));
        const QString result = persentEncodedStringWithMaxLength(c.text, c.max);
        EXPECT_EQ(result, c.expected);
        EXPECT_LE(result.size(), c.max);
    }
}

TEST(StringExtension, MD5AgreesWithMd5sum)
{
    if (!testsupport::haveProgram("md5sum"))
        GTEST_SKIP() << "md5sum missing";
    // The digest depends on the encoded bytes, not on the text: "Grüße" is 7 bytes in UTF-8 but 5
    // in Latin-1.
    const struct
    {
        QString text;
        StringEncoding encoding;
    } cases[] = {
        { "The quick brown fox jumps over the lazy dog", StringEncoding::utf8() },
        { QString::fromUtf8("Grüße 日本"), StringEncoding::utf8() },
        { QString::fromUtf8("Grüße"), StringEncoding::isoLatin1() },
        { QString::fromUtf8("日本語"), StringEncoding::shiftJIS() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Hands md5sum the encoded bytes over standard input. The dereference needs a successful
        // encoding, so each sample must be representable in its own encoding.
        const auto md5sum = testsupport::runProcess("md5sum", {}, *c.encoding.encode(c.text));
        ASSERT_TRUE(md5sum.ok);
        const QString digest = MD5HashUsingEncoding(c.text, c.encoding);
        // md5sum prints a file name after the digest; the first 32 characters are the hex digits.
        EXPECT_EQ(digest, QString::fromLatin1(md5sum.out.left(32)));
        EXPECT_EQ(digest.size(), 32);
    }
    // Empty text gives null, although MD5 itself defines a digest for zero bytes. Text that the
    // encoding cannot hold gives null too.
    EXPECT_TRUE(MD5HashUsingEncoding("", StringEncoding::utf8()).isNull());
    EXPECT_TRUE(MD5HashUsingEncoding(QString::fromUtf8("日本"), StringEncoding::isoLatin1()).isNull());
}

TEST(StringExtension, EncodingsByIANAName)
{
    EXPECT_FALSE(encodingWithIANACharsetName(QString()).isValid());
    EXPECT_FALSE(encodingWithIANACharsetName("no-such-charset").isValid());
    const std::pair<const char *, const char *> cases[] = {
        { "UTF-8", "utf-8" },
        { "utf8", "utf-8" },
        { "ISO-8859-1", "iso-8859-1" },
        { "latin1", "iso-8859-1" },
        { "Shift_JIS", "shift_jis" },
        { "windows-1252", "windows-1252" },
        { "EUC-JP", "euc-jp" },
    };
    // Aliases and letter case lead to one lower-case name: "latin1" and "ISO-8859-1" both come
    // back as "iso-8859-1".
    for (const auto &[name, canonical] : cases) {
        SCOPED_TRACE(name);
        const StringEncoding encoding = encodingWithIANACharsetName(name);
        ASSERT_TRUE(encoding.isValid());
        EXPECT_EQ(IANACharsetNameWithEncoding(encoding), canonical);
    }
    EXPECT_EQ(IANACharsetNameWithEncoding(StringEncoding::utf8()), "utf-8");
    EXPECT_TRUE(IANACharsetNameWithEncoding(StringEncoding()).isNull());
}

TEST(StringExtension, UUIDsAndNonces)
{
    // Collects 50 UUIDs and 50 nonces together, so a single repeat would bring the final size
    // below 100.
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString uuid = generateUUID();
        // 32 hex digits and 4 hyphens.
        ASSERT_EQ(uuid.size(), 36);
        EXPECT_TRUE(
            QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(uuid).hasMatch())
            << uuid.toStdString();
        // As long as a UUID, but lower case and without hyphens. Index 8, where a UUID has its
        // first hyphen, holds a fixed 'a'.
        const QString nonce = generateNonce();
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{36}$").match(nonce).hasMatch()) << nonce.toStdString();
        EXPECT_EQ(nonce.at(8), 'a');
        seen << uuid << nonce;
    }
    EXPECT_EQ(seen.size(), 100);
}

TEST(StringExtension, XMLEntitiesAreEscapedAndUnescapedOneLevel)
{
    EXPECT_EQ(predefinedEntityReferences().size(), 5);
    EXPECT_EQ(predefinedEntityReferences().value("\""), "&quot;");
    EXPECT_EQ(predefinedEntityReferences().value("'"), "&apos;");

    // The order of the character list must not matter. Replacing "<" first and "&" afterwards in
    // separate passes would turn "&lt;" into "&amp;lt;", which the first row rules out. Entries
    // without a predefined entity, such as "#" or an empty string, change nothing.
    const struct
    {
        QString text;
        QStringList characters;
        QString escaped;
    } escapes[] = {
        { "a<b & c", { "<", "&" }, "a&lt;b &amp; c" },
        { "a<b & c", { "&", "<" }, "a&lt;b &amp; c" },
        { "<\"x\" & 'y'>", { "&", "<", ">", "\"", "'" }, "&lt;&quot;x&quot; &amp; &apos;y&apos;&gt;" },
        { "a<b & c", { "<" }, "a&lt;b & c" },
        { "a<b", { "#", "" }, "a<b" },
        { "&lt;", { "&" }, "&amp;lt;" },
        { "", { "&" }, "" },
    };
    for (const auto &c : escapes) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(stringByResolvingXMLEntities(c.text, c.characters), c.escaped);
        // Unescaping with the same list restores the text, whatever order the list has.
        EXPECT_EQ(stringByUnresolvingXMLEntities(c.escaped, c.characters), c.text);
    }
    EXPECT_EQ(
        stringByResolvingAllXMLEntities("<a href=\"x&y\">'</a>"), "&lt;a href=&quot;x&amp;y&quot;&gt;&apos;&lt;/a&gt;");
    // "&amp;" is undone last: an escaped entity comes back as the entity, not as its character.
    EXPECT_EQ(stringByUnresolvingAllXMLEntities("&amp;lt; &lt; &amp;amp;"), "&lt; < &amp;");
}

TEST(StringExtension, RemovesOneLastPathSeparator)
{
    // One separator goes, not the whole run, and a lone "/" leaves an empty string.
    EXPECT_EQ(stringByRemovingLastPathSeparator("/a/b//"), "/a/b/");
    EXPECT_EQ(stringByRemovingLastPathSeparator("/a/b"), "/a/b");
    EXPECT_EQ(stringByRemovingLastPathSeparator("/"), "");
    EXPECT_EQ(stringByRemovingLastPathSeparator(""), "");
}

TEST(StringExtension, ReplacesCharactersThroughAFunction)
{
    // A returned string replaces the unit and nullopt keeps it. The double quote has code 0x22 and
    // so becomes "&#x22;".
    const auto references = [](char16_t unit) -> std::optional<QString> {
        if (unit == u'"' || unit == u'\'' || unit == u'<' || unit == u'>')
            return QStringLiteral("&#x%1;").arg(uint(unit), 0, 16);
        return std::nullopt;
    };
    EXPECT_EQ(stringByReplacingCharactersUsingFunction("a\"b'<c>", references), "a&#x22;b&#x27;&#x3c;c&#x3e;");
    EXPECT_EQ(stringByReplacingCharactersUsingFunction("<x", references), "&#x3c;x");
    EXPECT_EQ(stringByReplacingCharactersUsingFunction("plain", references), "plain");
    EXPECT_EQ(stringByReplacingCharactersUsingFunction("", references), "");
    // Each UTF-16 unit is handed over on its own; an empty replacement deletes.
    int calls = 0;
    // The printer sign is a surrogate pair, so with the "a" there are 3 calls. An optional that
    // holds an empty string deletes the unit, unlike nullopt.
    const QString result = stringByReplacingCharactersUsingFunction(QString::fromUtf8("a🖨"), [&](char16_t unit) {
        ++calls;
        return QChar::isSurrogate(unit) ? std::optional<QString>(QString()) : std::nullopt;
    });
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(result, "a");
}

TEST(StringExtension, ParsesKeyValuePairs)
{
    // Blanks around keys and values are trimmed, enclosing quotes are removed, and a part without
    // "=" becomes a key with an empty value.
    auto pairs = parseKeyValuePairsWithDivider("a=1; b = 'two' ;c", ";", "=");
    ASSERT_TRUE(pairs);
    EXPECT_EQ(*pairs, (QMap<QString, QString> { { "a", "1" }, { "b", "two" }, { "c", "" } }));

    pairs = parseKeyValuePairsWithDivider("text/plain; charset=\"iso-8859-1\"; format=flowed; charset=utf-8", ";", "=");
    ASSERT_TRUE(pairs);
    EXPECT_EQ(pairs->value("charset"), "utf-8"); // a later key replaces an earlier one
    EXPECT_EQ(pairs->value("format"), "flowed");
    EXPECT_TRUE(pairs->contains("text/plain"));

    // The first divider can be longer than one character. A part is split at its first ":", so the
    // value "a: b" keeps its own colon, and the empty parts left by the closing line breaks are
    // dropped.
    pairs = parseKeyValuePairsWithDivider("Subject: a: b\r\nTo:\tx@y.z\r\n\r\n", "\r\n", ":");
    ASSERT_TRUE(pairs);
    EXPECT_EQ(*pairs, (QMap<QString, QString> { { "Subject", "a: b" }, { "To", "x@y.z" } }));

    // An empty divider on either side is refused, and so is a key divider of more than one
    // character.
    EXPECT_FALSE(parseKeyValuePairsWithDivider("a=1", "", "="));
    EXPECT_FALSE(parseKeyValuePairsWithDivider("a=1", ";", ""));
    EXPECT_FALSE(parseKeyValuePairsWithDivider("a", ";", "=="));
    // Nothing but empty parts is still valid input: the map is present and empty, unlike the
    // refusals above.
    pairs = parseKeyValuePairsWithDivider(";;", ";", "=");
    ASSERT_TRUE(pairs);
    EXPECT_TRUE(pairs->isEmpty());
}

TEST(StringExtension, ReadsDatesInAPattern)
{
    const QDateTime date = dateWithFormat("2013-05-21 19:06:37 +0000", "yyyy-MM-dd HH:mm:ss Z");
    // QDateTime compares points in time, so it does not matter how the parsed date stores its zero
    // offset.
    EXPECT_EQ(date, QDateTime(QDate(2013, 5, 21), QTime(19, 6, 37), QTimeZone::utc()));
    // The whole text must fit the pattern: another field order, trailing words and empty text all
    // give an invalid date.
    EXPECT_FALSE(dateWithFormat("21.05.2013", "yyyy-MM-dd").isValid());
    EXPECT_FALSE(dateWithFormat("2013-05-21 trailing", "yyyy-MM-dd").isValid());
    EXPECT_FALSE(dateWithFormat("", "yyyy-MM-dd").isValid());
}

TEST(StringExtension, ValidatesIPAddresses)
{
    // IPv4 needs exactly four numbers up to 255, without leading zeros or blanks. IPv6 may shorten
    // zeros with "::" once and may end in an IPv4 address, but a zone such as "%en0" is refused.
    const std::pair<const char *, bool> cases[] = {
        { "192.168.1.10", true },
        { "0.0.0.0", true },
        { "255.255.255.255", true },
        { "256.1.1.1", false },
        { "1.2.3", false },
        { "1.2.3.4.5", false },
        { "01.2.3.4", false },
        { " 1.2.3.4", false },
        { "host.local", false },
        { "", false },
        { "::1", true },
        { "fe80::1:2", true },
        { "2001:db8::ff00:42:8329", true },
        { "::ffff:192.0.2.1", true },
        { "1::2::3", false },
        { "fe80::1%en0", false },
    };
    for (const auto &[text, valid] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(isValidIPAddress(QString::fromLatin1(text)), valid);
    }
    EXPECT_FALSE(isValidIPAddress(QString::fromLatin1("1.2.3.4\0junk", 12)));
}

TEST(StringExtension, ValidatesEmailAddresses)
{
    // In the local part dots may not lead, trail or follow each other. The domain needs at least
    // two labels, none with a hyphen at either end. Non-ASCII letters and embedded null characters
    // are refused.
    const std::pair<QString, bool> addresses[] = {
        { "first.last+tag@mail.example.co.uk", true },
        { "USER@EXAMPLE.COM", true },
        { "a@b.c", true },
        { "o'brien!#$%&*/=?^_`{|}~-@x-y.example", true },
        { "first..last@example.com", false },
        { ".first@example.com", false },
        { "first.@example.com", false },
        { "user@localhost", false },
        { "user@-example.com", false },
        { "user@example-.com", false },
        { "user@exa_mple.com", false },
        { "user@example.com.", false },
        { "user example@example.com", false },
        { "@example.com", false },
        { "user@", false },
        { QString::fromUtf8("usér@example.com"), false },
        { "", false },
        { QString::fromLatin1("a@b.c\0x", 7), false },
    };
    for (const auto &[address, valid] : addresses) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_EQ(isValidEmailAddress(address), valid);
    }
    // 254 characters pass, 255 do not.
    const QString domain = QString(60, 'd') + "." + QString(60, 'e') + "." + QString(60, 'f') + ".com";
    // The domain has 3 * 60 letters, 2 dots and ".com", 186 in all, which leaves 254 - 1 - 186 =
    // 67 characters for this part. One more "u" makes 255.
    const QString local = QString(254 - 1 - domain.size(), 'u');
    EXPECT_TRUE(isValidEmailAddress(local + "@" + domain));
    EXPECT_FALSE(isValidEmailAddress(local + "u@" + domain));
}

TEST(StringExtension, ValidatesEmailLocalParts)
{
    EXPECT_TRUE(isValidEmailLocalPart("first.last+tag"));
    EXPECT_FALSE(isValidEmailLocalPart("first..last"));
    EXPECT_FALSE(isValidEmailLocalPart("a@b"));
    // 63 characters is the longest local part accepted here, while isValidEmailID still takes 64.
    EXPECT_TRUE(isValidEmailLocalPart(QString(63, 'x')));
    EXPECT_FALSE(isValidEmailLocalPart(QString(64, 'x')));
    EXPECT_TRUE(isValidEmailID(QString(64, 'x')));
    EXPECT_FALSE(isValidEmailID(""));
}

TEST(StringExtension, TemporaryFilesFromTemplates)
{
    // A folder of its own keeps the files apart from others, and QTemporaryDir deletes it with its
    // contents at the end of the test.
    QTemporaryDir folder(platform::StandardPaths::temporaryDirectory() + "/templates-XXXXXX");
    ASSERT_TRUE(folder.isValid());
    const QString withSuffix = folder.path() + "/tmp_XXXXXXXX.pdf";
    const QString plain = folder.path() + "/tmp_XXXXXXXX";

    QSet<QString> made;
    // The first two characters of each eight-character run: the whole run is replaced, not only
    // its last six characters.
    QSet<QString> runHeads;
    // Skips the five characters of "/tmp_", so this is the index of the first X in both templates.
    const qsizetype runStart = folder.path().size() + 5;
    // 20 rounds with two files each must give the 40 different names counted below.
    for (int i = 0; i < 20; ++i) {
        const QString a = makeTemporaryFileNameFromTemplateWithSuffix(withSuffix, ".pdf");
        const QString b = makeTemporaryFileNameFromTemplateWithSuffix(plain);
        for (const QString &path : { a, b }) {
            ASSERT_FALSE(path.isNull());
            const QFileInfo info(path);
            EXPECT_TRUE(info.isFile());
            EXPECT_EQ(info.size(), 0);
            struct stat status
            {
            };
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
            // The mask keeps the permission bits and the setuid, setgid and sticky bits. 0600 lets
            // just the owner read and write.
            EXPECT_EQ(status.st_mode & 07777, 0600u);
            const QString &pathTemplate = path == a ? withSuffix : plain;
            // The run is replaced in place, one character for each X. Length, the text before the
            // run and the text after its eight characters must therefore stay as in the template.
            ASSERT_EQ(path.size(), pathTemplate.size());
            EXPECT_EQ(path.left(runStart), pathTemplate.left(runStart));
            EXPECT_EQ(path.mid(runStart + 8), pathTemplate.mid(runStart + 8));
            runHeads << path.mid(runStart, 2);
        }
        EXPECT_TRUE(a.startsWith(folder.path() + "/tmp_"));
        EXPECT_TRUE(a.endsWith(".pdf"));
        made << a << b;
    }
    EXPECT_EQ(made.size(), 40);
    // If the first two X were left standing, each head would be "XX" and the set would hold one
    // entry.
    EXPECT_GT(runHeads.size(), 1);

    // A non-ASCII suffix counts in bytes.
    const QString accented = makeTemporaryFileNameFromTemplateWithSuffix(
        folder.path() + QString::fromUtf8("/tmp_XXXXXXé.txt"), QString::fromUtf8("é.txt"));
    // The suffix has 5 characters but 6 bytes in UTF-8, because "é" takes two. Counting characters
    // would place the end of the run one byte too late.
    EXPECT_TRUE(accented.endsWith(QString::fromUtf8("é.txt")));

    // Four ways to fail, each giving null: no run of X, a run of only two, a missing folder, and a
    // name too long.
    EXPECT_TRUE(makeTemporaryFileNameFromTemplateWithSuffix(folder.path() + "/no-run").isNull());
    EXPECT_TRUE(makeTemporaryFileNameFromTemplateWithSuffix(folder.path() + "/tmp_XX.pdf", ".pdf").isNull());
    EXPECT_TRUE(makeTemporaryFileNameFromTemplateWithSuffix(folder.path() + "/missing/tmp_XXXXXX").isNull());
    // The last path component alone has 1030 characters, more than common file systems allow.
    const QString longTemplate = folder.path() + "/" + QString(1024, 'n') + "XXXXXX";
    EXPECT_TRUE(makeTemporaryFileNameFromTemplateWithSuffix(longTemplate).isNull());
}
