/*
 * Applies change events from a cloud backend to the item tree under the root. One pass chooses a
 * single folder as its scope, replays the events left from earlier passes and then takes the new
 * ones. An event for a downloaded folder outside the scope is kept for a later pass, while one
 * whose folder is unknown or not downloaded is generally dropped.
 */
#include "KRCloudEventsManager.h"

#include <algorithm>

MPCloudStorageItemPtr KRCloudEventsManager::itemWithID(const QString &ID) const
{
    if (!m_rootItem || ID.isNull())
        return nullptr;
    if (m_rootItem->ID() == ID)
        return m_rootItem;
    return m_rootItem->childWithID(ID, true);
}

// An item counts as lying within itself. A null scope contains nothing, so a pass without folders
// changes nothing in the tree.
bool KRCloudEventsManager::doesItemContainAsDescendant(
    const MPCloudStorageItemPtr &scope, const MPCloudStorageItemPtr &item) const
{
    if (!item || !scope)
        return false;
    if (scope->ID() == item->ID())
        return true;
    MPCloudStorageFolder *folder = scope->container();
    return folder && folder->childWithID(item->ID(), true) != nullptr;
}

// The root has depth 0 and its direct children 1; a null item also gives 0.
qint64 KRCloudEventsManager::depthLevelOfItem(const MPCloudStorageItemPtr &item) const
{
    qint64 depth = 0;
    for (MPCloudStorageFolder *parent = item ? item->parent() : nullptr; parent; parent = parent->parent())
        ++depth;
    return depth;
}

// Returns the folder with the fewest ancestors. The sort is stable, so the earlier one wins a tie:
// depths 3, 1, 1 give the second folder.
MPCloudStorageFolderPtr KRCloudEventsManager::farthestDescendantOfItems(const QList<MPCloudStorageFolderPtr> &items) const
{
    if (items.isEmpty())
        return nullptr;
    QList<MPCloudStorageFolderPtr> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(), [this](const MPCloudStorageFolderPtr &a, const MPCloudStorageFolderPtr &b) {
        return depthLevelOfItem(a) < depthLevelOfItem(b);
    });
    return sorted.first();
}

KRCloudEventPtr KRCloudEventsManager::processCloudEvent(const KRCloudEventPtr &event, const MPCloudStorageFolderPtr &scope)
{
    if (!event)
        return nullptr;
    const KRCloudStorageItemMetadataPtr &metadata = event->itemMetadata();
    const QString parentID = metadata ? metadata->parentID() : QString();
    const QString ID = event->itemID();

    quint32 type = event->eventType();
    // The tree settles what a general change means. An unknown ID is a creation, and the same
    // parent or no parent ID is an update. An item now under A whose metadata names B is a move.
    if (type == KRCloudEvent::KRCloudEventTypeChanged) {
        const MPCloudStorageItemPtr existing = itemWithID(ID);
        if (!existing)
            type = KRCloudEvent::KRCloudEventTypeCreated;
        else if (existing->parent() && existing->parent()->ID() == parentID)
            type = KRCloudEvent::KRCloudEventTypeUpdated;
        else
            type = parentID.isNull() ? KRCloudEvent::KRCloudEventTypeUpdated : KRCloudEvent::KRCloudEventTypeMoved;
    }

    // The folder the event changes.
    MPCloudStorageItemPtr targetItem = itemWithID(parentID);
    // An event without metadata, as a deletion may be, names no parent, so the folder that holds
    // the item now is used.
    if (!targetItem) {
        const MPCloudStorageItemPtr existing = itemWithID(ID);
        if (existing && existing->parent())
            targetItem = existing->parent()->shared_from_this();
    }
    const MPCloudStorageFolderPtr target
        = targetItem && targetItem->container() ? std::static_pointer_cast<MPCloudStorageFolder>(targetItem) : nullptr;

    const bool inReach = target && doesItemContainAsDescendant(scope, target) && target->isDownloaded();
    // Non-null just for a downloaded folder outside the scope; returning it asks the caller to
    // keep the event.
    const KRCloudEventPtr pending = (target && !inReach && target->isDownloaded()) ? event : nullptr;

    switch (type) {
    case KRCloudEvent::KRCloudEventTypeCreated:
        if (inReach)
            target->addChildWithMetadata(metadata);
        return pending;
    case KRCloudEvent::KRCloudEventTypeUpdated:
        if (inReach)
            target->updateChildWithMetadata(metadata);
        return pending;
    case KRCloudEvent::KRCloudEventTypeDeleted:
        if (inReach)
            target->removeChildWithID(ID);
        return pending;
    // The two ends of a move may lie on different sides of the scope. If just the old folder is
    // inside, the item is removed now and the event kept; a later pass no longer finds the item
    // and simply adds it to the new folder.
    case KRCloudEvent::KRCloudEventTypeMoved: {
        const MPCloudStorageItemPtr moved = itemWithID(ID);
        bool removed = !moved;
        if (moved && moved->parent()) {
            const MPCloudStorageItemPtr oldParent = moved->parent()->shared_from_this();
            if (doesItemContainAsDescendant(scope, oldParent)) {
                moved->parent()->removeChildWithID(ID);
                removed = true;
            }
        }
        bool taken = false;
        if (inReach) {
            target->addChildWithMetadata(metadata);
            taken = target->childWithID(ID) != nullptr;
        }
        // The opposite case: the new folder has taken the item but the old copy is out of scope. A
        // deletion built from the old copy's metadata is kept in place of the move, so the item is
        // not added twice.
        if (!removed && (!target || taken))
            return std::make_shared<KRCloudEvent>(moved->metadata(), KRCloudEvent::KRCloudEventTypeDeleted);
        return pending;
    }
    default:
        return pending;
    }
}

void KRCloudEventsManager::processCloudEvents(const QList<KRCloudEventPtr> &events, const QList<MPCloudStorageFolderPtr> &items)
{
    const MPCloudStorageFolderPtr scope = farthestDescendantOfItems(items);
    QList<KRCloudEventPtr> kept;
    // The stored list is emptied before the replay, and older events go first, so a creation kept
    // earlier is applied before a later deletion of the same item.
    for (const KRCloudEventPtr &event : std::exchange(m_unprocessedEvents, {})) {
        if (KRCloudEventPtr answer = processCloudEvent(event, scope))
            kept.append(answer);
    }
    for (const KRCloudEventPtr &event : events) {
        if (KRCloudEventPtr answer = processCloudEvent(event, scope))
            kept.append(answer);
    }
    // Replayed events that are still out of reach stay ahead of the new ones, which preserves
    // their order for the next pass.
    m_unprocessedEvents.append(kept);
}
