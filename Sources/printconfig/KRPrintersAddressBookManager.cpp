/*
 * Links printers to contacts through a map from printer identifier to contact record ID. Adding
 * and removing go to the address book first and change the map only when its callback reports
 * success, then store it. Both read the map through printersAddressBookMap beforehand, so the
 * stored entries are loaded before a callback writes the map back. Each manager also registers as
 * a background task, and a return to the foreground checks the entries against the contacts again.
 */
#include "KRPrintersAddressBookManager.h"

#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "foundation/MPBackgroundTaskManager.h"
#include "platform/UserDefaults.h"

#include <limits>

namespace {

// One map for the process, so that two screens alive at once never write over each other's
// entries.
struct PrintersContactsMap
{
    // Tells a map that was read and found empty from one that has not been read yet.
    bool loaded = false;
    QVariantMap entries;
};

PrintersContactsMap &printersContactsMap()
{
    static PrintersContactsMap map;
    return map;
}

// Replaces the whole stored map, so the entries have to be loaded before a change is stored.
void storePrintersContactsMap()
{
    auto &defaults = platform::UserDefaults::standard();
    defaults.setObject(printersContactsMap().entries, KRPrintersAddressBookManager::PrintersAddressBookMapKey);
    defaults.synchronize();
}

// A stored record ID; 0 for a value that is not one.
qint32 contactRecordIDValue(const QVariant &value)
{
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    // Record IDs are positive 32-bit numbers: "17" gives 17, while "abc", -3 and 2147483648 give
    // 0.
    if (!ok || id <= 0 || id > std::numeric_limits<qint32>::max())
        return 0;
    return qint32(id);
}

// Calls the completion the first time only.
KRAddressBook::Completion completionOnce(KRAddressBook::Completion completion)
{
    // The flag is shared between copies of the returned function. With a flag of its own, each
    // copy could run the completion once more.
    auto called = std::make_shared<bool>(false);
    return [completion = std::move(completion), called](const platform::ErrorPtr &error) {
        if (*called)
            return;
        *called = true;
        if (completion)
            completion(error);
    };
}

// Reports the error at once through the completion and returns it.
platform::ErrorPtr finishContactsOperation(const KRAddressBook::Completion &once, const platform::ErrorPtr &error)
{
    // A null error means that the callback will report the outcome. If the callback has already
    // reported, once drops this second report.
    if (error)
        once(error);
    return error;
}

} // namespace

KRPrintersAddressBookManager::KRPrintersAddressBookManager()
{
    if (auto *manager = MPBackgroundTaskManager::sharedManager())
        manager->addBackgroundTask(this);
}

KRPrintersAddressBookManager::~KRPrintersAddressBookManager()
{
    // The task was registered as a raw pointer, so it has to be taken off before the object is
    // gone.
    if (auto *manager = MPBackgroundTaskManager::sharedManager())
        manager->removeBackgroundTask(this);
}

void KRPrintersAddressBookManager::forgetLoadedMap()
{
    // Clears the entries in memory and the loaded flag; the stored copy stays as it is.
    printersContactsMap() = PrintersContactsMap();
}

QVariantMap KRPrintersAddressBookManager::printersAddressBookMap()
{
    auto &map = printersContactsMap();
    if (!map.loaded) {
        map.loaded = true;
        const QVariant stored = platform::UserDefaults::standard().objectForKey(PrintersAddressBookMapKey);
        const QVariantMap entries = stored.toMap();
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            if (!it.key().isEmpty() && contactRecordIDValue(it.value()))
                map.entries.insert(it.key(), contactRecordIDValue(it.value()));
        // With nothing stored there is nothing to check, and no address book is created for it.
        if (stored.isValid())
            validatePrintersAddressBookMap();
    }
    return map.entries;
}

void KRPrintersAddressBookManager::synchAddressBookMap()
{
    storePrintersContactsMap();
}

std::shared_ptr<KRAddressBook> KRPrintersAddressBookManager::addressBook()
{
    // The flag records the attempt and not its result, so create runs once for each manager even
    // if it returned null.
    if (!m_addressBookMade) {
        m_addressBookMade = true;
        m_addressBook = KRAddressBook::create();
    }
    return m_addressBook;
}

std::shared_ptr<KRAddressBookRecord> KRPrintersAddressBookManager::addressBookRecordForPrinter(
    const GBPrinter::Ptr &printer)
{
    if (!printer)
        return nullptr;
    const QString email = GBPrinterKinds::email(*printer);
    if (email.isEmpty())
        return nullptr;
    auto record = std::make_shared<KRAddressBookRecord>();
    record->setFirstName(printer->humanReadableName());
    record->setEmail(email);
    return record;
}

bool KRPrintersAddressBookManager::printerAddedToAddressBook(const GBPrinter::Ptr &printer)
{
    // An entry in the map counts as added. The contacts themselves are looked at here only if this
    // call triggers the first load.
    return printer && !printer->identifier().isEmpty() && printersAddressBookMap().contains(printer->identifier());
}

