/*
 * Pins the conversions between bytes and QString to all-or-nothing results: input with a single
 * malformed or unmappable character gives no value at all, not a string with a substitute in it. A
 * default-constructed encoding is invalid and converts nothing, which is also what an unknown
 * charset name leads to.
 */
#include "platform/StringEncoding.h"

#include <gtest/gtest.h>

using platform::StringEncoding;

TEST(StringEncoding, ConversionsAreStrict)
{
    EXPECT_EQ(StringEncoding::utf8().decode("caf\xc3\xa9"), QString::fromUtf8("café"));
    // In UTF-8, 0xe9 opens a three-byte sequence, and here the input ends before the other two.
    EXPECT_FALSE(StringEncoding::utf8().decode("caf\xe9"));
    EXPECT_FALSE(StringEncoding::utf8().decode("\xed\xa0\x80")); // an encoded surrogate
    EXPECT_FALSE(StringEncoding::utf8().encode(QString(QChar(0xdc00))));

    // Latin-1 maps a byte to the code point of the same number, so 0x80 is U+0080 and not the euro
    // sign.
    EXPECT_EQ(StringEncoding::isoLatin1().decode("\x80\xff"), QString::fromUtf8("\u0080ÿ"));
    EXPECT_EQ(StringEncoding::isoLatin1().encode(QString::fromUtf8("é")), QByteArray("\xe9"));
    EXPECT_FALSE(StringEncoding::isoLatin1().encode(QString::fromUtf8("€")));

    EXPECT_EQ(StringEncoding::shiftJIS().decode("\x82\xa0"), QString::fromUtf8("あ"));
    EXPECT_FALSE(StringEncoding::shiftJIS().decode("\x82")); // half a pair
    EXPECT_FALSE(StringEncoding::shiftJIS().decode("\x80"));
    EXPECT_FALSE(StringEncoding::shiftJIS().encode(QString::fromUtf8("é")));

    EXPECT_EQ(StringEncoding::ascii().decode("abc"), QString("abc"));
    EXPECT_FALSE(StringEncoding::ascii().decode("\xe9"));
    EXPECT_FALSE(StringEncoding::ascii().encode(QString::fromUtf8("é")));

    // Only the round trip is checked, so the test leaves the byte order open.
    const auto utf16 = StringEncoding::utf16().encode("hi");
    ASSERT_TRUE(utf16);
    EXPECT_EQ(StringEncoding::utf16().decode(*utf16), QString("hi"));

    EXPECT_FALSE(StringEncoding().isValid());
    EXPECT_FALSE(StringEncoding().decode("a"));
    EXPECT_FALSE(StringEncoding().encode("a"));
}

TEST(StringEncoding, NamesAndAliases)
{
    EXPECT_EQ(StringEncoding::fromIANACharsetName("utf8"), StringEncoding::utf8());
    EXPECT_EQ(StringEncoding::fromIANACharsetName("SJIS"), StringEncoding::shiftJIS());
    EXPECT_EQ(StringEncoding::fromIANACharsetName("ISO_8859-1"), StringEncoding::isoLatin1());
    EXPECT_EQ(StringEncoding::fromIANACharsetName("koi8-r").IANACharsetName(), "koi8-r");
    EXPECT_EQ(StringEncoding::ascii().IANACharsetName(), "us-ascii");
    EXPECT_FALSE(StringEncoding::fromIANACharsetName("").isValid());
    EXPECT_FALSE(StringEncoding::fromIANACharsetName("x-no-such").isValid());
    // The explicit length of 7 carries the NUL and the x into the name; a comparison that stopped
    // at the NUL would see utf-8 and match.
    EXPECT_FALSE(StringEncoding::fromIANACharsetName(QString::fromLatin1("utf-8\0x", 7)).isValid());
    EXPECT_TRUE(StringEncoding().IANACharsetName().isEmpty());
}
