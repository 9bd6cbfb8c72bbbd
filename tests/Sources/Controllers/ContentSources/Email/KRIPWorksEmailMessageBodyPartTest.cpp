/*
 * Runs whole messages, from fixtures or built in place, through the body part decoder and checks
 * the resulting trees, texts, names, sizes and files. Most tests go the same way: a body part gets
 * an encoded file, parse() fills in its headers and children, and the helpers turn the result into
 * strings to compare. Loaded parts have their content in files of the temporary directory, so
 * several checks read those back. One test covers the IMAP variant, where a tree is built from
 * part IDs instead of being decoded. Parsing has to come before anything is asked of the children,
 * since they come from it.
 */
#include "Sources/Controllers/ContentSources/Email/KRIPWorksEmailMessage.h"
#include "Sources/Controllers/ContentSources/Email/KRIPWorksIMAPEmailMessageBodyPart.h"
#include "platform/StandardPaths.h"
#include "platform/mail/MIMEDecoder.h"
#include "tests/support/TestSupport.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace {

QString emlFixturePath(const char *name)
{
    return testsupport::sourcePath(QStringLiteral("tests/Sources/Controllers/ContentSources/Email/fixtures/") + name);
}

// A whole message given as the encoded file of a body part without a header block: the decoder
// reads the headers from the file. (The POP3 client gives the header block and the body alone.)
KRIPWorksEmailMessageBodyPartPtr decodedEml(const char *name)
{
    auto body = std::make_shared<KRIPWorksEmailMessageBodyPart>(QString(), true);
    body->setEncodedFile(KRFile::fileWithPath(emlFixturePath(name)));
    // The result is not checked here; a fixture that fails to decode shows up in the caller's
    // expectations.
    body->parse();
    return body;
}

// A null part gives a null string, so a missing part fails the comparison instead of crashing the
// test.
QString emlPartText(const KREmailMessageBodyPartBasePtr &part)
{
    return part ? part->textString() : QString();
}

// "type[children]" in pre-order, for comparing trees at a glance.
QString emlTreeShape(const KREmailMessageBodyPartBasePtr &part)
{
    // A part without children is written as its bare type, so a multipart that lost its children
    // reads as "multipart/mixed" with no brackets.
    QString shape = part->contentType();
    const auto children = part->emailBodyParts();
    if (!children.isEmpty()) {
        QStringList inner;
        for (const auto &child : children)
            inner << emlTreeShape(child);
        shape += "[" + inner.join(",") + "]";
    }
    return shape;
}

// Must return void, because ASSERT_TRUE leaves the function with a plain return. That ends this
// helper and not the calling test, which carries on with its next line.
void expectDecodedFileIsOurs(const KREmailMessageBodyPartBasePtr &part)
{
    ASSERT_TRUE(part->isLoaded());
    const QString path = part->file()->path();
    // The file has to lie directly in the temporary directory, not in a folder below it:
    // absolutePath() drops just the file name. Both sides go through QFileInfo so that they are
    // compared in the same form.
    EXPECT_EQ(
        QFileInfo(path).absolutePath(), QFileInfo(platform::StandardPaths::temporaryDirectory()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("mail-part-")) << path.toStdString();
}

} // namespace

TEST(KRIPWorksEmailMessageBodyPartTest, EachFixtureDecodesIntoItsTree)
{
    struct Case
    {
        const char *file;
        // Expected tree in the notation of emlTreeShape().
        const char *shape;
    };
    const Case cases[] = {
        { "plain.eml", "text/plain" },
        { "alternative.eml", "multipart/alternative[text/plain,text/html]" },
        { "related.eml", "multipart/related[text/html,image/png,image/png]" },
        { "mixed.eml", "multipart/mixed[multipart/alternative[text/plain,text/html],application/pdf,image/png]" },
        { "report.eml", "multipart/report[text/plain,message/delivery-status,text/plain]" },
        { "signed.eml", "multipart/signed[text/plain,application/pgp-signature]" },
        // A multipart returned message is decoded as a whole into its own parts.
        { "report-multipart.eml",
            "multipart/report[text/plain,message/delivery-status,multipart/alternative[text/plain,text/html]]" },
    };
    for (const Case &c : cases) {
        auto body = decodedEml(c.file);
        // A non-fatal check, so one wrong tree does not hide the results of the fixtures after it.
        EXPECT_EQ(emlTreeShape(body), QString(c.shape)) << c.file;
    }
}

