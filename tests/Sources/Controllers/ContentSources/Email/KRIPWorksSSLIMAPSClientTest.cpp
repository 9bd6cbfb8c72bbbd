/*
 * Runs the IMAP client, and the engine built on it, against real and scripted servers to check
 * certificates, folder lists, paging, searching, quoting, body downloads and interruption. A test
 * either drives the client directly and catches its exceptions, or drives the provider and reads
 * what it reported to a recording delegate. A subclass of the client keeps the lines it sent, so
 * that a test can prove a refused or needless request never reached the wire. The shared mail
 * server must be started before a TLS connection is judged, because its start sets up trust in the
 * test authority. The scripted peers live in the test's own thread and answer only while the
 * client's waits process events.
 */
#include "KRIPWorksSSLIMAPSClient.h"
#include "KREmailAccountBase.h"
#include "KREmailBoxBase.h"
#include "KRErrorEmailClientError.h"
#include "KRIPWorksEmailClientProvider.h"

#include "../../../../platform/mail/TestMailServer.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// The lines the client sent.
class TrailedIMAPSClient : public KRIPWorksSSLIMAPSClient
{
public:
    // Each entry still has its command tag in front, so comparisons use endsWith or cut the first
    // word off. The list only grows: a test clears it just before the step it judges, or the
    // log-in lines would still be in it.
    QStringList sent;

protected:
    void onPITrail(int direction, const QString &line) override
    {
        // The trail reports both directions through one hook, so the server's answers have to be
        // filtered out or the checks for an empty list would fail.
        if (direction == FromClient)
            sent << line;
        KRIPWorksSSLIMAPSClient::onPITrail(direction, line);
    }
};

// Callbacks append their short name to one list, so comparing that list with a single expected
// entry proves both that the report came and that no other recorded report came with it.
// Interruption is not recorded here; the test that needs it derives its own recorder.
class IMAPSProviderRecorder : public KREmailClientProviderDelegate
{
public:
    QStringList calls;
    // Stays null until a failure is reported, so messages printed by failed assertions test it
    // before asking for the description.
    KRErrorPtr error;
    QList<KREmailBoxBasePtr> boxes;
    // Shared by fetching and searching, and replaced by each report rather than added to. A test
    // must use or store one page before it asks for the next.
    QList<KREmailMessageBasePtr> messages;
    // Fractions add up over the recorder's life, so first and last describe one download only
    // while a single body has been fetched.
    QList<double> progress;

    void emailClientProviderDidVerifyAccount(KREmailClientProvider *) override { calls << "didVerify"; }
    void emailClientProviderDidFetchEmailBoxes(KREmailClientProvider *, const QList<KREmailBoxBasePtr> &b) override
    {
        calls << "didFetchEmailBoxes";
        boxes = b;
    }
    void emailClientProviderDidFetchMessages(KREmailClientProvider *, const QList<KREmailMessageBasePtr> &m,
        const KREmailMessagesRange &, const KREmailBoxBasePtr &) override
    {
        calls << "didFetchMessages";
        messages = m;
    }
    void emailClientProviderDidFindMessages(KREmailClientProvider *, const QList<KREmailMessageBasePtr> &m, quint32,
        const QString &, const KREmailBoxBasePtr &) override
    {
        calls << "didFindMessages";
        messages = m;
    }
    void emailClientProviderFetchingEmailMessageBody(
        KREmailClientProvider *, const KREmailMessageBasePtr &, double fraction, qint64) override
    {
        progress << fraction;
    }
    void emailClientProviderDidFetchEmailMessageBody(KREmailClientProvider *, const KREmailMessageBasePtr &) override
    {
        calls << "didFetchEmailMessageBody";
    }
    void emailClientProviderDidFetchEmailMessage(
        KREmailClientProvider *, const KREmailMessageBasePtr &, const KREmailMessageBodyPartBasePtr &) override
    {
        calls << "didFetchEmailMessage";
    }
    void emailClientProviderDidFailWithError(KREmailClientProvider *, const KRErrorPtr &e) override
    {
        calls << "didFail";
        error = e;
    }
};

// Builds an account for a TLS connection to the local host. The password follows from the user
// name, "pager" giving "secret-pager", and has to match what the server was started with. Tests
// wanting a wrong password or a plain connection change the account before they hand it to a
// provider.
KREmailAccountBasePtr imapsAccount(const QString &user, quint16 port)
{
    KREmailAccountBasePtr account = KREmailAccountBase::emailAccount();
    account->setProtocol(KREmailAccountBase::IMAPProtocol);
    account->setAddress(user);
    account->setPassword(QStringLiteral("secret-") + user);
    account->setHostname(QStringLiteral("127.0.0.1"));
    account->setUsingSSL(true);
    account->setPort(port);
    account->setDefaultDomain(QStringLiteral("example.org"));
    account->setDefaultAccountForm(KREmailAccountBase::ShortAccountForm);
    return account;
}

// Returns a client that is already logged in, with its log-in lines in the trail. A failed
// connection throws out of here and so fails the calling test.
std::unique_ptr<TrailedIMAPSClient> connectedIMAPSClient(const QString &user, quint16 port)
{
    auto client = std::make_unique<TrailedIMAPSClient>();
    client->setMailServer(QStringLiteral("127.0.0.1"));
    client->setMailPort(port);
    client->setUser(user);
    client->setPassword(QStringLiteral("secret-") + user);
    // Mode 0 goes with the server's imapsPort; the tests with plain-text peers use 3.
    client->setSSLStartMode(0);
    client->connect();
    return client;
}

// Gives the first match, or null when no subject is equal, so callers assert the result before
// using it. Tests look messages up this way because the order of a page depends on which route
// fetched it.
KREmailMessageBasePtr imapsMessageWithSubject(const QList<KREmailMessageBasePtr> &messages, const QString &subject)
{
    for (const auto &message : messages) {
        if (message->subject() == subject)
            return message;
    }
    return nullptr;
}

