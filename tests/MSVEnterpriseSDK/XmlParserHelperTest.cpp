/*
 * Feeds XML answers to the response parsers and checks what they report. Each answer goes through
 * sdktest::parseAnswer with a list of section parsers and, where the test needs it, a header
 * parser. Section parsers receive start and end events for the paths they ask for, while the
 * header parser builds a header object and may let its delegate end the parse. The helper classes
 * record these calls so that tests can compare them afterwards. Malformed input must make the
 * parse return false without losing a header that was already read.
 */
#include "SdkParsingTestSupport.h"

#include "MSVResponseMessage.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>

namespace {

// Records every event it hears as "start PATH" or "end PATH=TEXT".
class RecordingSectionParser : public Parser
{
public:
    // A section path limits the events to that element and those below it; without a value the
    // parser hears the whole document.
    explicit RecordingSectionParser(std::optional<QString> section)
        : m_section(std::move(section))
    { }
    std::optional<QString> parseSection() const override { return m_section; }
    void startElement(const QString &path, const XmlAttributes &) override { events << "start " + path; }
    void endElement(const QString &path, const QString &text) override { events << "end " + path + "=" + text; }

    QStringList events;

private:
    std::optional<QString> m_section;
};

// Answers the end-of-header callback with a fixed value and notes the status the parser had by
// then; -1 marks a callback that came without a header.
class StoppingHeaderDelegate : public ResponseHeaderXmlParserProtocol
{
public:
    explicit StoppingHeaderDelegate(bool stop)
        : m_stop(stop)
    { }
    std::optional<bool> finishedHeaderParsing(ResponseHeaderXmlParser *parser) override
    {
        seenStatus = parser->header() ? parser->header()->statusCode() : -1;
        ++calls;
        return m_stop;
    }
    int calls = 0;
    qint32 seenStatus = -1;

private:
    bool m_stop;
};

} // namespace

TEST(PrintLocationFixtures, AreWellFormed)
{
    if (!testsupport::haveProgram(QStringLiteral("xmllint")))
        GTEST_SKIP() << "xmllint is not installed";
    const QDir folder(sdktest::fixturePath(QString()));
    const QStringList files = folder.entryList({ QStringLiteral("*.xml") }, QDir::Files);
    // Without this check a wrong folder would give an empty list, and the loop would pass having
    // looked at nothing.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        const auto result = testsupport::runProcess(QStringLiteral("xmllint"), { "--noout", folder.filePath(file) });
        EXPECT_TRUE(result.ok) << file.toStdString() << ": " << result.err.toStdString();
    }
}

TEST(XmlParserHelper, ReadsTheHeaderFixture)
{
    ResponseHeaderXmlParser parser;
    ASSERT_TRUE(sdktest::parseAnswer(sdktest::fixture("header.xml"), {}, &parser));
    const auto header = parser.header();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->queryTime(), QStringLiteral("1765700000123"));
    EXPECT_EQ(header->version(), QStringLiteral("2.1"));
    EXPECT_EQ(header->statusCode(), 12);
    EXPECT_EQ(header->statusSeverity(), 2);
    // Text after a child element is dropped; the child's text goes to its own path.
    EXPECT_EQ(header->statusMessage(), QStringLiteral("Operation"));
    EXPECT_EQ(header->statusOptionalMessage(), QStringLiteral("Try & again later"));
    EXPECT_EQ(header->infoType(), 3);
    EXPECT_EQ(header->infoData(), QStringLiteral("AB12-CD34|1"));
    EXPECT_EQ(header->infoDisplay(), QStringLiteral("Your user tag"));
    ASSERT_EQ(header->secure().size(), 2);
    EXPECT_EQ(header->secure().at(0)->serviceId(), QStringLiteral("svc-101"));
    EXPECT_EQ(header->secure().at(0)->networkHost(), QStringLiteral("print.example.org"));
    EXPECT_EQ(header->secure().at(0)->networkContentAccount(), QStringLiteral("shop-account"));
    EXPECT_EQ(header->secure().at(0)->serviceHash(), QStringLiteral("h101"));
    EXPECT_EQ(header->secure().at(0)->name(), QStringLiteral("Corner Copy Shop"));
    EXPECT_EQ(header->secure().at(1)->name(), QStringLiteral("Library Pull Queue"));
    EXPECT_EQ(header->secure().at(1)->networkContentAccount(), QStringLiteral(""));

    MSVResponseMessage message;
    // A message without headers reports status 0; once headers are set, the status is the header's
    // own code.
    EXPECT_EQ(message.responseStatus(), 0);
    message.setMsvHeaders(header);
    EXPECT_EQ(message.responseStatus(), 12);
}

