/*
 * Keeps the album changes of one enumeration under their keys and answers with empty values for a
 * key that has no entry.
 */
#include "KRAssetsLibraryUpdate.h"

void KRAssetsLibraryUpdate::setGroupsUpdate(
    const QList<KRAssetsGroupPtr> &groups, const platform::IndexSet &indexes, const QString &key)
{
    if (groups.isEmpty() || groups.size() != indexes.count()) {
        m_entries.remove(key);
        return;
    }
    m_entries.insert(key, GroupsUpdate { groups, indexes });
}

// The result points into the map, so a later setGroupsUpdate() on this object can leave it
// dangling; null means no entry.
const KRAssetsLibraryUpdate::GroupsUpdate *KRAssetsLibraryUpdate::groupsUpdate(const QString &key) const
{
    const auto entry = m_entries.constFind(key);
    return entry == m_entries.cend() ? nullptr : &*entry;
}

QList<KRAssetsGroupPtr> KRAssetsLibraryUpdate::groups(const QString &key) const
{
    const GroupsUpdate *entry = groupsUpdate(key);
    return entry ? entry->groups : QList<KRAssetsGroupPtr>();
}

platform::IndexSet KRAssetsLibraryUpdate::indexes(const QString &key) const
{
    const GroupsUpdate *entry = groupsUpdate(key);
    return entry ? entry->indexes : platform::IndexSet();
}