// The boxes of a tree, by their decoded names.
void imapsCollectBoxes(const QList<KREmailBoxBasePtr> &boxes, QMap<QString, KREmailBoxBasePtr> *out)
{
    for (const auto &box : boxes) {
        // Parents go in before their children. Boxes from different levels share one map, so the
        // key must be the full name, such as "INBOX.Work", and a repeated name would replace the
        // earlier box.
        out->insert(box->decodedName(), box);
        imapsCollectBoxes(box->mutableChildEmailBoxes(), out);
    }
}

} // namespace

TEST(KRIPWorksSSLIMAPSClient, RefusesAServerWithASelfSignedCertificate)
{
    // Started for its side effect: with the test authority trusted, the refusal below can be put
    // down to the certificate and not to trust that was never set up.
    ASSERT_TRUE(testMailServer());
    SelfSignedTlsServer selfSigned;
    ASSERT_TRUE(selfSigned.isRunning());
    KRIPWorksSSLIMAPSClient client;
    client.setMailServer(QStringLiteral("127.0.0.1"));
    client.setMailPort(selfSigned.port());
    client.setUser(QStringLiteral("imap"));
    client.setPassword(QStringLiteral("secret-imap"));
    // The exception alone would not show that the session was dropped, hence the second check on
    // the connection state.
    EXPECT_THROW(client.connect(), KRIPWorksException);
    EXPECT_FALSE(client.connected());
}

TEST(KRIPWorksSSLIMAPSClient, VerifiesTheServerNameAgainstItsCertificate)
{
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    const MailCertificateFiles *ca = MailCertificateFiles::shared();
    ASSERT_TRUE(ca);
    // Signed by the trusted authority for another DNS name; its common name is "localhost", which
    // counts only for a certificate without DNS names.
    SelfSignedTlsServer otherName(ca->otherNameCertificatePath, ca->serverKeyPath);
    // This certificate comes from the trusted authority, so the chain holds and the name is the
    // only ground left for a refusal.
    ASSERT_TRUE(otherName.isRunning());
    // Both hosts are tried on both ports. The accepted rows show that an IP address and a DNS name
    // can each match the server's certificate; the refused ones show that neither gets by on trust
    // in the issuer, nor "localhost" on the common name.
    const struct
    {
        QString host;
        quint16 port;
        bool accepted;
    } cases[] = {
        { QStringLiteral("127.0.0.1"), server->imapsPort, true },
        { QStringLiteral("localhost"), server->imapsPort, true },
        { QStringLiteral("127.0.0.1"), otherName.port(), false },
        { QStringLiteral("localhost"), otherName.port(), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host.toStdString() + ':' + std::to_string(c.port));
        KRIPWorksSSLIMAPSClient client;
        client.setMailServer(c.host);
        client.setMailPort(c.port);
        client.setUser(QStringLiteral("imap"));
        client.setPassword(QStringLiteral("secret-imap"));
        client.setSSLStartMode(0);
        QString refusal;
        try {
            client.connect();
        } catch (const KRIPWorksException &e) {
            // The reason may be empty, and an empty refusal means success further down, so the
            // exception's name stands in for it.
            refusal = e.reason.isEmpty() ? e.name : e.reason;
        }
        // Text and state must agree: an accepted row leaves no refusal and a live connection, a
        // refused row leaves a text and no connection.
        EXPECT_EQ(refusal.isEmpty(), c.accepted) << refusal.toStdString();
        EXPECT_EQ(client.connected(), c.accepted);
    }
}

TEST(KRIPWorksSSLIMAPSClient, ListsFoldersWithSeparatorsNoselectAndDecodedNames)
{
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    KRIPWorksEmailClientProvider provider(imapsAccount(QStringLiteral("imap"), server->imapsPort));
    IMAPSProviderRecorder recorder;
    provider.setDelegate(&recorder);
    provider.fetchEmailBoxes();
    // Stops here if the listing failed, and prints the recorded error, since the checks below
    // would then only report missing boxes.
    ASSERT_EQ(recorder.calls, QStringList { "didFetchEmailBoxes" })
        << (recorder.error ? recorder.error->localizedDescription().toStdString() : std::string());
    QMap<QString, KREmailBoxBasePtr> boxes;
    imapsCollectBoxes(recorder.boxes, &boxes);
    ASSERT_TRUE(boxes.contains(QStringLiteral("INBOX")));
    EXPECT_EQ(boxes.value(QStringLiteral("INBOX"))->numberOfMessages(), 30u);
    const KREmailBoxBasePtr work = boxes.value(QStringLiteral("INBOX.Work"));
    ASSERT_TRUE(work);
    EXPECT_EQ(work->separator(), QStringLiteral("."));
    EXPECT_EQ(work->humanReadableName(), QStringLiteral("Work"));
    // The level counts the separators in the name: "INBOX.Work" has one, which puts it one below
    // INBOX.
    EXPECT_EQ(work->level(), 1);
    const KREmailBoxBasePtr resume = boxes.value(QStringLiteral("INBOX.Résumé"));
    ASSERT_TRUE(resume);
    // The raw name keeps the modified UTF-7 of the protocol. The letter é is U+00E9; its bytes 00
    // E9 give "AOk" in base64, which is set between "&" and "-".
    EXPECT_EQ(resume->name(), QStringLiteral("INBOX.R&AOk-sum&AOk-"));
    EXPECT_EQ(resume->humanReadableName(), QStringLiteral("Résumé"));
    EXPECT_TRUE(resume->isCanBeSelected());
    const KREmailBoxBasePtr archive = boxes.value(QStringLiteral("INBOX.Archive"));
    ASSERT_TRUE(archive);
    // A box that only holds others is still listed, as its children need a parent in the tree, but
    // it must not be offered for selection.
    EXPECT_FALSE(archive->isCanBeSelected());
    EXPECT_TRUE(boxes.contains(QStringLiteral("INBOX.Archive.2024")));

    // The box with the encoded name is selected by it.
    provider.fetchNumberOfMessagesInEmailBox(resume);
    EXPECT_EQ(resume->numberOfMessages(), 1u);
}

