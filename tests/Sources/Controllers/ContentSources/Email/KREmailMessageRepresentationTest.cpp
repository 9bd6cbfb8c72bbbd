/*
 * Checks what a parsed message is turned into for preview and print: an HTML page with its image
 * files, or a plain text file, and then the document infos made from these. The helpers load a
 * fixture into a message, ask it for its HTML representation and read the page back from disk. The
 * first tests compare page text, resource map and files. The later ones hand a representation, a
 * web view or attachments to the print additions and check the type, order and title of the
 * documents that come back.
 */
#include "Sources/Controllers/ContentSources/Email/KREmailMessageHTMLRepresentationBuilder.h"
#include "Sources/Controllers/ContentSources/Email/KREmailMessagePrintAdditions.h"
#include "Sources/Controllers/ContentSources/Email/KRIPWorksEmailMessage.h"
#include "Sources/Controllers/ContentSources/Email/KRIPWorksEmailMessageBodyPart.h"
#include "platform/Bundle.h"
#include "platform/web/WebView.h"
#include "tests/support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace {

// A fixture message: headers from its header block, the whole file decoded as the body.
std::shared_ptr<KRIPWorksEmailMessage> representationFixtureMessage(const QString &name)
{
    const QString path
        = testsupport::sourcePath(QStringLiteral("tests/Sources/Controllers/ContentSources/Email/fixtures/") + name);
    QByteArray text = testsupport::readFile(path);
    // With LF alone there is one pattern for the blank line that ends the headers, however the
    // fixture is stored. The header block is put back to CRLF before the message parses it.
    text.replace("\r\n", "\n");
    const QByteArray headers = text.left(text.indexOf("\n\n")).replace("\n", "\r\n");
    auto message = std::make_shared<KRIPWorksEmailMessage>(QString::fromUtf8(headers));
    auto body = std::make_shared<KRIPWorksEmailMessageBodyPart>(QString(), true);
    // The body is read from the file itself, not from the normalised text above. It is parsed
    // before the message gets it, because the representations are built from the parsed parts.
    body->setEncodedFile(KRFile::fileWithPath(path));
    body->parse();
    message->setBody(body);
    return message;
}

// Asks for the page by MIME type. The result is null when the message gives nothing for text/html
// or an object of another class, which is what the ASSERT_TRUE checks in the tests catch.
std::shared_ptr<KREmailMessageHTMLRepresentation> htmlRepresentationOf(
    const std::shared_ptr<KRIPWorksEmailMessage> &message)
{
    return std::dynamic_pointer_cast<KREmailMessageHTMLRepresentation>(
        message->representationWithMIMEType(QStringLiteral("text/html")));
}

// Reads the page from disk as UTF-8, so the tests compare what a web view would load. The
// representation must not be null.
QString representationPage(const std::shared_ptr<KREmailMessageHTMLRepresentation> &representation)
{
    return QString::fromUtf8(testsupport::readFile(representation->HTMLInfo()->rootFilePath()));
}

} // namespace