platform::ErrorPtr KRPrintersAddressBookManager::addPrinterToAddressBook(
    const GBPrinter::Ptr &printer, Completion completion)
{
    const auto once = completionOnce(std::move(completion));
    const auto book = addressBook();
    if (!book)
        return finishContactsOperation(once, KRAddressBook::noAccessError());
    if (!printer || printer->identifier().isEmpty())
        return finishContactsOperation(
            once, KRAddressBook::unknownError(QStringLiteral("The printer has no identifier")));
    // Checked before the old contact is removed, so a printer without an address does not lose its
    // present contact.
    if (GBPrinterKinds::email(*printer).isEmpty())
        return finishContactsOperation(
            once, KRAddressBook::unknownError(QStringLiteral("The printer has no e-mail address")));

    // A contact is never edited in place: the old one goes, a new one comes.
    if (printerAddedToAddressBook(printer))
        removePrinterFromAddressBook(printer, nullptr);

    const auto record = addressBookRecordForPrinter(printer);
    const QString identifier = printer->identifier();
    // The callback holds the record because its ID is read only after the add has succeeded. It
    // captures no manager and works on the process's map, so it can also run after the manager is
    // gone.
    const platform::ErrorPtr result
        = book->addRecord(record, [record, identifier, once](const platform::ErrorPtr &error) {
              if (!error) {
                  printersContactsMap().entries.insert(identifier, record->ID());
                  storePrintersContactsMap();
              }
              once(error);
          });
    return finishContactsOperation(once, result);
}

platform::ErrorPtr KRPrintersAddressBookManager::removePrinterFromAddressBook(
    const GBPrinter::Ptr &printer, Completion completion)
{
    const auto once = completionOnce(std::move(completion));
    const auto book = addressBook();
    if (!book)
        return finishContactsOperation(once, KRAddressBook::noAccessError());
    if (!printer || printer->identifier().isEmpty())
        return finishContactsOperation(
            once, KRAddressBook::unknownError(QStringLiteral("The printer has no identifier")));
    const QString identifier = printer->identifier();
    const auto map = printersAddressBookMap();
    if (!map.contains(identifier))
        return finishContactsOperation(once, KRAddressBook::unknownError(QStringLiteral("The printer has no contact")));
    const qint32 recordID = contactRecordIDValue(map.value(identifier));

    // Removal has two steps, the lookup and then the removal itself. Either can fail at once or in
    // its callback, and all these ways end in once. The callback holds the book, which the second
    // step needs even if the manager has been destroyed.
    const platform::ErrorPtr result = book->recordWithID(recordID,
        KRAddressBook::RecordCompletion(
            [book, identifier, recordID, once](
                const std::shared_ptr<KRAddressBookRecord> &record, const platform::ErrorPtr &lookupError) {
                // A lookup that finds no record and no error is reported as an unknown error. The
                // entry stays here; validatePrintersAddressBookMap drops the entries of missing
                // contacts.
                if (lookupError || !record) {
                    once(lookupError ? lookupError : KRAddressBook::unknownError());
                    return;
                }
                const platform::ErrorPtr removed
                    = book->removeRecord(record, [identifier, recordID, once](const platform::ErrorPtr &error) {
                          // Only the entry of the contact just removed: a newer one stays.
                          auto &entries = printersContactsMap().entries;
                          // Example: the printer maps to 17 and a replacing add writes 42 before
                          // the removal of 17 reports success. The entry 42 differs from 17, so it
                          // is kept.
                          if (!error && contactRecordIDValue(entries.value(identifier)) == recordID) {
                              entries.remove(identifier);
                              storePrintersContactsMap();
                          }
                          once(error);
                      });
                // The outer call may have returned by now, so an immediate error of this second
                // step has to be passed on from here.
                if (removed)
                    once(removed);
            }));
    return finishContactsOperation(once, result);
}

void KRPrintersAddressBookManager::validatePrintersAddressBookMap()
{
    const auto book = addressBook();
    if (!book)
        return;
    auto &entries = printersContactsMap().entries;
    for (auto it = entries.begin(); it != entries.end();) {
        platform::ErrorPtr error;
        const auto record = book->recordWithID(contactRecordIDValue(it.value()), &error);
        // Only a lookup that finds nothing and reports no error proves that the contact is gone.
        // After a failed lookup the entry stays, or a passing error would cut the link to an
        // existing contact.
        if (!record && !error)
            it = entries.erase(it);
        else
            ++it;
    }
    // Written even when no entry was dropped, which also clears from the store the values that the
    // first load left out.
    synchAddressBookMap();
}

void KRPrintersAddressBookManager::backgroundTaskWillEnterForeground()
{
    if (printersContactsMap().loaded)
        validatePrintersAddressBookMap();
    else
        printersAddressBookMap(); // the first load checks it
}
