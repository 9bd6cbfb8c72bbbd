#include "platform/ContactsStore.h"
#include "platform/ContactsVCard.h"
#include "platform/EvolutionAddressBook.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include "PrivateAddressBookService.h"
#include "SharedSessionBus.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace platform;

namespace {

class ContactsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = testsupport::freshFolder(QStringLiteral("contacts")) + QStringLiteral("/Contacts");
        ContactsStore::setAuthorizationStatus(ContactsAuthorizationStatus::Authorized);
        ContactsStore::setAccessAsker({});
    }
    void TearDown() override
    {
        ContactsStore::setAccessAsker({});
        UserDefaults::standard().removeObjectForKey(ContactsStore::AuthorizationStatusKey);
    }

    static ContactPersonPtr person(const QString &name, const QString &email)
    {
        auto made = std::make_shared<ContactPerson>();
        made->setFirstName(name);
        if (!email.isNull())
            made->setEmails({ { ContactsStore::OtherLabel, email } });
        return made;
    }

    // Adds and saves; the new record's ID.
    qint32 stored(ContactsStore &store, const ContactPersonPtr &made)
    {
        ErrorPtr error;
        EXPECT_TRUE(store.addRecord(made, &error));
        EXPECT_TRUE(store.save(&error)) << (error ? error->localizedDescription().toStdString() : "");
        return made->recordID();
    }

    QString folder;
};

} // namespace

TEST_F(ContactsStoreTest, SavedPeopleGetIncreasingIDsAndReadBack)
{
    ContactsStore store(folder);
    auto first = person("Office Printer", "office@print.example");
    auto second = person("Lab", "lab@print.example");
    ASSERT_TRUE(store.addRecord(first));
    EXPECT_EQ(first->recordID(), ContactPerson::InvalidID); // only saving gives the ID
    EXPECT_TRUE(store.hasUnsavedChanges());
    ASSERT_TRUE(store.save());
    EXPECT_FALSE(store.hasUnsavedChanges());
    const qint32 secondID = stored(store, second);
    EXPECT_GT(first->recordID(), 0);
    EXPECT_GT(secondID, first->recordID());
    EXPECT_EQ(store.recordIDs(), (QList<qint32> { first->recordID(), secondID }));

    // A store made afterwards reads what the first one wrote.
    ContactsStore again(folder);
    const auto read = again.personWithRecordID(first->recordID());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->recordID(), first->recordID());
    EXPECT_EQ(read->firstName(), QStringLiteral("Office Printer"));
    EXPECT_EQ(read->emails(), (QList<ContactEmail> { { ContactsStore::OtherLabel, "office@print.example" } }));

    // The folder and the files are the user's alone.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
    EXPECT_EQ(QFileInfo(store.filePathForRecordID(secondID)).permissions() & others, QFileDevice::Permissions());
}

TEST_F(ContactsStoreTest, RemovingDeletesTheFileAndIDsAreNotGivenAgain)
{
    ContactsStore store(folder);
    auto gone = person("Gone", "gone@print.example");
    const qint32 goneID = stored(store, gone);
    auto fetched = store.personWithRecordID(goneID);
    ASSERT_TRUE(fetched);
    ASSERT_TRUE(store.removeRecord(fetched));
    EXPECT_TRUE(QFile::exists(store.filePathForRecordID(goneID))); // staged until saved
    ASSERT_TRUE(store.save());
    EXPECT_FALSE(QFile::exists(store.filePathForRecordID(goneID)));
    EXPECT_FALSE(store.personWithRecordID(goneID));

    // A stale ID kept elsewhere never finds a newer person.
    const qint32 nextID = stored(store, person("Next", "next@print.example"));
    EXPECT_GT(nextID, goneID);

    ErrorPtr error;
    EXPECT_FALSE(store.removeRecord(fetched, &error)); // already gone
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ContactsStore::NoSuchRecord);

    // A person added and removed before saving never reaches the folder.
    auto unsaved = person("Unsaved", "u@print.example");
    ASSERT_TRUE(store.addRecord(unsaved));
    ASSERT_TRUE(store.removeRecord(unsaved));
    EXPECT_FALSE(store.hasUnsavedChanges());
}

