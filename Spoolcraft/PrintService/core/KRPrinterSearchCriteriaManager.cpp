/*
 * Keeps for each printer the keyword groups it can be found by, and tells the delegates when they
 * change. Groups from plain printer fields are built on the spot, while the print-info group comes
 * from a queued operation and is merged into m_cache when that finishes. start() loads the cache
 * file, refreshes the known printers and queues the others; from then on the printers manager's
 * callbacks drive the changes. stop() saves the cache before clearing it. m_cache and m_operations
 * have no lock, so they belong to the main thread.
 */
#include "KRPrinterSearchCriteriaManager.h"

#include "GBPrinterKinds.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/NotificationCenter.h"
#include "platform/StandardPaths.h"

#include <QtCore/QFile>

namespace {

const QString CacheClassName = QStringLiteral("KRPrinterSearchCriteriaCache");
const QString EntryClassName = QStringLiteral("KRPrinterSearchCriteriaCacheEntry");

const QStringList &allKeys()
{
    // These are the keys looked for when the cache file is read. A new kind of group has to be
    // listed here as well as in keysForSearchCriteria(), or it is written but not read back.
    static const QStringList keys { KRPrinterSearchCriteriaManager::IPAdressKey,
        KRPrinterSearchCriteriaManager::NameKey, KRPrinterSearchCriteriaManager::HumanreadableNameKey,
        KRPrinterSearchCriteriaManager::SearchStringKey, KRPrinterSearchCriteriaManager::PrintInfoKey,
        KRPrinterSearchCriteriaManager::EmailKey };
    return keys;
}

// One printer's groups in the cache file.
class CacheEntry : public platform::Coding
{
public:
    QString identifier;
    KRPrinterSearchCriteriaManager::Groups groups;

    QString archiveClassName() const override { return EntryClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override
    {
        coder.encodeValue(identifier, QStringLiteral("identifier"));
        // Each group is stored under its own key next to "identifier", so a group key must never
        // have that name.
        for (auto it = groups.cbegin(); it != groups.cend(); ++it)
            coder.encodeObject(it.value().get(), it.key());
    }
    static std::shared_ptr<platform::Coding> decode(platform::KeyedUnarchiver &coder)
    {
        auto entry = std::make_shared<CacheEntry>();
        entry->identifier = coder.decodeString(QStringLiteral("identifier"));
        // A group that is absent from the file is left out of the map rather than stored as null.
        for (const QString &key : allKeys())
            if (auto group = coder.decodeObjectOfClass<KRSearchCriteriaGroup>(key))
                entry->groups.insert(key, group);
        return entry;
    }
};

class CacheArchive : public platform::Coding
{
public:
    QList<std::shared_ptr<CacheEntry>> entries;

