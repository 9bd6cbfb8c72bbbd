/*
 * Keeps favourite and current-printer services in step across the browser's own list, the stored
 * services and the map of groups. The last two are caches, read from the user defaults on first
 * use. A change goes into the caches, synchronize() writes it out, and update() then drops the
 * caches, reads them again and adjusts the list to match. That order matters, since whatever is
 * not yet written is lost in update(). Services that cannot be archived skip the stored list and
 * are merely listed, though they too may have groups.
 */
#include "KRFavoritesServiceBrowser.h"

#include "GBPrintServiceBase.h"
#include "KRServiceBrowserFactory.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/UserDefaults.h"

#include <atomic>

namespace {

// Both strings are part of the stored format: encoding writes them and decoding looks for the same
// ones, so changing either makes existing favourites unreadable.
const QString ServiceArchiveClassName = QStringLiteral("KRFavoritePrintServices");
const QString ServicesKey = QStringLiteral("services");

// The array around the archived services.
class ServicesArchive : public platform::Coding
{
public:
    QList<std::shared_ptr<platform::Coding>> services;

    QString archiveClassName() const override { return ServiceArchiveClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override { coder.encodeObjects(services, ServicesKey); }
    static std::shared_ptr<platform::Coding> decode(platform::KeyedUnarchiver &coder)
    {
        auto archive = std::make_shared<ServicesArchive>();
        archive->services = coder.decodeObjectsOfClass<platform::Coding>(ServicesKey);
        return archive;
    }
};

// Shared by all stores in the process, so a second store that starts later does not clear the
// group again.
std::atomic<bool> currentPrinterGroupCleared { false };

// The archive class has to be known to the unarchiver before the first load, or the stored
// services could not be decoded.
const bool registeredKRFavoritesServiceBrowser = [] {
    platform::KeyedUnarchiver::registerClass<ServicesArchive>(ServiceArchiveClassName);
    return KRServiceBrowserFactory::registerServiceBrowserClass<KRFavoritesServiceBrowser>(
        QStringLiteral("KRFavoritesServiceBrowser"));
}();

platform::UserDefaults &serviceBrowserDefaults()
{
    return platform::UserDefaults::standard();
}

// A service that is not a GBPrintServiceBase counts as not printing.
bool isPrinting(const std::shared_ptr<GBPrintService> &service)
{
    auto base = std::dynamic_pointer_cast<GBPrintServiceBase>(service);
    return base && base->isPrinting();
}

} // namespace

// Decides which route a service takes: true means it is kept in the user defaults, false that it
// is merely listed. Null gives false.
bool KRFavoritesServiceBrowser::isArchivable(const GBPrintService *service)
{
    return dynamic_cast<const platform::Coding *>(service) != nullptr;
}

void KRFavoritesServiceBrowser::resetLaunchState()
{
    currentPrinterGroupCleared.store(false);
}

// Any valid groups value, even an empty map, means there is nothing to migrate. The temporary
// store is there to read the services and write the groups; its caches vanish with it, so the
// migration takes effect through the user defaults alone and must come before update() in start().
void KRFavoritesServiceBrowser::migrate()
{
    if (serviceBrowserDefaults().objectForKey(FavoritesPrintServicesGroupsKey).isValid())
        return;
    KRFavoritesServiceBrowser store;
    const auto stored = store.registeredPrintServices();
    for (const auto &service : stored) {
        if (!store.printServicesGroups().contains(service->storageIdentifier()))
            store.addPrintServiceToGroup(service, DefaultGroup);
    }
}

// Each step needs the one before: migrate() writes the groups that update() loads, and update()
// lists the stored services, without which removePrintServicesWithGroup() would find none to
// remove.
void KRFavoritesServiceBrowser::start()
{
    migrate();
    update();
    // exchange() returns the old value, so just the first start in the process clears what an
    // earlier launch left in the group. A later restart keeps the current printer's services.
    if (!currentPrinterGroupCleared.exchange(true))
        removePrintServicesWithGroup(CurrentPrinterGroup);
    GBManualPrintServiceBrowser::start();
}

// Leaves out listed objects that are not print services. The result is a separate list, so callers
// can remove services from the browser while looping over it.
QList<KRFavoritesServiceBrowser::PrintServicePtr> KRFavoritesServiceBrowser::listedPrintServices() const
{
    QList<PrintServicePtr> listed;
    for (const auto &service : services()) {
        if (auto printService = std::dynamic_pointer_cast<GBPrintService>(service))
            listed.append(printService);
    }
    return listed;
}

QByteArray KRFavoritesServiceBrowser::registeredPrintServicesData() const
{
    return serviceBrowserDefaults().dataForKey(FavoritePrintServicesKey);
}

// An empty optional means "not loaded yet", which differs from a loaded list with no services. The
// returned reference must not be held across update(), which destroys the list and builds a new
// one.
QList<KRFavoritesServiceBrowser::PrintServicePtr> &KRFavoritesServiceBrowser::registeredPrintServices()
{
    if (!m_registeredPrintServices) {
        QList<PrintServicePtr> services;
        // Damaged data or services of unknown classes are left out.
        if (auto archive = platform::KeyedUnarchiver::unarchiveObjectOfClass<ServicesArchive>(
                registeredPrintServicesData())) {
            for (const auto &object : archive->services) {
                if (auto service = std::dynamic_pointer_cast<GBPrintService>(object))
                    services.append(service);
            }
        }
        m_registeredPrintServices = services;
    }
    return *m_registeredPrintServices;
}

// Maps a storage identifier to its group names, for example "A" to ["Default", "CurrentPrinter"].
// As with the stored services, update() invalidates the reference.
QVariantMap &KRFavoritesServiceBrowser::printServicesGroups()
{
    if (!m_printServicesGroups)
        m_printServicesGroups = serviceBrowserDefaults().dictionaryForKey(FavoritesPrintServicesGroupsKey);
    return *m_printServicesGroups;
}

// Several services may share an identifier, so all matches are returned, whereas the lookup by
// storage identifier stops at the first.
QList<KRFavoritesServiceBrowser::PrintServicePtr> KRFavoritesServiceBrowser::servicesWithIdentifier(
    const QString &identifier) const
{
    QList<PrintServicePtr> found;
    for (const auto &service : listedPrintServices()) {
        if (service->identifier() == identifier)
            found.append(service);
    }
    return found;
}

KRFavoritesServiceBrowser::PrintServicePtr KRFavoritesServiceBrowser::serviceWithStorageIdentifier(
    const QString &storageIdentifier) const
{
    for (const auto &service : listedPrintServices()) {
        if (service->storageIdentifier() == storageIdentifier)
            return service;
    }
    return nullptr;
}

// Matches with isEqual() but returns the stored object, which may be another instance than the
// argument. Callers need that instance, because indexOf() and removeAll() on the list compare
// pointers.
KRFavoritesServiceBrowser::PrintServicePtr KRFavoritesServiceBrowser::registeredPrintServiceWithPrintService(
    const PrintServicePtr &service)
{
    if (!service)
        return nullptr;
    for (const auto &stored : registeredPrintServices()) {
        if (stored->isEqual(*service))
            return stored;
    }
    return nullptr;
}

// Looks at the listed services, not the stored ones. Comparing by isEqual() lets a freshly decoded
// copy match the instance already listed, so update() does not list it twice.
bool KRFavoritesServiceBrowser::containsPrintService(const PrintServicePtr &service) const
{
    if (!service)
        return false;
    for (const auto &listed : listedPrintServices()) {
        if (listed->isEqual(*service))
            return true;
    }
    return false;
}

// Makes the list follow the user defaults: missing stored services are added and start resolving,
// archivable ones no longer stored are delisted, and group entries without a listed service are
// deleted.
void KRFavoritesServiceBrowser::update()
{
    m_registeredPrintServices.reset();
    m_printServicesGroups.reset();
    const auto stored = registeredPrintServices();
    for (const auto &service : stored) {
        if (!containsPrintService(service)) {
            addUnresolvedService(service);
            resolveServices({ service });
        }
    }
    // Starts with every identifier that has groups and strikes out those still listed. With groups
    // for A, B and C and just A and B listed, C remains and its entry is deleted.
    QStringList leftOver = printServicesGroups().keys();
    for (const auto &service : listedPrintServices()) {
        // The isArchivable() test protects services that are merely listed: they are never
        // registered, so without it each update would delist them. A service removed here keeps
        // its identifier in leftOver, so its groups go too.
        if (!printServiceIsRegistered(service) && isArchivable(service.get())) {
            GBManualPrintServiceBrowser::removeService(service);
        } else if (const QString id = service->storageIdentifier(); !id.isNull()) {
            leftOver.removeAll(id);
        }
    }
    if (!leftOver.isEmpty()) {
        for (const auto &id : leftOver)
            printServicesGroups().remove(id);
        synchronizeGroups();
    }
}

// Must run before update() after any change to the caches. The service data is written just when
// its bytes differ from what is saved; the groups are written each time.
void KRFavoritesServiceBrowser::synchronize()
{
    ServicesArchive archive;
    for (const auto &service : registeredPrintServices()) {
        if (auto coding = std::dynamic_pointer_cast<platform::Coding>(service))
            archive.services.append(coding);
    }
    const QByteArray data = platform::KeyedArchiver::archivedData(archive);
    if (data != registeredPrintServicesData())
        serviceBrowserDefaults().setObject(data, FavoritePrintServicesKey);
    synchronizeGroups();
    serviceBrowserDefaults().synchronize();
}

void KRFavoritesServiceBrowser::synchronizeGroups()
{
    serviceBrowserDefaults().setObject(printServicesGroups(), FavoritesPrintServicesGroupsKey);
    serviceBrowserDefaults().synchronize();
}

// The group is saved before the service is registered, because registering ends in update(), which
// reads the groups again from the user defaults. The mutex is recursive since the locked removal
// methods call one another.
void KRFavoritesServiceBrowser::addPrintService(const PrintServicePtr &service, const QString &group)
{
    std::lock_guard lock(m_lock);
    if (!service || group.isNull())
        return;
    addPrintServiceToGroup(service, group);
    registerPrintService(service);
}

// A service without a storage identifier gets no group entry, though addPrintService() still
// registers it. Adding the same group twice leaves one entry.
void KRFavoritesServiceBrowser::addPrintServiceToGroup(const PrintServicePtr &service, const QString &group)
{
    const QString id = service ? service->storageIdentifier() : QString();
    if (id.isNull())
        return;
    QStringList groups = printServicesGroups().value(id).toStringList();
    if (!groups.contains(group))
        groups.append(group);
    printServicesGroups().insert(id, groups);
    synchronizeGroups();
}

void KRFavoritesServiceBrowser::registerPrintService(const PrintServicePtr &service)
{
    if (isArchivable(service.get())) {
        auto &stored = registeredPrintServices();
        auto equal = registeredPrintServiceWithPrintService(service);
        // An equal service held as another instance is replaced in place, so the newer object is
        // saved and the order stays. If it is the same instance the list needs no change, but it
        // is still saved below.
        if (!equal)
            stored.append(service);
        else if (equal != service)
            stored.replace(stored.indexOf(equal), service);
        synchronize();
        update();
        return;
    }
    // Services that cannot be archived come this way. The test compares pointers, so adding a
    // listed instance again does not restart its resolving.
    const auto listed = services();
    if (std::any_of(listed.cbegin(), listed.cend(), [&](const auto &s) { return s == service; }))
        return;
    GBManualPrintServiceBrowser::removeService(service);
    addUnresolvedService(service);
    resolveServices({ service });
}

void KRFavoritesServiceBrowser::removePrintService(const PrintServicePtr &service, const QString &group)
{
    std::lock_guard lock(m_lock);
    if (!service)
        return;
    // The service stays stored while another group holds it. With ["Default", "CurrentPrinter"],
    // removing "Default" leaves ["CurrentPrinter"] and nothing more happens; removing
    // "CurrentPrinter" next leaves an empty list and the service is unregistered. So is one with
    // no groups recorded.
    const auto remaining = removePrintServiceFromGroup(service, group);
    if (!remaining || remaining->isEmpty())
        unregisterPrintService(service);
}

std::optional<QStringList> KRFavoritesServiceBrowser::removePrintServiceFromGroup(
    const PrintServicePtr &service, const QString &group)
{
    const QString id = service ? service->storageIdentifier() : QString();
    if (id.isNull())
        return std::nullopt;
    std::optional<QStringList> remaining;
    // A null group deletes the whole entry and leaves the result at nullopt, which the caller
    // treats like an empty list.
    if (!group.isNull()) {
        if (printServicesGroups().contains(id)) {
            QStringList groups = printServicesGroups().value(id).toStringList();
            groups.removeAll(group);
            printServicesGroups().insert(id, groups);
            remaining = groups;
        }
    } else {
        printServicesGroups().remove(id);
    }
    synchronizeGroups();
    return remaining;
}

void KRFavoritesServiceBrowser::unregisterPrintService(const PrintServicePtr &service)
{
    if (isArchivable(service.get())) {
        if (auto stored = registeredPrintServiceWithPrintService(service)) {
            registeredPrintServices().removeAll(stored);
            // Saved first, so that update() no longer finds the service stored, delists it and
            // deletes its group entry.
            synchronize();
            update();
        }
    }
    if (const QString id = service->storageIdentifier(); !id.isNull())
        printServicesGroups().remove(id);
}

void KRFavoritesServiceBrowser::removePrintServicesWithIdentifier(const QString &identifier)
{
    std::lock_guard lock(m_lock);
    // Uses the overload for the "Default" group, so a service that "CurrentPrinter" also holds
    // stays.
    for (const auto &service : servicesWithIdentifier(identifier))
        removePrintService(service);
}

void KRFavoritesServiceBrowser::removePrintServicesWithType(const QString &type)
{
    std::lock_guard lock(m_lock);
    if (type.isNull())
        return;
    for (const auto &service : listedPrintServices()) {
        // The null group drops all of the service's groups, so it goes whichever group held it.
        if (service->printServiceType() == type)
            removePrintService(service, QString());
    }
}

void KRFavoritesServiceBrowser::removePrintServicesWithGroup(const QString &group)
{
    std::lock_guard lock(m_lock);
    if (group.isNull())
        return;
    // Loops over a copy, because removePrintService() changes the map and may reset it through
    // update(), which would invalidate the iterators. Identifiers whose service is not listed are
    // skipped.
    const QVariantMap groups = printServicesGroups();
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (!it.value().toStringList().contains(group))
            continue;
        if (auto service = serviceWithStorageIdentifier(it.key()))
            removePrintService(service, group);
    }
}