TEST_F(ContactsStoreTest, FileNamesComeFromRecordIDsOnly)
{
    ContactsStore store(folder);
    // Whatever the person is called, its file is "<ID>.vcf" in the folder.
    const qint32 id = stored(store, person("../../escape/../x", "a@b.example"));
    EXPECT_EQ(QDir(folder).entryList({ "*.vcf" }, QDir::Files), QStringList { QString::number(id) + ".vcf" });

    struct Case
    {
        qint32 id;
        bool hasPath;
    };
    for (const Case &c : { Case { 0, false }, Case { -1, false }, Case { -2147483647 - 1, false }, Case { 7, true },
             Case { 2147483647, true } }) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(!store.filePathForRecordID(c.id).isEmpty(), c.hasPath);
        EXPECT_FALSE(store.personWithRecordID(c.id) && !c.hasPath);
    }

    // Files the store did not name are not records.
    ASSERT_TRUE(testsupport::writeFile(folder + "/notes.vcf", ContactsVCard::encode(*person("x", "x@y.example"))));
    ASSERT_TRUE(testsupport::writeFile(folder + "/007.vcf", ContactsVCard::encode(*person("x", "x@y.example"))));
    ASSERT_TRUE(testsupport::writeFile(folder + "/99999999999.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n"));
    EXPECT_EQ(store.recordIDs(), QList<qint32> { id });
}

TEST_F(ContactsStoreTest, DamagedOrOversizedCardsReadAsAbsent)
{
    ContactsStore store(folder);
    const qint32 id = stored(store, person("Fine", "f@print.example"));
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "empty", QByteArray() },
        { "not a card", "hello\r\n" },
        { "no end", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:x\r\n" },
        { "nested", "BEGIN:VCARD\r\nBEGIN:VCARD\r\nEND:VCARD\r\nEND:VCARD\r\n" },
        { "oversized", "BEGIN:VCARD\r\nFN:" + QByteArray(70 * 1024, 'a') + "\r\nEND:VCARD\r\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testsupport::writeFile(store.filePathForRecordID(id), c.bytes));
        EXPECT_FALSE(store.personWithRecordID(id));
    }
}

TEST_F(ContactsStoreTest, NothingIsReadOrWrittenWithoutAccess)
{
    ContactsStore store(folder);
    const qint32 id = stored(store, person("Kept", "k@print.example"));
    for (auto status : { ContactsAuthorizationStatus::NotDetermined, ContactsAuthorizationStatus::Restricted,
             ContactsAuthorizationStatus::Denied }) {
        SCOPED_TRACE(int(status));
        ContactsStore::setAuthorizationStatus(status);
        ErrorPtr error;
        EXPECT_FALSE(store.addRecord(person("New", "n@print.example"), &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), ContactsStore::ErrorDomain);
        EXPECT_EQ(error->code(), ContactsStore::NotAuthorized);
        EXPECT_FALSE(store.personWithRecordID(id));
        EXPECT_TRUE(store.recordIDs().isEmpty());
    }
}

TEST_F(ContactsStoreTest, TheStatusIsASettingAndStrangeValuesCountAsUndecided)
{
    struct Case
    {
        QVariant stored;
        ContactsAuthorizationStatus status;
    };
    const Case cases[] = {
        { QVariant(), ContactsAuthorizationStatus::NotDetermined },
        { 1, ContactsAuthorizationStatus::Restricted },
        { 2, ContactsAuthorizationStatus::Denied },
        { 3, ContactsAuthorizationStatus::Authorized },
        { 4, ContactsAuthorizationStatus::NotDetermined },
        { -1, ContactsAuthorizationStatus::NotDetermined },
        { "yes", ContactsAuthorizationStatus::NotDetermined },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        UserDefaults::standard().setObject(c.stored, ContactsStore::AuthorizationStatusKey);
        EXPECT_EQ(ContactsStore::authorizationStatus(), c.status);
    }
}