    QString archiveClassName() const override { return CacheClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override
    {
        coder.encodeObjects(entries, QStringLiteral("entries"));
    }
    static std::shared_ptr<platform::Coding> decode(platform::KeyedUnarchiver &coder)
    {
        auto archive = std::make_shared<CacheArchive>();
        archive->entries = coder.decodeObjectsOfClass<CacheEntry>(QStringLiteral("entries"));
        return archive;
    }
};

// Registers both classes during static initialisation, before any file is read. It has to stay
// below the two class names, since statics in one file are initialised in the order they are
// defined.
const bool registeredKRPrinterSearchCriteriaManager = [] {
    platform::KeyedUnarchiver::registerClass<CacheArchive>(CacheClassName);
    platform::KeyedUnarchiver::registerClass<CacheEntry>(EntryClassName);
    return true;
}();

bool sameGroups(const KRPrinterSearchCriteriaManager::Groups &a, const KRPrinterSearchCriteriaManager::Groups &b)
{
    // With equal sizes, finding each key of a in b is enough to prove that the key sets match.
    if (a.size() != b.size())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        // A null group on either side counts as a difference. The hidden flag is compared on its
        // own, so a change of that flag alone is noticed too.
        const auto other = b.value(it.key());
        if (!other || !it.value() || !it.value()->isEqual(*other) || it.value()->isHidden() != other->isHidden())
            return false;
    }
    return true;
}

} // namespace

KRPrinterSearchCriteriaManager &KRPrinterSearchCriteriaManager::sharedManager()
{
    // Never deleted, so the destructor does not run for the shared manager; the termination
    // notification is what makes it let go of its cache file.
    static KRPrinterSearchCriteriaManager *manager
        = new KRPrinterSearchCriteriaManager(&GBPrintersManager::defaultManager());
    return *manager;
}

KRPrinterSearchCriteriaManager::KRPrinterSearchCriteriaManager(GBPrintersManager *printersManager)
    : m_printersManager(printersManager)
{
    Q_UNUSED(registeredKRPrinterSearchCriteriaManager);
    // One operation at a time, so many printers found at once are asked in turn.
    m_queue.setMaxConcurrentOperationCount(1);
    platform::NotificationCenter::defaultCenter().addObserver(
        this, WillTerminateNotification, [this](const platform::Notification &) {
            // Set before the file is let go, because a later stop() would otherwise get a new file
            // from cacheFile() and write the cache again.
            m_terminated = true;
            removeCacheFile();
        });
}

KRPrinterSearchCriteriaManager::~KRPrinterSearchCriteriaManager()
{
    // The observer's lambda captures this, so it has to be gone before the object is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_printersManager)
        m_printersManager->removeDelegate(this);
    // Work already handed to the main thread finds the operations cancelled.
    for (const auto &operation : std::as_const(m_operations)) {
        // Cancelling alone is not enough: an operation can outlive this object through its shared
        // pointer, so its delegate pointer is cleared as well.
        operation->cancel();
        operation->setDelegate(nullptr);
    }
    m_queue.cancelAllOperations();
}

QString KRPrinterSearchCriteriaManager::cacheFilePath() const
{
    return platform::StandardPaths::temporaryDirectory() + QLatin1Char('/') + CacheFileName;
}

KRAutoremovableFilePtr KRPrinterSearchCriteriaManager::cacheFile()
{
    // The handle is made on first need and shared by loading and saving until removeCacheFile()
    // drops it.
    if (!m_cacheFile)
        m_cacheFile = KRAutoremovableFile::fileWithPath(cacheFilePath());
    return m_cacheFile;
}

void KRPrinterSearchCriteriaManager::start()
{
    if (m_started)
        return;
    if (m_printersManager)
        m_printersManager->addDelegate(this);
    // Loading comes before update(), which queues only printers missing from m_cache; the other
    // way round, every printer would be queued in spite of the file.
    loadCacheFromFile();
    update();
    m_started = true;
}

void KRPrinterSearchCriteriaManager::stop()
{
    if (!m_started)
        return;
    if (m_printersManager)
        m_printersManager->removeDelegate(this);
    // Has to come before cleanup(), which empties m_cache; otherwise an empty archive would
    // overwrite the file.
    saveCacheToFile();
    cleanup();
    m_started = false;
}

void KRPrinterSearchCriteriaManager::cleanup()
{
    // An operation whose background part has finished can no longer be cancelled, and its main
    // thread part may still be queued: it must not find us.
    for (const auto &operation : std::as_const(m_operations)) {
        if (!operation->isCancelled())
            operation->cancel();
        operation->setDelegate(nullptr);
    }
    m_operations.clear();
    m_cache.clear();
}

QStringList KRPrinterSearchCriteriaManager::keysForSearchCriteria(quint32 criteria)
{
    // The table fixes the order of the result, whatever the caller combined: CriteriaEmail |
    // CriteriaName gives NameKey, then EmailKey. Unknown bits are ignored, and 0 gives an empty
    // list.
    static const QList<QPair<quint32, QString>> order { { CriteriaIPAddress, IPAdressKey }, { CriteriaName, NameKey },
        { CriteriaHumanReadableName, HumanreadableNameKey }, { CriteriaSearchString, SearchStringKey },
        { CriteriaPrintInfo, PrintInfoKey }, { CriteriaEmail, EmailKey } };
    QStringList keys;
    for (const auto &[bit, key] : order)
        if (criteria & bit)
            keys << key;
    return keys;
}

KRSearchCriteriaGroup::Ptr KRPrinterSearchCriteriaManager::searchCriteriaGroupWithKeyword(
    const QString &keyword, bool hidden)
{
    auto group = std::make_shared<KRSearchCriteriaGroup>(QStringList { keyword });
    group->setHidden(hidden);
    return group;
}

KRPrinterSearchCriteriaManager::Groups KRPrinterSearchCriteriaManager::nonPrintInfoSearchCriteriasforPrinter(
    const GBPrinter &printer)
{
    // PrintInfoKey is never set here; updatePrinterSearchCriterias() relies on that to leave the
    // print-info group alone.
    Groups groups;
    const auto add = [&](const QString &key, const QString &value, bool hidden) {
        // An empty field gives no group, so callers must expect missing keys.
        if (!value.isEmpty())
            groups.insert(key, searchCriteriaGroupWithKeyword(value, hidden));
    };
    add(IPAdressKey, printer.IPAddress(), false);
    add(NameKey, printer.name(), false);
    add(HumanreadableNameKey, printer.humanReadableName(), false);
    // The only hidden group of the five.
    add(SearchStringKey, GBPrinterKinds::searchString(printer), true);
    add(EmailKey, GBPrinterKinds::email(printer), false);
    return groups;
}

QList<KRSearchCriteriaGroup::Ptr> KRPrinterSearchCriteriaManager::searchCriteriaGroupsForPrinter(
    const GBPrinter::Ptr &printer, quint32 criteria)
{
    if (!printer)
        return {};
    // A printer not seen before gets its plain groups at once, so a search need not wait for the
    // operation. The print-info group is then simply missing from the result until it arrives.
    auto entry = m_cache.find(printer->identifier());
    if (entry == m_cache.end())
        entry = m_cache.insert(printer->identifier(), nonPrintInfoSearchCriteriasforPrinter(*printer));
    QList<KRSearchCriteriaGroup::Ptr> groups;
    // Table order decides which of several equal groups stays: if the name and the human-readable
    // name give equal groups, only the one for the name is returned.
    for (const QString &key : keysForSearchCriteria(criteria)) {
        const auto group = entry->value(key);
        // A set: one of equal groups.
        if (group && std::none_of(groups.cbegin(), groups.cend(), [&](const auto &g) { return g->isEqual(*group); }))
            groups << group;
    }
    return groups;
}

void KRPrinterSearchCriteriaManager::update()
{
    if (!m_printersManager)
        return;
    for (const auto &printer : m_printersManager->printers()) {
        // For a printer without a cache entry this does nothing, and the check below queues it
        // instead.
        updatePrinterSearchCriterias(printer);
        if (!m_cache.contains(printer->identifier()))
            addPrinterToQueue(printer);
    }
}

void KRPrinterSearchCriteriaManager::addPrinterToQueue(const GBPrinter::Ptr &printer)
{
    if (!printer || GBPrinterKinds::isMSVPrinter(*printer))
        return;
    // Cancelled and finished operations are cleared out first, so that the check below sees only
    // live ones. A printer that was removed and comes back can therefore be queued again.
    m_operations.removeIf([](const auto &operation) { return operation->isCancelled() || operation->isDone(); });
    // At most one live operation per printer; a second request is dropped.
    for (const auto &operation : std::as_const(m_operations))
        if (operation->printer()->isEqual(*printer))
            return;
    auto operation = KRPrintInfoSearchCriteriaOperation::create(printer);
    // The delegate and the list entry are set before the operation is queued, since it may start
    // as soon as it is added.
    operation->setDelegate(this);
    m_operations.append(operation);
    m_queue.addOperation(operation);
}

void KRPrinterSearchCriteriaManager::removePrinterFromQueue(const GBPrinter::Ptr &printer)
{
    if (!printer)
        return;
    for (const auto &operation : std::as_const(m_operations)) {
        // The cancelled operation stays in m_operations until the next addPrinterToQueue() clears
        // it out. One match is enough, because a printer has no second live operation.
        if (!operation->isCancelled() && !operation->isDone() && operation->printer()->isEqual(*printer)) {
            operation->cancel();
            return;
        }
    }
}

void KRPrinterSearchCriteriaManager::updatePrinterSearchCriterias(const GBPrinter::Ptr &printer)
{
    if (!printer)
        return;
    // Only refreshes entries that exist; a printer that has none gets its plain groups when they
    // are first asked for or when its operation finishes.
    const auto entry = m_cache.find(printer->identifier());
    if (entry == m_cache.end())
        return;
    // Starts from the old entry so that the print-info group survives. With name "A" and print
    // info X cached, a rename to "B" gives "B" and X, which differs from the entry, so it is
    // stored and announced.
    Groups updated = *entry;
    const Groups current = nonPrintInfoSearchCriteriasforPrinter(*printer);
    for (auto it = current.cbegin(); it != current.cend(); ++it)
        updated.insert(it.key(), it.value());
    // Attribute changes that touch no keyword end here, which spares the delegates a needless
    // refresh.
    if (sameGroups(updated, *entry))
        return;
    *entry = updated;
    // Sent after the entry is replaced, so a delegate that asks for the groups from its callback
    // gets the new ones.
    notifyDelegateDidUpdateSearchCriteriasForPrinter(printer);
}

void KRPrinterSearchCriteriaManager::printersManagerPrinterAvailabilityDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &printer, qint32 code)
{
    switch (code) {
    case GBPrintersManager::AvailabilityAdded:
        addPrinterToQueue(printer);
        break;
    case GBPrintersManager::AvailabilityRemoved:
        // Only the pending work is cancelled. The groups stay in m_cache and are saved with the
        // rest.
        removePrinterFromQueue(printer);
        break;
    case GBPrintersManager::AvailabilityChanged:
        updatePrinterSearchCriterias(printer);
        break;
    default:
        break;
    }
}