void KRFavoritesServiceBrowser::resolvePrintServicesWithType(const QString &type)
{
    update();
    QList<std::shared_ptr<MPService>> matching;
    for (const auto &service : listedPrintServices()) {
        if (service->printServiceType() == type)
            matching.append(service);
    }
    resolveServices(matching);
}

// Delisting the stored services makes update() add them again as objects newly decoded from the
// user defaults. Those that are printing stay listed, so the object in use is not replaced under a
// running job. Services that are not stored stay too, since update() could not bring them back.
void KRFavoritesServiceBrowser::refreshServices()
{
    for (const auto &service : listedPrintServices()) {
        if (printServiceIsRegistered(service) && !isPrinting(service))
            GBManualPrintServiceBrowser::removeService(service);
    }
    update();
    resolveAllServices();
}

void KRFavoritesServiceBrowser::onResolveService(const std::shared_ptr<MPService> &service)
{
    GBManualPrintServiceBrowser::onResolveService(service);
    if (!printServiceIsRegistered(std::dynamic_pointer_cast<GBPrintService>(service)))
        updateService(service);
}

void KRFavoritesServiceBrowser::onFailResolveService(
    const std::shared_ptr<MPService> &service, const platform::ErrorPtr &error)
{
    notifyDelegateDidFailToResolveService(service, error);
    moveToUnresolved(service);
    // The delegate has been told by now, so the list is checked again and a service that has gone
    // in the meantime is not updated.
    if (services().contains(service))
        updateService(service);
}

void KRFavoritesServiceBrowser::serviceDidResolveAttributes(MPService *service)
{
    GBManualPrintServiceBrowser::serviceDidResolveAttributes(service);
    // Attributes are saved just during an extended resolve, so ordinary resolving does not write
    // to the user defaults here.
    if (isPerformingExtendedResolve())
        synchronize();
}