TEST_F(ContactsStoreTest, AnUndecidedAccessAsksOnceAndTellsEveryWaiter)
{
    ContactsStore::setAuthorizationStatus(ContactsAuthorizationStatus::NotDetermined);
    for (bool grant : { true, false }) {
        SCOPED_TRACE(grant);
        ContactsStore::setAuthorizationStatus(ContactsAuthorizationStatus::NotDetermined);
        int questions = 0;
        std::function<void(bool)> pendingAnswer;
        ContactsStore::setAccessAsker([&](std::function<void(bool)> answer) {
            ++questions;
            pendingAnswer = std::move(answer);
        });
        QList<bool> answers;
        ContactsStore::requestAccess([&](bool granted, const ErrorPtr &) { answers << granted; });
        ContactsStore::requestAccess([&](bool granted, const ErrorPtr &) { answers << granted; });
        EXPECT_EQ(questions, 1);
        EXPECT_TRUE(answers.isEmpty()); // answered later
        ASSERT_TRUE(pendingAnswer);
        pendingAnswer(grant);
        pendingAnswer(!grant); // a second answer changes nothing
        EXPECT_EQ(answers, (QList<bool> { grant, grant }));
        EXPECT_EQ(ContactsStore::authorizationStatus(),
            grant ? ContactsAuthorizationStatus::Authorized : ContactsAuthorizationStatus::Denied);

        // Decided now: answered at once, without a question.
        ContactsStore::requestAccess([&](bool granted, const ErrorPtr &) { answers << granted; });
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(answers.size(), 3);
    }

    // With nobody to ask the answer is no, and the question stays open for later.
    ContactsStore::setAccessAsker({});
    ContactsStore::setAuthorizationStatus(ContactsAuthorizationStatus::NotDetermined);
    std::optional<bool> answer;
    ContactsStore::requestAccess([&](bool granted, const ErrorPtr &) { answer = granted; });
    EXPECT_EQ(answer, false);
    EXPECT_EQ(ContactsStore::authorizationStatus(), ContactsAuthorizationStatus::NotDetermined);
}

TEST(ContactsVCard, ValuesAreEscapedSoNoTextAddsAProperty)
{
    struct Case
    {
        const char *what;
        QString name;
        QString email;
    };
    const Case cases[] = {
        { "semicolon", "Office;EMAIL:evil@x.example", "a@b.example" },
        { "line break", "Office\r\nEMAIL:evil@x.example", "a@b.example" },
        { "bare CR and LF", "A\rEND:VCARD\nBEGIN:VCARD", "a@b.example" },
        { "comma and backslash", "Floor 2, Room \\3", "a@b.example" },
        { "address with break", "Office", "a@b.example\r\nFN:Mallory" },
        { "long UTF-8", QString(60, QChar(0x00E9)) + QString(30, QChar(0x6F22)), "a@b.example" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ContactPerson person;
        person.setFirstName(c.name);
        person.setEmails({ { ContactsStore::OtherLabel, c.email } });
        const QByteArray card = ContactsVCard::encode(person);

        // Unfolded, the card has exactly its own properties.
        QByteArray unfolded = card;
        unfolded.replace("\r\n ", "");
        QList<QByteArray> lines = unfolded.split('\n');
        lines.removeAll(QByteArray());
        QList<QByteArray> names;
        for (const QByteArray &line : lines)
            names << line.left(line.indexOf(':')).split(';').first();
        EXPECT_EQ(names, (QList<QByteArray> { "BEGIN", "VERSION", "N", "FN", "EMAIL", "END" }));
        for (const QByteArray &line : card.split('\n')) {
            EXPECT_LE(line.size(), 76); // 75 octets and the CR
            EXPECT_TRUE(QString::fromUtf8(line).toUtf8() == line); // no sequence split
        }

        const auto read = ContactsVCard::decode(card);
        ASSERT_TRUE(read);
        QString expectedName = c.name;
        expectedName.replace("\r\n", "\n").replace('\r', '\n');
        EXPECT_EQ(read->firstName(), expectedName);
        QString expectedEmail = c.email;
        expectedEmail.replace("\r\n", "\n");
        EXPECT_EQ(read->emails(), (QList<ContactEmail> { { ContactsStore::OtherLabel, expectedEmail } }));
    }
}

// Another program's reader agrees with ours (python3-vobject, when installed).
TEST_F(ContactsStoreTest, CardsReadBackWithAnotherVCardReader)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(python) || !testsupport::runProcess(python, { "-c", "import vobject" }).ok)
        GTEST_SKIP() << "python3-vobject is not installed";

    ContactsStore store(folder);
    const QString name = QStringLiteral("Lab; 3rd floor\nEMAIL:evil@x.example, \\ \u00e9\u6f22");
    const qint32 id = stored(store, person(name, "lab.printer@print.example"));
    const QString script = QStringLiteral(R"(
import json, sys, vobject
cards = list(vobject.readComponents(open(sys.argv[1], encoding='utf-8').read()))
card = cards[0]
print(json.dumps({'cards': len(cards), 'version': card.version.value, 'fn': card.fn.value,
  'given': card.n.value.given, 'emails': [e.value for e in card.contents.get('email', [])],
  'types': [e.params.get('TYPE', []) for e in card.contents.get('email', [])]}))
)");
    const auto result = testsupport::runProcess(python, { "-c", script, store.filePathForRecordID(id) });
    ASSERT_TRUE(result.ok) << result.err.toStdString();
    const QJsonObject read = QJsonDocument::fromJson(result.out).object();
    EXPECT_EQ(read.value("cards").toInt(), 1);
    EXPECT_EQ(read.value("version").toString(), QStringLiteral("3.0"));
    EXPECT_EQ(read.value("fn").toString(), name);
    EXPECT_EQ(read.value("given").toString(), name);
    EXPECT_EQ(read.value("emails").toArray(), QJsonArray { "lab.printer@print.example" });
    EXPECT_EQ(read.value("types").toArray().at(0).toArray(), (QJsonArray { "INTERNET", "OTHER" }));
}

