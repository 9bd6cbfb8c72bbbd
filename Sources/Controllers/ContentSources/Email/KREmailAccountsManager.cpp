/*
 * Keeps the user's accounts as one in-memory list that mirrors a single archived value in the
 * credentials store. The list is read on first use, and every later look-up or change goes through
 * mutableEmailAccounts(). Each change runs in a fixed order: edit the list, store it whole through
 * synchronize(), drop saved selections that no longer apply, then tell the delegates. Credentials
 * must be registered, and the older storage moved over, before the first read;
 * sharedEmailAccountsManager() sees to that.
 */
#include "KREmailAccountsManager.h"

#include "EmailAdditions.h"
#include "KREmailClientsStateSaver.h"

#include "foundation/KRCredentialsStoreManager.h"
#include "foundation/KRResetAppDataHandler.h"
#include "platform/Keychain.h"
#include "platform/KeyedUnarchiver.h"

#include <QtCore/QStringDecoder>

#include <mutex>

namespace {

// The list as it is archived: the accounts as the root's objects.
class KREmailAccountsArchive : public platform::Coding
{
public:
    // Both names are part of the stored format: the class name is written by the encoder and
    // registered for reading, and the key is used on both sides. Changing either would leave lists
    // already stored unreadable.
    static inline const QString ArchiveClassName = QStringLiteral("KREmailAccountsArray");
    static inline const QString ObjectsKey = QStringLiteral("NS.objects");

    QList<KREmailAccountBasePtr> accounts;

    QString archiveClassName() const override { return ArchiveClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override { coder.encodeObjects(accounts, ObjectsKey); }
    static std::shared_ptr<platform::Coding> decode(platform::KeyedUnarchiver &coder)
    {
        auto archive = std::make_shared<KREmailAccountsArchive>();
        archive->accounts = coder.decodeObjectsOfClass<KREmailAccountBase>(ObjectsKey);
        return archive;
    }
};

// Runs during static initialisation, so the archive class is known before any list is read and the
// reset hook exists even if nobody has asked for the manager yet.
const bool registeredKREmailAccountsManager = [] {
    platform::KeyedUnarchiver::registerClass<KREmailAccountsArchive>(KREmailAccountsArchive::ArchiveClassName);
    KRResetAppDataHandler::registerResetConsumerClass(
        QStringLiteral("KREmailAccountsManager"), &KREmailAccountsManager::resetData);
    return true;
}();

} // namespace

KREmailAccountsManager &KREmailAccountsManager::sharedEmailAccountsManager()
{
    // The lambda runs once, on the first call. The manager is never deleted, so code that runs
    // while the program exits can still reach it.
    static KREmailAccountsManager *manager = [] {
        registerCredentials();
        // The selection's entries too, here rather than in the turn that first selects an account
        // (the one that has just added it).
        KREmailClientsStateSaver::ensureRegistered();
        return new KREmailAccountsManager;
    }();
    return *manager;
}

void KREmailAccountsManager::registerCredentials()
{
    // The item is registered first because the migration may store the list under the same key.
    KRCredentialsStoreManager::sharedCredentialsStoreManager().registerKeychainItem(
        KRKeychainItemWrapper::createWithAccount(AccountsKey));
    migrateCredentialsIfNeeded();
}

// Moves the list at most once: the earlier item holds it as Base64 text in UTF-8, while the
// credentials store takes the decoded bytes. The flag is set even when there was nothing to move,
// so later starts return at once.
void KREmailAccountsManager::migrateCredentialsIfNeeded()
{
    if (KRCredentialsStoreManager::credentialsMigratedForKey(AccountsMigratedKey))
        return;
    const KRKeychainItemWrapperPtr earlier = KRKeychainItemWrapper::createWithIdentifier(AccountsKey);
    const QByteArray value = earlier->objectForKey(platform::kSecValueData).toByteArray();
    if (!value.isEmpty()) {
        // Stateless makes a sequence cut off at the end count as an error instead of being held
        // back for a next call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The type must stay QString: decode() converts only when its result is turned into a
        // string, and hasError() below tells nothing before that.
        const QString text = decoder.decode(value);
        const std::optional<QByteArray> data
            = decoder.hasError() ? std::nullopt : EmailAdditions::dataFromBase64EncodedString(text);
        if (data && !data->isEmpty())
            KRCredentialsStoreManager::sharedCredentialsStoreManager().setObject(*data, AccountsKey);
    }
    // The earlier item is cleared only after its value has been handed to the store.
    earlier->resetKeychainItem();
    KRCredentialsStoreManager::setDidMigrateForKey(AccountsMigratedKey);
}

void KREmailAccountsManager::resetData()
{
    // The loop walks a copy of the list, so removing accounts inside it does not disturb the
    // iteration. Going through removeEmailAccount() also clears saved selections and tells the
    // delegates about each account.
    KREmailAccountsManager &manager = sharedEmailAccountsManager();
    for (const KREmailAccountBasePtr &account : manager.emailAccounts())
        manager.removeEmailAccount(account);
}

QByteArray KREmailAccountsManager::archivedAccounts(const QList<KREmailAccountBasePtr> &accounts)
{
    KREmailAccountsArchive archive;
    archive.accounts = accounts;
    return platform::KeyedArchiver::archivedData(archive);
}

std::optional<QList<KREmailAccountBasePtr>> KREmailAccountsManager::unarchivedAccounts(const QByteArray &data)
{
    // Nothing is returned for data that cannot be read, which a caller can tell apart from a
    // readable archive of an empty list.
    const auto archive = platform::KeyedUnarchiver::unarchiveObjectOfClass<KREmailAccountsArchive>(data);
    if (!archive)
        return std::nullopt;
    return archive->accounts;
}

QList<KREmailAccountBasePtr> &KREmailAccountsManager::mutableEmailAccounts()
{
    // The optional separates "not read yet" from "read and empty", so an empty list does not cause
    // another read of the store.
    if (!m_mutableEmailAccounts) {
        const QByteArray data
            = KRCredentialsStoreManager::sharedCredentialsStoreManager().objectForKeyedSubscript(AccountsKey);
        // A value that does not read as a list of accounts counts as no accounts.
        m_mutableEmailAccounts = data.isEmpty() ? QList<KREmailAccountBasePtr>()
                                                : unarchivedAccounts(data).value_or(QList<KREmailAccountBasePtr>());
    }
    return *m_mutableEmailAccounts;
}

QList<KREmailAccountBasePtr> KREmailAccountsManager::emailAccounts()
{
    // The list is a copy but the accounts in it are shared: editing one changes the manager's own
    // object without storing it or telling the delegates.
    return mutableEmailAccounts();
}

// Compares with isEqual(), so a different object for the same account is found too. The account
// must not be null, which the callers check first; -1 means not listed.
qsizetype KREmailAccountsManager::indexOfAccount(const KREmailAccountBasePtr &account)
{
    const QList<KREmailAccountBasePtr> &accounts = mutableEmailAccounts();
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        if (accounts.at(i)->isEqual(*account))
            return i;
    }
    return -1;
}

