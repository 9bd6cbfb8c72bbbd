/*
 * Checks what is derived from a message's MIME tree: values of a single part, its decoded text and
 * preview, and the results of scanning a whole message. Two helpers build parts from raw header
 * text, one of them backed by a file on disk, and the tests nest these into trees. The scanner
 * tests then read content types, inline images, attachments and the representation type from the
 * same kinds of tree, so the cases differ by small changes in the headers.
 */
#include "Sources/Controllers/ContentSources/Email/KREmailMessageBodyPartBase.h"
#include "Sources/Controllers/ContentSources/Email/KREmailMessageScanner.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Takes several headers in one string, separated by CRLF. Children are linked in both directions,
// since setting the list here is followed by an explicit parent for each child.
KREmailMessageBodyPartBasePtr scannerTestPart(const char *headers, QList<KREmailMessageBodyPartBasePtr> children = {})
{
    auto part = KREmailMessageBodyPartBase::create(KRMIMEHeaders::MIMEHeadersFromString(QString::fromUtf8(headers)));
    part->setEmailBodyParts(children);
    for (const auto &child : children)
        child->setParentBodyPart(part);
    return part;
}

// The text is read from a file, so the bytes are written out unchanged and the charset in the
// headers alone tells how to decode them.
KREmailMessageBodyPartBasePtr scannerTestTextPart(const QByteArray &bytes, const char *headers)
{
    auto part = scannerTestPart(headers);
    const QString path = testsupport::freshFolder("email-part") + "/text";
    testsupport::writeFile(path, bytes);
    part->setFile(KRFile::fileWithPath(path));
    return part;
}

} // namespace

TEST(KREmailMessageBodyPartBaseTest, DerivedValues)
{
    // Without headers no part is created; the result is null.
    EXPECT_FALSE(KREmailMessageBodyPartBase::create(nullptr));
    // The disposition is matched without regard to case, and a file name makes even an inline part
    // an attachment.
    EXPECT_TRUE(scannerTestPart("Content-Disposition: ATTACHMENT")->isAttachment());
    EXPECT_TRUE(scannerTestPart("Content-Disposition: inline; filename=a.png")->isAttachment());
    EXPECT_FALSE(scannerTestPart("Content-Disposition: inline")->isAttachment());
    // Two layers are undone: the encoded word turns "_" into a space and "=5C" into a backslash,
    // giving say \"hi\".txt, and then each backslash before a quote is removed.
    EXPECT_EQ(scannerTestPart("Content-Type: text/plain; name=\"=?utf-8?Q?say_=5C\"hi=5C\".txt?=\"")->fileName(),
        QString("say \"hi\".txt"));
    // The generic type gives way to one found from the file extension, here .pdf; with no name to
    // go by, as in the next case, it stays.
    EXPECT_EQ(scannerTestPart("Content-Type: application/octet-stream; name=r.pdf")->contentType(),
        QString("application/pdf"));
    EXPECT_EQ(
        scannerTestPart("Content-Type: application/octet-stream")->contentType(), QString("application/octet-stream"));
    // The subtype is matched without regard to case, so "Alternative" gives 2; a multipart type
    // with no subtype gives 0.
    EXPECT_EQ(scannerTestPart("Content-Type: multipart/Alternative")->multipartMode(), 2);
    EXPECT_EQ(scannerTestPart("Content-Type: multipart")->multipartMode(), 0);
    EXPECT_EQ(scannerTestPart("Content-Type: multipart/report")->multipartMode(), 4);
    EXPECT_EQ(scannerTestPart("Content-ID: <a@b>")->contentID(), QString("a@b"));
    EXPECT_TRUE(scannerTestPart("Content-Type: image/png")->isImage());
    EXPECT_FALSE(scannerTestPart("Content-Type: text/plain")->isImage());
    EXPECT_FALSE(scannerTestPart("Content-Type: text/plain")->isLoaded());
}