// The desktop's address book: evolution-data-server on a message bus of this test, its books in
// the test's own home folder.
class DesktopAddressBookTest : public ContactsStoreTest
{
protected:
    void SetUp() override
    {
        ContactsStoreTest::SetUp();
        previousBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // The service starts on the first call, which on a loaded machine takes longer than the
        // product's deadlines: the calls wait for its answer, and only the test of the deadlines
        // shortens them.
        EvolutionAddressBook::setDeadlines(testsupport::kWaitUntilHangLimitMs, testsupport::kWaitUntilHangLimitMs);
    }
    void TearDown() override
    {
        EvolutionAddressBook::setDeadlines(0, 0);
        qputenv("DBUS_SESSION_BUS_ADDRESS", previousBus);
        ContactsStoreTest::TearDown();
    }
    // Null (the test skipped) where the service is not installed.
    bool startService()
    {
        service = std::make_unique<testsupport::PrivateAddressBookService>();
        if (!service->isRunning())
            return false;
        qputenv("DBUS_SESSION_BUS_ADDRESS", service->address());
        return true;
    }

    QByteArray previousBus;
    std::unique_ptr<testsupport::PrivateAddressBookService> service;
    ScopedManualScheduler clock;
};

TEST_F(DesktopAddressBookTest, PeopleLiveInTheDesktopsAddressBookWhereItsServiceRuns)
{
    if (!startService())
        GTEST_SKIP() << service->skipReason().toStdString();
    // A contact an earlier run kept as a file while there was no address book.
    const qint32 earlier = stored(*std::make_shared<ContactsStore>(folder), person("Earlier", "e@print.example"));

    EXPECT_EQ(ContactsStore::backingForFolder(folder), ContactsStore::Backing::DesktopAddressBook);
    const auto store = ContactsStore::create(folder);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->usesDesktopAddressBook());
    const qint32 id = stored(*store, person(QStringLiteral("Office printer"), QStringLiteral("office@print.example")));
    ASSERT_GT(id, earlier);
    // The contact is the address book's: under the UID it gave, with the name and address.
    const QString uid = store->addressBookUIDForRecordID(id);
    ASSERT_FALSE(uid.isEmpty());
    ErrorPtr error;
    const auto book = EvolutionAddressBook::connect(&error);
    ASSERT_TRUE(book) << error->localizedDescription().toStdString();
    const auto card = book->contact(uid);
    ASSERT_TRUE(card.has_value());
    EXPECT_TRUE(card->contains("Office printer")) << card->constData();
    EXPECT_TRUE(card->contains("office@print.example")) << card->constData();
    // No vCard file of its own in the private folder.
    EXPECT_FALSE(QFile::exists(store->filePathForRecordID(id)));
    // The earlier file stays readable under its ID.
    ASSERT_TRUE(store->personWithRecordID(earlier));
    EXPECT_EQ(store->personWithRecordID(earlier)->firstName(), QStringLiteral("Earlier"));
    EXPECT_EQ(store->recordIDs(), (QList<qint32> { earlier, id }));

    // Read back from the address book by another store over the same folder.
    ContactsStore later(folder, EvolutionAddressBook::connect());
    ASSERT_TRUE(later.usesDesktopAddressBook());
    const ContactPersonPtr back = later.personWithRecordID(id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->firstName(), QStringLiteral("Office printer"));
    ASSERT_EQ(back->emails().size(), 1);
    EXPECT_EQ(back->emails().first().value, QStringLiteral("office@print.example"));

    // Removing takes it out of the address book.
    ASSERT_TRUE(later.removeRecord(back, &error));
    ASSERT_TRUE(later.save(&error)) << error->localizedDescription().toStdString();
    EXPECT_FALSE(book->contact(uid).has_value());
    EXPECT_EQ(later.recordIDs(), QList<qint32> { earlier });

    // A contact the person deleted in the address book reads as absent, without an error.
    const qint32 second
        = stored(*store, person(QStringLiteral("Lobby printer"), QStringLiteral("lobby@print.example")));
    ASSERT_GT(second, id);
    ASSERT_TRUE(book->removeContact(store->addressBookUIDForRecordID(second)));
    error.reset();
    EXPECT_FALSE(store->personWithRecordID(second, &error));
    EXPECT_FALSE(error) << error->localizedDescription().toStdString();
}

