/*
 * Exercises loading a single part of an email through the mail client, from the URL and validity
 * of its document info to the events a load produces and the client reports that may end it. A
 * scripted provider takes the place of the mail engine, so a test can hold an operation midway and
 * look at what the loader does meanwhile. Results arrive through a delegate that writes them down
 * as strings, and tests wait for a finish entry before comparing the list when the outcome arrives
 * later. The last two tests need no client: they check which parts count as inline images and how
 * a POP3 body part treats tabs in its name.
 */
#include "KREmailBodyPartDocumentLoader.h"

#include "KREmailMessageScanner.h"
#include "KRErrorEmailClientError.h"
#include "KRIPWorksPOP3EmailMessageBodyPart.h"
#include "ScriptedEmailClientProvider.h"
#include "TestSupport.h"

#include "platform/Scheduler.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

using testsupport::EmailProviderScript;
using testsupport::ScriptedEmailClientProvider;

namespace {

// Writes the loader's callbacks down in order as short strings, so that one list comparison checks
// their order, their number and their values together.
struct PartLoaderEvents : KRDocumentLoaderDelegate
{
    QStringList events;
    void documentLoaderDidStartLoadingDocument(KRDocumentLoader *, const KRDocumentInfoPtr &) override
    {
        events << QStringLiteral("start");
    }
    void documentLoaderDidChangeProgress(
        KRDocumentLoader *, float progress, qint64 size, const KRDocumentInfoPtr &) override
    {
        // Half of a 2048 byte part reads "progress:0.5:2048".
        events << QStringLiteral("progress:%1:%2").arg(progress).arg(size);
    }
    void documentLoaderDidFinishLoadingDocument(
        KRDocumentLoader *, const KRDocumentInfoPtr &, const platform::ErrorPtr &error) override
    {
        // A success is the bare word and a failure adds its code, as in "finish:-997". Both share
        // the prefix that finished() looks for.
        events << (error ? QStringLiteral("finish:%1").arg(error->code()) : QStringLiteral("finish"));
    }
    bool finished() const
    {
        for (const QString &event : events) {
            if (event.startsWith(QLatin1String("finish")))
                return true;
        }
        return false;
    }
};

// The disposition goes into the header text unchanged, so a test can vary its letter case as well
// as its value.
KREmailMessageBodyPartBasePtr imagePart(
    const QString &partID, const QString &disposition = QStringLiteral("attachment"))
{
    const QString headers
        = QStringLiteral("Content-Type: image/png; name=\"photo.png\"\r\nContent-Disposition: %1\r\n").arg(disposition);
    KREmailMessageBodyPartBasePtr part
        = KREmailMessageBodyPartBase::create(KRMIMEHeaders::MIMEHeadersFromString(headers));
    part->setPartID(partID);
    // Progress events repeat this size as their last field.
    part->setSize(2048);
    return part;
}

KREmailMessageBasePtr messageWithID(const QString &messageID)
{
    // An empty ID leaves the header out altogether instead of writing an empty one, which is the
    // case where the URL has to fall back to the server ID.
    const QString headers = messageID.isEmpty() ? QStringLiteral("Subject: hi\r\n")
                                                : QStringLiteral("Message-ID: <%1>\r\nSubject: hi\r\n").arg(messageID);
    return std::make_shared<KREmailMessageBase>(KRMIMEHeaders::MIMEHeadersFromString(headers));
}

// Gives each test one client, one mailbox and one message with an image part "1.2", all running on
// the scripted provider. Tests change the script's behaviour before they start the operation
// concerned.
class EmailPartLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        script = std::make_shared<EmailProviderScript>();
        script->setPartsFolder(testsupport::freshFolder(QStringLiteral("email-parts")));
        // Comes before the client is created below, so that the client works with the scripted
        // provider.
        ScriptedEmailClientProvider::install(script);
        KREmailAccountBasePtr account = KREmailAccountBase::emailAccount();
        account->setHostname(QStringLiteral("imap.example.org"));
        account->setProtocol(QStringLiteral("IMAP"));
        // No port is set anywhere; with SSL on, the expected URLs carry port 993.
        account->setUsingSSL(true);
        account->setAddress(QStringLiteral("jane@example.org"));
        account->setPassword(QStringLiteral("secret"));
        client = KREmailClient::create(account);
        box = KREmailBoxBase::create(QStringLiteral("INBOX"));
        message = messageWithID(QStringLiteral("abc"));
        // The message gets a raw pointer and is never stored in the box, so TearDown takes the
        // pointer away again by hand.
        message->setEmailBox(box.get());
        part = imagePart(QStringLiteral("1.2"));
    }

    void TearDown() override
    {
        // A test may end with its operation still held. It is let go first, so that the wait for
        // the providers below is not kept waiting by it.
        if (script->isBlocked())
            script->release();
        message->setEmailBox(nullptr);
        client.reset();
        // Dropping the client need not end its provider at once, so this waits for the count to
        // reach zero before the script is uninstalled.
        EXPECT_TRUE(testsupport::waitUntil([this] { return script->providersAlive() == 0; }));
        ScriptedEmailClientProvider::install(nullptr);
    }

    // The delegate is handed over by address, so the events object must outlive the loader;
    // callers declare it first. A null loader is passed through for the caller to assert on.
    std::shared_ptr<KRDocumentLoader> loaderFor(const KRDocumentInfoPtr &info, PartLoaderEvents &events)
    {
        std::shared_ptr<KRDocumentLoader> loader = KRDocumentLoader::documentLoaderForDocument(info);
        if (loader)
            loader->setDelegate(&events);
        return loader;
    }

    std::shared_ptr<EmailProviderScript> script;
    KREmailClientPtr client;
    KREmailBoxBasePtr box;
    KREmailMessageBasePtr message;
    KREmailMessageBodyPartBasePtr part;
};

} // namespace

