/*
 * Gives the print-settings screen an address book that the test controls. The store factory opens
 * the contacts folder, or yields none when contactsAvailable is off, and an access question waits
 * in pendingAnswer until answer() replies and empties the main queue. These hooks are static, so
 * SetUp clears old state and TearDown removes the asker, the factory and the stored keys before
 * the base cleans up.
 */
#pragma once

#include "PrintConfigScreenFixture.h"

#include "Sources/printconfig/KRAddressBook.h"
#include "Sources/printconfig/KRPrintersAddressBookManager.h"
#include "platform/ContactsStore.h"
#include "platform/UserDefaults.h"

#include "MainQueue.h"
#include "TestSupport.h"

#include <QtCore/QDir>

namespace printconfigtest {

// Cloud printers with e-mail addresses, contacts in a fresh folder, an empty stored map and an
// access question the test answers by hand.
class PrinterContactsTest : public PrintConfigScreenTest
{
protected:
    void SetUp() override
    {
        PrintConfigScreenTest::SetUp();
        contactsFolder = testsupport::freshFolder(QStringLiteral("contacts")) + QStringLiteral("/Contacts");
        KRAddressBook::setStoreFactory([this]() -> std::shared_ptr<platform::ContactsStore> {
            // Read at each call, so a test can take contacts away halfway through.
            if (!contactsAvailable)
                return nullptr;
            return std::make_shared<platform::ContactsStore>(contactsFolder);
        });
        auto &defaults = platform::UserDefaults::standard();
        defaults.removeObjectForKey(KRPrintersAddressBookManager::PrintersAddressBookMapKey);
        setAccess(platform::ContactsAuthorizationStatus::Authorized);
        // The map exists twice, in the user defaults and loaded in the manager; clearing the
        // stored one alone would leave the loaded one in use.
        KRPrintersAddressBookManager::forgetLoadedMap();
        platform::ContactsStore::setAccessAsker([this](std::function<void(bool)> answer) {
            ++questions;
            pendingAnswer = std::move(answer);
        });
        GBPrinterKinds::hooks().email = [this](const GBPrinter &printer) {
            return withoutEmail.contains(printer.identifier()) ? QString()
                                                               : printer.identifier().toLower() + "@print.example";
        };
    }
    void TearDown() override
    {
        // The asker and the store factory capture the fixture, so they go before it does.
        platform::ContactsStore::setAccessAsker({});
        KRAddressBook::setStoreFactory({});
        KRPrintersAddressBookManager::forgetLoadedMap();
        auto &defaults = platform::UserDefaults::standard();
        defaults.removeObjectForKey(KRPrintersAddressBookManager::PrintersAddressBookMapKey);
        defaults.removeObjectForKey(platform::ContactsStore::AuthorizationStatusKey);
        PrintConfigScreenTest::TearDown();
    }

    static void setAccess(platform::ContactsAuthorizationStatus status)
    {
        platform::ContactsStore::setAuthorizationStatus(status);
    }
    // The user's answer to the open question, brought to the main queue.
    void answer(bool granted)
    {
        ASSERT_TRUE(pendingAnswer);
        // Taken out before the call, so that a new question asked from within the reply is stored
        // and not wiped afterwards.
        auto reply = std::exchange(pendingAnswer, nullptr);
        reply(granted);
        testsupport::flushMainQueue();
    }
    // The map as stored in the user defaults.
    static QVariantMap storedMap()
    {
        return platform::UserDefaults::standard().dictionaryForKey(
            KRPrintersAddressBookManager::PrintersAddressBookMapKey);
    }
    // Sorted as text, so "10.vcf" comes before "2.vcf".
    QStringList cardFiles() const { return QDir(contactsFolder).entryList({ "*.vcf" }, QDir::Files, QDir::Name); }
    QString cardPath(qint32 id) const { return contactsFolder + "/" + QString::number(id) + ".vcf"; }

    QString contactsFolder;
    bool contactsAvailable = true;
    int questions = 0;
    std::function<void(bool)> pendingAnswer;
    QSet<QString> withoutEmail;
};

// Counts the calls of a completion and keeps the last error.
struct ContactsCompletionLog
{
    // The completion captures this log by pointer, so the log must outlive it.
    KRAddressBook::Completion completion()
    {
        return [this](const platform::ErrorPtr &error) {
            ++calls;
            last = error;
        };
    }
    int calls = 0;
    platform::ErrorPtr last;
};

} // namespace printconfigtest