TEST_F(DesktopAddressBookTest, AnAddressBookThatDoesNotAnswerLosesNothing)
{
    if (!startService())
        GTEST_SKIP() << service->skipReason().toStdString();
    const auto store = ContactsStore::create(folder);
    ASSERT_TRUE(store && store->usesDesktopAddressBook());
    const qint32 id = stored(*store, person(QStringLiteral("Office printer"), QStringLiteral("office@print.example")));
    ASSERT_TRUE(store->personWithRecordID(id));

    ASSERT_TRUE(service->stop());
    // The store in use and one made meanwhile (the folder links to the address book, so no
    // files stand in for it) both say they cannot tell, and keep the record.
    EXPECT_EQ(ContactsStore::backingForFolder(folder), ContactsStore::Backing::DesktopAddressBook);
    const auto meanwhile = ContactsStore::create(folder);
    for (const auto &current : { store, meanwhile }) {
        ASSERT_TRUE(current->usesDesktopAddressBook());
        ErrorPtr error;
        EXPECT_FALSE(current->personWithRecordID(id, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), ContactsStore::ErrorDomain);
        EXPECT_EQ(error->code(), ContactsStore::Unavailable);
        EXPECT_EQ(current->recordIDs(), QList<qint32> { id });
        // Nothing is written elsewhere meanwhile.
        error.reset();
        EXPECT_TRUE(current->addRecord(person(QStringLiteral("New"), QStringLiteral("n@print.example"))));
        EXPECT_FALSE(current->save(&error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), ContactsStore::Unavailable);
        EXPECT_TRUE(current->hasUnsavedChanges());
        current->revert();
    }
    EXPECT_TRUE(QDir(folder).entryList({ "*.vcf" }, QDir::Files).isEmpty());

    // Back again: found once the store asks again.
    ASSERT_TRUE(service->start());
    clock.advance(std::chrono::milliseconds(ContactsStore::ReconnectDelayMilliseconds));
    for (const auto &current : { store, meanwhile }) {
        ErrorPtr error;
        const auto back = current->personWithRecordID(id, &error);
        ASSERT_TRUE(back) << (error ? error->localizedDescription().toStdString() : "absent");
        EXPECT_EQ(back->firstName(), QStringLiteral("Office printer"));
    }
}

