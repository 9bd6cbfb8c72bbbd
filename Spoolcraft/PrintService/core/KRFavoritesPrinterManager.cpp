/*
 * Keeps the favourite printers and the last used printer in memory, writes them to the user
 * defaults as archives, and tells delegates about changes. start loads the stored set, swaps in
 * live printers and begins watching them; stop undoes this. Job and printers manager callbacks
 * feed into addPrinter or an update notice, and changes to the set are written by one postponed
 * synchronization. The optional list carries the state: no value means there is no loaded set, so
 * changes and writes are ignored, while an empty list is a real set without members.
 */
#include "KRFavoritesPrinterManager.h"

#include "KRFavoritesPrintersManagerBrowsingHandler.h"
#include "KRFavoritesServiceBrowser.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/UserDefaults.h"

namespace {

// Both strings are part of the stored format: changing either would leave sets that are already
// saved unreadable.
const QString FavoritesArchiveClassName = QStringLiteral("KRFavoritePrinters");
const QString PrintersKey = QStringLiteral("printers");

// The set of favourites as one archived object.
class PrintersArchive : public platform::Coding
{
public:
    QList<GBPrinter::Ptr> printers;

    QString archiveClassName() const override { return FavoritesArchiveClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override { coder.encodeObjects(printers, PrintersKey); }
    static std::shared_ptr<platform::Coding> decode(platform::KeyedUnarchiver &coder)
    {
        auto archive = std::make_shared<PrintersArchive>();
        archive->printers = coder.decodeObjectsOfClass<GBPrinter>(PrintersKey);
        return archive;
    }
};

// Ties the archive name to PrintersArchive for the unarchiver; storedFavorites relies on this when
// it reads the set back.
const bool registeredKRFavoritesPrinterManager = [] {
    platform::KeyedUnarchiver::registerClass<PrintersArchive>(FavoritesArchiveClassName);
    return true;
}();

platform::UserDefaults &favoritesDefaults()
{
    return platform::UserDefaults::standard();
}

// The favourites stored under the key; none when nothing readable is stored.
std::optional<QList<GBPrinter::Ptr>> storedFavorites()
{
    const QByteArray data = favoritesDefaults().dataForKey(KRFavoritesPrinterManager::FavoritesPrinterKey);
    if (data.isEmpty())
        return std::nullopt;
    auto archive = platform::KeyedUnarchiver::unarchiveObjectOfClass<PrintersArchive>(data);
    if (!archive)
        return std::nullopt;
    QList<GBPrinter::Ptr> printers;
    for (const auto &printer : std::as_const(archive->printers)) {
        // A set: one member per identifier.
        const bool known = std::any_of(
            printers.cbegin(), printers.cend(), [&](const GBPrinter::Ptr &other) { return other->isEqual(*printer); });
        if (printer && !known)
            printers.append(printer);
    }
    return printers;
}

} // namespace

KRFavoritesPrinterManager &KRFavoritesPrinterManager::sharedFavoritesPrinterManager()
{
    // Created on first use and never deleted, so objects that unregister from it in their
    // destructors at exit still find it alive. The migration runs before the default printers
    // manager is asked for.
    static KRFavoritesPrinterManager *manager = [] {
        Q_UNUSED(registeredKRFavoritesPrinterManager);
        migrateCurrentPrinterData();
        return new KRFavoritesPrinterManager(&GBPrintersManager::defaultManager());
    }();
    return *manager;
}

void KRFavoritesPrinterManager::migrateCurrentPrinterData()
{
    if (!favoritesDefaults().objectForKey(CurrentPrinterDataKey).isValid())
        return;
    const auto old
        = platform::KeyedUnarchiver::unarchiveObjectOfClass<GBPrinter>(favoritesDefaults().dataForKey(CurrentPrinterDataKey));
    if (old) {
        // A temporary manager without a printers manager loads the stored favourites only, so no
        // live printers are swapped in and no services change through it.
        KRFavoritesPrinterManager favorites(nullptr);
        favorites.m_mutablePrinters.emplace();
        favorites.setupPrinters();
        if (!favorites.printerEqualToPrinter(old)) {
            KRFavoritesServiceBrowser store;
            store.update();
            store.removePrintServicesWithIdentifier(old->identifier());
        }
        // The temporary manager is no delegate of the favourites it loaded.
        for (const auto &printer : std::as_const(*favorites.m_mutablePrinters))
            printer->removeDelegate(&favorites);
        // Leaves the temporary manager's destructor no printers to go through.
        favorites.m_mutablePrinters.reset();
    }
    // The old key goes even when its data could not be read, so the migration is not tried again
    // at each start.
    favoritesDefaults().removeObjectForKey(CurrentPrinterDataKey);
    favoritesDefaults().synchronize();
}

KRFavoritesPrinterManager::KRFavoritesPrinterManager(GBPrintersManager *printersManager)
    : m_printersManager(printersManager)
{
    Q_UNUSED(registeredKRFavoritesPrinterManager);
}

// Also covers a manager destroyed without stop: the printers, the printers manager and the
// scheduled write all hold its raw pointer and must let go of it first.
KRFavoritesPrinterManager::~KRFavoritesPrinterManager()
{
    cancelPostponedSynchronization();
    if (m_printersManager) {
        m_printersManager->removeDelegate(this);
        if (const auto current = m_printersManager->currentPrinter())
            current->removeDelegate(this);
    }
    if (m_mutablePrinters)
        for (const auto &printer : std::as_const(*m_mutablePrinters))
            printer->removeDelegate(this);
}

void KRFavoritesPrinterManager::start()
{
    if (m_started)
        return;
    migrateCurrentPrinterData();
    if (m_printersManager) {
        m_printersManager->addDelegate(this);
        if (const auto current = m_printersManager->currentPrinter())
            current->addDelegate(this);
    }
    // The set is loaded before the flag is set and the delegates are told, so a delegate that
    // reads printers() on the start notice gets the full list.
    setupPrinters();
    m_started = true;
    notifyDidStart();
}

void KRFavoritesPrinterManager::stop()
{
    if (!m_started)
        return;
    if (m_printersManager)
        m_printersManager->removeDelegate(this);
    // Must come before the reset, because the list is the only record of which favourites are
    // being watched.
    if (m_mutablePrinters)
        for (const auto &printer : std::as_const(*m_mutablePrinters))
            printer->removeDelegate(this);
    m_mutablePrinters.reset();
    // The current printer is watched even when it is no favourite, so the loop above may not have
    // reached it.
    if (m_printersManager)
        if (const auto current = m_printersManager->currentPrinter())
            current->removeDelegate(this);
    cancelPostponedSynchronization();
    m_started = false;
    notifyDidStop();
}

QList<GBPrinter::Ptr> KRFavoritesPrinterManager::printers() const
{
    return m_mutablePrinters.value_or(QList<GBPrinter::Ptr>());
}

bool KRFavoritesPrinterManager::isLastUsedPrinter(const GBPrinter::Ptr &printer)
{
    const GBPrinter::Ptr last = lastUsedPrinter();
    return printer && last && last->isEqual(*printer);
}

GBPrinter::Ptr KRFavoritesPrinterManager::lastUsedPrinter()
{
    // Read from the defaults on first need, without start having been called; while nothing
    // readable is stored, each call tries again.
    if (!m_lastUsedPrinter) {
        const QByteArray data = favoritesDefaults().dataForKey(LastUsedPrinterKey);
        if (!data.isEmpty())
            m_lastUsedPrinter = platform::KeyedUnarchiver::unarchiveObjectOfClass<GBPrinter>(data);
    }
    return m_lastUsedPrinter;
}

qsizetype KRFavoritesPrinterManager::indexOfFavorite(const GBPrinter::Ptr &printer) const
{
    // A null printer and a missing set both give -1, which lets callers pass either without a
    // check of their own.
    if (!printer || !m_mutablePrinters)
        return -1;
    for (qsizetype i = 0; i < m_mutablePrinters->size(); ++i)
        if (m_mutablePrinters->at(i)->isEqual(*printer))
            return i;
    return -1;
}

GBPrinter::Ptr KRFavoritesPrinterManager::printerEqualToPrinter(const GBPrinter::Ptr &printer) const
{
    const qsizetype index = indexOfFavorite(printer);
    // Gives the instance held in the set, which may be a different object from the argument;
    // callers compare the two pointers to tell a stored copy from the live printer.
    return index < 0 ? nullptr : m_mutablePrinters->at(index);
}

void KRFavoritesPrinterManager::setupPrinters()
{
    if (m_mutablePrinters)
        for (const auto &printer : std::as_const(*m_mutablePrinters))
            printer->removeDelegate(this);
    m_mutablePrinters = storedFavorites();
    if (!m_mutablePrinters) {
        // Nothing stored still has to give an empty set, because a missing value would make
        // addPrinter ignore every printer.
        m_mutablePrinters.emplace();
        return;
    }
    if (!m_mutablePrinters->isEmpty() && m_printersManager) {
        // Live printers take their places before delegates are added below, so callbacks come from
        // the live objects. With A and B stored and B also live, the result is A and the live B,
        // in the same order.
        for (const auto &live : m_printersManager->printers()) {
            const qsizetype index = indexOfFavorite(live);
            if (index >= 0)
                (*m_mutablePrinters)[index] = live;
        }
    }
    for (const auto &printer : std::as_const(*m_mutablePrinters))
        printer->addDelegate(this);
}

void KRFavoritesPrinterManager::addPrinter(const GBPrinter::Ptr &printer)
{
    // While stopped there is no set to change.
    if (!printer || !m_mutablePrinters)
        return;
    // Three cases follow: the same object is only reported as updated, an equal but different
    // object replaces the stored one, and an unknown printer is appended.
    const GBPrinter::Ptr favorite = printerEqualToPrinter(printer);
    if (m_printersManager)
        GBPrintersManagerFavoritesAdditions::addServicesFromFavoritePrinter(*m_printersManager, printer);
    if (favorite == printer) {
        notifyDidUpdatePrinter(printer);
    } else {
        if (favorite) {
            favorite->removeDelegate(this);
            // The saved state has to be merged while the old favourite is still at hand.
            printer->mergeWithSavedPrinterState(favorite->savedState());
            m_mutablePrinters->removeAt(indexOfFavorite(favorite));
            // Removal is told before the addition, so delegates do not hold two equal printers at
            // once. Replacing B in A, B, C gives A, C, B, with the new B at the end.
            notifyDidRemovePrinter(favorite);
        }
        printer->addDelegate(this);
        m_mutablePrinters->append(printer);
        notifyDidAddPrinter(printer);
    }
    performPostponedSynchronization();
}

void KRFavoritesPrinterManager::removePrinter(const GBPrinter::Ptr &printer)
{
    const GBPrinter::Ptr favorite = printerEqualToPrinter(printer);
    if (!favorite)
        return;
    if (m_printersManager)
        GBPrintersManagerFavoritesAdditions::removeServicesFromFavoritePrinter(*m_printersManager, printer);
    // The current printer stays watched.
    if (!m_printersManager || m_printersManager->currentPrinter() != favorite)
        favorite->removeDelegate(this);
    m_mutablePrinters->removeAt(indexOfFavorite(favorite));
    // The local pointer keeps the favourite alive for the notice after it has left the set.
    notifyDidRemovePrinter(favorite);
    performPostponedSynchronization();
}

void KRFavoritesPrinterManager::removeAllPrinters()
{
    if (!m_mutablePrinters)
        return;
    // The loop walks a copy because each pass shrinks the real set; each notice therefore goes out
    // when its printer is already gone from printers().
    const QList<GBPrinter::Ptr> all = *m_mutablePrinters;
    for (const auto &printer : all) {
        m_mutablePrinters->removeAll(printer);
        if (m_printersManager)
            GBPrintersManagerFavoritesAdditions::removeServicesFromFavoritePrinter(*m_printersManager, printer);
        printer->removeDelegate(this);
        notifyDidRemovePrinter(printer);
    }
    performPostponedSynchronization();
}

void KRFavoritesPrinterManager::synchronize()
{
    // Without a loaded set there is nothing to write, and going on would replace the stored
    // favourites with an empty list.
    if (!m_mutablePrinters)
        return;
    PrintersArchive archive;
    archive.printers = *m_mutablePrinters;
    const QByteArray data = platform::KeyedArchiver::archivedData(archive);
    // A failed archive leaves the previously stored set in place.
    if (data.isEmpty())
        return;
    favoritesDefaults().setObject(data, FavoritesPrinterKey);
    favoritesDefaults().synchronize();
}

void KRFavoritesPrinterManager::synchronizeLastUsedPrinter()
{
    if (!m_lastUsedPrinter)
        return;
    const QByteArray data = platform::KeyedArchiver::archivedData(*m_lastUsedPrinter);
    if (data.isEmpty())
        return;
    favoritesDefaults().setObject(data, LastUsedPrinterKey);
    favoritesDefaults().synchronize();
}

void KRFavoritesPrinterManager::performPostponedSynchronization()
{
    // Each call replaces the pending one: three changes in a row cancel two timers and leave one
    // write.
    cancelPostponedSynchronization();
    m_postponedSynchronization = platform::Scheduler::current().schedule(std::chrono::milliseconds(0), nullptr, [this] {
        // Cleared first, as the timer has fired and its id must not be cancelled later; 0 stands
        // for nothing pending.
        m_postponedSynchronization = 0;
        synchronize();
    });
}

void KRFavoritesPrinterManager::cancelPostponedSynchronization()
{
    if (m_postponedSynchronization)
        platform::Scheduler::current().cancel(m_postponedSynchronization);
    m_postponedSynchronization = 0;
}

// Turns the raw pointer from a printer callback into an owning one, taking the set's own pointer
// when the printer is a favourite.
GBPrinter::Ptr KRFavoritesPrinterManager::sharedPrinter(GBPrinter *printer) const
{
    if (!printer)
        return nullptr;
    if (m_mutablePrinters)
        for (const auto &favorite : *m_mutablePrinters)
            if (favorite.get() == printer)
                return favorite;
    return printer->shared_from_this();
}

void KRFavoritesPrinterManager::printerJobDidStart(GBPrinter *printer, GBPrintJob *)
{
    addPrinter(sharedPrinter(printer));
}

void KRFavoritesPrinterManager::printerJobDidComplete(GBPrinter *raw, GBPrintJob *job)
{
    const GBPrinter::Ptr printer = sharedPrinter(raw);
    if (!printer)
        return;
    if (job && job->jobError())
        addPrinter(printer);
    // The previous last used printer is looked up before it is overwritten below, so its
    // favourite, if there is one, is refreshed as well.
    if (const auto old = printerEqualToPrinter(lastUsedPrinter())) {
        old->setupAttributesTimestamp();
        notifyDidUpdatePrinter(old);
    }
    m_lastUsedPrinter = printer;
    synchronizeLastUsedPrinter();
    printer->setupAttributesTimestamp();
    notifyDidUpdatePrinter(printer);
}

void KRFavoritesPrinterManager::printersManagerPrinterAvailabilityDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &printer, qint32 code)
{
    if (indexOfFavorite(printer) < 0)
        return;
    // A favourite that goes away stays in the set and is only reported as changed; any other code
    // goes through addPrinter, which puts the live printer in place of the stored copy.
    if (code == GBPrintersManager::AvailabilityRemoved)
        notifyDidUpdatePrinter(printer);
    else
        addPrinter(printer);
}