TEST(KRIPWorksEmailMessageBodyPartTest, DecodedTextsNamesAndSizes)
{
    auto plain = decodedEml("plain.eml");
    expectDecodedFileIsOurs(plain);
    EXPECT_TRUE(emlPartText(plain).contains(QString::fromUtf8("Zażółć gęślą jaźń.")));
    // The preview is compared exactly: its lines are joined by a bare line feed and nothing trails
    // the last one.
    EXPECT_EQ(plain->preview(), QString::fromUtf8("Zażółć gęślą jaźń.\nSecond line\nThird line"));
    // The part was made with a null header block, so this string is the one parse() took from the
    // file.
    KRIPWorksEmailMessage message(plain->headersString());
    EXPECT_EQ(message.subject(), QString::fromUtf8("Zażółć gęślą jaźń"));
    EXPECT_EQ(message.senderName(), QString::fromUtf8("Paweł Nowak"));

    auto alternative = decodedEml("alternative.eml");
    EXPECT_EQ(KRIPWorksEmailMessage(alternative->headersString()).subject(), QString::fromUtf8("日本語の件名"));
    EXPECT_EQ(emlPartText(alternative->emailBodyParts().at(0)).trimmed(), QString("Hello in text"));

    auto related = decodedEml("related.eml");
    // Skips the HTML part at index 0 and leaves the two images in message order.
    const auto images = related->emailBodyParts().mid(1);
    ASSERT_EQ(images.size(), 2);
    // Content IDs come without the angle brackets that surround them in the header.
    EXPECT_EQ(images.at(0)->contentID(), QString("red@x"));
    EXPECT_EQ(images.at(1)->contentID(), QString("blue@x"));
    for (const auto &image : images) {
        expectDecodedFileIsOurs(image);
        // The first bytes of the PNG signature show that the file holds the image itself and not
        // its transfer-encoded text.
        EXPECT_TRUE(testsupport::readFile(image->file()->path()).startsWith("\x89PNG"));
        // The size is that of the decoded file, not of the encoded part in the message.
        EXPECT_EQ(image->size(), QFileInfo(image->file()->path()).size());
        EXPECT_TRUE(image->isInline() && image->isImage());
    }
    EXPECT_EQ(KRIPWorksEmailMessage(related->headersString()).subject(), QString::fromUtf8("Café ☕ news"));

    auto mixed = decodedEml("mixed.eml");
    KRIPWorksEmailMessage mixedMessage(mixed->headersString());
    // A semicolon separates parameters in structured headers, but in a subject it is plain text
    // and must not cut the value short.
    EXPECT_EQ(mixedMessage.subject(), QString("Report; final"));
    const auto pdf = mixed->emailBodyParts().at(1);
    EXPECT_EQ(pdf->fileName(), QString::fromUtf8("żółw report.pdf"));
    EXPECT_TRUE(testsupport::readFile(pdf->file()->path()).startsWith("%PDF-1.4"));
    // A MIME file name is a display name only: the decoded file is named by the decoder.
    const auto inlineImage = mixed->emailBodyParts().at(2);
    // The name is handed back with its path components intact, so code that saves the part must
    // not build a path from it as it stands.
    EXPECT_EQ(inlineImage->fileName(), QString("../../etc/passwd"));
    expectDecodedFileIsOurs(inlineImage);
    EXPECT_TRUE(inlineImage->isAttachment());

    auto signedBody = decodedEml("signed.eml");
    EXPECT_EQ(emlPartText(signedBody->emailBodyParts().at(0)).trimmed(), QString("Signed text"));
    EXPECT_EQ(signedBody->emailBodyParts().at(1)->fileName(), QString("signature.asc"));
}

