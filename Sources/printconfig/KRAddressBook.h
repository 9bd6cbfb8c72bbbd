#pragma once

#include "KRAddressBookRecord.h"

#include "platform/ContactsStore.h"
#include "platform/Error.h"

#include <functional>
#include <memory>

// The contacts with access handling and errors. Main thread; the answer to an access question is
// brought to the main queue before anything else happens.
class KRAddressBook : public std::enable_shared_from_this<KRAddressBook>
{
public:
    static inline const QString ErrorDomain = QStringLiteral("kKRAddressBookErrorDomain");
    // Access is not granted (restricted, denied or refused when asked), or there are no contacts.
    static constexpr qint64 NoAccessErrorCode = 1;
    // Failures of no more precise kind.
    static inline const QString UnknownErrorDomain = QStringLiteral("NSUnknownDomain");

    using Completion = std::function<void(const platform::ErrorPtr &error)>;
    using RecordCompletion
        = std::function<void(const std::shared_ptr<KRAddressBookRecord> &record, const platform::ErrorPtr &error)>;
    using StoreFactory = std::function<std::shared_ptr<platform::ContactsStore>()>;

    // Thin wrappers over the contacts store.
    static int ABAddressBookGetAuthorizationStatus();
    static bool ABAddressBookAddRecord(
        platform::ContactsStore &book, const platform::ContactPersonPtr &record, platform::ErrorPtr *error);
    static bool ABAddressBookSave(platform::ContactsStore &book, platform::ErrorPtr *error);
    static void ABAddressBookRequestAccess(
        platform::ContactsStore &book, platform::ContactsStore::AccessCompletion completion);
    static platform::ContactPersonPtr ABAddressBookGetPersonWithRecordID(
        platform::ContactsStore &book, qint32 recordID, platform::ErrorPtr *error = nullptr);
    static bool ABAddressBookRemoveRecord(
        platform::ContactsStore &book, const platform::ContactPersonPtr &record, platform::ErrorPtr *error);

    // Null when there are no contacts to use.
    static std::shared_ptr<KRAddressBook> create();
    explicit KRAddressBook(std::shared_ptr<platform::ContactsStore> store);
    // Where create() takes the contacts from; an empty factory restores the user's own.
    static void setStoreFactory(StoreFactory factory);

    std::shared_ptr<platform::ContactsStore> ABAddressBook() const { return m_store; }

    // Added and saved; the first failure, converted; null on success.
    platform::ErrorPtr addABRecord(const platform::ContactPersonPtr &record);
    // Removed and saved; any failure as an unknown-domain error.
    platform::ErrorPtr removeABRecord(const platform::ContactPersonPtr &record);

    // Authorized: done at once, the completion runs once with the result, which is also
    // returned. Restricted or denied: a no-access error, no completion. Undecided: the user is
    // asked and null returned; the completion hears the outcome later.
    platform::ErrorPtr addRecord(const std::shared_ptr<KRAddressBookRecord> &record, Completion completion);
    platform::ErrorPtr removeRecord(const std::shared_ptr<KRAddressBookRecord> &record, Completion completion);

    // The person with the ID; null when there is none, and null with the store's error when
    // the contacts cannot be asked now (so that a link is not taken for a deleted contact).
    std::shared_ptr<KRAddressBookRecord> recordForABID(qint32 recordID, platform::ErrorPtr *error = nullptr);
    // Authorized: the person, null, or null with the error that kept it from being looked up.
    // Otherwise null with a no-access error; an undecided access is asked without waiting.
    std::shared_ptr<KRAddressBookRecord> recordWithID(qint32 recordID, platform::ErrorPtr *error);
    // The same as addRecord for a look-up: an undecided access is asked and the look-up runs
    // again once it is granted. The completion gets the record, or the reason there is none.
    platform::ErrorPtr recordWithID(qint32 recordID, RecordCompletion completion);

    // A copy keeping domain, code and user info; null for none.
    static platform::ErrorPtr errorWithCFError(const platform::ErrorPtr &error);
    static platform::ErrorPtr noAccessError();
    static platform::ErrorPtr unknownError(const QString &description = {});

private:
    platform::ErrorPtr performWithAccess(
        const std::shared_ptr<KRAddressBookRecord> &record, Completion completion, bool removal);
    // Asks for access; once granted, `retry` runs on the main queue, else `failed` hears why.
    void askAccessThen(std::function<void()> retry, std::function<void(const platform::ErrorPtr &)> failed);

    std::shared_ptr<platform::ContactsStore> m_store;
};
