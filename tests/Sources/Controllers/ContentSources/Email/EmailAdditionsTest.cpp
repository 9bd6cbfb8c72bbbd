/*
 * Checks the helpers that turn raw mail text into values and back: base64, header dates, encoded
 * words, mailboxes, IMAP folder names, header splitting and charset conversion. The tests share no
 * fixture or state; each passes literals to free functions and compares the results, so they can
 * run in any order. Tables pair an input with its expected result and print the input on failure.
 * Many helpers report failure with a null string, which Qt treats as equal to an empty one, so the
 * tests ask isNull() where that difference matters.
 */
#include "Sources/Controllers/ContentSources/Email/EmailAdditions.h"
#include "Sources/Controllers/ContentSources/Email/EmailCharset.h"

#include <gtest/gtest.h>

using namespace EmailAdditions;

TEST(EmailAdditionsTest, Base64EncodingBreaksLinesAt76)
{
    EXPECT_EQ(base64StringFromData(QByteArray()), QString(""));
    EXPECT_EQ(base64StringFromData("abc"), QString("YWJj"));
    EXPECT_EQ(base64StringFromData("a"), QString("YQ=="));
    EXPECT_EQ(base64StringFromData("ab"), QString("YWI="));
    // 57 bytes are 19 groups of three, so 19 * 4 = 76 characters, exactly one full line. The line
    // break is written as soon as the line is full, even with nothing after it, hence 78.
    const QString full = base64StringFromData(QByteArray(57, 'x'));
    EXPECT_EQ(full.size(), 78);
    EXPECT_TRUE(full.endsWith("\r\n"));
    // The 58th byte starts a second line: one leftover byte becomes a padded group of four, and
    // this short line gets no break.
    const QString more = base64StringFromData(QByteArray(58, 'x'));
    EXPECT_EQ(more.size(), 76 + 2 + 4);
    EXPECT_EQ(more.mid(76, 2), QString("\r\n"));
}

TEST(EmailAdditionsTest, Base64DecodingCases)
{
    // No value means the text was refused, which differs from an empty array: the empty string
    // decodes successfully to zero bytes.
    struct Case
    {
        const char *text;
        std::optional<QByteArray> expected;
    };
    // Spaces and line breaks are skipped wherever they fall, and missing padding is tolerated:
    // "YQ" gives the same byte as "YQ==". A character outside the alphabet refuses the whole text
    // instead of being dropped.
    const Case cases[] = {
        { "YW Jj", QByteArray("abc") },
        { "YWJj\r\n", QByteArray("abc") },
        { "YQ", QByteArray("a") },
        { "YQ==", QByteArray("a") },
        { "YWI=", QByteArray("ab") },
        { "YW*J", std::nullopt },
        { "Y=QQ", std::nullopt }, // a lone "=" after a group's first character
        { "", QByteArray() },
    };
    for (const Case &c : cases) {
        const auto decoded = dataFromBase64EncodedString(QString::fromLatin1(c.text));
        EXPECT_EQ(decoded.has_value(), c.expected.has_value()) << c.text;
        if (decoded && c.expected) {
            EXPECT_EQ(*decoded, *c.expected) << c.text;
        }
    }
    EXPECT_FALSE(dataFromBase64EncodedString(QString::fromUtf8("YWJj\u00e9")));
    EXPECT_FALSE(dataFromQuatedPrintableEncodedString("=41"));
    // Padding has a mark of its own, apart from the -1 of a tab, and "/" holds the last of the 64
    // values.
    EXPECT_EQ(base64DecodingTable()['='], -2);
    EXPECT_EQ(base64DecodingTable()['\t'], -1);
    EXPECT_EQ(base64DecodingTable()['/'], 63);
}

