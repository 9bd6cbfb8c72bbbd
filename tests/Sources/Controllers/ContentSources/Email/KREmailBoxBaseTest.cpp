/*
 * Checks the mailbox model on its own: building a tree from a flat listing, holding messages by
 * position and by server ID, and reading message fields from headers. The tests set a message
 * count before storing by position, because positions at or beyond the count are not kept.
 * Messages point back to their mailbox, and the tests follow that pointer as messages are trimmed,
 * replaced or outlive the box. A final test fills a box on one thread while another reads it.
 */
#include "Sources/Controllers/ContentSources/Email/KREmailBoxBase.h"
#include "Sources/Controllers/ContentSources/Email/KREmailMessageBase.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

KREmailMessageBasePtr boxTestMessage(const QString &serverID, int day = 1)
{
    auto message = std::make_shared<KREmailMessageBase>(KRMIMEHeaders::MIMEHeadersFromString(
        QStringLiteral("Date: %1 Jun 2014 10:00:00 +0000\r\nSubject: m%2").arg(day).arg(serverID)));
    message->setServerID(serverID);
    return message;
}

QList<KREmailMessageBasePtr> boxTestMessages(int from, int count)
{
    QList<KREmailMessageBasePtr> list;
    // Server IDs count up from the given start, while the day stays within 1 to 28: number 27
    // falls on day 28 and number 28 on day 1 again.
    for (int i = 0; i < count; ++i)
        list.append(boxTestMessage(QString::number(from + i), (from + i) % 28 + 1));
    return list;
}

} // namespace

TEST(KREmailBoxBaseTest, TreeFromAFlatListing)
{
    // The listing is deliberately out of order, with children ahead of their parents, since
    // arranging must not depend on parents coming first.
    auto old = KREmailBoxBase::create("INBOX.Work.Old", ".");
    auto inbox = KREmailBoxBase::create("INBOX", ".");
    auto work = KREmailBoxBase::create("INBOX.Work", ".");
    auto orphan = KREmailBoxBase::create("Archive/2014", "/");
    // Mailbox names arrive in IMAP's modified UTF-7, where "&APw-" is "ü". The readable name is
    // decoded, while the ID keeps the encoded form.
    auto drafts = KREmailBoxBase::create("Entw&APw-rfe", "/");
    auto draftsChild = KREmailBoxBase::create("Entw&APw-rfe/Alt", "/");
    auto flat = KREmailBoxBase::create("Sent.Items", QString());

    const auto top = KREmailBoxBase::arrangeEmailBoxes({ old, orphan, draftsChild, inbox, work, drafts, flat });
    // Three of the seven are top level, in listing order. "Archive/2014" has no listed parent and
    // is left out instead of being moved to the top.
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top.at(0), inbox);
    EXPECT_EQ(top.at(1), drafts);
    EXPECT_EQ(top.at(2), flat);
    ASSERT_EQ(inbox->mutableChildEmailBoxes().size(), 1);
    EXPECT_EQ(inbox->mutableChildEmailBoxes().first(), work);
    ASSERT_EQ(work->mutableChildEmailBoxes().size(), 1);
    EXPECT_EQ(work->mutableChildEmailBoxes().first(), old);
    EXPECT_EQ(old->level(), 2);
    EXPECT_EQ(old->humanReadableName(), QString("Old"));
    // Two descendants give three, since the mailbox counts itself.
    EXPECT_EQ(inbox->successors().size(), 3);

    EXPECT_EQ(drafts->humanReadableName(), QString::fromUtf8("Entwürfe"));
    EXPECT_EQ(drafts->emailBoxID(), QString("Entw&APw-rfe"));
    ASSERT_EQ(drafts->mutableChildEmailBoxes().size(), 1);
    EXPECT_EQ(draftsChild->level(), 1);

    // Without a separator the dot is an ordinary character, so the name stays one component at
    // level 0.
    EXPECT_EQ(flat->pathComponents(), QStringList { "Sent.Items" });
    EXPECT_EQ(flat->level(), 0);
    EXPECT_FALSE(KREmailBoxBase::create(QString()));
    // An encoded run that cannot be decoded leaves the name as it was received.
    EXPECT_EQ(KREmailBoxBase::create("&bad", "/")->decodedName(), QString("&bad"));
    EXPECT_EQ(inbox->numberOfMessages(), KREmailBox::NotFound);
}

TEST(KREmailBoxBaseTest, HoldersFollowTheMessageCount)
{
    auto box = KREmailBoxBase::create("INBOX", ".");
    box->setNumberOfMessages(50);
    const auto messages = boxTestMessages(0, 50);
    box->setEmailMessages(messages, 0, 50);
    EXPECT_EQ(box->emailMessages().size(), 50);
    EXPECT_EQ(messages.at(30)->emailBox(), box.get());

    // Shrinking from 50 to 20 drops positions 20 to 49 from both lookups and clears the back
    // pointers of those messages; number 19 is the last one kept.
    box->setNumberOfMessages(20);
    EXPECT_EQ(box->emailMessages().size(), 20);
    EXPECT_FALSE(box->messageAtPosition(20));
    EXPECT_FALSE(box->messageWithServerID("30"));
    EXPECT_EQ(messages.at(30)->emailBox(), nullptr);
    EXPECT_EQ(messages.at(19)->emailBox(), box.get());
    box->setNumberOfMessages(20);
    EXPECT_EQ(box->emailMessages().size(), 20);

    // Newest first.
    const auto sorted = box->sortedMessages();
    // Equal dates are allowed, so only the direction of the order is checked.
    for (qsizetype i = 1; i < sorted.size(); ++i)
        EXPECT_GE(sorted.at(i - 1)->date(), sorted.at(i)->date());
}