TEST(KRIPWorksSSLIMAPSClient, PagesBySequenceNumberAndSendsNothingPastTheEnd)
{
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    auto client = connectedIMAPSClient(QStringLiteral("imap"), server->imapsPort);
    client->setMailbox(QStringLiteral("INBOX"));
    client->selectMailbox();
    ASSERT_EQ(client->messageCount(), 30);
    const KREmailBoxBasePtr inbox = KREmailBoxBase::create(QStringLiteral("INBOX"), QStringLiteral("."));

    // The range is a zero-based offset and a length, while sequence numbers start at 1. With 30
    // messages, { 20, 20 } begins at 21 and is cut off at 30, which leaves 10 messages instead of
    // 20.
    const QList<KREmailMessageBasePtr> page = client->fetchEmailMessagesFromRange({ 20, 20 }, inbox);
    ASSERT_EQ(page.size(), 10);
    EXPECT_EQ(page.first()->index(), 21u);
    // Asked directly, the client gives a page in ascending order, so the newest message is last.
    // The provider's pages run the other way.
    EXPECT_EQ(page.last()->index(), 30u);
    EXPECT_EQ(page.last()->subject(), QStringLiteral("Message 30"));
    EXPECT_EQ(page.last()->senderAddress(), QStringLiteral("sender30@example.org"));
    EXPECT_EQ(page.last()->receiverAddress(), QStringLiteral("reader@example.org"));
    EXPECT_TRUE(page.last()->date().isValid());
    // The newest message may have been read by another test of the process (a tablet opens it with
    // its mailbox); the page's first one no test reads.
    EXPECT_FALSE(page.first()->isSeen());
    // The body is there straight from the listing as a description of its type; no content has
    // been downloaded yet.
    ASSERT_TRUE(page.last()->body());
    EXPECT_EQ(page.last()->body()->contentType(), QStringLiteral("text/plain"));

    client->sent.clear();
    // Offset 30 is the first one past the end of 30 messages and 45 lies well beyond it. Both must
    // give an empty list without a command, because a sequence number above the message count is
    // an error to an IMAP server.
    EXPECT_TRUE(client->fetchEmailMessagesFromRange({ 30, 20 }, inbox).isEmpty());
    EXPECT_TRUE(client->fetchEmailMessagesFromRange({ 45, 5 }, inbox).isEmpty());
    EXPECT_TRUE(client->sent.isEmpty()) << client->sent.join(QLatin1Char('\n')).toStdString();
}

TEST(KRIPWorksSSLIMAPSClient, BodyDownloadFetchesTextAndImageButNotThePdfWithoutMarkingItRead)
{
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    // Lists the boxes, loads the first one and stores its messages in it. The recorder must
    // already be the provider's delegate, as the results are read from there. With no boxes
    // reported, value(0) gives a null pointer, which the callers assert on.
    const auto listInbox = [&](KRIPWorksEmailClientProvider &provider, IMAPSProviderRecorder &recorder) {
        provider.fetchEmailBoxes();
        KREmailBoxBasePtr inbox = recorder.boxes.value(0);
        if (inbox) {
            provider.fetchMessagesFromRange({ 0, KREmailBox::NotFound }, inbox);
            inbox->setEmailMessages(recorder.messages, 0, quint64(recorder.messages.size()));
        }
        return inbox;
    };
    // This user appears in no other test here. The test leaves a read flag on the server, which
    // would upset the tests that expect unread messages of "imap".
    KRIPWorksEmailClientProvider provider(imapsAccount(QStringLiteral("imapflags"), server->imapsPort));
    IMAPSProviderRecorder recorder;
    provider.setDelegate(&recorder);
    const KREmailBoxBasePtr inbox = listInbox(provider, recorder);
    ASSERT_TRUE(inbox);
    const KREmailMessageBasePtr message
        = imapsMessageWithSubject(recorder.messages, QStringLiteral("Quarterly report"));
    ASSERT_TRUE(message);
    EXPECT_FALSE(message->isSeen());

    // The download must not set the read flag as a side effect; a plain fetch of a body section
    // does that in IMAP, a peek does not.
    provider.fetchEmailMessageBody(message);
    ASSERT_EQ(recorder.calls.last(), QStringLiteral("didFetchEmailMessageBody"))
        << (recorder.error ? recorder.error->localizedDescription().toStdString() : std::string());
    EXPECT_TRUE(message->didLoadBody());
    auto body = std::dynamic_pointer_cast<KRIPWorksIMAPEmailMessageBodyPart>(message->body());
    ASSERT_TRUE(body);
    QMap<QString, KREmailMessageBodyPartBasePtr> parts;
    // The successors take in nested parts as well as direct ones, so "1.1" and "1.2" can be looked
    // up although they sit inside part 1.
    for (const auto &part : body->successorEmailBodyParts())
        parts.insert(part->partID(), part);
    // 1 related (1.1 html, 1.2 image), 2 empty text, 3 the PDF.
    ASSERT_TRUE(parts.value(QStringLiteral("1.1")) && parts.value(QStringLiteral("1.2")));
    ASSERT_TRUE(parts.value(QStringLiteral("3")));
    EXPECT_TRUE(parts.value(QStringLiteral("1.1"))->isLoaded());
    EXPECT_TRUE(parts.value(QStringLiteral("1.1"))->textString().contains(QStringLiteral("cid:chart@example.com")));
    const KREmailMessageBodyPartBasePtr image = parts.value(QStringLiteral("1.2"));
    EXPECT_TRUE(image->isLoaded());
    // The content ID comes without angle brackets, so it equals what follows "cid:" in the HTML
    // above. That match is what ties the image to its place in the text.
    EXPECT_EQ(image->contentID(), QStringLiteral("chart@example.com"));
    QFile png(image->file()->path());
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    EXPECT_TRUE(png.readAll().startsWith("\x89PNG")); // decoded from base64
    // The file is named by server, user, mailbox, UID and part, in the private folder.
    EXPECT_EQ(
        QFileInfo(png).absolutePath(), QFileInfo(platform::StandardPaths::temporaryDirectory()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(png).fileName(), QStringLiteral("127.0.0.1_imapflags_INBOX_%1_1.2").arg(message->serverID()));
    const KREmailMessageBodyPartBasePtr pdf = parts.value(QStringLiteral("3"));
    EXPECT_EQ(pdf->fileName(), QStringLiteral("report.pdf"));
    // The attachment is known by name and part number but left on the server until it is asked
    // for.
    EXPECT_FALSE(pdf->isLoaded());
    ASSERT_FALSE(recorder.progress.isEmpty());
    EXPECT_DOUBLE_EQ(recorder.progress.first(), 0.0);
    EXPECT_DOUBLE_EQ(recorder.progress.last(), 1.0);

    // The attachment on its own, decoded.
    provider.fetchEmailMessage(message, pdf);
    ASSERT_EQ(recorder.calls.last(), QStringLiteral("didFetchEmailMessage"));
    ASSERT_TRUE(pdf->isLoaded());
    QFile pdfFile(pdf->file()->path());
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdfFile.readAll().startsWith("%PDF-1.4"));

    // A second session still sees the message unread; marking sets the flag.
    {
        // A separate provider has its own session and message objects, so the flag it sees comes
        // from the server and not from what the first provider remembers.
        KRIPWorksEmailClientProvider second(imapsAccount(QStringLiteral("imapflags"), server->imapsPort));
        IMAPSProviderRecorder secondRecorder;
        second.setDelegate(&secondRecorder);
        ASSERT_TRUE(listInbox(second, secondRecorder));
        const auto seenThere = imapsMessageWithSubject(secondRecorder.messages, QStringLiteral("Quarterly report"));
        ASSERT_TRUE(seenThere);
        EXPECT_FALSE(seenThere->isSeen());
    }
    provider.markEmailMessageAsSeen(message);
    // The local object changes at once; the third session then proves that the flag reached the
    // server too.
    EXPECT_TRUE(message->isSeen());
    {
        KRIPWorksEmailClientProvider third(imapsAccount(QStringLiteral("imapflags"), server->imapsPort));
        IMAPSProviderRecorder thirdRecorder;
        third.setDelegate(&thirdRecorder);
        ASSERT_TRUE(listInbox(third, thirdRecorder));
        const auto seenThere = imapsMessageWithSubject(thirdRecorder.messages, QStringLiteral("Quarterly report"));
        ASSERT_TRUE(seenThere);
        EXPECT_TRUE(seenThere->isSeen());
    }
}

