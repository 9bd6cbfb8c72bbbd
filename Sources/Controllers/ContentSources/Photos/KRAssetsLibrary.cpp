/*
 * Keeps the list of the photo store's albums and tells delegates how each new read changed it. A
 * read collects albums one by one in groupFound, and enumerationDidFinish then swaps in the new
 * list and reports removed, updated and added albums with their positions. Only one read runs at a
 * time; a change arriving meanwhile is remembered and handled once the read ends. Outside a read,
 * a change either starts a new one or marks the list as out of date, depending on whether
 * automatic reading is on.
 */
#include "KRAssetsLibrary.h"

#include <QtCore/QMetaObject>

#include <algorithm>

// What one read has gathered so far; it exists only while that read runs. `leftOver` starts as the
// whole current list and loses each album found again, so what remains at the end was removed.
// `seen` holds the added and updated albums together, in the store's order.
struct KRAssetsLibrary::Enumeration
{
    QList<KRAssetsGroupPtr> added;
    QList<KRAssetsGroupPtr> updated;
    QList<KRAssetsGroupPtr> seen;
    QList<KRAssetsGroupPtr> leftOver;
};

namespace {

// Compares the objects themselves, not their persistent IDs; this works because groupFound keeps
// the existing object for a known album.
qsizetype assetsLibraryIndexOf(const QList<KRAssetsGroupPtr> &list, const KRAssetsGroupPtr &group)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i) == group)
            return i;
    }
    return -1;
}

// The albums with their positions in the list, in ascending position.
void assetsLibraryWritePositions(KRAssetsLibraryUpdate &update, const QString &key,
    const QList<KRAssetsGroupPtr> &groups, const QList<KRAssetsGroupPtr> &list)
{
    // The n-th album must belong to the n-th index. Example: for albums C, A in the list A, B, C
    // the result is A, C with indexes 0 and 2. An album not in the list is skipped.
    QList<QPair<qsizetype, KRAssetsGroupPtr>> placed;
    for (const KRAssetsGroupPtr &group : groups) {
        const qsizetype index = assetsLibraryIndexOf(list, group);
        if (index >= 0)
            placed.append({ index, group });
    }
    std::sort(placed.begin(), placed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<KRAssetsGroupPtr> ordered;
    platform::IndexSet indexes;
    for (const auto &entry : std::as_const(placed)) {
        ordered.append(entry.second);
        indexes.addIndex(entry.first);
    }
    update.setGroupsUpdate(ordered, indexes, key);
}

} // namespace

KRAssetsLibrary::KRAssetsLibrary(std::shared_ptr<platform::PhotoLibrary> assetsLibrary)
    : m_assetsLibrary(std::move(assetsLibrary))
{
    platform::NotificationCenter::defaultCenter().addObserver(this, platform::PhotoLibrary::ChangedNotification,
        [this](const platform::Notification &notification) { assetsLibraryDidChange(notification); });
}

KRAssetsLibrary::~KRAssetsLibrary()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    *m_alive = false;
}

platform::PhotoLibrary *KRAssetsLibrary::assetsLibrary()
{
    // The store is created on first use if the constructor was given none.
    if (!m_assetsLibrary)
        m_assetsLibrary = platform::PhotoLibrary::create();
    return m_assetsLibrary.get();
}

void KRAssetsLibrary::enumerate()
{
    if (m_enumerating)
        return;
    // Set before the delegates are told, so that one calling enumerate() in reply does not start a
    // second read.
    m_enumerating = true;
    m_delegatesHolder.makeDelegatesPerform(&KRAssetsLibraryDelegate::assetsLibraryDidStartEnumeration, this);
    m_enumeration = std::make_unique<Enumeration>();
    m_enumeration->leftOver = m_mutableGroups;
    // The store may call back after this object is gone; the weak pointer has then expired. The
    // test of m_enumeration drops calls that come after the read has ended.
    const std::weak_ptr<bool> alive = m_alive;
    assetsLibrary()->enumerateGroups(
        GroupTypes,
        [this, alive](const platform::PhotoGroupPtr &group) {
            if (alive.expired() || !m_enumeration)
                return;
            // A null group marks the end of the read.
            if (group)
                groupFound(group);
            else
                enumerationDidFinish();
        },
        [this, alive](const platform::ErrorPtr &error) {
            if (!alive.expired() && m_enumeration)
                enumerationDidFail(error);
        });
}