TEST(KREmailBoxBaseTest, StoringMessagesIsBounded)
{
    auto box = KREmailBoxBase::create("INBOX", ".");
    box->setNumberOfMessages(50);
    // Offers positions 40 to 59 to a box of 50: 40 to 49 are stored, and the message with ID 50 is
    // dropped.
    box->setEmailMessages(boxTestMessages(40, 20), 40, 20);
    EXPECT_EQ(box->emailMessages().size(), 10);
    EXPECT_TRUE(box->messageAtPosition(49));
    EXPECT_FALSE(box->messageWithServerID("50"));

    // Fewer messages than the range: only those given are stored.
    box->setEmailMessages(boxTestMessages(0, 3), 0, 10);
    // The ten from before plus the three given.
    EXPECT_EQ(box->emailMessages().size(), 13);
    EXPECT_FALSE(box->messageAtPosition(3));

    auto same = box->messageAtPosition(1);
    // Storing a message over itself must not clear its back pointer, as happens to a message that
    // is really replaced.
    box->setEmailMessages({ same }, 1, 1);
    EXPECT_EQ(box->messageAtPosition(1), same);
    EXPECT_EQ(same->emailBox(), box.get());

    auto replacement = boxTestMessage("r");
    box->setEmailMessages({ replacement }, 1, 1);
    EXPECT_EQ(box->messageAtPosition(1), replacement);
    EXPECT_EQ(same->emailBox(), nullptr);
    EXPECT_FALSE(box->messageWithServerID(same->serverID()));
    EXPECT_EQ(box->messageWithServerID("r"), replacement);
}

TEST(KREmailBoxBaseTest, SearchResultsAreFoundByServerIDOnly)
{
    auto box = KREmailBoxBase::create("INBOX", ".");
    box->setNumberOfMessages(10);
    auto found = boxTestMessage("77");
    // This overload takes no range, so the results get no position and do not appear in
    // emailMessages.
    box->setEmailMessages(QList<KREmailMessageBasePtr> { found });
    EXPECT_EQ(box->messageWithServerID("77"), found);
    EXPECT_TRUE(box->emailMessages().isEmpty());
    EXPECT_EQ(found->emailBox(), box.get());
    auto again = boxTestMessage("77");
    // A newer result with the same ID takes the place of the older one, which loses its back
    // pointer.
    box->setEmailMessages(QList<KREmailMessageBasePtr> { again });
    EXPECT_EQ(found->emailBox(), nullptr);
    // The message outlives its box, so the box has to clear the pointer as it goes or it would
    // dangle.
    box.reset();
    EXPECT_EQ(again->emailBox(), nullptr);
}

TEST(KREmailBoxBaseTest, MessageFieldsFromHeaders)
{
    auto message = std::make_shared<KREmailMessageBase>(KRMIMEHeaders::MIMEHeadersFromString(
        "From: =?utf-8?Q?Ren=C3=A9?= <rene@x.org>\r\nTo: =?utf-8?Q?A?= <a@x.org>\r\nSubject: =?utf-8?Q?caf=C3=A9?=\r\n"
        "Message-ID: <abc@x.org>\r\nDate: Tue, 3 Jun 2014 10:15:30 +0200"));
    EXPECT_EQ(message->senderName(), QString::fromUtf8("René"));
    EXPECT_EQ(message->senderAddress(), QString("rene@x.org"));
    // The receiver keeps name and address together, unlike the sender, whose two halves are read
    // separately.
    EXPECT_EQ(message->receiverAddress(), QString("A <a@x.org>"));
    EXPECT_EQ(message->subject(), QString::fromUtf8("café"));
    EXPECT_EQ(message->ID(), QString("abc@x.org"));
    EXPECT_TRUE(message->date().isValid());
    EXPECT_EQ(message->index(), KREmailBox::NotFound);
    EXPECT_TRUE(message->isSeen());
    // Subject stays as first computed; the sender follows new headers.
    message->setHeaders(KRMIMEHeaders::MIMEHeadersFromString("From: b@x.org\r\nSubject: other"));
    EXPECT_EQ(message->subject(), QString::fromUtf8("café"));
    EXPECT_EQ(message->senderAddress(), QString("b@x.org"));
    EXPECT_TRUE(message->senderName().isNull());
    EXPECT_FALSE(message->representation()); // no body, nothing to show
}

// The mail engine's worker counts and fills a box while the screens read it (a thread-checking
// build reports any unguarded access here).
TEST(KREmailBoxBaseTest, TheWorkerFillsABoxWhileTheScreensReadIt)
{
    auto box = KREmailBoxBase::create("INBOX");
    const QList<KREmailMessageBasePtr> messages = boxTestMessages(0, 20);
    box->setNumberOfMessages(20);
    std::thread worker([&] {
        for (int round = 0; round < 200; ++round) {
            // The count runs from 20 down to 11 and starts over. Round 199 is the last and gives
            // 20 - 9 = 11, which the checks after the join rely on.
            box->setNumberOfMessages(quint64(20 - round % 10));
            box->setEmailMessages(messages, 0, 20);
        }
    });
    for (int round = 0; round < 200; ++round) {
        // Only upper bounds can be checked while the worker runs, because the count may change
        // between any two calls here.
        EXPECT_LE(box->emailMessages().size(), 20);
        EXPECT_LE(box->sortedMessages().size(), 20);
        // Empty until the worker's first store; afterwards the count never falls below 11, so
        // position 0 stays filled.
        if (const auto first = box->messageAtPosition(0)) {
            EXPECT_EQ(first->serverID(), "0");
        }
        EXPECT_LE(box->numberOfMessages(), 20u);
    }
    worker.join();
    EXPECT_EQ(box->numberOfMessages(), 11u);
    EXPECT_EQ(box->emailMessages().size(), 11);
}