TEST(KRIPWorksSSLIMAPSClient, SearchesEachCriterionWithQuotesBackslashesAndOtherLetters)
{
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    auto client = connectedIMAPSClient(QStringLiteral("imap"), server->imapsPort);
    client->setMailbox(QStringLiteral("INBOX"));
    client->selectMailbox();
    const KREmailBoxBasePtr inbox = KREmailBoxBase::create(QStringLiteral("INBOX"), QStringLiteral("."));
    // Without the C++ escapes the subject reads: Quote "this" back\slash Grüße. It holds the
    // characters that need escaping and letters outside ASCII in one message.
    const QString marked = QStringLiteral("Quote \"this\" back\\slash Grüße");
    struct Case
    {
        quint32 criteria;
        QString text;
        int found;
    };
    // Unescaped, the text nothing" OR ALL " would close the string early and match the whole box.
    // The variant with a backslash in front of the quote catches escaping that handles quotes
    // alone: it would send \\", an escaped backslash followed by a quote that ends the string. The
    // row with 7 finds nothing, although "Message" stands in many subjects.
    const Case cases[] = {
        { 0, QStringLiteral("Jürgen"), 1 },
        { 0, QStringLiteral("sender27@"), 1 },
        { 1, QStringLiteral("obrien@"), 1 }, // To
        { 1, QStringLiteral("Zoë"), 1 }, // Cc
        { 2, QStringLiteral("\"this\""), 1 },
        { 2, QStringLiteral("back\\slash"), 1 },
        { 2, QStringLiteral("Grüße"), 1 },
        { 3, QStringLiteral("Straße"), 1 },
        { 3, QStringLiteral("Body of message 29"), 1 },
        // Text that would end the string and add criteria if it were sent as it is.
        { 2, QStringLiteral("nothing\" OR ALL \""), 0 },
        { 2, QStringLiteral("nothing\\\" OR ALL \""), 0 },
        { 7, QStringLiteral("Message"), 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QList<KREmailMessageBasePtr> found = client->searchForMessagesWithCriteria(c.criteria, c.text, inbox);
        // Asserted rather than expected, because the subject check below takes the first result
        // and needs one to exist.
        ASSERT_EQ(found.size(), c.found);
        // Only rows that must hit the specially marked message are compared with its subject; body
        // searches and the "sender27@" row are left out of this check.
        if (c.found == 1 && c.criteria != 3 && !c.text.startsWith(QLatin1String("sender"))) {
            EXPECT_EQ(found.first()->subject(), marked);
        }
    }
    // Line ends could end the command: refused before anything is sent.
    for (const QString &text : { QStringLiteral("a\r\nA1 LOGOUT"), QStringLiteral("a\nb"), QStringLiteral("a\rb") }) {
        // Cleared for each text, so an empty trail after the exception shows that the check came
        // before the sending. A carriage return and a line feed are also tried alone, as either
        // could be taken for a line end.
        client->sent.clear();
        EXPECT_THROW(client->searchForMessagesWithCriteria(2, text, inbox), KRIPWorksException);
        EXPECT_TRUE(client->sent.isEmpty());
    }
    // Refusing a text is a local matter and must not cost the session.
    EXPECT_TRUE(client->connected());

    // Through the engine: the found messages are reported newest first.
    KRIPWorksEmailClientProvider provider(imapsAccount(QStringLiteral("imap"), server->imapsPort));
    IMAPSProviderRecorder recorder;
    provider.setDelegate(&recorder);
    EXPECT_TRUE(provider.isServerSearchSupported());
    // The body phrase matches 21 messages, and the provider puts the highest one, "Message 30",
    // first.
    provider.searchForMessagesWithCriteria(3, QStringLiteral("Body of message"), inbox);
    ASSERT_EQ(recorder.calls.last(), QStringLiteral("didFindMessages"));
    ASSERT_EQ(recorder.messages.size(), 21);
    EXPECT_EQ(recorder.messages.first()->subject(), QStringLiteral("Message 30"));
}

TEST(KRIPWorksSSLIMAPSClient, MailboxNamesAreQuotedAndLineEndsRefused)
{
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    auto client = connectedIMAPSClient(QStringLiteral("imap"), server->imapsPort);
    client->sent.clear();
    // Setting the name does not throw; the refusal comes when the command would be built.
    client->setMailbox(QStringLiteral("INBOX\r\nA9 LOGOUT"));
    EXPECT_THROW(client->selectMailbox(), KRIPWorksException);
    EXPECT_TRUE(client->sent.isEmpty());
    client->setMailbox(QStringLiteral("No \"such\" \\box"));
    // This name can be quoted, so it does go out, and the exception comes from the server's answer
    // that there is no such box. One line in the trail tells this case from the one before.
    EXPECT_THROW(client->selectMailbox(), KRIPWorksException);
    ASSERT_EQ(client->sent.size(), 1);
    EXPECT_TRUE(client->sent.first().endsWith(QStringLiteral("SELECT \"No \\\"such\\\" \\\\box\"")))
        << client->sent.first().toStdString();
    EXPECT_TRUE(client->connected());
    // A failed selection leaves the client usable: the next one works and brings its own message
    // count.
    client->setMailbox(QStringLiteral("INBOX.Work"));
    client->selectMailbox();
    EXPECT_EQ(client->messageCount(), 2);
}

TEST(KRIPWorksSSLIMAPSClient, LogInTextsAreQuotedOrSentAsLiterals)
{
    // Quotes and backslashes are escaped inside a quoted string, but other letters and line ends
    // need a literal, whose number counts bytes. "Zoë" has three letters and four bytes in UTF-8,
    // hence {4}; "a\r\nb" is four bytes as well.
    for (const auto &[user, expected] : { std::pair { QStringLiteral("imap"), QByteArray("\"imap\"") },
             std::pair { QStringLiteral("a\"b\\c"), QByteArray("\"a\\\"b\\\\c\"") },
             std::pair { QStringLiteral("Zoë"), QByteArray("{4}\r\nZo\xc3\xab") },
             std::pair { QStringLiteral("a\r\nb"), QByteArray("{4}\r\na\r\nb") } }) {
        EXPECT_EQ(platform::IMAPClient::astring(user, true), expected);
    }
    // With false as the second argument a text with a line end has no permitted form, and a null
    // array tells the caller so.
    EXPECT_TRUE(platform::IMAPClient::astring(QStringLiteral("a\nb"), false).isNull());

    // A refused log-in keeps the server's answer, which the engine maps to its code.
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    auto account = imapsAccount(QStringLiteral("imap"), server->imapsPort);
    // Quotes and a letter outside ASCII are in the wrong password so that the refusal also covers
    // a text needing special treatment; badly sent, it could end in a syntax error instead of a
    // refused log-in.
    account->setPassword(QStringLiteral("wrong \"pass\" wörd"));
    KRIPWorksEmailClientProvider provider(account);
    IMAPSProviderRecorder recorder;
    provider.setDelegate(&recorder);
    provider.verifyAccount();
    ASSERT_EQ(recorder.calls, QStringList { "didFail" });
    EXPECT_EQ(recorder.error->code(), EmailClientError::WrongUserNameOrPasswordError);
}

namespace {

// A plain IMAP peer with canned answers: one message (UID 7) whose flags come in lower case and
// whose second text part (empty) cannot be fetched.
class ScriptedIMAPLineServer : public QObject
{
public:
    // Runs before the first part's content is sent (while the client waits for it).
    std::function<void()> beforePart;

    ScriptedIMAPLineServer()
    {
        // Port 0 lets the system choose a free one, which port() reports, so parallel runs do not
        // collide.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->write("* OK ready\r\n");
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Commands may arrive in pieces or several at a time: an unfinished line stays
                    // in the buffer for the next signal, and complete ones are answered in order.
                    while (socket->canReadLine())
                        answer(socket, socket->readLine().trimmed());
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    // Lines of a literal are content, whatever they look like.
    static QByteArray partContent() { return "hello\r\n* 9 EXISTS\r\nA0008 OK done\r\n"; }
    // The count must be the exact number of bytes after the line end, since that is how the client
    // knows where content stops. The part content has 34 bytes, 7 + 12 + 15, the size that the
    // BODYSTRUCTURE answer gives.
    static QByteArray literal(const QByteArray &text) { return '{' + QByteArray::number(text.size()) + "}\r\n" + text; }
    void answer(QTcpSocket *socket, const QByteArray &line)
    {
        // The tag has to come back in the final line, as the client matches an answer to its
        // command by it.
        const QByteArray tag = line.left(line.indexOf(' '));
        const QByteArray command = line.mid(tag.size() + 1);
        const QByteArray ok = tag + " OK done\r\n";
        const QByteArray header = "Content-Type: text/plain; charset=utf-8\r\n\r\n";
        // The order of the branches matters little, as the patterns do not overlap; whatever
        // matches none of them, the fetch of part 2 included, is answered with NO.
        if (command.startsWith("SELECT"))
            socket->write("* 1 EXISTS\r\n" + ok);
        else if (command == "FETCH 1:1 (UID)")
            socket->write("* 1 FETCH (UID 7)\r\n" + ok);
        else if (command.startsWith("UID FETCH 7 (UID FLAGS"))
            socket->write("* 1 FETCH (UID 7 FLAGS (\\seen) INTERNALDATE \"07-Dec-2026 10:01:00 +0000\" ENVELOPE "
                          "(NIL \"Lower\" ((\"A\" NIL \"a\" \"x.org\")) NIL NIL NIL NIL NIL NIL NIL) BODYSTRUCTURE "
                          "((\"text\" \"plain\" (\"charset\" \"utf-8\") NIL NIL \"7bit\" 34 3 NIL NIL NIL NIL)"
                          "(\"text\" \"plain\" (\"charset\" \"utf-8\") NIL NIL \"7bit\" 0 0 NIL NIL NIL NIL) "
                          "\"mixed\" (\"boundary\" \"b\") NIL NIL NIL))\r\n"
                + ok);
        else if (command.endsWith(".MIME]") || command.endsWith(".MIME])"))
            socket->write("* 1 FETCH (UID 7 BODY[" + command.mid(command.indexOf('[') + 1, 1) + ".MIME] "
                + literal(header) + ")\r\n" + ok);
        else if (command == "UID FETCH 7 (BODY.PEEK[1])") {
            // Runs while the client is blocked waiting for this answer, which lets a test move the
            // clock in the middle of a download.
            if (beforePart)
                beforePart();
            socket->write("* 1 FETCH (UID 7 BODY[1] " + literal(partContent()) + ")\r\n" + ok);
        } else if (command.startsWith("LOGIN"))
            socket->write(ok);
        else
            socket->write(tag + " NO unavailable\r\n");
    }

    QTcpServer m_server;
};

} // namespace

TEST(KRIPWorksSSLIMAPSClient, LowerCaseSeenFlagAndAnEmptyTextPartThatCannotBeFetched)
{
    // Made first and so destroyed last, after the client and the peer, whose callback holds a
    // reference to it.
    platform::ScopedManualScheduler manualClock;
    ScriptedIMAPLineServer peer;
    // The progress timer reports every 0.25 s while the download waits.
    peer.beforePart = [&] { manualClock.advance(std::chrono::milliseconds(500)); };
    KRIPWorksSSLIMAPSClient client;
    client.setMailServer(QStringLiteral("127.0.0.1"));
    client.setMailPort(peer.port());
    client.setUser(QStringLiteral("user"));
    client.setPassword(QStringLiteral("pw"));
    client.setSSLStartMode(3);
    client.connect();
    client.setMailbox(QStringLiteral("INBOX"));
    client.selectMailbox();
    const QList<KREmailMessageBasePtr> messages
        = client.fetchEmailMessagesFromRange({ 0, 20 }, KREmailBoxBase::create(QStringLiteral("INBOX")));
    ASSERT_EQ(messages.size(), 1);
    const KREmailMessageBasePtr message = messages.first();
    // Flag names are case-insensitive in IMAP, so "\seen" counts like "\Seen".
    EXPECT_TRUE(message->isSeen());
    EXPECT_EQ(message->subject(), QStringLiteral("Lower"));
    EXPECT_EQ(message->serverID(), QStringLiteral("7"));
    EXPECT_TRUE(message->date().isValid()); // from the internal date

    QList<float> progress;
    const KREmailMessageBodyPartBasePtr body
        = client.fetchEmailMessageBody(message, [&](qint64, float fraction) { progress << fraction; });
    ASSERT_TRUE(body);
    // The NO for the second part does not spoil the download: the body counts as loaded, and only
    // that part stays unloaded.
    EXPECT_TRUE(message->didLoadBody());
    const QList<KREmailMessageBodyPartBasePtr> parts = body->emailBodyParts();
    ASSERT_EQ(parts.size(), 2);
    // A client that looked for answers inside the literal would stop at "A0008 OK done" and lose
    // text; it must read by the count alone.
    EXPECT_EQ(parts.at(0)->textString(), QStringLiteral("hello\r\n* 9 EXISTS\r\nA0008 OK done\r\n"));
    // The line "* 9 EXISTS" was content, so the count from the selection still stands.
    EXPECT_EQ(client.messageCount(), 1);
    EXPECT_FALSE(parts.at(1)->isLoaded());
    // The first 0 opens the download, the 500 ms step covers two ticks of 0.25 s with nothing
    // received yet, and the 1 closes it.
    EXPECT_EQ(progress, (QList<float> { 0.0f, 0.0f, 0.0f, 1.0f }));
    // The progress timer ended with the download: advancing the clock reports nothing more.
    manualClock.advance(std::chrono::seconds(1));
    EXPECT_EQ(progress.size(), 4);
}

TEST(KRIPWorksSSLIMAPSClient, InterruptWhileWaitingForTheServerIsReportedAsAnInterruption)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    auto account = imapsAccount(QStringLiteral("imap"), silent.serverPort());
    // Without TLS the client connects and then waits for the greeting, which this server never
    // sends.
    account->setUsingSSL(false);
    KRIPWorksEmailClientProvider provider(account);
    QList<QTcpSocket *> kept;
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            kept.append(socket);
        // Called from inside fetchEmailBoxes, on the same thread, while that call waits. The
        // interruption therefore has to work when it arrives in the middle of a running operation.
        provider.interrupt();
    });
    bool interrupted = false;
    struct InterruptSeen : IMAPSProviderRecorder
    {
        bool *seen = nullptr;
        void emailClientProviderDidInterruptWithError(KREmailClientProvider *, const KRErrorPtr &) override
        {
            *seen = true;
        }
    } interruptSeen;
    interruptSeen.seen = &interrupted;
    provider.setDelegate(&interruptSeen);
    provider.fetchEmailBoxes();
    EXPECT_TRUE(interrupted);
    // An interruption has its own report, so neither a failure nor a result may be reported beside
    // it.
    EXPECT_TRUE(interruptSeen.calls.isEmpty());
    // One connection means that the engine did not try again after the interruption.
    EXPECT_EQ(kept.size(), 1);
    EXPECT_FALSE(provider.isConnected());
}