void KRFavoritesPrinterManager::printersManagerCurrentPrinterDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &printer, const GBPrinter::Ptr &oldPrinter, qint32)
{
    if (printer)
        printer->addDelegate(this);
    // A favourite stays watched when it stops being current.
    if (oldPrinter && oldPrinter != printer && printerEqualToPrinter(oldPrinter) != oldPrinter)
        oldPrinter->removeDelegate(this);
    if (m_printersManager)
        GBPrintersManagerFavoritesAdditions::updateServicesForCurrentPrinter(*m_printersManager);
    // Both the old and the new current printer are reported, since each may be shown differently
    // now; a null printer or one that is no favourite finds no match and is skipped.
    if (const auto favorite = printerEqualToPrinter(oldPrinter))
        notifyDidUpdatePrinter(favorite);
    if (const auto favorite = printerEqualToPrinter(printer))
        notifyDidUpdatePrinter(favorite);
}

void KRFavoritesPrinterManager::printersManagerDidStop(GBPrintersManager *)
{
    // printers() returns a copy, so a delegate may change the set during the loop; the favourites
    // themselves are kept.
    for (const auto &printer : printers())
        notifyDidUpdatePrinter(printer);
}

void KRFavoritesPrinterManager::notifyDidStart()
{
    m_delegatesHolder.makeDelegatesPerform(&KRFavoritesPrinterManagerDelegate::favoritesPrinterManagerDidStart, this);
}

void KRFavoritesPrinterManager::notifyDidStop()
{
    m_delegatesHolder.makeDelegatesPerform(&KRFavoritesPrinterManagerDelegate::favoritesPrinterManagerDidStop, this);
}

void KRFavoritesPrinterManager::notifyDidAddPrinter(const GBPrinter::Ptr &printer)
{
    m_delegatesHolder.makeDelegatesPerform(
        &KRFavoritesPrinterManagerDelegate::favoritesPrinterManagerDidAddPrinter, this, printer);
}

void KRFavoritesPrinterManager::notifyDidRemovePrinter(const GBPrinter::Ptr &printer)
{
    m_delegatesHolder.makeDelegatesPerform(
        &KRFavoritesPrinterManagerDelegate::favoritesPrinterManagerDidRemovePrinter, this, printer);
}

// The printer need not be a favourite: a finished job reports its printer here either way, so a
// delegate has to cope with one it does not know.
void KRFavoritesPrinterManager::notifyDidUpdatePrinter(const GBPrinter::Ptr &printer)
{
    m_delegatesHolder.makeDelegatesPerform(
        &KRFavoritesPrinterManagerDelegate::favoritesPrinterManagerDidUpdatePrinter, this, printer);
}
