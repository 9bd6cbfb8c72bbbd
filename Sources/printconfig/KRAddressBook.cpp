/*
 * Adds, removes and looks up contacts once the authorization status allows it. With access granted
 * the work is done at once; while access is undecided, the same method is run again on the main
 * run loop after the user agrees. Failures come back as error objects, and a null error means
 * either success or an answer still to come. Books must be owned by a shared_ptr, because the
 * asking paths call shared_from_this(). The store factory is one static shared by all books.
 */
#include "KRAddressBook.h"

#include "platform/RunLoop.h"

namespace {

// A function-local static is built on first use, so a factory can be set during static
// initialization of another file without depending on the order.
KRAddressBook::StoreFactory &addressBookStoreFactory()
{
    static KRAddressBook::StoreFactory factory;
    return factory;
}

} // namespace

int KRAddressBook::ABAddressBookGetAuthorizationStatus()
{
    return int(platform::ContactsStore::authorizationStatus());
}

bool KRAddressBook::ABAddressBookAddRecord(
    platform::ContactsStore &book, const platform::ContactPersonPtr &record, platform::ErrorPtr *error)
{
    return book.addRecord(record, error);
}

bool KRAddressBook::ABAddressBookSave(platform::ContactsStore &book, platform::ErrorPtr *error)
{
    return book.save(error);
}

void KRAddressBook::ABAddressBookRequestAccess(
    platform::ContactsStore &book, platform::ContactsStore::AccessCompletion completion)
{
    // The store asks for access through a static function, so no particular book is involved.
    Q_UNUSED(book);
    platform::ContactsStore::requestAccess(std::move(completion));
}

platform::ContactPersonPtr KRAddressBook::ABAddressBookGetPersonWithRecordID(
    platform::ContactsStore &book, qint32 recordID, platform::ErrorPtr *error)
{
    return book.personWithRecordID(recordID, error);
}

bool KRAddressBook::ABAddressBookRemoveRecord(
    platform::ContactsStore &book, const platform::ContactPersonPtr &record, platform::ErrorPtr *error)
{
    return book.removeRecord(record, error);
}

std::shared_ptr<KRAddressBook> KRAddressBook::create()
{
    const auto &factory = addressBookStoreFactory();
    // The factory is consulted on each call, so a new one affects later books only; those already
    // created keep their store.
    auto store = factory ? factory() : platform::ContactsStore::create();
    if (!store)
        return nullptr;
    return std::make_shared<KRAddressBook>(std::move(store));
}

KRAddressBook::KRAddressBook(std::shared_ptr<platform::ContactsStore> store)
    : m_store(std::move(store))
{ }

void KRAddressBook::setStoreFactory(StoreFactory factory)
{
    addressBookStoreFactory() = std::move(factory);
}

platform::ErrorPtr KRAddressBook::noAccessError()
{
    return platform::makeError(ErrorDomain, NoAccessErrorCode, QStringLiteral("No access to the contacts"));
}

platform::ErrorPtr KRAddressBook::unknownError(const QString &description)
{
    return platform::makeError(UnknownErrorDomain, 0, description);
}

platform::ErrorPtr KRAddressBook::errorWithCFError(const platform::ErrorPtr &error)
{
    if (!error)
        return nullptr;
    // Builds a new error object, so the caller does not share the store's own instance.
    return std::make_shared<platform::Error>(error->domain(), error->code(), error->userInfo());
}

platform::ErrorPtr KRAddressBook::addABRecord(const platform::ContactPersonPtr &record)
{
    if (!m_store || !record)
        return unknownError(QStringLiteral("No contacts or no record"));
    platform::ErrorPtr error;
    // Saving is tried only if adding worked, and a failure of either step ends in the same
    // clean-up.
    if (!ABAddressBookAddRecord(*m_store, record, &error) || !ABAddressBookSave(*m_store, &error)) {
        m_store->revert(); // nothing half-done stays staged for the next save
        // A store that fails without giving an error still yields a non-null result here, since
        // null would read as success.
        return errorWithCFError(error ? error : unknownError());
    }
    return nullptr;
}

platform::ErrorPtr KRAddressBook::removeABRecord(const platform::ContactPersonPtr &record)
{
    if (!m_store || !record)
        return unknownError(QStringLiteral("No contacts or no record"));
    platform::ErrorPtr error;
    if (!ABAddressBookRemoveRecord(*m_store, record, &error) || !ABAddressBookSave(*m_store, &error)) {
        m_store->revert();
        // Only the description survives; the store's domain and code are replaced by the unknown
        // domain and 0. With no store error the description is empty, but the result is still
        // non-null.
        return unknownError(error ? error->localizedDescription() : QString());
    }
    return nullptr;
}

void KRAddressBook::askAccessThen(std::function<void()> retry, std::function<void(const platform::ErrorPtr &)> failed)
{
    if (!m_store) {
        // Without a store, `failed` runs right here, before the caller's own method has returned.
        failed(noAccessError());
        return;
    }
    // The captured pointer keeps the book and its store alive until the answer is handled, even if
    // the caller lets go of the book meanwhile.
    auto self = shared_from_this();
    ABAddressBookRequestAccess(*m_store, [self, retry, failed](bool granted, const platform::ErrorPtr &error) {
        // The answer may come on any thread.
        platform::RunLoop::main()->perform([self, retry, failed, granted, error] {
            // Three outcomes: granted without an error retries, granted with an error passes on a
            // copy of it, and a refusal becomes the no-access error whatever the store reported.
            if (granted && !error)
                retry();
            else if (granted)
                failed(errorWithCFError(error));
            else
                failed(noAccessError());
        });
    });
}