// The engine's IMAP client, trailed, in place of the registered one for the scope of a test.
class TrailedIMAPSClientMaker
{
public:
    TrailedIMAPSClientMaker()
    {
        // The factory captures this object, so it must not stay registered beyond its life. Create
        // the maker before the provider whose client it should supply.
        KRIPWorksEmailClientProvider::registerEmailClientClass(KREmailAccountBase::IMAPProtocol, [this] {
            auto client = std::make_shared<TrailedIMAPSClient>();
            made.append(client);
            return client;
        });
    }
    // Puts the ordinary client back, or later tests would call a factory pointing at a destroyed
    // object.
    ~TrailedIMAPSClientMaker()
    {
        KRIPWorksEmailClientProvider::registerEmailClientClass(
            KREmailAccountBase::IMAPProtocol, [] { return std::make_shared<KRIPWorksSSLIMAPSClient>(); });
    }
    // Every line sent by the clients made, the log-in left out.
    QStringList sent() const
    {
        // Lines come grouped by client in the order the clients were made. The first word is cut
        // off, so "A0003 NOOP" becomes "NOOP" and the comparisons need not know the tags.
        QStringList all;
        for (const auto &client : made)
            for (const QString &line : client->sent)
                if (!line.contains(QLatin1String(" LOGIN ")))
                    all << line.section(QLatin1Char(' '), 1);
        return all;
    }
    void clear()
    {
        for (const auto &client : made)
            client->sent.clear();
    }
    // Shared ownership keeps a client's lines readable after the provider has let go of it.
    QList<std::shared_ptr<TrailedIMAPSClient>> made;
};

