/*
 * Exercises the manager that links printers to contacts. It keeps a map from printer identifier to
 * contact record number, stored in the user defaults and shared by managers alive at the same
 * time, while the fixture's contacts are vCard files named by that number. Adding and removing
 * depend on the access status and report through a completion, at once or after the user has
 * answered. The tests therefore count completions as well as checking the map, the stored copy and
 * the files. forgetLoadedMap() plays a restart: the next manager has to load the stored map again.
 */
#include "PrinterContactsFixture.h"

#include "foundation/MPBackgroundTaskManager.h"
#include "platform/Application.h"
#include "platform/ContactsVCard.h"

#include "PrivateAddressBookService.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QScopeGuard>

using namespace printconfigtest;
using platform::ContactsAuthorizationStatus;

namespace {

class KRPrintersAddressBookManagerTest : public PrinterContactsTest
{
};

} // namespace

TEST_F(KRPrintersAddressBookManagerTest, AddAndRemoveFollowTheAccessState)
{
    struct Case
    {
        const char *what;
        ContactsAuthorizationStatus status;
        // Empty means that no question may be asked at all, so it also sets the expected number of
        // questions.
        std::optional<bool> answer; // the user's answer when asked
        bool added;
    };
    const Case cases[] = {
        { "authorised", ContactsAuthorizationStatus::Authorized, std::nullopt, true },
        { "restricted", ContactsAuthorizationStatus::Restricted, std::nullopt, false },
        { "denied", ContactsAuthorizationStatus::Denied, std::nullopt, false },
        { "undecided, granted later", ContactsAuthorizationStatus::NotDetermined, true, true },
        { "undecided, refused later", ContactsAuthorizationStatus::NotDetermined, false, false },
    };
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setAccess(c.status);
        questions = 0;
        // A new printer for each case, so that an entry left by an earlier case could not pass for
        // a successful add.
        const auto cloud = printer(QStringLiteral("CLOUD-%1").arg(++serial), { "cloud" });
        KRPrintersAddressBookManager manager;
        ContactsCompletionLog log;
        const auto returned = manager.addPrinterToAddressBook(cloud, log.completion());
        EXPECT_EQ(questions, c.answer.has_value() ? 1 : 0);
        if (c.answer) {
            // No error returned does not mean added. While the question is open it only means that
            // nothing has failed yet, and the completion brings the result.
            EXPECT_FALSE(returned);
            EXPECT_EQ(log.calls, 0); // nothing before the user answers
            answer(*c.answer);
        }
        // One call in all, whether it came during the add or after the answer.
        EXPECT_EQ(log.calls, 1);
        EXPECT_EQ(manager.printerAddedToAddressBook(cloud), c.added);
        if (c.added) {
            EXPECT_FALSE(log.last);
            const qint32 id = manager.printersAddressBookMap().value(cloud->identifier()).toInt();
            ASSERT_TRUE(QFile::exists(cardPath(id)));
            // The card is read from disk and decoded, so the check does not lean on what the
            // manager itself believes.
            const auto card = platform::ContactsVCard::decode(testsupport::readFile(cardPath(id)));
            ASSERT_TRUE(card);
            EXPECT_EQ(card->firstName(), cloud->humanReadableName());
            EXPECT_EQ(card->emails().value(0).value, cloud->identifier().toLower() + "@print.example");

            // Removing the contact again also clears the ground for the next cases, which expect
            // no card files and an empty stored map.
            ContactsCompletionLog removal;
            EXPECT_FALSE(manager.removePrinterFromAddressBook(cloud, removal.completion()));
            EXPECT_EQ(removal.calls, 1);
            EXPECT_FALSE(removal.last);
            EXPECT_FALSE(manager.printerAddedToAddressBook(cloud));
            EXPECT_FALSE(QFile::exists(cardPath(id)));
            EXPECT_FALSE(storedMap().contains(cloud->identifier()));
        } else {
            ASSERT_TRUE(log.last);
            // Restricted, denied and refused when asked all end in the same error, so callers need
            // to handle only one.
            EXPECT_EQ(log.last->domain(), KRAddressBook::ErrorDomain);
            EXPECT_EQ(log.last->code(), KRAddressBook::NoAccessErrorCode);
            EXPECT_TRUE(cardFiles().isEmpty());
            EXPECT_TRUE(storedMap().isEmpty());
        }
    }
}