TEST(KRIPWorksEmailMessageBodyPartTest, ReturnedMessageStartsWithItsSummary)
{
    auto report = decodedEml("report.eml");
    ASSERT_EQ(report->emailBodyParts().size(), 3);
    // The third child is the returned message, which the tree shows as text rather than as an
    // embedded message.
    const QString text = emlPartText(report->emailBodyParts().at(2));
    // The summary begins with an empty line and puts the headers in the order From, Subject, Date,
    // To, with CRLF line ends.
    EXPECT_TRUE(text.startsWith("\r\nFrom: Ann Lee <ann@example.com>\r\nSubject: Lunch tomorrow?\r\n"
                                "Date: Mon, 2 Jun 2014 09:00:00 +0000\r\nTo: nobody@example.net\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Are you free for lunch?"));

    auto htmlReport = decodedEml("report-html.eml");
    ASSERT_EQ(htmlReport->emailBodyParts().size(), 3);
    const QString html = emlPartText(htmlReport->emailBodyParts().at(2));
    // In HTML the summary goes just inside the body element, with break elements for line ends.
    // Quotes, angle brackets and ampersands in header values are escaped, so they show as text and
    // do not become elements.
    EXPECT_TRUE(html.startsWith("<html><body><br>From: &quot;Eve &lt;script&gt;&quot; &lt;eve@example.com&gt;<br>"
                                "Subject: &lt;b&gt;bold&lt;/b&gt; &amp; more<br>"))
        << html.toStdString();
    // Searches the whole part, not just the summary at its start.
    EXPECT_FALSE(html.contains("<script>"));
}

// Multiparts nested far deeper than real mail are decoded to a fixed depth; below it nothing is written.
TEST(KRIPWorksEmailMessageBodyPartTest, DeepNestingIsDecodedToABoundedDepth)
{
    // Has to stay above MaximumNestingDepth + 1; otherwise the walk below would reach the text
    // leaf and not the limit.
    const int levels = 40;
    QByteArray entity = "Content-Type: text/plain\r\n\r\nleaf\r\n";
    // Wraps from the inside out: the first pass puts the leaf into b40 and the last makes b1 the
    // outermost multipart.
    for (int i = levels; i > 0; --i) {
        const QByteArray boundary = "b" + QByteArray::number(i);
        entity = "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary + "\r\n" + entity
            + "\r\n--" + boundary + "--\r\n";
    }
    const QString path = testsupport::freshFolder("deep-eml") + "/deep.eml";
    ASSERT_TRUE(testsupport::writeFile(path, entity));
    auto body = std::make_shared<KRIPWorksEmailMessageBodyPart>(QString(), true);
    body->setEncodedFile(KRFile::fileWithPath(path));
    body->parse();

    int depth = 0;
    KREmailMessageBodyPartBasePtr part = body;
    // Each multipart here has a single child, so following the first one walks the whole chain.
    // The root counts as depth 0.
    while (!part->emailBodyParts().isEmpty()) {
        part = part->emailBodyParts().first();
        ++depth;
    }
    // The part one level past the limit is still listed in its parent, but has no children of its
    // own.
    EXPECT_EQ(depth, KRIPWorksEmailMessageBodyPart::MaximumNestingDepth + 1);
    // Still a multipart, so the walk was stopped by the limit and not by the end of the message.
    EXPECT_TRUE(part->isMultipart());
    EXPECT_FALSE(part->isLoaded());
}

TEST(KRIPWorksEmailMessageBodyPartTest, ABodyThatCannotBeDecodedIsAFailureAndStaysUnloaded)
{
    // The header block is given, so the missing file is what makes parse() fail; gone.eml is never
    // written.
    auto body = std::make_shared<KRIPWorksEmailMessageBodyPart>(QStringLiteral("Content-Type: text/plain"), true);
    body->setEncodedFile(KRFile::fileWithPath(testsupport::freshFolder("gone-eml") + "/gone.eml"));
    platform::ErrorPtr error;
    EXPECT_FALSE(body->parse(&error));
    // Fatal, because the next line dereferences the error.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), platform::MIMEDecoder::ErrorDomain);
    EXPECT_FALSE(body->isLoaded());
}