TEST_F(EmailPartLoaderTest, DocumentURLNamesThePartWithEncodedSegments)
{
    struct Case
    {
        const char *name;
        QString boxName;
        QString messageID;
        QString serverID;
        QString partID;
        QString url;
    };
    // The path is protocol, mailbox, message and part. A slash inside a name has to be encoded, as
    // in "Sent Items/2024" giving Sent%20Items%2F2024, or it would open a segment of its own.
    const QList<Case> cases {
        { "plain", "INBOX", "abc", "", "1.2", "email://imap.example.org:993/IMAP/INBOX/abc/1.2" },
        { "slash and space in the mailbox", "Sent Items/2024", "abc", "", "2",
            "email://imap.example.org:993/IMAP/Sent%20Items%2F2024/abc/2" },
        { "reserved characters in the message ID", "INBOX", "a/b?c#d@example.org", "", "1",
            "email://imap.example.org:993/IMAP/INBOX/a%2Fb%3Fc%23d%40example.org/1" },
        { "no Message-ID: the server ID", "INBOX", "", "4711", "1.2",
            "email://imap.example.org:993/IMAP/INBOX/4711/1.2" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const KREmailBoxBasePtr caseBox = KREmailBoxBase::create(c.boxName);
        const KREmailMessageBasePtr caseMessage = messageWithID(c.messageID);
        caseMessage->setServerID(c.serverID);
        caseMessage->setEmailBox(caseBox.get());
        const auto info = std::make_shared<KREmailBodyPartDocumentInfo>(imagePart(c.partID), caseMessage, client);
        const QUrl url = info->documentURL();
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), c.url);
        // One slash stands before each of the four segments. An unencoded slash in a mailbox name
        // or message ID would make it five.
        EXPECT_EQ(url.path(QUrl::FullyEncoded).count(QLatin1Char('/')), 4);
        // Detached while caseBox still exists, as the message was given only its raw pointer.
        caseMessage->setEmailBox(nullptr);
    }
    // Two messages without Message-ID in one mailbox keep their parts apart.
    const KREmailMessageBasePtr first = messageWithID({});
    const KREmailMessageBasePtr second = messageWithID({});
    // The server IDs are the only difference between the two messages, so the inequality below
    // rests on them alone.
    first->setServerID(QStringLiteral("1"));
    second->setServerID(QStringLiteral("2"));
    EXPECT_NE(KREmailBodyPartDocumentInfo(part, first, client).documentURL(),
        KREmailBodyPartDocumentInfo(part, second, client).documentURL());
}

// Takes one part through three states: not fetched yet (valid, not loaded), file present (valid
// and loaded), file deleted (no longer valid).
TEST_F(EmailPartLoaderTest, DocumentInfoIsValidUntilLoadedAndThenWhileItsFileExists)
{
    const auto info = std::make_shared<KREmailBodyPartDocumentInfo>(part, message, client);
    EXPECT_TRUE(info->isRemoteDocumentInfo());
    EXPECT_EQ(info->title(), QStringLiteral("photo.png"));
    EXPECT_TRUE(info->isValid());
    EXPECT_FALSE(info->isLoaded());

    const KRDocumentInfoPtr copied = info->copy();
    const auto *copiedInfo = dynamic_cast<KREmailBodyPartDocumentInfo *>(copied.get());
    ASSERT_TRUE(copiedInfo);
    // The copy shares the part and the client instead of duplicating them, so a part loaded
    // through one info is loaded for the other too.
    EXPECT_EQ(copiedInfo->bodyPart(), part);
    EXPECT_EQ(copiedInfo->client(), client);
    EXPECT_EQ(copied->documentURL(), info->documentURL());

    const QString path = script->partsFolder() + QStringLiteral("/photo.png");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path, "PNG"));
    // The file is given to the part, not to the info, which therefore has to ask its part each
    // time.
    part->setFile(KRFile::fileWithPath(path));
    EXPECT_TRUE(info->isLoaded());
    EXPECT_TRUE(info->isValid());
    // Only the file on disk goes; the part keeps its file object. Validity must look at the disk
    // to notice.
    QFile::remove(path);
    EXPECT_FALSE(info->isValid());

    EXPECT_FALSE(KREmailBodyPartDocumentInfo(nullptr, message, client).isValid());
}