TEST(KRIPWorksSSLIMAPSClient, APageAsksOnlyForItsMessagesAndTheSelectedBoxIsPolledNotSelectedAgain)
{
    // The shared server's start trusts the test authority, whose certificate this server has too.
    ASSERT_TRUE(testMailServer());
    QList<QByteArray> messages;
    for (int i = 1; i <= 40; ++i)
        messages << testMailMessage(i);
    // A server of its own, because the test adds and removes messages and relies on the UIDs
    // equalling the message numbers.
    const auto server = DovecotServer::start({ { QStringLiteral("pager"), QStringLiteral("secret-pager"), messages, {} } });
    ASSERT_TRUE(server);
    TrailedIMAPSClientMaker maker;
    auto provider = std::make_shared<KRIPWorksEmailClientProvider>(imapsAccount(QStringLiteral("pager"), server->imapsPort));
    IMAPSProviderRecorder recorder;
    provider->setDelegate(&recorder);
    const KREmailBoxBasePtr inbox = KREmailBoxBase::create(QStringLiteral("INBOX"), QStringLiteral("."));

    // The first page: the box selected once, the newest ten numbered, the ten described.
    provider->fetchMessagesFromRange({ 0, 10 }, inbox);
    ASSERT_EQ(recorder.calls, QStringList { "didFetchMessages" }) << recorder.calls.join(',').toStdString();
    // The box has to hold the page, since the later request leaves out messages that the box
    // already has.
    inbox->setEmailMessages(recorder.messages, 0, 10);
    ASSERT_EQ(recorder.messages.size(), 10);
    EXPECT_EQ(recorder.messages.first()->subject(), QStringLiteral("Message 40"));
    EXPECT_EQ(maker.sent(),
        (QStringList { "SELECT \"INBOX\"", "FETCH 31:40 (UID)",
            "UID FETCH 31,32,33,34,35,36,37,38,39,40 (UID FLAGS INTERNALDATE ENVELOPE BODYSTRUCTURE)" }))
        << maker.sent().join('\n').toStdString();

    // A message's preview in the same session: no second SELECT.
    maker.clear();
    provider->fetchEmailMessageAdditionalInfo(recorder.messages.first());
    for (const QString &line : maker.sent())
        EXPECT_FALSE(line.startsWith(QLatin1String("SELECT"))) << line.toStdString();
    // The poll takes the place of a selection: the server can report arrivals and removals in its
    // answer to NOOP.
    EXPECT_EQ(maker.sent().first(), QStringLiteral("NOOP"));

    // Another session adds two messages and removes one: the next page sees 41 messages, asks for
    // the numbers of the 35 newest and describes only those not yet held.
    {
        auto other = connectedIMAPSClient(QStringLiteral("pager"), server->imapsPort);
        ASSERT_TRUE(other->connected());
        for (int i : { 41, 42 }) {
            // The announced size is that of the byte array, as the literal is counted in bytes.
            const QByteArray text = testMailMessage(i);
            ASSERT_TRUE(other->sendCommand("APPEND INBOX {" + QByteArray::number(text.size()) + "}\r\n" + text))
                << other->lastReason().toStdString();
        }
        other->setMailbox(QStringLiteral("INBOX"));
        other->selectMailbox();
        // Message set "1" must mean the first sequence number, the oldest message. Expunging it
        // moves the number of every later message down by one, so numbers remembered from the
        // first page no longer fit while UIDs still do.
        other->setUIDMode(false);
        other->setMessageSet(QStringLiteral("1"));
        ASSERT_TRUE(other->addMessageFlags(QStringLiteral("\\Deleted")));
        ASSERT_TRUE(other->sendCommand("EXPUNGE"));
        other->disconnect();
    }
    maker.clear();
    recorder.calls.clear();
    provider->fetchMessagesFromRange({ 0, 35 }, inbox);
    ASSERT_EQ(recorder.calls, QStringList { "didFetchMessages" }) << recorder.calls.join(',').toStdString();
    EXPECT_EQ(inbox->numberOfMessages(), 41u);
    ASSERT_EQ(recorder.messages.size(), 35);
    EXPECT_EQ(recorder.messages.first()->subject(), QStringLiteral("Message 42"));
    EXPECT_EQ(recorder.messages.last()->subject(), QStringLiteral("Message 8"));
    const QStringList sent = maker.sent();
    ASSERT_EQ(sent.size(), 3) << sent.join('\n').toStdString();
    EXPECT_EQ(sent.at(0), QStringLiteral("NOOP"));
    // 41 - 35 + 1 = 7. Since message 1 has gone, number 7 now belongs to UID 8, and the range
    // covers UIDs 8 to 42.
    EXPECT_EQ(sent.at(1), QStringLiteral("FETCH 7:41 (UID)"));
    // The 10 held are not described again; the 25 others are, the two new ones among them.
    EXPECT_TRUE(sent.at(2).startsWith(QLatin1String("UID FETCH 8,9,10,"))) << sent.at(2).toStdString();
    EXPECT_TRUE(sent.at(2).contains(QLatin1String(",30,41,42 "))) << sent.at(2).toStdString();
    // The third word is the UID set: 8 to 30 makes 23, and 41 and 42 bring it to 25.
    EXPECT_EQ(sent.at(2).section(QLatin1Char(' '), 2, 2).split(QLatin1Char(',')).size(), 25)
        << sent.at(2).toStdString();

    // A new session selects the box again.
    provider->disconnect();
    maker.clear();
    recorder.calls.clear();
    provider->fetchMessagesFromRange({ 0, 5 }, inbox);
    ASSERT_EQ(recorder.calls, QStringList { "didFetchMessages" });
    ASSERT_FALSE(maker.sent().isEmpty());
    // A selection belongs to its session, so after a disconnect polling is not enough and the box
    // has to be opened anew.
    EXPECT_EQ(maker.sent().first(), QStringLiteral("SELECT \"INBOX\""));
    // The recorder is declared after the provider and destroyed before it, so the provider must
    // let go of the pointer first.
    provider->setDelegate(nullptr);
}