TEST(KREmailMessageBodyPartBaseTest, TextAndPreview)
{
    // In ISO 8859-2 the bytes BF F3 B3 are ż, ó and ł. They are not valid UTF-8, so the result
    // shows that the declared charset was used.
    auto latin2 = scannerTestTextPart("\xbf\xf3\xb3w", "Content-Type: text/plain; charset=iso-8859-2");
    EXPECT_EQ(latin2->textString(), QString::fromUtf8("żółw"));
    auto utf8 = scannerTestTextPart("\xc5\xbc", "Content-Type: text/plain; charset=utf-8");
    EXPECT_EQ(utf8->textString(), QString::fromUtf8("ż"));
    // An unknown charset name does not lose the text: C5 BC still comes out as ż, the same as when
    // UTF-8 is declared.
    auto unknown = scannerTestTextPart("\xc5\xbc", "Content-Type: text/plain; charset=x-nothing");
    EXPECT_EQ(unknown->textString(), QString::fromUtf8("ż"));

    // Asked of the multipart root, the preview comes from its text child. Blank lines are skipped,
    // "  one " is trimmed to "one", and the fourth line is left out after three have been taken.
    auto body = scannerTestTextPart("\r\n\r\n  one \r\n\r\ntwo\nthree\nfour\n", "Content-Type: text/plain");
    auto root = scannerTestPart("Content-Type: multipart/mixed", { body });
    EXPECT_EQ(root->preview(), QString("one\ntwo\nthree"));
    // Text of nothing but whitespace gives a null string, which is stricter than an empty one.
    auto blank = scannerTestTextPart(" \r\n\t\n", "Content-Type: text/plain");
    EXPECT_TRUE(blank->preview().isNull());
}

TEST(KREmailMessageScannerTest, ScannerVisits)
{
    auto message = [](const KREmailMessageBodyPartBasePtr &body) {
        auto m = std::make_shared<KREmailMessageBase>(std::make_shared<KRMIMEHeaders>());
        m->setBody(body);
        return m;
    };
    auto alternative = message(scannerTestPart("Content-Type: multipart/alternative",
        { scannerTestPart("Content-Type: text/plain"), scannerTestPart("Content-Type: text/html") }));
    EXPECT_EQ(alternative->contentMIMETypes(), (QSet<QString> { "text/plain", "text/html" }));
    // With both a plain and an HTML alternative, HTML is the representation.
    EXPECT_EQ(alternative->representationMIMEType(), QString("text/html"));

    auto image = scannerTestPart("Content-Type: image/png\r\nContent-Disposition: inline");
    auto relatedTyped = message(scannerTestPart(
        "Content-Type: multipart/related; type=\"text/html\"", { scannerTestPart("Content-Type: text/plain"), image }));
    // The type parameter answers for the whole related part: the plain text and the image beneath
    // it are not listed.
    EXPECT_EQ(relatedTyped->contentMIMETypes(), QSet<QString> { "text/html" });
    EXPECT_EQ(relatedTyped->inlineImages().size(), 1); // only the content scan stops at the type

    auto relatedPlain = message(
        scannerTestPart("Content-Type: multipart/related", { scannerTestPart("Content-Type: text/plain"), image }));
    EXPECT_EQ(relatedPlain->contentMIMETypes(), (QSet<QString> { "text/plain", "image/png" }));
    EXPECT_EQ(relatedPlain->inlineImages(), QList<KREmailMessageBodyPartBasePtr> { image });
    // The sole text is plain, yet the inline image makes the representation HTML.
    EXPECT_EQ(relatedPlain->representationMIMEType(), QString("text/html"));

    // Inline but named, so it counts as an attachment as well.
    auto named = scannerTestPart("Content-Type: image/png\r\nContent-Disposition: inline; filename=a.png");
    auto pdf = scannerTestPart("Content-Type: application/pdf\r\nContent-Disposition: attachment");
    auto mixed = message(scannerTestPart("Content-Type: multipart/mixed",
        { scannerTestPart("Content-Type: multipart/alternative", { scannerTestPart("Content-Type: text/plain") }), pdf,
            named }));
    // Lists compare by pointer and order: attachments come in the order they stand in the message,
    // and neither one's type appears among the content types below.
    EXPECT_EQ(mixed->attachments(), (QList<KREmailMessageBodyPartBasePtr> { pdf, named }));
    EXPECT_EQ(mixed->contentMIMETypes(), QSet<QString> { "text/plain" });
    EXPECT_EQ(mixed->representationMIMEType(), QString("text/html")); // the named inline image

    // A body that is not multipart is still visited, as one part between start and finish.
    auto single = scannerTestPart("Content-Type: text/plain");
    struct Recorder : KREmailMessageBodyPartIteratorDelegate
    {
        QStringList events;
        void iteratorDidStart(KREmailMessageBodyPartIterator &) override { events << "start"; }
        void iteratorDidFindSinglePart(
            KREmailMessageBodyPartIterator &, const KREmailMessageBodyPartBasePtr &p) override
        {
            events << p->contentType();
        }
        void iteratorDidFinish(KREmailMessageBodyPartIterator &) override { events << "finish"; }
    } recorder;
    KREmailMessageBodyPartIterator iterator(single);
    // The delegate is passed by plain pointer; the recorder is declared before the iterator and so
    // outlives it.
    iterator.setDelegate(&recorder);
    iterator.iterate();
    EXPECT_EQ(recorder.events, (QStringList { "start", "text/plain", "finish" }));
    EXPECT_EQ(message(single)->representationMIMEType(), QString("text/plain"));
}