void KRPrinterSearchCriteriaManager::printersManagerPrinterAttributesDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &printer, const std::optional<QVariantMap> &)
{
    updatePrinterSearchCriterias(printer);
}

void KRPrinterSearchCriteriaManager::printInfoSearchCriteriaOperationDidFinish(
    KRPrintInfoSearchCriteriaOperation *operation)
{
    // A result that arrives after stop() must not refill the cache that cleanup() has emptied.
    if (!m_started || !operation || !operation->printer())
        return;
    const GBPrinter::Ptr printer = operation->printer();
    const auto entry = m_cache.constFind(printer->identifier());
    // The print-info group is added to the groups already known. Without an entry the plain ones
    // are built first, so that a stored entry is not limited to print info.
    Groups groups = entry != m_cache.constEnd() ? *entry : nonPrintInfoSearchCriteriasforPrinter(*printer);
    groups.insert(PrintInfoKey, operation->searchCriteriaGroup());
    m_cache.insert(printer->identifier(), groups);
    notifyDelegateDidUpdateSearchCriteriasForPrinter(printer);
}

void KRPrinterSearchCriteriaManager::notifyDelegateDidUpdateSearchCriteriasForPrinter(const GBPrinter::Ptr &printer)
{
    m_delegatesHolder.makeDelegatesPerform(
        &KRPrinterSearchCriteriaManagerDelegate::printerSearchCriteriaManagerDidUpdateSearchCriteriasForPrinter, this,
        printer);
}