void KREmailAccountsManager::addEmailAccount(const KREmailAccountBasePtr &account)
{
    if (!account || indexOfAccount(account) >= 0)
        return;
    // The list is changed before the delegates are told, so one that calls emailAccounts() from
    // its callback already finds the new account.
    mutableEmailAccounts().append(account);
    synchronize();
    m_delegatesHolder.makeDelegatesPerform(
        &KREmailAccountsManagerDelegate::emailAccountsManagerDidAddEmailAccount, this, account);
}

void KREmailAccountsManager::removeEmailAccount(const KREmailAccountBasePtr &account)
{
    if (!account || indexOfAccount(account) < 0)
        return;
    mutableEmailAccounts().removeIf(
        [&account](const KREmailAccountBasePtr &listed) { return listed->isEqual(*account); });
    synchronize();
    // The screens' saved selection of the account goes with it.
    KREmailClientsStateSaver::removeEmailAccount(account);
    m_delegatesHolder.makeDelegatesPerform(
        &KREmailAccountsManagerDelegate::emailAccountsManagerDidRemoveEmailAccount, this, account);
}

void KREmailAccountsManager::updateEmailAccount(const KREmailAccountBasePtr &account)
{
    if (!account)
        return;
    const qsizetype index = indexOfAccount(account);
    if (index < 0)
        return;
    // The listed object is edited in place, so whoever holds it sees the new settings, and the
    // account keeps its position. Delegates get this object and not the one passed in.
    const KREmailAccountBasePtr listed = mutableEmailAccounts().at(index);
    listed->setupWithEmailAccount(*account);
    synchronize();
    // A selection saved with the old password, host or port would never match again (and may
    // hold the old password).
    KREmailClientsStateSaver::removeStaleEntriesForEmailAccount(listed);
    m_delegatesHolder.makeDelegatesPerform(
        &KREmailAccountsManagerDelegate::emailAccountsManagerDidUpdateEmailAccount, this, listed);
}

void KREmailAccountsManager::synchronize()
{
    // The archive is made here from the current list, so the background write does not depend on
    // later changes to it. If archiving gives no bytes, nothing is written and the stored value
    // stays.
    const QByteArray data = archivedAccounts(mutableEmailAccounts());
    // The list is held in memory at once; the keychain is written off the interface thread.
    if (!data.isEmpty())
        KRCredentialsStoreManager::sharedCredentialsStoreManager().setObjectInBackground(data, AccountsKey);
}