TEST(KREmailMessageRepresentation, RelatedImagesBecomeResourcesWithRewrittenSourcesAndRanges)
{
    const auto message = representationFixtureMessage(QStringLiteral("related.eml"));
    const auto representation = htmlRepresentationOf(message);
    ASSERT_TRUE(representation);
    const std::shared_ptr<KRHTMLInfo> info = representation->HTMLInfo();
    EXPECT_EQ(QFileInfo(info->rootFilePath()).fileName(), QStringLiteral("index.html"));
    EXPECT_EQ(info->charset(), QStringLiteral("utf-8"));
    EXPECT_EQ(info->title(), message->subject());
    const QString page = representationPage(representation);
    // A cid: address left in the page would mean that an image source was not rewritten to the
    // path of its file.
    EXPECT_FALSE(page.contains(QLatin1String("cid:")));
    // The charset is declared at the very start of the head, ahead of the message's own head
    // content.
    EXPECT_TRUE(
        page.contains(QLatin1String("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>")));
    const auto resources = info->resourceMap()->resourcesInfo();
    ASSERT_EQ(resources.size(), 2);
    // Both images are PNG files, so the second name gets a number to keep it from overwriting the
    // first. The lists run in step: index 0 pairs red@x with resource.png, index 1 pairs blue@x
    // with resource_1.png.
    const QStringList expected { QStringLiteral("resources/resource.png"), QStringLiteral("resources/resource_1.png") };
    const QStringList ids { QStringLiteral("cid:red@x"), QStringLiteral("cid:blue@x") };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(resources.at(i)->localPath(), expected.at(i));
        EXPECT_EQ(resources.at(i)->URL().toString(), ids.at(i));
        EXPECT_EQ(resources.at(i)->type(), QStringLiteral("image/png"));
        ASSERT_EQ(resources.at(i)->ranges().size(), 1);
        // The range tells where the rewritten path stands in the page, counted in characters of
        // the decoded string, not in bytes. For the first image its length has to be 22, the
        // length of resources/resource.png, and cutting the page there must give back exactly that
        // path.
        const KRRange range = resources.at(i)->ranges().first();
        EXPECT_EQ(page.mid(qsizetype(range.location), qsizetype(range.length)), expected.at(i));
        EXPECT_TRUE(page.contains(QStringLiteral("src=\"%1\"").arg(expected.at(i))));
        // The info's file is used as a folder here, and the local path of a resource is relative
        // to it.
        QFile image(QDir(info->file()->path()).filePath(expected.at(i)));
        ASSERT_TRUE(image.open(QIODevice::ReadOnly));
        // A PNG file starts with the byte 0x89 and the letters PNG, so this shows that decoded
        // image data was written and not its transfer encoding.
        EXPECT_TRUE(image.readAll().startsWith("\x89PNG"));
    }
    // The page is well-formed enough for an HTML parser.
    const testsupport::ProcessResult lint = testsupport::runProcess(
        QStringLiteral("xmllint"), { QStringLiteral("--html"), QStringLiteral("--noout"), info->rootFilePath() });
    // This step needs the xmllint tool on the machine. Its error output is printed when the check
    // fails.
    EXPECT_TRUE(lint.ok) << lint.err.constData();
}