void KRAssetsLibrary::groupFound(const platform::PhotoGroupPtr &platformGroup)
{
    KRAssetsGroupPtr group;
    bool matched = false;
    for (const KRAssetsGroupPtr &current : std::as_const(m_mutableGroups)) {
        // A known album is refreshed in place, so that whoever holds the object, such as an open
        // grid, keeps a valid one.
        if (current->updateWithALAssetsGroup(platformGroup)) {
            group = current;
            matched = true;
            break;
        }
    }
    if (!group)
        group = std::make_shared<KRAssetsGroup>(platformGroup);
    // An album handed over twice in one read is counted once, by its persistent ID.
    const bool seen = std::any_of(m_enumeration->seen.cbegin(), m_enumeration->seen.cend(),
        [&](const KRAssetsGroupPtr &other) { return other->isEqual(group.get()); });
    // Empty albums are never listed: one that became empty ends among the removed.
    if (seen || group->numberOfAssets() < 1)
        return;
    m_enumeration->seen.append(group);
    m_enumeration->leftOver.removeAll(group);
    (matched ? m_enumeration->updated : m_enumeration->added).append(group);
}

void KRAssetsLibrary::enumerationDidFinish()
{
    // Taken out of the member first, so that a listener can start a new read from the calls below
    // without disturbing this one.
    const std::unique_ptr<Enumeration> done = std::move(m_enumeration);
    m_enumerationRequired = false;
    m_enumerating = false;
    KRAssetsLibraryUpdate update;
    // Removed and updated positions refer to the old list, added ones to the new, so the list must
    // be replaced between them. Example: with A, B before and A, C now, B is removed at 1, A
    // updated at 0, and C added at its new place.
    assetsLibraryWritePositions(update, KRAssetsLibraryUpdate::RemovedGroupsUpdateKey, done->leftOver, m_mutableGroups);
    assetsLibraryWritePositions(update, KRAssetsLibraryUpdate::UpdatedGroupsUpdateKey, done->updated, m_mutableGroups);
    m_mutableGroups = reorderGroups(done->seen);
    assetsLibraryWritePositions(update, KRAssetsLibraryUpdate::AddedGroupsUpdateKey, done->added, m_mutableGroups);
    for (const KRAssetsGroupPtr &group : done->leftOver)
        group->invalidate();
    m_delegatesHolder.makeDelegatesPerform(&KRAssetsLibraryDelegate::assetsLibraryDidUpdate, this, update);
    m_delegatesHolder.makeDelegatesPerform(&KRAssetsLibraryDelegate::assetsLibraryDidFinishEnumeration, this);
    platform::NotificationCenter::defaultCenter().postNotificationName(DidChangeNotification, this);
    // Comes last because it may start another read, whose start must not be announced before this
    // one's end.
    catchUpWithChanges();
}

void KRAssetsLibrary::enumerationDidFail(const platform::ErrorPtr &error)
{
    m_enumeration.reset();
    // Invalidating an album can reach listeners, so the loop runs over a copy that they cannot
    // change.
    const QList<KRAssetsGroupPtr> listed = m_mutableGroups;
    for (const KRAssetsGroupPtr &group : listed)
        group->invalidate();
    m_mutableGroups.clear();
    m_enumerating = false;
    // After a failure, later changes only mark the list as out of date until
    // enumerateAutomatically is called again.
    m_enumeratesAutomatically = false;
    m_delegatesHolder.makeDelegatesPerform(&KRAssetsLibraryDelegate::assetsLibraryDidFailWithError, this, error);
    catchUpWithChanges();
}