TEST_F(DesktopAddressBookTest, AHungAddressBookHoldsTheCallerNoLongerThanItsDeadline)
{
    if (!startService())
        GTEST_SKIP() << service->skipReason().toStdString();
    const auto store = ContactsStore::create(folder);
    ASSERT_TRUE(store && store->usesDesktopAddressBook());
    const qint32 id = stored(*store, person(QStringLiteral("Office printer"), QStringLiteral("office@print.example")));
    ASSERT_TRUE(store->personWithRecordID(id));

    // Still on the bus, but silent: the bus alone would wait 25 seconds for each call. Each
    // failure below tells which wait ended it: the call's own deadline (its cancellation), or the
    // store refusing at once without asking the service.
    constexpr int callDeadline = 1000, connectDeadline = 2000;
    EvolutionAddressBook::setDeadlines(callDeadline, connectDeadline);
    ASSERT_TRUE(service->pause());
    const QString refusedAtOnce = QStringLiteral("The address book does not answer");
    ErrorPtr error;
    EXPECT_FALSE(store->personWithRecordID(id, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), ContactsStore::ErrorDomain);
    EXPECT_EQ(error->code(), ContactsStore::Unavailable);
    // Cancelled by the deadline: the bus's own time-out would have said it timed out.
    EXPECT_EQ(error->localizedDescription(), refusedAtOnce + QStringLiteral(": Operation was cancelled"));
    // Asked again at once, the store does not wait on it a second time (nor on a new connection).
    error.reset();
    EXPECT_FALSE(store->personWithRecordID(id, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ContactsStore::Unavailable);
    EXPECT_EQ(error->localizedDescription(), refusedAtOnce);
    // A save waits no longer either, and keeps what it could not write.
    error.reset();
    EXPECT_TRUE(store->addRecord(person(QStringLiteral("New"), QStringLiteral("n@print.example"))));
    EXPECT_FALSE(store->save(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription(), refusedAtOnce);
    EXPECT_TRUE(store->hasUnsavedChanges());
    store->revert();
    EXPECT_EQ(store->recordIDs(), QList<qint32> { id });
    // Half a minute later a new connection is tried, and given up at its own deadline.
    clock.advance(std::chrono::milliseconds(ContactsStore::ReconnectDelayMilliseconds));
    error.reset();
    EXPECT_FALSE(store->personWithRecordID(id, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ContactsStore::Unavailable);
    EXPECT_EQ(error->localizedDescription(),
        refusedAtOnce + QStringLiteral(": The address book service does not answer in time"));

    // Answering again: found once the store asks again.
    EvolutionAddressBook::setDeadlines(testsupport::kWaitUntilHangLimitMs, testsupport::kWaitUntilHangLimitMs);
    ASSERT_TRUE(service->resume());
    clock.advance(std::chrono::milliseconds(ContactsStore::ReconnectDelayMilliseconds));
    error.reset();
    const auto back = store->personWithRecordID(id, &error);
    ASSERT_TRUE(back) << (error ? error->localizedDescription().toStdString() : "absent");
    EXPECT_EQ(back->firstName(), QStringLiteral("Office printer"));
}

TEST_F(DesktopAddressBookTest, TheSessionBusGoingAwayTakesTheAddressBookButNotTheProgram)
{
    if (!startService())
        GTEST_SKIP() << service->skipReason().toStdString();
    // The connection the service's library shares with the rest of the process; by default its
    // end would end the program.
    testsupport::SharedSessionBus bus;
    ASSERT_TRUE(bus.isConnected());
    const auto store = ContactsStore::create(folder);
    ASSERT_TRUE(store && store->usesDesktopAddressBook());
    const qint32 id = stored(*store, person(QStringLiteral("Office printer"), QStringLiteral("office@print.example")));

    // The bus ends (the desktop session's, in use): the program goes on, told it cannot reach the book.
    service.reset();
    ASSERT_TRUE(bus.waitUntilClosed());
    ErrorPtr error;
    EXPECT_FALSE(store->personWithRecordID(id, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ContactsStore::Unavailable);
    EXPECT_EQ(store->recordIDs(), QList<qint32> { id });
}

TEST_F(DesktopAddressBookTest, FilesOnlyWhereTheDesktopHasNoAddressBook)
{
    // No session bus at all.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_FALSE(EvolutionAddressBook::isServiceKnown());
    EXPECT_EQ(ContactsStore::backingForFolder(folder), ContactsStore::Backing::Files);
    // A session bus that knows no such service.
    testsupport::PrivateMessageBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << bus.skipReason().toStdString();
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address());
    EXPECT_FALSE(EvolutionAddressBook::isServiceKnown());
    const auto store = ContactsStore::create(folder);
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->usesDesktopAddressBook());
    const qint32 id = stored(*store, person("Kept", "k@print.example"));
    EXPECT_TRUE(QFile::exists(store->filePathForRecordID(id)));
    // Once records were linked to the address book, its absence is never taken for files.
    ASSERT_TRUE(testsupport::writeFile(folder + "/address-book-ids.json", R"({"7":"pas-id-1"})"));
    EXPECT_EQ(ContactsStore::backingForFolder(folder), ContactsStore::Backing::DesktopAddressBook);
}
