/*
 * Remembers the selected account and a list of mailbox items as two archived entries in the
 * credentials store. Nothing is cached here: each read unarchives the entry, and a change to the
 * list reads it, edits it and stores it whole. Entries are matched in two ways, by connection
 * settings alone when a mailbox is looked up, and also by account identifier when entries are
 * forgotten. The store items have to be registered before use, which also moves values left in the
 * user defaults.
 */
#include "KREmailClientsStateSaver.h"

#include "foundation/KRCredentialsStoreManager.h"
#include "foundation/KRResetAppDataHandler.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/UserDefaults.h"

namespace {

// The item list as it is archived: the items as the root's objects.
class KREmailBoxItemsArchive : public platform::Coding
{
public:
    // The class name and the key are written into the stored data; with either changed, lists
    // saved earlier can no longer be read.
    static inline const QString ArchiveClassName = QStringLiteral("KREmailBoxItemsArray");
    static inline const QString ObjectsKey = QStringLiteral("NS.objects");

    QList<KREmailBoxItemPtr> items;

    QString archiveClassName() const override { return ArchiveClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override { coder.encodeObjects(items, ObjectsKey); }
    static std::shared_ptr<platform::Coding> decode(platform::KeyedUnarchiver &coder)
    {
        auto archive = std::make_shared<KREmailBoxItemsArchive>();
        archive->items = coder.decodeObjectsOfClass<KREmailBoxItem>(ObjectsKey);
        return archive;
    }
};

// Runs during static initialisation, so the archive class is known to the unarchiver before a list
// is read, and the reset handler can call resetData even when nothing else has used this class.
const bool registeredKREmailBoxItemsArchive = [] {
    platform::KeyedUnarchiver::registerClass<KREmailBoxItemsArchive>(KREmailBoxItemsArchive::ArchiveClassName);
    KRResetAppDataHandler::registerResetConsumerClass(
        QStringLiteral("KREmailClientsStateSaver"), &KREmailClientsStateSaver::resetData);
    return true;
}();

KRCredentialsStoreManager &stateSaverStore()
{
    return KRCredentialsStoreManager::sharedCredentialsStoreManager();
}

bool sameEmailConnection(const KREmailAccount &a, const KREmailAccount &b)
{
    return KREmailBoxItem::isSameEmailAccount(a, b);
}

// An entry saved for the account: the same account (identifier) or the same connection.
bool savedForEmailAccount(const KREmailAccount &saved, const KREmailAccount &account)
{
    const auto *savedBase = dynamic_cast<const KREmailAccountBase *>(&saved);
    const auto *accountBase = dynamic_cast<const KREmailAccountBase *>(&account);
    // The identifier counts only when it is not empty; otherwise two accounts without one would
    // pass as the same. With equal identifiers an entry matches even after the host was edited,
    // where the connection test alone would miss it.
    if (savedBase && accountBase && !accountBase->identifier().isEmpty()
        && savedBase->identifier() == accountBase->identifier())
        return true;
    return sameEmailConnection(saved, account);
}

} // namespace

void KREmailClientsStateSaver::ensureRegistered()
{
    // The static's initialiser runs once. Nothing called from registerCredentials may come back
    // here, since re-entering that initialiser is undefined behaviour; the migration therefore has
    // to use the store directly and not the methods below.
    static const bool registered = [] {
        registerCredentials();
        return true;
    }();
    (void)registered;
}

void KREmailClientsStateSaver::registerCredentials()
{
    // Both items are registered before the migration, which writes to them.
    stateSaverStore().registerKeychainItem(KRKeychainItemWrapper::createWithAccount(SelectedEmailAccountKey));
    stateSaverStore().registerKeychainItem(KRKeychainItemWrapper::createWithAccount(SelectedEmailBoxItemsKey));
    migrateCredentialsIfNeeded();
}

void KREmailClientsStateSaver::migrateCredentialsIfNeeded()
{
    if (KRCredentialsStoreManager::credentialsMigratedForKey(MigratedKey))
        return;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    bool moved = false;
    for (const QString &key : { SelectedEmailBoxItemsKey, SelectedEmailAccountKey }) {
        const QVariant value = defaults.objectForKey(key);
        if (!value.isValid() || value.isNull())
            continue;
        // A value kept as a string is turned into its UTF-8 bytes, as the store takes bytes.
        const QByteArray data = value.typeId() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray();
        // Stored first and removed from the defaults afterwards, so an interruption between the
        // two steps leaves the old copy in place.
        stateSaverStore().setObject(data, key);
        defaults.removeObjectForKey(key);
        moved = true;
    }
    if (moved)
        defaults.synchronize();
    // Marked even when nothing was found, so later launches do not search the defaults again.
    KRCredentialsStoreManager::setDidMigrateForKey(MigratedKey);
}

KREmailAccountBasePtr KREmailClientsStateSaver::savedEmailAccount()
{
    ensureRegistered();
    const QByteArray data = stateSaverStore().objectForKeyedSubscript(SelectedEmailAccountKey);
    // Empty bytes mean that no account is selected; saveEmailAccount(nullptr) and resetData both
    // write that.
    if (data.isEmpty())
        return nullptr;
    return platform::KeyedUnarchiver::unarchiveObjectOfClass<KREmailAccountBase>(data);
}

void KREmailClientsStateSaver::saveEmailAccount(const KREmailAccountPtr &account)
{
    ensureRegistered();
    const QByteArray data = account ? platform::KeyedArchiver::archivedData(*account) : QByteArray();
    // The selection is held in memory at once; the keychain is written off the interface thread.
    stateSaverStore().setObjectInBackground(data, SelectedEmailAccountKey);
}

void KREmailClientsStateSaver::removeEmailAccount(const KREmailAccountPtr &account)
{
    ensureRegistered();
    if (!account)
        return;
    const KREmailAccountBasePtr saved = savedEmailAccount();
    if (saved && savedForEmailAccount(*saved, *account))
        saveEmailAccount(nullptr);
    // Done whether or not the account was the selected one, as mailboxes are remembered for other
    // accounts too.
    forgetEmailBoxOfEmailAccount(account);
}

void KREmailClientsStateSaver::selectEmailAccount(const KREmailAccountPtr &account)
{
    ensureRegistered();
    if (!account)
        return;
    forgetEmailBoxOfEmailAccount(account);
    saveEmailAccount(account);
}

// Callers must have registered the store items and checked the account for null, because it is
// dereferenced here.
void KREmailClientsStateSaver::forgetEmailBoxOfEmailAccount(const KREmailAccountPtr &account)
{
    if (stateSaverStore().objectForKeyedSubscript(SelectedEmailBoxItemsKey).isEmpty())
        return;
    QList<KREmailBoxItemPtr> items = savedEmailBoxItems();
    items.removeIf(
        [&account](const KREmailBoxItemPtr &item) { return savedForEmailAccount(*item->emailAccount(), *account); });
    storeEmailBoxItems(items);
}

QList<KREmailBoxItemPtr> KREmailClientsStateSaver::savedEmailBoxItems()
{
    ensureRegistered();
    const QByteArray data = stateSaverStore().objectForKeyedSubscript(SelectedEmailBoxItemsKey);
    if (data.isEmpty())
        return {};
    const auto archive = platform::KeyedUnarchiver::unarchiveObjectOfClass<KREmailBoxItemsArchive>(data);
    // An entry that can't be unarchived counts as an empty list, so the next save replaces it.
    return archive ? archive->items : QList<KREmailBoxItemPtr>();
}

QString KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(const KREmailAccountPtr &account)
{
    if (!account)
        return {};
    for (const KREmailBoxItemPtr &item : savedEmailBoxItems()) {
        // Compares the connection and not the identifier: after a change of password the mailbox
        // is still found, but an account moved to another host does not get the mailbox of the old
        // one.
        if (sameEmailConnection(*item->emailAccount(), *account))
            return item->emailBoxID();
    }
    return {};
}

void KREmailClientsStateSaver::saveEmailBoxID(const QString &boxID, const KREmailAccountPtr &account)
{
    if (!account || !account->copy())
        return;
    QList<KREmailBoxItemPtr> items = savedEmailBoxItems();
    const auto item = std::make_shared<KREmailBoxItem>(account->copy(), boxID);
    // Items equal to the new one are dropped before it is appended, so saving again does not pile
    // up equal entries and the newest stands last.
    items.removeIf([&item](const KREmailBoxItemPtr &listed) { return listed->isEqual(*item); });
    items.append(item);
    storeEmailBoxItems(items);
}

void KREmailClientsStateSaver::removeStaleEntriesForEmailAccount(const KREmailAccountPtr &account)
{
    ensureRegistered();
    if (!account)
        return;
    // Stale means saved for this account but with other settings. If only the password changed,
    // the identifier still matches and the settings differ, so the entry goes; an unchanged entry
    // fails the second test and an entry of another account the first, so both stay.
    const auto stale = [&account](const KREmailAccount &saved) {
        return savedForEmailAccount(saved, *account) && !saved.isEqualToEmailAccountConnectionSettings(*account);
    };
    const KREmailAccountBasePtr saved = savedEmailAccount();
    if (saved && stale(*saved))
        saveEmailAccount(nullptr);
    QList<KREmailBoxItemPtr> items = savedEmailBoxItems();
    // removeIf returns how many items went; the list is written back only if that is more than
    // zero.
    if (items.removeIf([&stale](const KREmailBoxItemPtr &item) { return stale(*item->emailAccount()); }) > 0)
        storeEmailBoxItems(items);
}

void KREmailClientsStateSaver::resetData()
{
    ensureRegistered();
    stateSaverStore().setObject(QByteArray(), SelectedEmailAccountKey);
    stateSaverStore().setObject(QByteArray(), SelectedEmailBoxItemsKey);
}

void KREmailClientsStateSaver::storeEmailBoxItems(const QList<KREmailBoxItemPtr> &items)
{
    // An empty list is still archived as an object and not stored as empty bytes;
    // savedEmailBoxItems reads both as no items.
    KREmailBoxItemsArchive archive;
    archive.items = items;
    stateSaverStore().setObjectInBackground(platform::KeyedArchiver::archivedData(archive), SelectedEmailBoxItemsKey);
}
