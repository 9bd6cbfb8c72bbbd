/*
 * Checks how a block of mail header text becomes keyed headers with values and parameters, and how
 * headers are written back as text. Most tests pass a literal block through parsedHeaders and look
 * a header up by name, with tables of cases where the rules have many edges. Parameters are read
 * through parameterForKey or a named getter, and a null string stands for an absent one. Later
 * tests change headers through their setters or build them without parsing a block.
 */
#include "Sources/Controllers/ContentSources/Email/KRMIMEHeadersParser.h"

#include <gtest/gtest.h>

namespace {

KRMIMEHeadersPtr parsedHeaders(const char *block)
{
    return KRMIMEHeaders::MIMEHeadersFromString(QString::fromUtf8(block));
}

QString headerValueOf(const char *block, const char *name)
{
    // The temporary pointer to the collection is gone after this statement, so the header found
    // has to stay valid without it.
    auto header = parsedHeaders(block)->headerForKey(name);
    // The marker keeps a missing header apart from one whose value is null or empty.
    return header ? header->value() : QStringLiteral("<none>");
}

} // namespace

TEST(KRMIMEHeadersParserTest, ValuesAndParameters)
{
    auto headers = parsedHeaders("Content-Type: text/plain; charset=utf-8");
    ASSERT_TRUE(headers->contentTypeHeader());
    EXPECT_EQ(headers->contentTypeHeader()->value(), QString("text/plain"));
    // Header names and parameter names are both matched without regard to case.
    EXPECT_EQ(headers->headerForKey("CONTENT-TYPE")->parameterForKey("CHARSET"), QString("utf-8"));
    EXPECT_EQ(headers->contentTypeHeader()->contentTypeCharset(), QString("utf-8"));

    struct Case
    {
        const char *block;
        const char *name;
        const char *parameter;
        const char *expected; // null: absent
    };
    // Quotes protect ";" and "="; an unquoted second "=" or a missing one makes the parameter
    // absent. A starred name carries charset'language'text with percent escapes: %BF%F3%B3w in
    // iso-8859-2 gives żółw, and an unknown charset is read as UTF-8, so %C5%BC gives ż. Without
    // the apostrophes, or with no text after them, there is no value. Numbered pieces join from 0
    // up to the first gap, so name*3 is lost after name*1, and a series begun with name*0* stops
    // at a piece lacking the final star.
    const Case cases[] = {
        { "Content-Type: text/plain; name=\"a;b=c.txt\"", "Content-Type", "name", "a;b=c.txt" },
        { "Content-Type: text/plain; name=a=b", "Content-Type", "name", nullptr },
        { "Content-Type: text/plain; flowed", "Content-Type", "flowed", nullptr },
        { "Content-Disposition: attachment; filename*=utf-8''a%20b.txt", "Content-Disposition", "filename", "a b.txt" },
        { "Content-Disposition: attachment; filename*=iso-8859-2'pl'%BF%F3%B3w.txt", "Content-Disposition", "filename",
            "żółw.txt" },
        { "Content-Disposition: attachment; filename*=x-unknown''%C5%BC.txt", "Content-Disposition", "filename",
            "ż.txt" },
        { "Content-Disposition: attachment; filename*=utf-8a%20b", "Content-Disposition", "filename", nullptr },
        { "Content-Disposition: attachment; filename*=utf-8''", "Content-Disposition", "filename", nullptr },
        { "Content-Type: text/plain; name*0=\"long \"; name*1=name; name*3=lost", "Content-Type", "name", "long name" },
        { "Content-Type: text/plain; name*0*=utf-8''%C5%BC; name*1*=%C3%B3w", "Content-Type", "name", "żów" },
        { "Content-Type: text/plain; name*0*=utf-8''%C5%BC; name*1=w", "Content-Type", "name", "ż" },
        { "Content-Type: text/plain;\r\n\tcharset=\"iso-8859-2\"", "Content-Type", "charset", "iso-8859-2" },
    };
    for (const Case &c : cases) {
        auto header = parsedHeaders(c.block)->headerForKey(c.name);
        // Fatal, because the header is dereferenced just below.
        ASSERT_TRUE(header) << c.block;
        const QString value = header->parameterForKey(c.parameter);
        if (c.expected) {
            EXPECT_EQ(value, QString::fromUtf8(c.expected)) << c.block;
        } else {
            // QString compares null and empty as equal, so only isNull tells an absent parameter
            // from an empty one.
            EXPECT_TRUE(value.isNull()) << c.block;
        }
    }
}