TEST(EmailAdditionsTest, HeaderDates)
{
    const QDateTime full = dateFromEmailDateString("Tue, 3 Jun 2014 10:15:30 +0200 (CEST)");
    ASSERT_TRUE(full.isValid());
    EXPECT_EQ(full.toUTC(), QDateTime(QDate(2014, 6, 3), QTime(8, 15, 30), Qt::UTC));
    const QDateTime noSeconds = dateFromEmailDateString("3 Jun 2014 10:15 GMT");
    ASSERT_TRUE(noSeconds.isValid());
    EXPECT_EQ(noSeconds.toUTC(), QDateTime(QDate(2014, 6, 3), QTime(10, 15), Qt::UTC));
    // A negative offset is added to reach UTC, minutes included: 09:00 plus 1:30 is 10:30.
    EXPECT_EQ(dateFromEmailDateString("Mon, 2 Jun 2014 09:00:00 -0130").toUTC(),
        QDateTime(QDate(2014, 6, 2), QTime(10, 30), Qt::UTC));
    // Comments anywhere and the obsolete forms (zone names, short years) of real messages.
    const struct
    {
        const char *text;
        QDateTime utc;
    } obsolete[] = {
        { "Fri, 6 Apr 2001 09:23:06 -0800 (GMT-0800)", QDateTime(QDate(2001, 4, 6), QTime(17, 23, 6), Qt::UTC) },
        { "Fri, 6 Apr 2001 09:23:06 (a (nested) note) -0800", QDateTime(QDate(2001, 4, 6), QTime(17, 23, 6), Qt::UTC) },
        { "6 Apr 01 09:23:06 PST", QDateTime(QDate(2001, 4, 6), QTime(17, 23, 6), Qt::UTC) },
        { "Thu, 13 Feb 97 11:02 EDT", QDateTime(QDate(1997, 2, 13), QTime(15, 2), Qt::UTC) },
        { "Mon, 2 Jun 2014 9:00:00 UT", QDateTime(QDate(2014, 6, 2), QTime(9, 0), Qt::UTC) },
    };
    // Comparing in UTC checks zone and year handling together. PST is eight hours behind, so
    // 09:23:06 becomes 17:23:06; EDT is four behind, so 11:02 becomes 15:02. Short years land in
    // the right century: 01 is 2001 and 97 is 1997.
    for (const auto &c : obsolete)
        EXPECT_EQ(dateFromEmailDateString(c.text).toUTC(), c.utc) << c.text;
    // Nothing is salvaged from a bad date: a second date after the first, a day the month lacks or
    // an unknown month name makes the whole result invalid.
    for (const char *bad : { "3 Jun 2014 10:15 GMT 4 Jun 2014 10:15 GMT", "yesterday", "31 Feb 2014 10:15 GMT",
             "3 Foo 2014 10:15 GMT", "" }) {
        EXPECT_FALSE(dateFromEmailDateString(bad).isValid()) << bad;
    }
    EXPECT_FALSE(dateFromEmailDateString(QString()).isValid());
}