TEST_F(KRPrintersAddressBookManagerTest, RefusedOperationsReportOnceWithTheirReason)
{
    const auto cloud = printer("CLOUD-1", { "cloud" });
    const auto silent = printer("CLOUD-2", { "cloud" });
    // The fixture gives this printer no e-mail address, so there is nothing to put on a card.
    withoutEmail << silent->identifier();
    struct Case
    {
        const char *what;
        // Adding and removing have the same shape once the printer is bound, so one loop can run
        // both.
        std::function<platform::ErrorPtr(KRPrintersAddressBookManager &, KRAddressBook::Completion)> run;
        bool contacts;
        QString domain;
        qint64 code;
    };
    // None of these cases may leave an entry behind: the last one needs CLOUD-1 to be still
    // unmapped.
    const Case cases[] = {
        { "add without contacts", [&](auto &m, auto done) { return m.addPrinterToAddressBook(cloud, done); }, false,
            KRAddressBook::ErrorDomain, 1 },
        { "remove without contacts", [&](auto &m, auto done) { return m.removePrinterFromAddressBook(cloud, done); },
            false, KRAddressBook::ErrorDomain, 1 },
        { "add without printer", [&](auto &m, auto done) { return m.addPrinterToAddressBook(nullptr, done); }, true,
            KRAddressBook::UnknownErrorDomain, 0 },
        { "add without address", [&](auto &m, auto done) { return m.addPrinterToAddressBook(silent, done); }, true,
            KRAddressBook::UnknownErrorDomain, 0 },
        { "remove of an unmapped printer",
            [&](auto &m, auto done) { return m.removePrinterFromAddressBook(cloud, done); }, true,
            KRAddressBook::UnknownErrorDomain, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the manager is built, so that it meets the contacts in the state the case
        // asks for.
        contactsAvailable = c.contacts;
        KRPrintersAddressBookManager manager;
        ContactsCompletionLog log;
        const auto returned = c.run(manager, log.completion());
        ASSERT_TRUE(returned);
        EXPECT_EQ(returned->domain(), c.domain);
        EXPECT_EQ(returned->code(), c.code);
        EXPECT_EQ(log.calls, 1);
        // The caller gets the very same error twice, as return value and through the completion.
        // Code that handles both would show it twice.
        EXPECT_EQ(log.last, returned);
        EXPECT_FALSE(manager.addressBookRecordForPrinter(silent));
    }
}

TEST_F(KRPrintersAddressBookManagerTest, AddingAgainReplacesTheContact)
{
    const auto cloud = printer("CLOUD-1", { "cloud" });
    KRPrintersAddressBookManager manager;
    ContactsCompletionLog first;
    manager.addPrinterToAddressBook(cloud, first.completion());
    const qint32 oldID = manager.printersAddressBookMap().value(cloud->identifier()).toInt();
    ContactsCompletionLog second;
    manager.addPrinterToAddressBook(cloud, second.completion());
    EXPECT_EQ(second.calls, 1);
    const qint32 newID = manager.printersAddressBookMap().value(cloud->identifier()).toInt();
    // A new number shows that the old contact was replaced by a new one and not edited in place.
    EXPECT_NE(newID, oldID);
    // One file is left. If the numbers were 1 and 2, 1.vcf would be gone and only 2.vcf there.
    EXPECT_EQ(cardFiles(), QStringList { QString::number(newID) + ".vcf" });
    EXPECT_EQ(storedMap().value(cloud->identifier()).toInt(), newID);
}

// Re-adding while access is undecided: the one question answers both the removal of the old
// contact and the new add, and the map ends with the new contact.
TEST_F(KRPrintersAddressBookManagerTest, AddingAgainWhileUndecidedKeepsTheNewContact)
{
    const auto cloud = printer("CLOUD-1", { "cloud" });
    KRPrintersAddressBookManager manager;
    // The completion may be null when the caller does not need the result.
    manager.addPrinterToAddressBook(cloud, nullptr);
    const qint32 oldID = manager.printersAddressBookMap().value(cloud->identifier()).toInt();
    // Access becomes undecided only after the first add, so the second one finds an old contact
    // that it has to remove first.
    setAccess(ContactsAuthorizationStatus::NotDetermined);
    ContactsCompletionLog log;
    manager.addPrinterToAddressBook(cloud, log.completion());
    // Removing and adding each need access, but the user must not be asked twice.
    EXPECT_EQ(questions, 1);
    answer(true);
    EXPECT_EQ(log.calls, 1);
    const qint32 newID = manager.printersAddressBookMap().value(cloud->identifier()).toInt();
    // Greater and not merely different: the old number is not given out again, so removing by it
    // cannot hit the new contact.
    EXPECT_GT(newID, oldID);
    EXPECT_EQ(cardFiles(), QStringList { QString::number(newID) + ".vcf" });
}

// Two screens alive at once share one map: neither writes over the other's entries.
TEST_F(KRPrintersAddressBookManagerTest, ManagersAliveAtOnceShareOneMap)
{
    const auto first = printer("CLOUD-1", { "cloud" });
    const auto second = printer("CLOUD-2", { "cloud" });
    KRPrintersAddressBookManager phone;
    KRPrintersAddressBookManager tablet;
    // Reading both maps now makes each manager load before anything is added. With separate copies
    // the second save would hold only CLOUD-2 and wipe out CLOUD-1.
    EXPECT_TRUE(phone.printersAddressBookMap().isEmpty());
    EXPECT_TRUE(tablet.printersAddressBookMap().isEmpty()); // both loaded before either adds
    phone.addPrinterToAddressBook(first, nullptr);
    tablet.addPrinterToAddressBook(second, nullptr);
    EXPECT_TRUE(phone.printerAddedToAddressBook(second));
    EXPECT_TRUE(tablet.printerAddedToAddressBook(first));
    // QVariantMap keeps its keys sorted, so the order in this comparison is fixed.
    EXPECT_EQ(storedMap().keys(), (QStringList { first->identifier(), second->identifier() }));
}

TEST_F(KRPrintersAddressBookManagerTest, TheMapSurvivesARestartAsIdentifiersToNumbers)
{
    const auto cloud = printer("CLOUD-1", { "cloud" });
    // Declared outside the block because the number is compared after the manager that produced it
    // is gone.
    qint32 id = 0;
    {
        KRPrintersAddressBookManager manager;
        manager.addPrinterToAddressBook(cloud, nullptr);
        id = manager.printersAddressBookMap().value(cloud->identifier()).toInt();
    }
    const QVariant stored = storedMap().value(cloud->identifier());
    // Either integer type will do, since a stored number may come back wider than it went in. A
    // string would fail here even though toInt() below could still read it.
    EXPECT_TRUE(stored.typeId() == QMetaType::Int || stored.typeId() == QMetaType::LongLong) << stored.typeName();
    EXPECT_EQ(stored.toInt(), id);

    KRPrintersAddressBookManager::forgetLoadedMap(); // a new process
    KRPrintersAddressBookManager again;
    EXPECT_TRUE(again.printerAddedToAddressBook(cloud));

    // Stored values that are not record IDs are not entries.
    platform::UserDefaults::standard().setObject(
        QVariantMap { { "A", "seven" }, { "B", -3 }, { "C", QVariantList {} }, { cloud->identifier(), id } },
        KRPrintersAddressBookManager::PrintersAddressBookMapKey);
    // The loaded map has to be dropped, or the values just stored would never be read. Of the four
    // entries "seven" is no number, -3 is negative and the list has no number in it, so only the
    // printer's own entry is left.
    KRPrintersAddressBookManager::forgetLoadedMap();
    KRPrintersAddressBookManager checked;
    EXPECT_EQ(checked.printersAddressBookMap().keys(), QStringList { cloud->identifier() });
}

TEST_F(KRPrintersAddressBookManagerTest, AContactDeletedOutsideIsDroppedAtTheNextCheck)
{
    const auto kept = printer("CLOUD-1", { "cloud" });
    const auto deleted = printer("CLOUD-2", { "cloud" });
    KRPrintersAddressBookManager manager;
    manager.addPrinterToAddressBook(kept, nullptr);
    manager.addPrinterToAddressBook(deleted, nullptr);
    // The file goes without the manager's knowledge, so its map still links to a contact that no
    // longer exists.
    ASSERT_TRUE(QFile::remove(cardPath(manager.printersAddressBookMap().value(deleted->identifier()).toInt())));

    // Without access nothing can be looked up, so nothing is dropped.
    setAccess(ContactsAuthorizationStatus::Denied);
    // A look-up that fails for lack of access must not count as a missing contact, or taking
    // access away for a moment would cost the user every link.
    manager.backgroundTaskWillEnterForeground();
    EXPECT_TRUE(manager.printerAddedToAddressBook(deleted));

    // Back in the foreground with access: the shared task manager tells every manager.
    setAccess(ContactsAuthorizationStatus::Authorized);
    ASSERT_TRUE(MPBackgroundTaskManager::sharedManager());
    // The test never registers the manager, so it must have added itself to the shared list. That
    // is how a return to the foreground reaches it.
    EXPECT_TRUE(MPBackgroundTaskManager::sharedManager()->backgroundTasks().contains(&manager));
    MPBackgroundTaskManager::sharedManager()->applicationWillEnterForeground(platform::Application::shared());
    EXPECT_FALSE(manager.printerAddedToAddressBook(deleted));
    EXPECT_TRUE(manager.printerAddedToAddressBook(kept));
    // The dropped entry is gone from the stored map as well, so it does not come back after a
    // restart.
    EXPECT_EQ(storedMap().keys(), QStringList { kept->identifier() });

    // A new process drops it on its first load as well.
    ASSERT_TRUE(QFile::remove(cardPath(manager.printersAddressBookMap().value(kept->identifier()).toInt())));
    // The map is forgotten after the file is deleted, so the first load is the only chance to
    // notice that the contact is missing.
    KRPrintersAddressBookManager::forgetLoadedMap();
    KRPrintersAddressBookManager fresh;
    EXPECT_FALSE(fresh.printerAddedToAddressBook(kept));
    EXPECT_TRUE(storedMap().isEmpty());
}

// The desktop's address book stops answering for a while: the checks on return to the foreground
// keep every link, and once it answers again the links still find their contacts.
TEST_F(KRPrintersAddressBookManagerTest, LinksOutliveAnAddressBookThatStopsAnswering)
{
    // A private service lets the test stop and start an address book without touching that of the
    // session it runs in.
    testsupport::PrivateAddressBookService service;
    if (!service.isRunning())
        GTEST_SKIP() << service.skipReason().toStdString();
    const QByteArray previousBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", service.address());
    // Runs however the test ends, also when an ASSERT returns early, so later tests do not inherit
    // the private bus.
    const auto restoreBus = qScopeGuard([&] { qputenv("DBUS_SESSION_BUS_ADDRESS", previousBus); });
    // The contacts as the application opens them.
    KRAddressBook::setStoreFactory([this] { return platform::ContactsStore::create(contactsFolder); });

    const auto first = printer("CLOUD-1", { "cloud" });
    const auto second = printer("CLOUD-2", { "cloud" });
    // Held by pointer because the test destroys it halfway and builds another to play a new start.
    auto manager = std::make_unique<KRPrintersAddressBookManager>();
    for (const auto &cloud : { first, second }) {
        ContactsCompletionLog log;
        manager->addPrinterToAddressBook(cloud, log.completion());
        ASSERT_EQ(log.calls, 1);
        ASSERT_FALSE(log.last) << log.last->localizedDescription().toStdString();
    }
    // Makes sure the contacts really went to the desktop's address book. Had they gone to card
    // files, stopping the service would prove nothing.
    ASSERT_TRUE(manager->addressBook()->ABAddressBook()->usesDesktopAddressBook());
    // Taken while everything still works. The later comparisons are made against this copy.
    const QVariantMap links = storedMap();
    ASSERT_EQ(links.size(), 2);

    ASSERT_TRUE(service.stop());
    MPBackgroundTaskManager::sharedManager()->applicationWillEnterForeground(platform::Application::shared());
    // No answer is different from "no such contact". Only the second may drop a link, so the map
    // must come through unchanged.
    EXPECT_EQ(storedMap(), links);
    // A removal meanwhile fails with the reason and keeps the link.
    ContactsCompletionLog removal;
    manager->removePrinterFromAddressBook(first, removal.completion());
    EXPECT_EQ(removal.calls, 1);
    ASSERT_TRUE(removal.last);
    EXPECT_EQ(removal.last->code(), platform::ContactsStore::Unavailable);
    // Keeping the link lets the user try the removal again later. Without it the contact would
    // stay behind with nothing pointing to it.
    EXPECT_TRUE(manager->printerAddedToAddressBook(first));
    // A new start meanwhile checks the stored map on its first load, and keeps it too.
    manager.reset();
    // The old manager is destroyed first, so none is alive with the former map when the new one
    // loads.
    KRPrintersAddressBookManager::forgetLoadedMap();
    manager = std::make_unique<KRPrintersAddressBookManager>();
    EXPECT_EQ(manager->printersAddressBookMap(), links);
    EXPECT_EQ(storedMap(), links);
    // The store did not turn to card files while the service was away, which would have split the
    // contacts over two places.
    EXPECT_TRUE(cardFiles().isEmpty());

    ASSERT_TRUE(service.start());
    // The clock moves on by the full reconnect delay before the next check, so the store is due to
    // try the service again.
    clock.advance(std::chrono::milliseconds(platform::ContactsStore::ReconnectDelayMilliseconds));
    MPBackgroundTaskManager::sharedManager()->applicationWillEnterForeground(platform::Application::shared());
    EXPECT_EQ(storedMap(), links);
    for (const auto &cloud : { first, second }) {
        platform::ErrorPtr error;
        // The number from before the stop is used on purpose: the links are worth keeping only if
        // they still lead to the same contacts.
        const auto record = manager->addressBook()->recordWithID(links.value(cloud->identifier()).toInt(), &error);
        // A null record without an error means the contact is absent, and with an error that it
        // could not be looked up. The message tells the two apart.
        ASSERT_TRUE(record) << (error ? error->localizedDescription().toStdString() : "absent");
        EXPECT_EQ(record->email(), cloud->identifier().toLower() + "@print.example");
    }
    ContactsCompletionLog removed;
    manager->removePrinterFromAddressBook(first, removed.completion());
    EXPECT_EQ(removed.calls, 1);
    EXPECT_FALSE(removed.last);
    EXPECT_FALSE(manager->printerAddedToAddressBook(first));
    EXPECT_TRUE(manager->printerAddedToAddressBook(second));
}

// Removing while access is undecided asks, then looks the contact up again once granted, instead
// of reporting "no access" while the question is still open.
TEST_F(KRPrintersAddressBookManagerTest, RemovingWhileUndecidedAsksThenRetries)
{
    const auto cloud = printer("CLOUD-1", { "cloud" });
    KRPrintersAddressBookManager manager;
    manager.addPrinterToAddressBook(cloud, nullptr);
    const qint32 id = manager.printersAddressBookMap().value(cloud->identifier()).toInt();

    // The refusal has to come first. It leaves the link and the card in place, so the second round
    // still has something to remove.
    for (bool grant : { false, true }) {
        SCOPED_TRACE(grant);
        // Set again in each round, because the answer given in the round before has settled the
        // status.
        setAccess(ContactsAuthorizationStatus::NotDetermined);
        questions = 0;
        ContactsCompletionLog log;
        // No error yet, as the outcome is still open. The completion delivers it after the answer.
        EXPECT_FALSE(manager.removePrinterFromAddressBook(cloud, log.completion()));
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(log.calls, 0);
        answer(grant);
        EXPECT_EQ(log.calls, 1);
        if (grant) {
            EXPECT_FALSE(log.last);
            EXPECT_FALSE(manager.printerAddedToAddressBook(cloud));
            EXPECT_FALSE(QFile::exists(cardPath(id)));
        } else {
            ASSERT_TRUE(log.last);
            EXPECT_EQ(log.last->code(), KRAddressBook::NoAccessErrorCode);
            EXPECT_TRUE(manager.printerAddedToAddressBook(cloud));
            EXPECT_TRUE(QFile::exists(cardPath(id)));
        }
    }

    // The look-up that reports at once still answers "no access" while it asks.
    setAccess(ContactsAuthorizationStatus::NotDetermined);
    questions = 0;
    platform::ErrorPtr error;
    // This call has no completion to report through later, so it must answer on the spot. The
    // contact was deleted in the second round, yet the error speaks of access, as no look-up could
    // take place.
    EXPECT_FALSE(manager.addressBook()->recordWithID(id, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), KRAddressBook::NoAccessErrorCode);
    EXPECT_EQ(questions, 1);
}

// A printer's name with separators or line breaks adds no property to its card; another vCard
// reader (python3-vobject, when installed) reads the name and address back as they are.
TEST_F(KRPrintersAddressBookManagerTest, CardsOfOddNamesReadBackWithAnotherReader)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    // The file check comes first, so nothing is started when there is no interpreter. A failed
    // import then means the module is missing.
    if (!QFileInfo::exists(python) || !testsupport::runProcess(python, { "-c", "import vobject" }).ok)
        GTEST_SKIP() << "python3-vobject is not installed";
    const auto cloud = printer("CLOUD-1", { "cloud" });
    // In a vCard a semicolon separates the parts of a name, and a line break followed by EMAIL:
    // would begin a property of its own unless the text is escaped.
    services["CLOUD-1"]->readableName = "Floor 2; Room 5\r\nEMAIL:mallory@evil.example";
    KRPrintersAddressBookManager manager;
    manager.addPrinterToAddressBook(cloud, nullptr);
    const qint32 id = manager.printersAddressBookMap().value(cloud->identifier()).toInt();
    // The script prints the name, the addresses and the sorted property names as JSON, so the test
    // compares parsed values and not the raw text of the card.
    const QString script = QStringLiteral(R"(
import json, sys, vobject
card = vobject.readOne(open(sys.argv[1], encoding='utf-8').read())
print(json.dumps({'fn': card.fn.value, 'emails': [e.value for e in card.contents.get('email', [])],
  'names': sorted(card.contents.keys())}))
)");
    const auto result = testsupport::runProcess(python, { "-c", script, cardPath(id) });
    ASSERT_TRUE(result.ok) << result.err.toStdString();
    const QJsonObject read = QJsonDocument::fromJson(result.out).object();
    // The text comes back as one value, with the carriage return and line feed joined into a
    // single line feed.
    EXPECT_EQ(read.value("fn").toString(), "Floor 2; Room 5\nEMAIL:mallory@evil.example");
    // Only the printer's own address counts as e-mail. The one inside the name has stayed part of
    // the name.
    EXPECT_EQ(read.value("emails").toVariant().toStringList(), QStringList { "cloud-1@print.example" });
    // The complete list of properties, so an extra one of whatever kind would show.
    EXPECT_EQ(read.value("names").toVariant().toStringList(), (QStringList { "email", "fn", "n", "version" }));
}
