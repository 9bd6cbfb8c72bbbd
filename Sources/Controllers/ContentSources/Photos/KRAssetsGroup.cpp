/*
 * Reads an album's photos in short turns on the scheduler and keeps them as a map by identifier
 * and an ordered list. enumerate() opens a run, continueEnumeration() works through it and
 * reschedules itself, and finishEnumeration() publishes the result. Until then the partial result
 * lives in m_running, and the earlier map and list stay in use. Delegates are told at each stage
 * and may call back into the album, so the state is arranged for that before they are called.
 */
#include "KRAssetsGroup.h"

#include <QtCore/QCollator>
#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <chrono>

// What an enumeration gathers over its turns until it ends.
struct KRAssetsGroup::Enumeration
{
    QList<platform::PhotoAssetPtr> photos;
    qsizetype next = 0;
    KROrderedDictionary<QString, KRAssetPtr> found;
    // The photos not seen again, by identifier.
    QHash<QString, KRAssetPtr> leftOver;
    // Read along with the photos, for the sort at the end.
    QHash<const KRAsset *, QDateTime> dates;
};

KRAssetsGroup::KRAssetsGroup(const platform::PhotoGroupPtr &group)
    : m_assetsGroup(group)
    , m_persistentID(group ? group->persistentID() : QString())
{ }

KRAssetsGroup::~KRAssetsGroup()
{
    // The scheduled turn captures this, so it must not run after the album is gone.
    platform::Scheduler::current().cancel(m_nextTurn);
}

void KRAssetsGroup::setValid(bool valid)
{
    if (m_valid == valid)
        return;
    m_valid = valid;
    m_delegatesHolder.makeDelegatesPerform(
        valid ? &KRAssetsGroupDelegate::assetsGroupDidBecomeValid : &KRAssetsGroupDelegate::assetsGroupDidBecomeInvalid,
        this);
}

void KRAssetsGroup::setAssetsOrdering(unsigned ordering)
{
    if (m_assetsOrdering == ordering)
        return;
    m_assetsOrdering = ordering;
    emit assetsOrderingChanged();
    reorderAssetsIfNeeded();
}

QString KRAssetsGroup::name() const
{
    return m_assetsGroup ? m_assetsGroup->name() : QString();
}

unsigned KRAssetsGroup::type() const
{
    return m_assetsGroup ? m_assetsGroup->type() : 0;
}

qint64 KRAssetsGroup::numberOfAssets() const
{
    return m_assetsGroup ? m_assetsGroup->numberOfAssets() : 0;
}

QImage KRAssetsGroup::thumbnail() const
{
    return m_assetsGroup ? m_assetsGroup->posterImage() : QImage();
}

bool KRAssetsGroup::canBeUpdatedWithALAssetsGroup(const platform::PhotoGroupPtr &group) const
{
    // m_persistentID outlives invalidate(), so an album that was dropped can be taken up again by
    // a matching group.
    return group && group->persistentID() == m_persistentID;
}

bool KRAssetsGroup::updateWithALAssetsGroup(const platform::PhotoGroupPtr &group)
{
    if (!canBeUpdatedWithALAssetsGroup(group))
        return false;
    m_assetsGroup = group;
    setValid(true);
    m_enumerationRequired = true;
    // The photos being read are the album's as it was: it is read again once they are in.
    if (m_enumerating)
        m_changedWhileEnumerating = true;
    // Either the new read starts at once, or the delegates are told that one is needed and decide
    // when to call enumerate().
    if (m_enumeratesAutomatically)
        enumerate();
    else
        m_delegatesHolder.makeDelegatesPerform(&KRAssetsGroupDelegate::assetsGroupRequiresEnumeration, this);
    return true;
}

void KRAssetsGroup::enumerate()
{
    if (!m_valid) {
        m_delegatesHolder.makeDelegatesPerform(&KRAssetsGroupDelegate::assetsGroupDidFailWithError, this,
            std::make_shared<platform::Error>(UnknownErrorDomain, 0));
        return;
    }
    // A run in progress is not restarted, and an album already read is not read again until an
    // update asks for it.
    if (m_enumerating || !m_enumerationRequired)
        return;
    m_running = std::make_unique<Enumeration>();
    const quint64 started = ++m_runsStarted;
    // Starts as everything known from the last read. Photos met again are taken out, so what
    // remains at the end has left the album.
    if (m_assetsMap)
        m_running->leftOver = m_assetsMap->dictionary();
    m_enumerating = true;
    m_changedWhileEnumerating = false;
    // If a listener invalidates the album and starts another read here, m_running is set again,
    // but the run number has gone from, say, 1 to 2. Comparing the numbers stops this outer call
    // from working on the newer run.
    m_delegatesHolder.makeDelegatesPerform(&KRAssetsGroupDelegate::assetsGroupDidStartEnumeration, this);
    // A listener may have dropped the album meanwhile, or dropped it and started another read.
    if (!m_running || m_runsStarted != started)
        return;
    // The store's photos are only listed here; each is looked at in the turns that follow.
    if (m_assetsGroup) {
        QList<platform::PhotoAssetPtr> &photos = m_running->photos;
        m_assetsGroup->enumerateAssets([&photos](const platform::PhotoAssetPtr &photo, bool *) {
            if (photo)
                photos.append(photo);
        });
    }
    continueEnumeration();
}