TEST_F(EmailPartLoaderTest, LoaderFetchesThroughTheClientAndAbortsWhatTheClientWasDoing)
{
    // Keeps the client busy with a listing, so that the loader finds an operation in its way.
    script->setBehaviour("fetchEmailBoxes", EmailProviderScript::Outcome::Block);
    client->fetchEmailBoxes();
    ASSERT_TRUE(script->waitUntilBlocked());

    const auto info = std::make_shared<KREmailBodyPartDocumentInfo>(part, message, client);
    PartLoaderEvents events;
    const auto loader = loaderFor(info, events);
    ASSERT_TRUE(std::dynamic_pointer_cast<KREmailBodyPartDocumentLoader>(loader));
    loader->loadDocument(info);
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.finished(); }));
    EXPECT_EQ(events.events, QStringList({ "start", "progress:0.5:2048", "finish" }));
    EXPECT_TRUE(script->calls().contains("interrupt"));
    // The listing was started first and the part's fetch came after the interrupt, instead of
    // being refused or waiting behind the held call.
    EXPECT_EQ(script->operations(), QStringList({ "fetchEmailBoxes", "fetchEmailMessage" }));
    EXPECT_TRUE(info->isLoaded());
    EXPECT_EQ(testsupport::readFile(info->file()->path()), QByteArray("part content"));

    // Loaded already: success without a transfer or progress.
    PartLoaderEvents again;
    // The same info is used again, and its part still has the file from the first load.
    const auto second = loaderFor(info, again);
    second->loadDocument(info);
    ASSERT_TRUE(testsupport::waitUntil([&] { return again.finished(); }));
    EXPECT_EQ(again.events, QStringList({ "start", "finish" }));
}

TEST_F(EmailPartLoaderTest, LoaderEndsWithTheBackgroundInterruptionAndIgnoresOtherParts)
{
    // Puts scheduled work under the test's control: what the client schedules on entering the
    // background waits for clock.advance, and advancing by zero runs what is already due.
    platform::ScopedManualScheduler clock;
    script->setBehaviour("fetchEmailMessage", EmailProviderScript::Outcome::Block);
    const auto info = std::make_shared<KREmailBodyPartDocumentInfo>(part, message, client);
    PartLoaderEvents events;
    // Cast to the concrete loader because the test calls its client callbacks directly.
    const auto loader = std::dynamic_pointer_cast<KREmailBodyPartDocumentLoader>(loaderFor(info, events));
    ASSERT_TRUE(loader);
    loader->loadDocument(info);
    ASSERT_TRUE(script->waitUntilBlocked());
    ASSERT_TRUE(testsupport::waitUntil([this] { return !client->isIdle(); }));

    // Reports about another part of the client are not this document's.
    const KREmailMessageBodyPartBasePtr other = imagePart(QStringLiteral("3"));
    loader->emailClientFetchingEmailMessage(client.get(), message, other, 0.9);
    loader->emailClientDidFetchEmailMessage(client.get(), message, other);
    // The right part under another message must be ignored too, so the loader has to match the
    // message as well as the part.
    loader->emailClientDidFetchEmailMessage(client.get(), messageWithID(QStringLiteral("xyz")), part);
    EXPECT_FALSE(events.finished());

    client->backgroundTaskDidEnterBackground();
    clock.advance(std::chrono::milliseconds(0));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.finished(); }));
    EXPECT_EQ(events.events.last(), QStringLiteral("finish:-997"));
    // The interrupted fetch leaves no file behind, so the document can be loaded again later.
    EXPECT_FALSE(info->isLoaded());
}