namespace {

// The line with its BODYSTRUCTURE item replaced by a multipart without children, as a server sends
// it for some real messages (the grammar asks for one child at least).
QByteArray childlessStructure(const QByteArray &line)
{
    // Lines without the item pass through unchanged, which lets the relay apply this to whatever
    // the server sends.
    const qsizetype start = line.indexOf("BODYSTRUCTURE (");
    if (start < 0)
        return line;
    // sizeof counts the terminating zero, hence the - 1; the index lands on the opening
    // parenthesis, so the first step of the loop raises the depth to 1.
    qsizetype at = start + qsizetype(sizeof "BODYSTRUCTURE ") - 1;
    int depth = 0;
    bool quoted = false;
    for (; at < line.size(); ++at) {
        const char c = line.at(at);
        // Parentheses inside quotes do not count: in ("text" "a)b") the first one closing belongs
        // to a name. A backslash skips the next character, so an escaped quote does not end the
        // string.
        if (quoted) {
            if (c == '\\')
                ++at;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            // The depth falls only on a closing parenthesis, and the scan stops at the one
            // matching the first. What follows it, such as further items and the end of the
            // answer, is kept.
            ++depth;
        } else if (c == ')' && --depth == 0) {
            break;
        }
    }
    return line.left(start) + "BODYSTRUCTURE (\"mixed\" (\"boundary\" \"B\") NIL NIL)" + line.mid(at + 1);
}

} // namespace