TEST(KREmailMessageRepresentation, ChoosesWhatAPageShows)
{
    // The texts in shown must be in the page and those in hidden must not. Both are compared with
    // the page source, so escaped characters are written as entities.
    struct Case
    {
        const char *fixture;
        QStringList shown;
        QStringList hidden;
    };
    // Of the forms in an alternative one is shown: HTML wins over plain text, and of two plain
    // forms the later one wins, in line with the MIME rule that the preferred form comes last.
    const Case cases[] = {
        // Plain text is text: its markup shows as written.
        { "markup-plain.eml", { "Write &lt;b&gt;bold&lt;/b&gt; &amp; &lt;script&gt;x()&lt;/script&gt; like this." },
            { "<b>", "<script>" } },
        { "alternative.eml", { "Hello in HTML" }, { "Hello in text" } },
        { "two-plain.eml", { "Second plain form." }, { "First plain form." } },
        // The signed content shows; the signature adds nothing.
        { "signed.eml", { "Signed text" }, { "PGP SIGNATURE" } },
        // A mixed part inside an alternative keeps what the outer walk gathered.
        { "mixed-in-alternative.eml", { "Outer before", "Inner mixed HTML", "Outer after" }, { "Plain alternative" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        // The message owns its representations: it stays while the page is read.
        const auto message = representationFixtureMessage(QString::fromLatin1(c.fixture));
        const auto representation = htmlRepresentationOf(message);
        ASSERT_TRUE(representation);
        const QString page = representationPage(representation);
        for (const QString &text : c.shown)
            EXPECT_TRUE(page.contains(text)) << page.toStdString();
        for (const QString &text : c.hidden)
            EXPECT_FALSE(page.contains(text)) << page.toStdString();
    }
    // The inline image without a content ID is its own small page, and a resource.
    const auto markupMessage = representationFixtureMessage(QStringLiteral("markup-plain.eml"));
    const auto markup = htmlRepresentationOf(markupMessage);
    const QString page = representationPage(markup);
    EXPECT_TRUE(page.contains(
        QLatin1String("<img src=\"resources/resource.png\" type=\"image/png\" style=\"max-width:100%\"/>")));
    ASSERT_EQ(markup->HTMLInfo()->resourceMap()->resourcesInfo().size(), 1);
    // The part brought no content ID, so its cid: address has to be made up. Its value cannot be
    // known beforehand, and the test checks just the scheme.
    EXPECT_TRUE(markup->HTMLInfo()->resourceMap()->resourcesInfo().first()->URL().toString().startsWith("cid:"));
}

TEST(KREmailMessageRepresentation, PreparesHTMLTextsOfParts)
{
    const QString meta = QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>");
    // A bare fragment is wrapped into a whole document, with the charset in the head and the
    // fragment in the body.
    EXPECT_EQ(KREmailMessageHTMLRepresentationBuilder::preprocessHTMLString(QStringLiteral("<p>x</p>")),
        QStringLiteral("<html><head>") + meta + QStringLiteral("</head><body><p>x</p></body></html>"));
    EXPECT_EQ(KREmailMessageHTMLRepresentationBuilder::preprocessHTMLString(
                  QStringLiteral("<html><head><base href=\"http://x/\"><title>t</title></head><body>y</body></html>")),
        QStringLiteral("<html><head>") + meta + QStringLiteral("<title>t</title></head><body>y</body></html>"));
    // Null text stays null, so a part without text does not turn into an empty page.
    EXPECT_TRUE(KREmailMessageHTMLRepresentationBuilder::preprocessHTMLString(QString()).isNull());
}

TEST(KREmailMessageRepresentation, PlainOnlyMessageIsATextFileTitledWithItsSubject)
{
    const auto message = representationFixtureMessage(QStringLiteral("plain.eml"));
    // representation() is called without a type below and has to follow this choice, which the
    // cast to the text class then confirms.
    EXPECT_EQ(message->representationMIMEType(), QStringLiteral("text/plain"));
    const auto representation = std::dynamic_pointer_cast<KREmailMessageTXTRepresentation>(message->representation());
    ASSERT_TRUE(representation);
    EXPECT_EQ(QFileInfo(representation->file()->path()).suffix(), QStringLiteral("txt"));
    EXPECT_EQ(QString::fromUtf8(testsupport::readFile(representation->file()->path())), message->body()->textString());
    EXPECT_FALSE(message->body()->textString().isEmpty());

    const KRDocumentInfoPtr info = KREmailMessagePrintAdditions::documentInfoForRepresentation(representation, nullptr);
    ASSERT_TRUE(std::dynamic_pointer_cast<KREmailMessageRepresentationDocumentInfo>(info));
    EXPECT_EQ(info->title(), message->subject());
    EXPECT_EQ(info->MIMEType(), QStringLiteral("text/plain"));
    // The document points at the representation's own file, not at a copy of it.
    EXPECT_EQ(info->file()->path(), representation->file()->path());

    // Without a subject, the e-mail title.
    auto untitled = std::make_shared<KRIPWorksEmailMessage>(QStringLiteral("From: a@example.org"));
    // The body is the one used above, so the missing subject is the difference that can change the
    // title.
    untitled->setBody(message->body());
    const KRDocumentInfoPtr untitledInfo
        = KREmailMessagePrintAdditions::documentInfoForRepresentation(untitled->representation(), nullptr);
    ASSERT_TRUE(untitledInfo);
    EXPECT_EQ(untitledInfo->title(), platform::localizedString(QStringLiteral("cEmail")));
    // If the localized title were empty, the comparison above could pass with two empty strings.
    EXPECT_FALSE(untitledInfo->title().isEmpty());
}

TEST(KREmailMessageRepresentation, MessagesWithAttachmentsBecomeOneDocumentPerAttachment)
{
    const auto message = representationFixtureMessage(QStringLiteral("mixed.eml"));
    const QList<KREmailMessageBodyPartBasePtr> attachments = message->attachments();
    ASSERT_EQ(attachments.size(), 2);
    // No web view is given, so no text counts as chosen and the list holds just the two
    // attachments, in the order of the list passed in.
    const QList<KRDocumentInfoPtr> infos
        = KREmailMessagePrintAdditions::documentInfosForMessage(message, nullptr, attachments, nullptr);
    ASSERT_EQ(infos.size(), 2);
    for (int i = 0; i < 2; ++i) {
        auto part = std::dynamic_pointer_cast<KREmailBodyPartDocumentInfo>(infos.at(i));
        ASSERT_TRUE(part);
        // These compare pointers: the document has to refer to the very part and message it was
        // made from.
        EXPECT_EQ(part->bodyPart(), attachments.at(i));
        EXPECT_EQ(part->message(), message);
    }
    // With no text and no attachments there is nothing to preview, and the result is null, not an
    // empty controller. A null representation gives the same, so callers have to check before they
    // present the result.
    EXPECT_FALSE(KREmailMessagePrintAdditions::contentPreviewControllerForMessage(message, nullptr, {}, nullptr));
    EXPECT_FALSE(KREmailMessagePrintAdditions::contentPreviewControllerForRepresentation(nullptr, nullptr));
}

TEST(KREmailMessageRepresentation, ChosenTextIsTheFirstDocumentShownInTheGivenWebView)
{
    // An HTML page: the web view shows the page (its folder as base) and is the document.
    const auto related = representationFixtureMessage(QStringLiteral("related.eml"));
    const auto page = htmlRepresentationOf(related);
    ASSERT_TRUE(page);
    platform::WebView view;
    // An HTML representation yields a web view document, unlike the plain text one, which yields a
    // file document. The view is a local of the test and has to stay alive as long as the info
    // refers to it.
    const auto pageInfo = std::dynamic_pointer_cast<KRWebViewInfo>(
        KREmailMessagePrintAdditions::documentInfoForRepresentation(page, &view));
    ASSERT_TRUE(pageInfo);
    EXPECT_EQ(pageInfo->webView(), &view);
    EXPECT_EQ(pageInfo->title(), related->subject());
    // Making the info also sends the page to the view. The request is the file URL of the page, so
    // relative image paths resolve in its folder.
    EXPECT_EQ(view.request(), QUrl::fromLocalFile(page->HTMLInfo()->rootFilePath()));

    // The text the user chose comes before the attachments, in their order.
    const auto mixed = representationFixtureMessage(QStringLiteral("mixed.eml"));
    const QList<KREmailMessageBodyPartBasePtr> attachments = mixed->attachments();
    ASSERT_EQ(attachments.size(), 2);
    // Giving a web view adds the chosen text at index 0, which makes 1 + 2 = 3 documents. The
    // attachments therefore move up by one, and the loop below compares document i + 1 with
    // attachment i.
    const QList<KRDocumentInfoPtr> infos
        = KREmailMessagePrintAdditions::documentInfosForMessage(mixed, &view, attachments, nullptr);
    ASSERT_EQ(infos.size(), 3);
    EXPECT_FALSE(std::dynamic_pointer_cast<KREmailBodyPartDocumentInfo>(infos.at(0)));
    EXPECT_EQ(infos.at(0)->title(), mixed->subject());
    for (int i = 0; i < 2; ++i) {
        auto part = std::dynamic_pointer_cast<KREmailBodyPartDocumentInfo>(infos.at(i + 1));
        ASSERT_TRUE(part);
        EXPECT_EQ(part->bodyPart(), attachments.at(i));
    }
}