platform::ErrorPtr KRAddressBook::performWithAccess(
    const std::shared_ptr<KRAddressBookRecord> &record, Completion completion, bool removal)
{
    // The status is read afresh on every call, which is what lets the retry below take the
    // authorized branch.
    switch (platform::ContactsStore::authorizationStatus()) {
    case platform::ContactsAuthorizationStatus::Authorized: {
        // A null record is passed on as a null person, which the two methods turn into an error.
        const platform::ErrorPtr result = removal ? removeABRecord(record ? record->ABRecord() : nullptr)
                                                  : addABRecord(record ? record->ABRecord() : nullptr);
        if (completion)
            completion(result);
        return result;
    }
    case platform::ContactsAuthorizationStatus::Restricted:
    case platform::ContactsAuthorizationStatus::Denied:
        // The completion is not called here; the caller learns of the refusal from the return
        // value alone. The retry below has to make up for that.
        return noAccessError();
    case platform::ContactsAuthorizationStatus::NotDetermined:
        break;
    }
    auto self = shared_from_this();
    askAccessThen(
        [self, record, completion, removal] {
            // Access may have been taken away again meanwhile: the completion still hears once.
            auto called = std::make_shared<bool>(false);
            // If access is still granted, the inner completion runs and the same result is
            // returned, so `called` stops a failure from being reported twice. If access was
            // withdrawn, only the return value carries the error, `called` stays false and the
            // completion is run below. If the status is undecided again, null comes back and the
            // completion waits for the next answer.
            const auto result = self->performWithAccess(
                record,
                [completion, called](const platform::ErrorPtr &error) {
                    *called = true;
                    if (completion)
                        completion(error);
                },
                removal);
            if (result && !*called && completion)
                completion(result);
        },
        [completion](const platform::ErrorPtr &error) {
            if (completion)
                completion(error);
        });
    // Null here means the question is pending, not that the record was added or removed.
    return nullptr;
}

platform::ErrorPtr KRAddressBook::addRecord(const std::shared_ptr<KRAddressBookRecord> &record, Completion completion)
{
    return performWithAccess(record, std::move(completion), false);
}

platform::ErrorPtr KRAddressBook::removeRecord(
    const std::shared_ptr<KRAddressBookRecord> &record, Completion completion)
{
    return performWithAccess(record, std::move(completion), true);
}

// Does not check the authorization itself. A missing person and a failed look-up both give null,
// so a caller who needs to tell them apart must pass `error`.
std::shared_ptr<KRAddressBookRecord> KRAddressBook::recordForABID(qint32 recordID, platform::ErrorPtr *error)
{
    if (!m_store)
        return nullptr;
    platform::ErrorPtr lookupError;
    auto record
        = KRAddressBookRecord::recordWithABRecord(ABAddressBookGetPersonWithRecordID(*m_store, recordID, &lookupError));
    if (!record && lookupError)
        platform::setError(error, errorWithCFError(lookupError));
    return record;
}

std::shared_ptr<KRAddressBookRecord> KRAddressBook::recordWithID(qint32 recordID, platform::ErrorPtr *error)
{
    const auto status = platform::ContactsStore::authorizationStatus();
    if (status == platform::ContactsAuthorizationStatus::Authorized)
        return recordForABID(recordID, error);
    // Set for an undecided status as well, because this overload does not wait for the user's
    // answer.
    platform::setError(error, noAccessError());
    // The empty completion means nobody is told the answer; the caller has to look the record up
    // again later.
    if (status == platform::ContactsAuthorizationStatus::NotDetermined && m_store)
        ABAddressBookRequestAccess(*m_store, {});
    return nullptr;
}

platform::ErrorPtr KRAddressBook::recordWithID(qint32 recordID, RecordCompletion completion)
{
    switch (platform::ContactsStore::authorizationStatus()) {
    case platform::ContactsAuthorizationStatus::Authorized: {
        platform::ErrorPtr lookupError;
        auto record = recordForABID(recordID, &lookupError);
        // Unlike the overload above, a person who is not found counts as an error here, so the
        // completion gets either a record or a reason.
        const platform::ErrorPtr result
            = record ? nullptr : (lookupError ? lookupError : unknownError(QStringLiteral("No such contact")));
        if (completion)
            completion(record, result);
        return result;
    }
    case platform::ContactsAuthorizationStatus::Restricted:
    case platform::ContactsAuthorizationStatus::Denied:
        return noAccessError();
    case platform::ContactsAuthorizationStatus::NotDetermined:
        break;
    }
    auto self = shared_from_this();
    askAccessThen(
        [self, recordID, completion] {
            // Same guard as in performWithAccess(): a look-up that already reported its failure
            // through the completion is not reported again, while a refusal that was only returned
            // still is.
            auto called = std::make_shared<bool>(false);
            const auto result = self->recordWithID(recordID,
                RecordCompletion([completion, called](const std::shared_ptr<KRAddressBookRecord> &record,
                                     const platform::ErrorPtr &error) {
                    *called = true;
                    if (completion)
                        completion(record, error);
                }));
            if (result && !*called && completion)
                completion(nullptr, result);
        },
        [completion](const platform::ErrorPtr &error) {
            if (completion)
                completion(nullptr, error);
        });
    return nullptr;
}
