/*
 * Checks host-name validation, the tests for ASCII, Unicode and encoded names, and the conversion
 * between Unicode names and their Punycode form. The conversions work label by label between the
 * dots and signal failure with a null string, which is distinct from an empty result. Where the
 * idn program is installed its output serves as the reference; fixed expectations cover the rest.
 */
#include "foundation/HostNameStringExtension.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace HostNameStringExtension;

TEST(HostNameStringExtensionTest, ValidHostNames)
{
    const struct
    {
        const char *name;
        bool valid;
    } cases[] = {
        { "mail.example.org", true },
        { "MAIL.Example.ORG", true },
        { "10.0.0.1", true },
        { "a.b", true },
        { "smtp-2.mail.example.org", true },
        { "localhost", false },
        { "-mail.example.org", false },
        { "mail-.example.org", false },
        { "mail.-example.org", false },
        { "mail_server.example.org", false },
        { "mail.example.org.", false },
        { ".example.org", false },
        { "mail..example.org", false },
        { "", false },
        { "bücher.de", false },
        { "mail example.org", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(isValidHostName(QString::fromUtf8(c.name)), c.valid) << c.name;
}

TEST(HostNameStringExtensionTest, CharacterClassTests)
{
    EXPECT_TRUE(isASCIIHostName(""));
    EXPECT_TRUE(isASCIIHostName("printer.local"));
    // DEL is a 7-bit code but is still not accepted.
    EXPECT_FALSE(isASCIIHostName(QStringLiteral("printer.local") + QChar(0x7f)));
    EXPECT_TRUE(isUnicodeHostName(QString::fromUtf8("bücher.de")));
    EXPECT_FALSE(isUnicodeHostName("printer.local"));

    EXPECT_TRUE(isPunycodeHostName("xn--bcher-kva.de"));
    EXPECT_TRUE(isPunycodeHostName("www.xn--bcher-kva.de"));
    // The marker must be lower-case and stand at the start of a label; in bxn--cher it is in the
    // middle.
    EXPECT_FALSE(isPunycodeHostName("XN--bcher-kva.de"));
    EXPECT_FALSE(isPunycodeHostName("www.bxn--cher.de"));
}

TEST(HostNameStringExtensionTest, ConversionsAgreeWithTheIdnTool)
{
    if (!testsupport::haveProgram("idn"))
        GTEST_SKIP() << "idn is not installed";
    qputenv("CHARSET", "UTF-8"); // how the tool reads and writes its text
    // Names added here must be lower-case: idn folds case before encoding and the functions under
    // test do not, so a capital would make the two differ.
    for (const char *name : { "bücher.de", "www.münchen.example", "日本語.jp", "παράδειγμα.δοκιμή" }) {
        const QString unicode = QString::fromUtf8(name);
        const auto ascii = testsupport::runProcess("idn", { "--quiet", "--idna-to-ascii", unicode });
        ASSERT_TRUE(ascii.ok) << name << ascii.err.constData();
        const QString expected = QString::fromUtf8(ascii.out).trimmed();
        EXPECT_EQ(unicodeHostNameToPunycode(unicode), expected) << name;

        const auto back = testsupport::runProcess("idn", { "--quiet", "--idna-to-unicode", expected });
        ASSERT_TRUE(back.ok) << name << back.err.constData();
        EXPECT_EQ(punycodeHostNameToUnicode(expected), QString::fromUtf8(back.out).trimmed()) << name;
        EXPECT_EQ(punycodeHostNameToUnicode(expected), unicode) << name;
    }
    EXPECT_EQ(unicodeHostNameToPunycode(QString::fromUtf8("bücher.de")), "xn--bcher-kva.de");
}

TEST(HostNameStringExtensionTest, LabelsAreConvertedOneByOne)
{
    // ASCII names, with or without encoded labels, come back unchanged.
    EXPECT_EQ(unicodeHostNameToPunycode("printer.xn--bcher-kva.de"), "printer.xn--bcher-kva.de");
    EXPECT_EQ(punycodeHostNameToUnicode("printer.local"), "printer.local");
    // Leading, doubled and trailing dots survive both ways.
    EXPECT_EQ(unicodeHostNameToPunycode(QString::fromUtf8(".bücher..de.")), ".xn--bcher-kva..de.");
    EXPECT_EQ(punycodeHostNameToUnicode(".xn--bcher-kva..de."), QString::fromUtf8(".bücher..de."));
    // No case folding: upper-case letters stay in the encoded label.
    EXPECT_EQ(unicodeHostNameToPunycode(QString::fromUtf8("Bücher.de")), "xn--Bcher-kva.de");
    // Characters beyond the Basic Multilingual Plane convert as one code point each way.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80.example");
    // The emoji is two UTF-16 units in a QString; encoding them separately would give another
    // label.
    const QString encoded = unicodeHostNameToPunycode(emoji);
    EXPECT_EQ(encoded, "xn--e28h.example");
    EXPECT_EQ(punycodeHostNameToUnicode(encoded), emoji);
    EXPECT_EQ(punycodeHostNameToUnicode("xn--"), "");
    // With nothing after the marker the label decodes to an empty string; null is kept for
    // failure.
    EXPECT_FALSE(punycodeHostNameToUnicode("xn--").isNull());
}

TEST(HostNameStringExtensionTest, LabelsThatCannotBeConvertedFailTheWholeName)
{
    // More than 256 bytes of encoded output.
    const QString longLabel = QString(260, QLatin1Char('a')) + QString::fromUtf8("ü");
    EXPECT_TRUE(unicodeHostNameToPunycode(longLabel + QStringLiteral(".de")).isNull());
    EXPECT_FALSE(unicodeHostNameToPunycode(QString(200, QLatin1Char('a')) + QString::fromUtf8("ü.de")).isNull());

    // The first name has a good label before the bad one, yet nothing of it is returned. The
    // others put a raw ü into an encoded label and overflow the decoder, where 9 is the digit 35.
    for (const char *name : { "xn--bcher-kva.xn--!!.de", "xn--ab\xC3\xBC.de", "xn--99999999999999999999a.de" })
        EXPECT_TRUE(punycodeHostNameToUnicode(QString::fromUtf8(name)).isNull()) << name;
    // More than 256 decoded code points.
    const QString many = QStringLiteral("xn--") + QString(300, QLatin1Char('a')) + QStringLiteral("-");
    // Everything before the last hyphen is copied literally, so this would decode to 300 letters.
    EXPECT_TRUE(punycodeHostNameToUnicode(many).isNull());
}