TEST(KRIPWorksEmailMessageBodyPartTest, HeaderBlocks)
{
    // create() refuses a null header block, whereas the constructor takes one and leaves the
    // headers to be read from the file.
    EXPECT_FALSE(KRIPWorksEmailMessageBodyPart::create(QString()));
    auto part = KRIPWorksEmailMessageBodyPart::create("Content-Type: text/plain");
    auto headers = part->headers();
    part->setHeadersString("Content-Type: text/plain");
    // Setting the same text again keeps the existing headers object, so pointers to it that were
    // handed out earlier still match.
    EXPECT_EQ(part->headers(), headers);
    part->setHeadersString("Content-Type: text/html");
    EXPECT_EQ(part->contentType(), QString("text/html"));
    part->setEncodedFileName("decoder.txt");
    // The headers give no file name, so the encoded file's name stands in.
    EXPECT_EQ(part->fileName(), QString("decoder.txt"));
    // Tabs are white space between words: one space each run, never words run together.
    for (const auto &[header, subject] : { std::pair { "Subject: a\tb\t", "a b" },
             std::pair { "Subject: Re:\tMeeting \t\tnotes", "Re: Meeting notes" },
             std::pair { "Subject: two  spaces stay", "two  spaces stay" } }) {
        EXPECT_EQ(KRIPWorksEmailMessage(header).subject(), QString(subject)) << header;
    }
}

TEST(KRIPWorksIMAPEmailMessageBodyPartTest, PartsFiledByID)
{
    auto body = KRIPWorksIMAPEmailMessageBodyPart::create("Content-Type: multipart/mixed", true);
    QList<KRIPWorksIMAPEmailMessageBodyPartPtr> parts;
    // Parents come before their children, but "1.1" is added last, so the final order cannot come
    // from the order of adding.
    for (const char *id : { "1", "2", "2.1", "2.2", "10", "10.1", "1.1" }) {
        auto part = KRIPWorksIMAPEmailMessageBodyPart::create("Content-Type: text/plain");
        part->setPartID(id);
        EXPECT_TRUE(body->addEmailBodyPart(part)) << id;
        parts.append(part);
    }
    auto stray = KRIPWorksIMAPEmailMessageBodyPart::create("Content-Type: text/plain");
    stray->setPartID("3.1");
    // No part "3" exists to hold "3.1", so it is refused and does not appear in the order below.
    EXPECT_FALSE(body->addEmailBodyPart(stray));

    QStringList order;
    for (const auto &part : body->successorEmailBodyParts())
        order << (part->isBody() ? QString("body") : part->partID());
    // Parents precede their children and siblings are ordered by number: "10" follows "2", where
    // comparing the IDs as text would put it first.
    EXPECT_EQ(order, (QStringList { "body", "1", "1.1", "2", "2.1", "2.2", "10", "10.1" }));
    // "10.1" belongs to "10" and not to "1", although its ID also begins with that digit.
    EXPECT_EQ(parts.at(5)->parentBodyPart(), parts.at(4));
    EXPECT_EQ(parts.at(2)->parentBodyPart(), parts.at(1));
}