void KRAssetsGroup::continueEnumeration()
{
    // The turn that led here is spent, and 0 stands for no turn pending.
    m_nextTurn = 0;
    if (!m_running)
        return;
    Enumeration &running = *m_running;
    // If PhotosPerTurn were 40, an album of 100 would stop at 40, 80 and 100, or earlier where the
    // time runs out.
    const qsizetype end = std::min(running.photos.size(), running.next + PhotosPerTurn);
    const bool byDate = m_assetsOrdering == OrderingByCreationDate;
    QElapsedTimer turn;
    turn.start();
    for (const qsizetype first = running.next; running.next < end; ++running.next) {
        // The first photo of a turn is exempt from the time check, so each turn moves on by at
        // least one photo however slow the store is.
        if (running.next > first && turn.hasExpired(MillisecondsPerTurn))
            break;
        const platform::PhotoAssetPtr &photo = running.photos.at(running.next);
        const QString ID = KRAsset::identifier(photo);
        if (ID.isEmpty())
            continue;
        KRAssetPtr asset = m_assetsMap ? m_assetsMap->objectForKey(ID) : nullptr;
        if (asset) {
            // The existing object is kept, so pointers held elsewhere go on standing for the same
            // photo.
            asset->updateWithALAsset(photo);
            running.leftOver.remove(ID);
        } else {
            // The identifier is read once: making it takes longer than the rest of the photo.
            asset = std::make_shared<KRAsset>(photo, ID);
        }
        running.found.setObject(asset, ID);
        if (byDate)
            running.dates.insert(asset.get(), photo->date());
    }
    if (running.next < running.photos.size()) {
        // Even a delay of zero goes back through the scheduler, which gives other work a chance
        // between turns.
        m_nextTurn = platform::Scheduler::current().schedule(
            std::chrono::milliseconds(0), this, [this] { continueEnumeration(); });
        return;
    }
    finishEnumeration();
}

void KRAssetsGroup::finishEnumeration()
{
    // Taken out of the member first, so a listener that invalidates the album below cannot destroy
    // the data still in use here.
    const std::unique_ptr<Enumeration> running = std::move(m_running);
    m_assetsMap = running->found;
    m_assets = running->found.allValues();
    // Comes after the new map and list are in place, so a listener to an asset's change already
    // finds the album without it.
    for (const KRAssetPtr &asset : std::as_const(running->leftOver))
        asset->invalidate();
    // m_enumerating is still set here, so a listener that calls enumerate() from this notice does
    // not start a nested run.
    m_delegatesHolder.makeDelegatesPerform(&KRAssetsGroupDelegate::assetsGroupDidUpdate, this);
    // A change that came during the run leaves the album still needing a read; otherwise the need
    // is cleared.
    const bool changed = std::exchange(m_changedWhileEnumerating, false);
    m_enumerationRequired = changed;
    m_enumerating = false;
    reorderAssetsIfNeeded(running->dates);
    // Listeners may invalidate the album here, which is why the state is tested again before
    // another read starts.
    m_delegatesHolder.makeDelegatesPerform(&KRAssetsGroupDelegate::assetsGroupDidFinishEnumeration, this);
    // Listeners were told of the change when it came; an album read automatically reads it now.
    if (changed && m_valid && m_enumerationRequired && m_enumeratesAutomatically)
        enumerate();
}

void KRAssetsGroup::stopRunningEnumeration()
{
    platform::Scheduler::current().cancel(std::exchange(m_nextTurn, 0));
    m_running.reset();
    m_enumerating = false;
    m_changedWhileEnumerating = false;
}

// Reads now if a read is needed. From then on each accepted group update starts one by itself,
// until invalidate() clears the flag.
void KRAssetsGroup::enumerateAutomatically()
{
    enumerate();
    m_enumeratesAutomatically = true;
}

void KRAssetsGroup::invalidate()
{
    // Photos half read are dropped with the rest.
    stopRunningEnumeration();
    // The assets are invalidated while the map still holds them; afterwards nothing here could
    // reach them.
    if (m_assetsMap) {
        for (const KRAssetPtr &asset : m_assetsMap->allValues())
            asset->invalidate();
    }
    m_assets.reset();
    m_assetsMap.reset();
    // The list is already empty at this notice but the store's group is still held, so name() and
    // type() still answer; the notice of invalidity comes after the group is dropped.
    m_delegatesHolder.makeDelegatesPerform(&KRAssetsGroupDelegate::assetsGroupDidUpdate, this);
    m_assetsGroup.reset();
    setValid(false);
    m_enumerationRequired = false;
    m_enumeratesAutomatically = false;
}

int KRAssetsGroup::nameLocalizedCaseInsensitiveCompare(const KRAssetsGroup &other) const
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(name(), other.name());
}

void KRAssetsGroup::reorderAssetsIfNeeded(const QHash<const KRAsset *, QDateTime> &dates)
{
    if (m_assetsOrdering != OrderingByCreationDate || !m_assets || m_assets->isEmpty())
        return;
    // Dates are read once for the sort; equal dates keep the store's order.
    QList<QPair<QDateTime, KRAssetPtr>> dated;
    dated.reserve(m_assets->size());
    for (const KRAssetPtr &asset : std::as_const(*m_assets)) {
        const auto known = dates.constFind(asset.get());
        // Dates gathered during the run are used first, and an asset without one is asked for its
        // own. This also covers an ordering switched on after some photos were read.
        dated.append({ known != dates.constEnd() ? *known : asset->creationDate(), asset });
    }
    // Newest first: A at 10:00, B at 12:00 and C at 10:00 come out as B, A, C.
    std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<KRAssetPtr> sorted;
    sorted.reserve(dated.size());
    for (const auto &entry : std::as_const(dated))
        sorted.append(entry.second);
    m_assets = sorted;
}