TEST_F(EmailPartLoaderTest, LoaderEndsWithTheFailureOfItsFetchOnlyAndRefusedRequests)
{
    script->setBehaviour("fetchEmailMessage", EmailProviderScript::Outcome::Block);
    const auto info = std::make_shared<KREmailBodyPartDocumentInfo>(part, message, client);
    PartLoaderEvents events;
    const auto loader = std::dynamic_pointer_cast<KREmailBodyPartDocumentLoader>(loaderFor(info, events));
    ASSERT_TRUE(loader);
    loader->loadDocument(info);
    ASSERT_TRUE(script->waitUntilBlocked());

    // A late failure of a call the loader's abort cut short is not this part's.
    const KRErrorPtr listing = EmailClientError::unknownEmailClientError();
    // The error carries the name of the operation it came from, and that name is what tells a
    // foreign failure from the loader's own.
    EmailClientError::setEmailClientOperationName(*listing, KREmailClientOperation::FetchMessagesFromRangeName);
    // The real fetch is still held, so only the reports delivered by hand here can end the
    // document.
    loader->emailClientDidFailWithError(client.get(), listing);
    EXPECT_FALSE(events.finished());
    const KRErrorPtr own = EmailClientError::emailClientErrorWithCode(EmailClientError::HostUnreachableError);
    EmailClientError::setEmailClientOperationName(*own, KREmailClientOperation::FetchEmailMessageBodyPartName);
    loader->emailClientDidFailWithError(client.get(), own);
    // Checked without waiting, because the loader tells its delegate within the callback itself.
    EXPECT_EQ(events.events.last(), QStringLiteral("finish:-998"));

    // An invalid client refuses the fetch at once: the document ends with an error.
    client->invalidate();
    PartLoaderEvents refused;
    const auto second = loaderFor(info, refused);
    second->loadDocument(info);
    // The refusal arrives inside loadDocument, yet the start event still comes first, so a
    // delegate sees a start before each finish.
    EXPECT_EQ(refused.events, QStringList({ "start", "finish:-1" }));
}

TEST_F(EmailPartLoaderTest, LoaderTakesOnlyEmailDocuments)
{
    const auto info = std::make_shared<KREmailBodyPartDocumentInfo>(part, message, client);
    EXPECT_TRUE(KREmailBodyPartDocumentLoader::canLoadDocument(info));
    EXPECT_FALSE(KREmailBodyPartDocumentLoader::canLoadDocument(
        KRDocumentInfo::documentInfoWithURL(QUrl("https://example.org/a.pdf"))));
    // A null document is answered with false.
    EXPECT_FALSE(KREmailBodyPartDocumentLoader::canLoadDocument(nullptr));
}

TEST(KREmailMessageInlineImagesScanner, TakesOnlyInlineImagesInWalkOrder)
{
    const auto body = KREmailMessageBodyPartBase::create(
        KRMIMEHeaders::MIMEHeadersFromString(QStringLiteral("Content-Type: multipart/mixed; boundary=x\r\n")), true);
    const KREmailMessageBodyPartBasePtr text = KREmailMessageBodyPartBase::create(
        KRMIMEHeaders::MIMEHeadersFromString(QStringLiteral("Content-Type: text/plain\r\n")));
    const KREmailMessageBodyPartBasePtr inlineFirst = imagePart(QStringLiteral("2"), QStringLiteral("INLINE"));
    const KREmailMessageBodyPartBasePtr attached = imagePart(QStringLiteral("3"));
    const KREmailMessageBodyPartBasePtr inlineSecond = imagePart(QStringLiteral("4"), QStringLiteral("inline"));
    const KREmailMessageBodyPartBasePtr inlineText
        = KREmailMessageBodyPartBase::create(KRMIMEHeaders::MIMEHeadersFromString(
            QStringLiteral("Content-Type: text/plain\r\nContent-Disposition: inline\r\n")));
    // Each part that must be skipped fails a different condition: the attached image is not
    // inline, the inline text is no image, and the plain text is neither. That leaves parts 2 and
    // 4, in the order of the list; "INLINE" also shows that letter case does not matter.
    body->setEmailBodyParts({ text, inlineFirst, attached, inlineSecond, inlineText });

    KREmailMessageInlineImagesScanner scanner;
    EXPECT_EQ(scanner.scanMessageBodyPart(body), QList<KREmailMessageBodyPartBasePtr>({ inlineFirst, inlineSecond }));
    // The same scanner runs again, so this also shows that the first scan's finds are not carried
    // over.
    body->setEmailBodyParts({ text, attached });
    EXPECT_TRUE(scanner.scanMessageBodyPart(body).isEmpty());
}

TEST(KRIPWorksPOP3EmailMessageBodyPart, BodyNameLosesItsTabsOtherPartsKeepTheirs)
{
    // The name holds a real tab character. Both parts get the same headers and differ only in the
    // flag, so the flag alone decides between "ab.txt" and the unchanged name.
    const QString headers = QStringLiteral("Content-Type: text/plain; name=\"a\tb.txt\"\r\n");
    KRIPWorksPOP3EmailMessageBodyPart body(headers, true);
    KRIPWorksPOP3EmailMessageBodyPart attachment(headers, false);
    EXPECT_EQ(body.encodedFileName(), QStringLiteral("ab.txt"));
    EXPECT_EQ(attachment.encodedFileName(), QStringLiteral("a\tb.txt"));
}