// Real-world shapes whose text must reach the page: no MIME headers at all, "text" without a
// subtype (both plain text by default), type and parameter names in capitals, and a forwarded
// message inside a multipart/mixed.
TEST(KRIPWorksEmailMessageBodyPartTest, TextOfRealWorldShapesIsFound)
{
    const struct
    {
        const char *fixture;
        const char *text;
    } cases[] = {
        { "no-mime.eml", "A message from before MIME." },
        { "text-no-subtype.eml", "A text part with no subtype." },
        { "capital-multipart.eml", "The text in capitals." },
        { "forwarded.eml", "See the message below." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        const auto body = decodedEml(c.fixture);
        ASSERT_TRUE(body);
        // Asks the root for the text of the whole tree, so the check holds wherever in the tree
        // the text sits.
        EXPECT_TRUE(body->plainTextRepresentation().contains(QString::fromLatin1(c.text)))
            << emlTreeShape(body).toStdString() << " / " << body->plainTextRepresentation().toStdString();
    }
}

// A part with no header block is plain US-ASCII text, in its place among its siblings; with no
// text either it is left out. An embedded or returned message without a header block shows its
// text the same way.
TEST(KRIPWorksEmailMessageBodyPartTest, PartsWithoutAHeaderBlock)
{
    const QString folder = testsupport::freshFolder("headerless-eml");
    const auto decoded = [&folder](const char *name, const QByteArray &entity) {
        const QString path = folder + "/" + name;
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a lambda that returns a
        // value.
        EXPECT_TRUE(testsupport::writeFile(path, entity));
        auto body = std::make_shared<KRIPWorksEmailMessageBodyPart>(QString(), true);
        body->setEncodedFile(KRFile::fileWithPath(path));
        EXPECT_TRUE(body->parse());
        return body;
    };

    // Five parts, of which the third has neither headers nor text and is dropped, leaving four
    // children. In the last part the first blank line ends the part's own headers and the second
    // is the empty header block of the forwarded message.
    const auto mixed = decoded("mixed.eml",
        "Content-Type: multipart/mixed; boundary=b\r\n\r\n"
        "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nfirst\r\n"
        "--b\r\n\r\nno header line, caf\xc3\xa9\r\n"
        "--b\r\n\r\n"
        "--b\r\nContent-Type: text/html\r\n\r\n<p>last</p>\r\n"
        "--b\r\nContent-Type: message/rfc822\r\n\r\n\r\nforwarded without headers\r\n--b--\r\n");
    EXPECT_EQ(emlTreeShape(mixed), QString("multipart/mixed[text/plain,text/plain,text/html,text/plain]"));
    const auto children = mixed->emailBodyParts();
    ASSERT_EQ(children.size(), 4);
    const auto headerless = children.at(1);
    // Text that strays from US-ASCII (a mailer that sent 8-bit text without saying so) still shows.
    EXPECT_EQ(headerless->contentType(), QString("text/plain"));
    // An exact match: the line break before a boundary belongs to the boundary, not to the text.
    EXPECT_EQ(emlPartText(headerless), QString::fromUtf8("no header line, caf\xc3\xa9"));
    EXPECT_FALSE(headerless->isAttachment());
    EXPECT_EQ(headerless->parentBodyPart(), mixed);
    // Shows that the dropped empty part did not shift or swallow the one after it.
    EXPECT_EQ(emlPartText(children.at(2)), QString("<p>last</p>"));
    EXPECT_TRUE(emlPartText(children.at(3)).endsWith("forwarded without headers"))
        << emlPartText(children.at(3)).toStdString();

    const auto report = decoded("report.eml",
        "Content-Type: multipart/report; report-type=delivery-status; boundary=r\r\n\r\n"
        "--r\r\n\r\nNot delivered.\r\n"
        "--r\r\nContent-Type: message/delivery-status\r\n\r\nAction: failed\r\n\r\n"
        "--r\r\nContent-Type: message/rfc822\r\n\r\n\r\nThe returned text.\r\n--r--\r\n");
    EXPECT_EQ(emlTreeShape(report), QString("multipart/report[text/plain,message/delivery-status,text/plain]"));
    ASSERT_EQ(report->emailBodyParts().size(), 3);
    EXPECT_EQ(emlPartText(report->emailBodyParts().at(0)), QString("Not delivered."));
    EXPECT_EQ(emlPartText(report->emailBodyParts().at(2)).trimmed(), QString("The returned text."));

    // In a digest a part without headers is a message, shown with its own headers' summary.
    const auto digest = decoded("digest.eml",
        "Content-Type: multipart/digest; boundary=d\r\n\r\n"
        "--d\r\n\r\nFrom: ann@example.org\r\nSubject: first of the day\r\n\r\nThe first text.\r\n"
        "--d\r\n\r\n--d--\r\n");
    // The second part is empty and is left out of a digest too.
    ASSERT_EQ(digest->emailBodyParts().size(), 1);
    const auto digested = digest->emailBodyParts().at(0);
    ASSERT_TRUE(digested->headers()->subjectHeader());
    // These are the headers of the message inside the part, as the part itself has none.
    EXPECT_EQ(digested->headers()->subjectHeader()->value(), QString("first of the day"));
    // The summary lists just the headers the message has, so there are no Date or To lines.
    // Trimming removes the line breaks around the whole.
    EXPECT_EQ(emlPartText(digested).trimmed(),
        QString("From: ann@example.org\r\nSubject: first of the day\r\nThe first text."));
}