void KRPrinterSearchCriteriaManager::saveCacheToFile()
{
    // Once the application is terminating the file has been given up and must not be written
    // again.
    if (m_terminated)
        return;
    const auto file = cacheFile();
    if (!file)
        return;
    CacheArchive archive;
    for (auto it = m_cache.cbegin(); it != m_cache.cend(); ++it) {
        auto entry = std::make_shared<CacheEntry>();
        // The hash key is saved as the identifier, which lets loadCacheFromFile() rebuild the same
        // map.
        entry->identifier = it.key();
        entry->groups = it.value();
        archive.entries << entry;
    }
    QFile out(file->path());
    // The file is private: it lives in the private temporary folder.
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(platform::KeyedArchiver::archivedData(archive));
}

void KRPrinterSearchCriteriaManager::loadCacheFromFile()
{
    const auto file = cacheFile();
    if (!file)
        return;
    QFile in(file->path());
    // A file that cannot be opened, as when none was saved, is no error: the cache stays as it is
    // and update() queues the printers.
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = in.readAll();
    if (data.isEmpty())
        return;
    const auto archive = platform::KeyedUnarchiver::unarchiveObjectOfClass<CacheArchive>(data);
    // Damaged data leaves the cache as it was.
    if (!archive)
        return;
    // Built separately and then swapped in whole, so the loaded entries replace m_cache rather
    // than merge with it. Entries without an identifier are skipped, and of two with the same one
    // the later wins.
    QHash<QString, Groups> cache;
    for (const auto &entry : std::as_const(archive->entries))
        if (entry && !entry->identifier.isEmpty())
            cache.insert(entry->identifier, entry->groups);
    m_cache = cache;
}

void KRPrinterSearchCriteriaManager::removeCacheFile()
{
    // Drops only this object's reference; anyone else who still holds the pointer keeps the file
    // object alive.
    m_cacheFile.reset();
}