TEST(KRIPWorksSSLIMAPSClient, AMessageWithAChildlessMultipartStructureIsReadWhole)
{
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    // The relay uses the plain port because it has to read and change the lines, which it could
    // not do inside a TLS session.
    RecordingMailRelay relay(server->imapPort);
    relay.rewriteFromServer = [](int, const QByteArray &line) { return childlessStructure(line); };
    TrailedIMAPSClient client;
    client.setMailServer(QStringLiteral("127.0.0.1"));
    client.setMailPort(relay.port());
    client.setUser(QStringLiteral("shapes"));
    client.setPassword(QStringLiteral("secret-shapes"));
    client.setSSLStartMode(3);
    ASSERT_NO_THROW(client.connect());
    client.setMailbox(QStringLiteral("INBOX"));
    client.selectMailbox();
    const QList<KREmailMessageBasePtr> messages
        = client.fetchEmailMessagesFromRange({ 0, 20 }, KREmailBoxBase::create(QStringLiteral("INBOX")));
    ASSERT_EQ(messages.size(), shapedMailMessages().size());
    for (const ShapedMailMessage &shape : shapedMailMessages()) {
        SCOPED_TRACE(shape.fixture.toStdString());
        KREmailMessageBasePtr message;
        // The loop keeps the last message with the subject, and a missing one leaves the pointer
        // null for the assertion.
        for (const KREmailMessageBasePtr &listed : messages) {
            if (listed->subject() == shape.subject)
                message = listed;
        }
        ASSERT_TRUE(message);
        EXPECT_FALSE(message->body()); // the listed structure could not be used
        KREmailMessageBodyPartBasePtr body;
        // With no structure to pick parts from, the body has to come from the complete message.
        // The null progress callback must be accepted as well.
        ASSERT_NO_THROW(body = client.fetchEmailMessageBody(message, nullptr));
        ASSERT_TRUE(body);
        EXPECT_TRUE(message->didLoadBody());
        EXPECT_TRUE(body->plainTextRepresentation().contains(shape.text)) << body->plainTextRepresentation().toStdString();
    }
    // Shows that the texts came by way of the complete message, asked for with a peek, which
    // leaves it unread.
    EXPECT_TRUE(client.sent.join(QLatin1Char('\n')).contains(QStringLiteral("BODY.PEEK[]")));
}