TEST(KRMIMEHeadersParserTest, ResolvedParametersAreKeptUnderThePlainName)
{
    auto header
        = parsedHeaders("Content-Disposition: attachment; filename*=utf-8''a%20b.txt")->contentDispositionHeader();
    // This has to come before the getter: looking the name up decodes filename* and stores the
    // result under "filename", which the last check then finds.
    EXPECT_FALSE(header->parameters().contains("filename"));
    EXPECT_EQ(header->contentDispositionFileName(), QString("a b.txt"));
    EXPECT_EQ(header->parameters().value("filename"), QString("a b.txt"));

    // A value that cannot be decoded yields null and leaves no entry behind under the plain name.
    auto broken = parsedHeaders("Content-Disposition: attachment; filename*=nothing")->contentDispositionHeader();
    EXPECT_TRUE(broken->contentDispositionFileName().isNull());
    EXPECT_FALSE(broken->parameters().contains("filename"));

    auto named = parsedHeaders("Content-Type: text/plain; name=a.txt")->contentTypeHeader();
    // Setting a null name is ignored; it does not clear the one already there.
    named->setContentTypeName(QString());
    EXPECT_EQ(named->contentTypeName(), QString("a.txt"));
}

// Only Content-Type and Content-Disposition carry parameters; elsewhere ";" and "=" are text.
TEST(KRMIMEHeadersParserTest, OtherHeadersKeepSemicolons)
{
    EXPECT_EQ(headerValueOf("Subject: a; b", "Subject"), QString("a; b"));
    EXPECT_EQ(headerValueOf("Subject: x=1; y=2", "Subject"), QString("x=1; y=2"));
    EXPECT_EQ(headerValueOf("To: A <a@x.org>; B <b@x.org>", "To"), QString("A <a@x.org>; B <b@x.org>"));
    EXPECT_TRUE(parsedHeaders("Subject: a; b=c")->subjectHeader()->parameters().isEmpty());
}

TEST(KRMIMEHeadersParserTest, Unfolding)
{
    struct Case
    {
        const char *block;
        const char *expected;
    };
    // A tab that starts a continuation line comes out as a space. Two encoded words on one line
    // keep the space between them, but across a fold it disappears, so "caf" and the escaped é
    // make one word. If either neighbour is plain text, the space stays.
    const Case cases[] = {
        { "Subject: a\r\n b", "a b" }, // only the line break goes
        { "Subject: a\r\n\tb", "a b" },
        { "Subject: =?utf-8?Q?a?= =?utf-8?Q?b?=", "a b" },
        { "Subject: =?utf-8?Q?caf?=\r\n =?utf-8?Q?=C3=A9?=", "café" }, // a word split over lines joins
        { "Subject: =?utf-8?Q?a?=\r\n plain", "a plain" },
        { "Subject: plain\r\n =?utf-8?Q?b?=", "plain b" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(headerValueOf(c.block, "Subject"), QString::fromUtf8(c.expected)) << c.block;
}

TEST(KRMIMEHeadersParserTest, LinesNamesAndDuplicates)
{
    // The line without a colon is skipped and the blank line does not end the block. The second
    // Subject replaces the first although its case differs, which leaves X-Empty, Subject and
    // From: three headers.
    auto headers
        = parsedHeaders("X-Empty:\r\nno colon here\r\n\r\nSubject: first\r\nsubject: second\r\nFrom: A <a@x.org>");
    ASSERT_TRUE(headers->headerForKey("x-empty"));
    EXPECT_TRUE(headers->headerForKey("X-Empty")->value().isNull());
    EXPECT_EQ(headers->allHeaders().size(), 3);
    EXPECT_EQ(headers->subjectHeader()->value(), QString("second"));
    EXPECT_TRUE(headers->headerForKey(QString()) == nullptr);
    headers->removeHeaderForKey("SUBJECT");
    EXPECT_FALSE(headers->subjectHeader());
    // A header with a null key is not added, so the count stays at the two left after the removal.
    headers->addHeader(KRMIMEHeader::headerWithKey(QString(), "v"));
    EXPECT_EQ(headers->allHeaders().size(), 2);
}

TEST(KRMIMEHeadersParserTest, DictionariesFactoriesAndText)
{
    // Values given in a dictionary are unfolded, split into parameters and decoded just like
    // parsed text.
    auto headers = KRMIMEHeaders::MIMEHeadersFromDictionary(
        { { "Content-Type", "text/html;\r\n\tcharset=utf-8" }, { "Subject", "=?utf-8?Q?caf=C3=A9?=" } });
    EXPECT_EQ(headers->contentTypeHeader()->contentTypeCharset(), QString("utf-8"));
    EXPECT_EQ(headers->subjectHeader()->value(), QString::fromUtf8("café"));

    auto type = KRMIMEHeader::contentTypeHeader();
    EXPECT_EQ(type->key(), QString("Content-Type"));
    EXPECT_TRUE(type->value().isNull());
    type->setValue("text/plain");
    type->setContentTypeCharset("utf-8");
    type->setContentTypeName("a.txt");
    // Each parameter goes on a folded line of its own, and a null value, as in the next check,
    // still writes the key, colon and space.
    EXPECT_EQ(type->headerString(), QString("Content-Type: text/plain;\n charset=utf-8;\n name=a.txt\n"));
    EXPECT_EQ(KRMIMEHeader::subjectHeader()->headerString(), QString("Subject: \n"));
    EXPECT_EQ(KRMIMEHeader::messageIDHeader()->key(), QString("Message-Id"));
    EXPECT_EQ(KRMIMEHeader::contentIDHeader()->key(), QString("Content-Id"));
}