void KRAssetsLibrary::catchUpWithChanges()
{
    // A change that came while the store was being read may not be in what was read.
    if (!m_changedWhileEnumerating || m_enumerating)
        return;
    // Cleared before the request, because the read it may start can set it again.
    m_changedWhileEnumerating = false;
    requireEnumeration();
}

void KRAssetsLibrary::enumerateAutomatically()
{
    enumerate();
    m_enumeratesAutomatically = true;
}

qint64 KRAssetsLibrary::numberOfAssets() const
{
    qint64 count = 0;
    for (const KRAssetsGroupPtr &group : m_mutableGroups) {
        // An album whose type is exactly the library type is left out: albums of 10 and 5 beside a
        // library of 12 give 15.
        if (group->type() != platform::PhotoGroupLibrary)
            count += group->numberOfAssets();
    }
    return count;
}

int KRAssetsLibrary::authorizationStatus()
{
    switch (assetsLibrary()->authorizationStatus()) {
    case platform::PhotoAuthorizationStatus::Authorized:
        return 2;
    case platform::PhotoAuthorizationStatus::Denied:
    case platform::PhotoAuthorizationStatus::Restricted:
        return 1;
    default:
        return 0;
    }
}

void KRAssetsLibrary::setEnumerationRequired(bool required)
{
    // Delegates hear only of the step from false to true, so several changes before the next read
    // give one message.
    if (m_enumerationRequired == required)
        return;
    m_enumerationRequired = required;
    if (required)
        m_delegatesHolder.makeDelegatesPerform(&KRAssetsLibraryDelegate::assetsLibraryRequiresEnumeration, this);
}

// Puts saved photos first, then the photo stream, the library and the rest by name. Each special
// album is taken out of `rest`, so one carrying two of the types is still listed once.
QList<KRAssetsGroupPtr> KRAssetsLibrary::reorderGroups(const QList<KRAssetsGroupPtr> &groups)
{
    if (groups.size() < 2)
        return groups;
    QList<KRAssetsGroupPtr> rest = groups;
    const auto takeFirstWithBit = [&rest](unsigned bit) -> KRAssetsGroupPtr {
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (rest.at(i)->type() & bit)
                return rest.takeAt(i);
        }
        return nullptr;
    };
    const KRAssetsGroupPtr savedPhotos = takeFirstWithBit(platform::PhotoGroupSavedPhotos);
    KRAssetsGroupPtr library = takeFirstWithBit(platform::PhotoGroupLibrary);
    const KRAssetsGroupPtr photoStream = takeFirstWithBit(platform::PhotoGroupPhotoStream);
    // Without a library album, the first of the remaining ones takes its place, unsorted: Zoo,
    // Ants, Bees stay in that order. With a single one left the result would be the same.
    if (!library && rest.size() >= 2)
        library = rest.takeFirst();
    std::stable_sort(rest.begin(), rest.end(), [](const KRAssetsGroupPtr &a, const KRAssetsGroupPtr &b) {
        return a->nameLocalizedCaseInsensitiveCompare(*b) < 0;
    });
    QList<KRAssetsGroupPtr> ordered;
    for (const KRAssetsGroupPtr &group : { savedPhotos, photoStream, library }) {
        if (group)
            ordered.append(group);
    }
    return ordered + rest;
}

void KRAssetsLibrary::assetsLibraryDidChange(const platform::Notification &)
{
    // Queued so that the read starts from the event loop and not inside the store's notification.
    // Qt drops the call if this object is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { requireEnumeration(); }, Qt::QueuedConnection);
}

void KRAssetsLibrary::requireEnumeration()
{
    if (m_enumerating) {
        m_changedWhileEnumerating = true;
        return;
    }
    if (m_enumeratesAutomatically)
        enumerate();
    else
        setEnumerationRequired(true);
}