TEST(EmailAdditionsTest, EncodedWords)
{
    struct Case
    {
        const char *text;
        const char *expected;
    };
    // In Q words "_" stands for a space and "=C3=A9" is one character made of two bytes, so the
    // bytes must be gathered before the charset is applied. Text around a word passes through
    // unchanged.
    const Case cases[] = {
        { "=?UTF-8?Q?caf=C3=A9_au_lait?=", "café au lait" },
        { "=?utf-8?B?Y2Fmw6k=?=", "café" },
        { "=?iso-8859-2?Q?Za=BF=F3=B3=E6?=", "Zażółć" },
        { "=?Shift_JIS?B?k/qWe4zq?=", "日本語" },
        { "=?utf-8?q?a?= =?utf-8?q?b?=", "a b" }, // blanks between words stay
        { "plain text", "plain text" },
        { "=?utf-8?B?***?=", "=?utf-8?B?***?=" }, // undecodable B word stays
        { "=?x-unknown?Q?a_b?=", "a b" }, // Q falls back to the raw text
        { "pre =?utf-8?Q?=E2=82=AC?= post", "pre € post" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(stringByEncodedWordDecoding(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
    EXPECT_TRUE(stringByEncodedWordDecoding(QString()).isNull());

    EXPECT_EQ(stringByBase64EncodedWordEncoding("plain", "utf-8"), QString("plain"));
    // The four letters take seven UTF-8 bytes, since only "w" fits in one, which gives twelve
    // base64 characters with two of padding. Plain ASCII, as above, is not wrapped at all.
    const QString word = stringByBase64EncodedWordEncoding(QString::fromUtf8("żółw"), "utf-8");
    EXPECT_EQ(word, QString("=?utf-8?B?xbzDs8WCdw==?="));
    EXPECT_EQ(stringByEncodedWordDecoding(word), QString::fromUtf8("żółw"));
    // Latin-1 has no "ż" or "ł", so the result is null, not a word with letters replaced.
    EXPECT_TRUE(stringByBase64EncodedWordEncoding(QString::fromUtf8("żółw"), "iso-8859-1").isNull());
}

TEST(EmailAdditionsTest, QuotedPrintableAndBase64Text)
{
    EXPECT_EQ(stringByQuatedPrintableDecoding("a=3Db 100%", "utf-8"), QString("a=b 100%"));
    EXPECT_TRUE(stringByQuatedPrintableDecoding("soft=\r\nbreak", "utf-8").isNull());
    EXPECT_TRUE(stringByQuatedPrintableDecoding("bad=ZZ", "utf-8").isNull());
    // "=FF" is well-formed hex, but the byte FF never occurs in valid UTF-8, so it is the charset
    // step that fails here.
    EXPECT_TRUE(stringByQuatedPrintableDecoding("=FF", "utf-8").isNull());
    EXPECT_EQ(stringByBase64Decoding("xbzDs8WCdw==", "utf-8"), QString::fromUtf8("żółw"));
    EXPECT_TRUE(stringByBase64Decoding("xbzDs8WCdw==", "no-such-charset").isNull());
}

TEST(EmailAdditionsTest, MailboxesAndAddresses)
{
    EXPECT_EQ(nameFromEmailMailbox("\"Ann Lee\" <ann@example.com>"), QString("Ann Lee"));
    EXPECT_EQ(nameFromEmailMailbox("Ann <ann@example.com>"), QString("Ann"));
    EXPECT_TRUE(nameFromEmailMailbox("<ann@example.com>").isNull());
    EXPECT_TRUE(nameFromEmailMailbox("ann@example.com").isNull());
    // A list of two mailboxes has no single name, so none is returned.
    EXPECT_TRUE(nameFromEmailMailbox("A <a@x.org>, B <b@x.org>").isNull());
    EXPECT_EQ(addressFromEmailMailbox("Ann < ann@example.com >"), QString("ann@example.com"));
    EXPECT_EQ(addressFromEmailMailbox("  ann@example.com "), QString("ann@example.com"));
    EXPECT_TRUE(addressFromEmailMailbox("Ann <>").isNull());
    // A comment names the person where there is no display name, and is never part of the address.
    const struct
    {
        const char *mailbox, *name, *address;
    } commented[] = {
        { "bbb@ddd.com (John X. Doe)", "John X. Doe", "bbb@ddd.com" },
        { "<bbb@ddd.com> (John (Jack) Doe)", "John (Jack) Doe", "bbb@ddd.com" },
        { "John Doe <bbb@ddd.com> (work)", "John Doe", "bbb@ddd.com" },
        { "\"Doe (Sales)\" <bbb@ddd.com>", "Doe (Sales)", "bbb@ddd.com" },
        { "bbb@ddd.com ()", nullptr, "bbb@ddd.com" },
    };
    // Parentheses inside a quoted display name belong to the name, while an empty comment supplies
    // none. A display name wins over a comment when both are present.
    for (const auto &c : commented) {
        EXPECT_EQ(nameFromEmailMailbox(c.mailbox), c.name ? QString(c.name) : QString()) << c.mailbox;
        EXPECT_EQ(addressFromEmailMailbox(c.mailbox), QString(c.address)) << c.mailbox;
    }
    EXPECT_EQ(accountFromEmailAddress("ann@example.com"), QString("ann"));
    EXPECT_EQ(domainFromEmailAddress("ann@example.com"), QString("example.com"));
    // Without an "@" the whole text counts as the account and the domain is null.
    EXPECT_EQ(accountFromEmailAddress("not an address"), QString("not an address"));
    EXPECT_TRUE(domainFromEmailAddress("not an address").isNull());
    EXPECT_TRUE(isEqualCaseInsensitiveToString("INBOX", "inbox"));
    EXPECT_FALSE(isEqualCaseInsensitiveToString("INBOX", QString()));
}

TEST(EmailAdditionsTest, ModifiedUTF7MailboxNames)
{
    struct Case
    {
        const char *text;
        const char *expected; // null: not valid
    };
    // Between "&" and "-" the characters carry six bits each, read as UTF-16 units. "AOk" gives 18
    // bits: 16 form 00E9, "é", and two are left over. A single "A" gives only six, too few for a
    // unit, and "2D0" gives D83D, a high surrogate without its partner. "&-" stands for a plain
    // ampersand.
    const Case cases[] = {
        { "INBOX", "INBOX" },
        { "&AOk-t&AOk-", "été" },
        { "Entw&APw-rfe", "Entwürfe" },
        { "&ZeVnLIqe-", "日本語" },
        { "Tom &- Jerry", "Tom & Jerry" },
        { "&2D3eAA-", "\U0001F600" }, // a surrogate pair
        { "&AOk", nullptr }, // no closing "-"
        { "&A-", nullptr }, // too few bits
        { "&2D0-", nullptr }, // a lone high surrogate
        { "&AO*-", nullptr },
    };
    for (const Case &c : cases) {
        const QString decoded = stringByIMAPUTF7Decoding(QString::fromLatin1(c.text));
        if (c.expected) {
            EXPECT_EQ(decoded, QString::fromUtf8(c.expected)) << c.text;
        } else {
            EXPECT_TRUE(decoded.isNull()) << c.text;
        }
    }
    // Characters outside ASCII have to arrive encoded; a raw one makes the name invalid.
    EXPECT_TRUE(stringByIMAPUTF7Decoding(QString::fromUtf8("été")).isNull());
}

TEST(EmailAdditionsTest, HeaderSplittingAndTrimming)
{
    // A separator inside quotes does not split, and the pieces keep their leading spaces, so
    // callers trim them.
    EXPECT_EQ(MIMEHeaderComponentsSeparatedByCharacter("text/plain; charset=utf-8; name=\"a;b.txt\"", ';'),
        (QStringList { "text/plain", " charset=utf-8", " name=\"a;b.txt\"" }));
    // An empty piece in the middle is kept, while the one after a final separator is dropped.
    // Empty input still yields one empty piece.
    EXPECT_EQ(MIMEHeaderComponentsSeparatedByCharacter("a;;b;", ';'), (QStringList { "a", "", "b" }));
    EXPECT_EQ(MIMEHeaderComponentsSeparatedByCharacter("", ';'), (QStringList { "" }));
    // An escaped quote does not close the quoted run, so the ";" after it stays protected.
    EXPECT_EQ(MIMEHeaderComponentsSeparatedByCharacter("name=\"say \\\"a;b\\\"\";x", ';'),
        (QStringList { "name=\"say \\\"a;b\\\"\"", "x" }));
    // The last argument names the opening and closing characters that shield a separator, here
    // parentheses in place of quotes.
    EXPECT_EQ(componentsSeparatedByCharacter("a(b,c),d", ',', "()"), (QStringList { "a(b,c)", "d" }));
    EXPECT_EQ(stringByTrimmingSpacesAndQuotes(" '\"x y\"' "), QString("x y"));
    EXPECT_EQ(stringByTrimmingSpaces("  x \t"), QString("x"));
    // The first colon divides key from value; later ones belong to the value, as the times in date
    // headers need.
    EXPECT_EQ(MIMEHeaderKey("Subject: a: b"), QString("Subject"));
    EXPECT_EQ(MIMEHeaderValue("Subject: a: b"), QString(" a: b"));
    EXPECT_TRUE(MIMEHeaderValue("Subject:").isNull());
    EXPECT_TRUE(MIMEHeaderKey("no colon").isNull());
    EXPECT_EQ(stringByUnfolding("a\r\n\tb\r\n c"), QString("ab\r\n c"));
}

TEST(EmailAdditionsTest, HeaderDictionaries)
{
    // The disposition header is folded with a line break and a tab, so its file name is found only
    // if the two lines are joined.
    const QMap<QString, QString> headers
        = headersFromString("Content-Type: multipart/mixed; boundary=\"abc\"\r\nContent-ID: "
                            "<part@x>\r\nContent-Disposition: attachment;\r\n\t"
                            "filename=\"r.pdf\"\r\nDate: Tue, 3 Jun 2014 10:15:30 +0200");
    EXPECT_EQ(contentType(headers), QString("multipart/mixed"));
    EXPECT_EQ(contentTypeBoundary(headers), QString("abc"));
    EXPECT_EQ(contentID(headers), QString("part@x"));
    EXPECT_EQ(disposition(headers), QString("attachment"));
    EXPECT_EQ(dispositionFileName(headers), QString("r.pdf"));
    EXPECT_EQ(valueForCaseInsensitiveKey(headers, "date"), QString("Tue, 3 Jun 2014 10:15:30 +0200"));
    EXPECT_TRUE(valueFromHeaderValue(QString()).isNull());
}

TEST(EmailCharsetTest, ConvertsBeyondTheUTFFamily)
{
    EXPECT_EQ(EmailCharset::decode("\xbf\xf3\xb3\xe6", "ISO-8859-2"), QString::fromUtf8("żółć"));
    EXPECT_EQ(EmailCharset::decode("\x93\xfa\x96\x7b", "shift_jis"), QString::fromUtf8("日本"));
    EXPECT_EQ(EmailCharset::encode(QString::fromUtf8("日本"), "Shift_JIS"), QByteArray("\x93\xfa\x96\x7b"));
    EXPECT_FALSE(EmailCharset::decode("\xff", "utf-8"));
    EXPECT_FALSE(EmailCharset::encode(QString::fromUtf8("日本"), "iso-8859-1"));
    EXPECT_FALSE(EmailCharset::isKnownCharset("no-such-charset"));
    // "//IGNORE" is an iconv suffix that drops characters it cannot convert. A name carrying it
    // does not count as known, so conversion failures stay visible.
    EXPECT_FALSE(EmailCharset::isKnownCharset("utf-8//IGNORE"));
    EXPECT_FALSE(EmailCharset::isKnownCharset(""));
    EXPECT_TRUE(EmailCharset::isKnownCharset("windows-1250"));
    // A long input has to come out whole, with no characters lost along the way.
    const QByteArray big(100000, 'a');
    EXPECT_EQ(EmailCharset::decode(big, "us-ascii")->size(), 100000);
}
