#pragma once

#include "KRAssetsGroup.h"

#include "platform/IndexSet.h"

#include <QtCore/QMap>

// The change record of one library enumeration: albums added (positions in the new list),
// removed and updated (positions in the old list). An entry exists only when its album list is
// not empty and has as many albums as positions.
class KRAssetsLibraryUpdate
{
public:
    static inline const QString AddedGroupsUpdateKey = QStringLiteral("KRAssetsLibraryAddedGroupsUpdateKey");
    static inline const QString RemovedGroupsUpdateKey = QStringLiteral("KRAssetsLibraryRemovedGroupsUpdateKey");
    static inline const QString UpdatedGroupsUpdateKey = QStringLiteral("KRAssetsLibraryUpdatedGroupsUpdateKey");

    struct GroupsUpdate
    {
        QList<KRAssetsGroupPtr> groups;
        platform::IndexSet indexes;
    };

    // Writes one entry under the rule above; a refused entry removes the key.
    void setGroupsUpdate(const QList<KRAssetsGroupPtr> &groups, const platform::IndexSet &indexes, const QString &key);
    void setAddedGroups(const QList<KRAssetsGroupPtr> &groups, const platform::IndexSet &indexes)
    {
        setGroupsUpdate(groups, indexes, AddedGroupsUpdateKey);
    }
    void setUpdatedGroups(const QList<KRAssetsGroupPtr> &groups, const platform::IndexSet &indexes)
    {
        setGroupsUpdate(groups, indexes, UpdatedGroupsUpdateKey);
    }
    void setRemovedGroups(const QList<KRAssetsGroupPtr> &groups, const platform::IndexSet &indexes)
    {
        setGroupsUpdate(groups, indexes, RemovedGroupsUpdateKey);
    }

    const GroupsUpdate *groupsUpdate(const QString &key) const;
    bool contains(const QString &key) const { return m_entries.contains(key); }

    QList<KRAssetsGroupPtr> addedGroups() const { return groups(AddedGroupsUpdateKey); }
    QList<KRAssetsGroupPtr> removedGroups() const { return groups(RemovedGroupsUpdateKey); }
    QList<KRAssetsGroupPtr> updatedGroups() const { return groups(UpdatedGroupsUpdateKey); }
    platform::IndexSet addedGroupsIndexes() const { return indexes(AddedGroupsUpdateKey); }
    platform::IndexSet removedGroupsIndexes() const { return indexes(RemovedGroupsUpdateKey); }
    platform::IndexSet updatedGroupsIndexes() const { return indexes(UpdatedGroupsUpdateKey); }
    bool hasAddedGroups() const { return !addedGroupsIndexes().isEmpty(); }
    bool hasRemovedGroups() const { return !removedGroupsIndexes().isEmpty(); }
    bool hasUpdatedGroups() const { return !updatedGroupsIndexes().isEmpty(); }

private:
    QList<KRAssetsGroupPtr> groups(const QString &key) const;
    platform::IndexSet indexes(const QString &key) const;

    QMap<QString, GroupsUpdate> m_entries;
};