TEST(XmlParserHelper, StatusCodeReadingRules)
{
    struct Case
    {
        const char *code;
        qint32 expected;
    };
    // Surrounding white space is ignored and fractions are cut towards zero, so 12.9 gives 12 and
    // -3.7 gives -3. Empty or non-numeric text gives 0, and 1e12 is held at 2147483647, the
    // largest qint32.
    const Case cases[]
        = { { " 12\n", 12 }, { "12.9", 12 }, { "-3.7", -3 }, { "", 0 }, { "x", 0 }, { "1e12", 2147483647 } };
    for (const Case &c : cases) {
        ResponseHeaderXmlParser parser;
        const QByteArray data
            = QByteArray("<response><header><status><code>") + c.code + "</code></status></header></response>";
        ASSERT_TRUE(sdktest::parseAnswer(data, {}, &parser)) << c.code;
        EXPECT_EQ(parser.header()->statusCode(), c.expected) << c.code;
    }

    ResponseHeaderXmlParser bare;
    ASSERT_TRUE(sdktest::parseAnswer("<response><header/></response>", {}, &bare));
    // Fields absent from an existing header are empty strings, not null ones.
    EXPECT_FALSE(bare.header()->queryTime().isNull());
    EXPECT_TRUE(bare.header()->queryTime().isEmpty());
    EXPECT_FALSE(bare.header()->version().isNull());
    EXPECT_TRUE(bare.header()->secure().isEmpty());

    // An answer without a header element still parses, but header() stays null, so callers have to
    // test it before use.
    ResponseHeaderXmlParser none;
    ASSERT_TRUE(sdktest::parseAnswer("<response><body/></response>", {}, &none));
    EXPECT_FALSE(none.header());
}

TEST(XmlParserHelper, TextSplitOverCallbacksIsJoined)
{
    // Entity and character references and a CDATA section each break the text into pieces.
    RecordingSectionParser recorder(QStringLiteral("/response/body"));
    // The name arrives in pieces around the ampersand, the character reference and the CDATA
    // section. They must be joined in order with their inner spaces kept, and the markup inside
    // CDATA stays plain text.
    ASSERT_TRUE(sdktest::parseAnswer(
        "<response><body><name>Fish &amp; Chips &#233;<![CDATA[ <raw> ]]>end</name></body></response>", { &recorder }));
    EXPECT_TRUE(recorder.events.contains(QStringLiteral("end /response/body/name=Fish & Chips é <raw> end")))
        << recorder.events.join('\n').toStdString();
}

TEST(XmlParserHelper, DispatchesByPathFragmentInRegistrationOrder)
{
    RecordingSectionParser jobs(QStringLiteral("/response/body/jobs"));
    RecordingSectionParser everything(std::nullopt);
    ASSERT_TRUE(sdktest::parseAnswer(
        "<response><header/><body><jobs><job id='1'><status><code>3</code></status></job></jobs></body></response>",
        { &jobs, &everything }));
    // The section's own element is included, so four elements give eight events. An element
    // holding only children ends with empty text.
    EXPECT_EQ(jobs.events,
        QStringList(
            { "start /response/body/jobs", "start /response/body/jobs/job", "start /response/body/jobs/job/status",
                "start /response/body/jobs/job/status/code", "end /response/body/jobs/job/status/code=3",
                "end /response/body/jobs/job/status=", "end /response/body/jobs/job=", "end /response/body/jobs=" }));
    EXPECT_EQ(everything.events.first(), QStringLiteral("start /response"));
    EXPECT_EQ(everything.events.last(), QStringLiteral("end /response="));
    // Seven elements, from response down to code, with a start and an end each.
    EXPECT_EQ(everything.events.size(), 14);
}

TEST(XmlParserHelper, ADelegateStoppingAtTheHeaderEndsTheParse)
{
    for (const bool stop : { true, false }) {
        StoppingHeaderDelegate delegate(stop);
        ResponseHeaderXmlParser header;
        header.setDelegate(&delegate);
        RecordingSectionParser body(QStringLiteral("/response/body"));
        const bool parsed = sdktest::parseAnswer(sdktest::fixture("header.xml"), { &body }, &header);
        // A delegate answering true makes the parse return false, so false alone does not mean
        // malformed input. The header is complete by then, but no body event follows.
        EXPECT_EQ(parsed, !stop);
        EXPECT_EQ(delegate.calls, 1);
        EXPECT_EQ(delegate.seenStatus, 12);
        EXPECT_EQ(body.events.isEmpty(), stop) << body.events.join('\n').toStdString();
    }
}

TEST(XmlParserHelper, MalformedAnswersFailAndKeepWhatWasRead)
{
    // The first two break only after the header has closed, one by ending early and one by a wrong
    // closing tag, so their status code 5 must survive the failure.
    const QByteArray cases[] = {
        "<response><header><status><code>5</code></status></header><body>",
        "<response><header><status><code>5</code></status></header></wrong></response>",
        "",
        "not xml at all",
        "<!DOCTYPE r [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><response><header><status><message>&e;</message>"
        "</status></header></response>",
        // Declared entities never expand, so nested ones cannot blow up.
        "<!DOCTYPE r [<!ENTITY a 'lol'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;'><!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;'>]>"
        "<response><header><status><message>&c;</message></status></header></response>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM 'http://127.0.0.1:9/x'>%p;]><response><header/></response>",
        // Nesting far beyond any answer is refused rather than followed.
        "<response><header>" + QByteArray("<a>").repeated(5000),
    };
    for (const QByteArray &data : cases) {
        ResponseHeaderXmlParser parser;
        EXPECT_FALSE(sdktest::parseAnswer(data, {}, &parser)) << data.toStdString();
        if (parser.header() && data.contains("<code>5")) {
            EXPECT_EQ(parser.header()->statusCode(), 5);
        }
        if (parser.header()) {
            // Had the external entity been read, the message would hold the file's text, where
            // "root" is a usual entry. Had the nested ones been expanded, it would hold 64 times
            // "lol", eight times eight.
            EXPECT_FALSE(parser.header()->statusMessage().contains("root"));
            EXPECT_FALSE(parser.header()->statusMessage().contains("lol"));
        }
    }
}
