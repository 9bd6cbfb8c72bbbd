#pragma once

#include "KRCloudEvent.h"
#include "MPCloudStorageFolder.h"

// Applies change events to the part of a storage's tree being refreshed, and keeps those that
// concern other listed folders until a later refresh covers them. Main thread only.
class KRCloudEventsManager
{
public:
    explicit KRCloudEventsManager(const MPCloudStorageFolderPtr &rootItem) : m_rootItem(rootItem) { }

    // Applies the kept events and then the new ones, in order, to the folders waiting for the
    // change load (the one nearest the root is the scope).
    void processCloudEvents(const QList<KRCloudEventPtr> &events, const QList<MPCloudStorageFolderPtr> &items);
    void cleanUp() { m_unprocessedEvents.clear(); }

    MPCloudStorageItemPtr itemWithID(const QString &ID) const;
    bool doesItemContainAsDescendant(const MPCloudStorageItemPtr &scope, const MPCloudStorageItemPtr &item) const;
    qint64 depthLevelOfItem(const MPCloudStorageItemPtr &item) const;
    MPCloudStorageFolderPtr farthestDescendantOfItems(const QList<MPCloudStorageFolderPtr> &items) const;
    // Applies one event within the scope; answers the event to keep, or null.
    KRCloudEventPtr processCloudEvent(const KRCloudEventPtr &event, const MPCloudStorageFolderPtr &scope);

    const MPCloudStorageFolderPtr &rootItem() const { return m_rootItem; }
    const QList<KRCloudEventPtr> &unprocessedEvents() const { return m_unprocessedEvents; }

private:
    MPCloudStorageFolderPtr m_rootItem;
    QList<KRCloudEventPtr> m_unprocessedEvents;
};
