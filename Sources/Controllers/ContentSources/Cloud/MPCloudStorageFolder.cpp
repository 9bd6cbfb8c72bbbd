/*
 * Keeps a folder's list of children and merges listings into it. Items may be made ahead by
 * prepareChildren; updateWithMetadata then updates the children it can, adopts new ones and drops
 * the rest, and completeFolder reports the end of the download. A child's parent link and its
 * delegate entry are set together in adopt and must be undone together wherever a child leaves,
 * because both are raw pointers to this folder. A change to the list, or to a child's name, has to
 * be followed by a reset of the visible children.
 */
#include "MPCloudStorageFolder.h"

#include "MPCloudStorage.h"
#include "MPStorageThumbnailManager.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <vector>

MPCloudStorageFolder::~MPCloudStorageFolder()
{
    // Children are shared and may outlive the folder, so both of their raw pointers to it are
    // withdrawn here.
    for (const MPCloudStorageItemPtr &child : std::as_const(m_children)) {
        child->removeDelegate(this);
        // A child that has moved to another folder keeps its new parent.
        if (child->parent() == this)
            child->setParent(nullptr);
    }
}

const QList<MPCloudStorageItemPtr> &MPCloudStorageFolder::visibleChildren()
{
    // The optional tells "not worked out yet" from "worked out and empty", so a folder with only
    // hidden children is not scanned at each call.
    if (!m_visibleChildren) {
        QList<MPCloudStorageItemPtr> visible;
        for (const MPCloudStorageItemPtr &child : std::as_const(m_children)) {
            if (child->isVisible())
                visible.append(child);
        }
        m_visibleChildren = visible;
    }
    return *m_visibleChildren;
}

void MPCloudStorageFolder::sortItems()
{
    // Each child's kind and name are read once, not at every comparison.
    struct SortKey
    {
        bool folder;
        QString name;
        MPCloudStorageItemPtr item;
    };
    std::vector<SortKey> keys;
    keys.reserve(m_children.size());
    for (const MPCloudStorageItemPtr &child : std::as_const(m_children))
        keys.push_back({ child->container() != nullptr, child->name(), child });
    // Folders a and z with files b and c come out as a, z, b, c. The stable sort leaves children
    // of equal kind and name in their former order.
    std::stable_sort(keys.begin(), keys.end(), [](const SortKey &a, const SortKey &b) {
        if (a.folder != b.folder)
            return a.folder;
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    // The keys hold their own pointers, so overwriting a slot of the list cannot destroy an item
    // still waiting to be placed.
    for (size_t i = 0; i < keys.size(); ++i)
        m_children[qsizetype(i)] = std::move(keys[i].item);
}

void MPCloudStorageFolder::childrenDidChange()
{
    // Called after the list or a child's metadata changes, since a new name can alter both the
    // order and the visibility.
    sortItems();
    m_visibleChildren.reset();
}

MPCloudStorageItemPtr MPCloudStorageFolder::childWithName(const QString &name) const
{
    // Items without a URL can have an empty name, and an empty search must not find them.
    if (name.isEmpty())
        return nullptr;
    for (const MPCloudStorageItemPtr &child : m_children) {
        if (child->name() == name)
            return child;
    }
    return nullptr;
}

MPCloudStorageItemPtr MPCloudStorageFolder::childWithPath(const QString &path)
{
    // Empty parts are skipped, so "/a//b/" is walked as a, then b, and a path of slashes alone
    // gives this folder.
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (components.isEmpty())
        return shared_from_this();
    MPCloudStorageFolder *folder = this;
    // Each component but the last has to be a folder; a missing child or a file on the way ends
    // the walk with null. The last may be of either kind.
    for (qsizetype i = 0; i + 1 < components.size(); ++i) {
        const MPCloudStorageItemPtr step = folder->childWithName(components.at(i));
        folder = step ? step->container() : nullptr;
        if (!folder)
            return nullptr;
    }
    return folder->childWithName(components.last());
}

MPCloudStorageItemPtr MPCloudStorageFolder::childWithAbsolutePath(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    // The search starts from the topmost folder, so any folder of the tree gives the same answer.
    MPCloudStorageFolder *root = this;
    while (root->parent())
        root = root->parent();
    QString rootPath = root->URL().path();
    if (!path.startsWith(rootPath))
        return nullptr;
    // With root "/dav" and path "/dav/a/b" the prefix becomes "/dav/", and "a/b" is left to walk.
    // A root with an empty path gets no slash for a relative path such as "a/b", which would
    // otherwise lose its first letter.
    if (!rootPath.endsWith(QLatin1Char('/')) && path.startsWith(QLatin1Char('/')))
        rootPath += QLatin1Char('/');
    // "/dav" is shorter than the prefix "/dav/" and so means the root itself.
    if (path.size() <= rootPath.size())
        return root->shared_from_this();
    return root->childWithPath(path.mid(rootPath.size()));
}

MPCloudStorageItemPtr MPCloudStorageFolder::childWithID(const QString &ID, bool recursiveSearch) const
{
    // An item without metadata has a null ID; a null search must not match it.
    if (ID.isNull())
        return nullptr;
    for (const MPCloudStorageItemPtr &child : m_children) {
        if (child->ID() == ID)
            return child;
    }
    if (!recursiveSearch)
        return nullptr;
    // Deeper levels are searched only after this whole level, so a direct child wins over a nested
    // item with the same ID.
    for (const MPCloudStorageItemPtr &child : m_children) {
        if (MPCloudStorageFolder *folder = child->container()) {
            if (MPCloudStorageItemPtr found = folder->childWithID(ID, true))
                return found;
        }
    }
    return nullptr;
}

// Neither checks for duplicates nor sorts or announces; callers do that, so a merge can adopt many
// items and sort once.
void MPCloudStorageFolder::adopt(const MPCloudStorageItemPtr &child)
{
    child->setParent(this);
    child->addDelegate(this);
    m_children.append(child);
}

void MPCloudStorageFolder::release(const MPCloudStorageItemPtr &child)
{
    if (child->parent() == this)
        child->setParent(nullptr);
    child->removeDelegate(this);
    m_children.removeAll(child);
}

void MPCloudStorageFolder::addChild(const MPCloudStorageItemPtr &child)
{
    // A child whose ID is null passes this check, as a null ID finds nothing.
    if (!child || childWithID(child->ID()))
        return;
    adopt(child);
    childrenDidChange();
    // Listeners are told once the list is sorted and the visible children are reset, so they read
    // the new state.
    notifyDelegateDidUpdate();
    // By now this folder listens to the child and will hear how its download ends.
    if (MPCloudStorageFolder *folder = child->container())
        folder->downloadItem();
}

void MPCloudStorageFolder::addChildWithMetadata(const KRCloudStorageItemMetadataPtr &metadata)
{
    MPCloudStorage *owner = storage();
    if (owner)
        addChild(owner->cloudStorageItemForMetadata(metadata));
}

void MPCloudStorageFolder::removeChildWithID(const QString &ID)
{
    // This copy of the pointer keeps the child alive while release takes it out of the list.
    const MPCloudStorageItemPtr child = childWithID(ID);
    if (!child)
        return;
    release(child);
    childrenDidChange();
    notifyDelegateDidUpdate();
}

void MPCloudStorageFolder::updateChildWithMetadata(const KRCloudStorageItemMetadataPtr &metadata)
{
    const MPCloudStorageItemPtr child = metadata ? childWithID(metadata->itemID()) : nullptr;
    if (!child)
        return;
    child->updateWithMetadata(metadata);
    // The members are the same, but the metadata may have brought a new name.
    childrenDidChange();
    notifyDelegateDidUpdate();
}

qint64 MPCloudStorageFolder::numberOfChildDocuments()
{
    // Counts files at every depth below visible folders, as far as they are listed: two files
    // beside a subfolder holding three give 5, and a subfolder without children adds 0.
    qint64 count = 0;
    for (const MPCloudStorageItemPtr &child : visibleChildren()) {
        if (MPCloudStorageFolder *folder = child->container())
            count += folder->numberOfChildDocuments();
        else
            count += 1;
    }
    return count;
}

QImage MPCloudStorageFolder::thumbnail()
{
    if (!pathToThumbnailSource().isNull())
        return thumbnailFromFile();
    return MPStorageThumbnailManager::defaultManager().thumbnailForGenericFolder();
}

void MPCloudStorageFolder::cleanUp()
{
    // The download is cancelled first, before the children are taken apart.
    MPCloudStorageItem::cleanUp();
    m_preparedChildren.clear();
    m_downloaded = false;
    m_visibleChildren.reset();
    // The list is emptied before the children are cleaned up, so code they call finds an empty
    // folder and cannot change the list being walked.
    const QList<MPCloudStorageItemPtr> children = std::exchange(m_children, {});
    for (const MPCloudStorageItemPtr &child : children) {
        child->cleanUp();
        if (child->parent() == this)
            child->setParent(nullptr);
        child->removeDelegate(this);
    }
}

QList<MPCloudStorageItemPtr> MPCloudStorageFolder::childrenToUpdate()
{
    QList<MPCloudStorageItemPtr> flagged;
    for (const MPCloudStorageItemPtr &child : visibleChildren()) {
        if (child->needsUpdate())
            flagged.append(child);
    }
    return flagged;
}

void MPCloudStorageFolder::prepareChildren(const QList<KRCloudStorageItemMetadataPtr> &childrenMetadata)
{
    MPCloudStorage *owner = storage();
    if (!owner)
        return;
    // Children already held are updated in place by the merge, so no item is made for them: with a
    // and b held, a page of b and c prepares only c.
    QSet<QString> held;
    held.reserve(m_children.size());
    for (const MPCloudStorageItemPtr &child : std::as_const(m_children))
        held.insert(child->ID());
    for (const KRCloudStorageItemMetadataPtr &childMetadata : childrenMetadata) {
        // The key is the address of the metadata object, so the same object handed in twice is
        // turned into an item once.
        if (!childMetadata || m_preparedChildren.contains(childMetadata.get()))
            continue;
        if (held.contains(childMetadata->itemID()))
            continue;
        if (MPCloudStorageItemPtr item = owner->cloudStorageItemForMetadata(childMetadata))
            m_preparedChildren.insert(childMetadata.get(), { childMetadata, item });
    }
}

bool MPCloudStorageFolder::updateWithMetadata(const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error)
{
    // Items made ahead serve this merge only.
    const auto prepared = std::exchange(m_preparedChildren, {});
    // On refusal the children stay as they were, yet the prepared items are already gone.
    if (!MPCloudStorageItem::updateWithMetadata(metadata, error))
        return false;
    const auto childrenMetadata = metadata->childrenMetadata();
    // Metadata without a listing leaves the children alone, while an empty listing removes them
    // all.
    if (!childrenMetadata)
        return true;

    // Each ID is read once: the children by ID (the first of an ID, as childWithID finds it), the
    // kept ones and the IDs added so far in hash sets, so a listing merges in linear time.
    QHash<QString, MPCloudStorageItemPtr> childrenByID;
    childrenByID.reserve(m_children.size());
    for (const MPCloudStorageItemPtr &child : std::as_const(m_children)) {
        const QString childID = child->ID();
        if (!childrenByID.contains(childID))
            childrenByID.insert(childID, child);
    }
    // Raw pointers are enough here, as m_children keeps the items alive until the set has been
    // used. With children a, b, c and a listing of b, c, d, this set ends with b and c, a is
    // dropped and d is added.
    QSet<const MPCloudStorageItem *> kept;
    QList<MPCloudStorageItemPtr> added;
    QSet<QString> addedIDs;
    added.reserve(childrenMetadata->size());
    addedIDs.reserve(childrenMetadata->size());
    MPCloudStorage *owner = storage();
    for (const KRCloudStorageItemMetadataPtr &childMetadata : *childrenMetadata) {
        if (!childMetadata)
            continue;
        const QString childID = childMetadata->itemID();
        const MPCloudStorageItemPtr existing = childID.isNull() ? nullptr : childrenByID.value(childID);
        // A child that refuses its metadata is not marked as kept, so it is dropped below and a
        // new item takes its place.
        if (existing && existing->updateWithMetadata(childMetadata)) {
            kept.insert(existing.get());
            continue;
        }
        // An address that was not prepared yields an empty entry, and the item is then made on the
        // spot.
        MPCloudStorageItemPtr item = prepared.value(childMetadata.get()).item;
        if (!item && owner)
            item = owner->cloudStorageItemForMetadata(childMetadata);
        if (!item)
            continue;
        // A listing naming one ID twice keeps the first.
        const QString itemID = item->ID();
        if (addedIDs.contains(itemID))
            continue;
        addedIDs.insert(itemID);
        added.append(item);
    }
    if (kept.size() < m_children.size()) {
        // The copy keeps the walk valid if a child's cleanUp reaches back into this folder.
        const QList<MPCloudStorageItemPtr> listed = m_children;
        for (const MPCloudStorageItemPtr &child : listed) {
            if (kept.contains(child.get()))
                continue;
            child->cleanUp();
            if (child->parent() == this)
                child->setParent(nullptr);
            child->removeDelegate(this);
        }
        m_children.removeIf([&](const MPCloudStorageItemPtr &child) { return !kept.contains(child.get()); });
    }
    m_children.reserve(m_children.size() + added.size());
    for (const MPCloudStorageItemPtr &item : std::as_const(added))
        adopt(item);
    // One sort serves the whole merge. No direct announcement is made, since the base update has
    // already scheduled one.
    childrenDidChange();
    return true;
}

void MPCloudStorageFolder::completeFolder()
{
    // The flag must be cleared before listeners are told: a parent folder waiting for this one
    // counts its flagged children at that moment and would otherwise go on waiting.
    setNeedsUpdate(false);
    m_downloaded = true;
    completeDownload();
}

void MPCloudStorageFolder::cloudStorageDidDownloadItem(MPCloudStorage *, const MPCloudStorageItemPtr &)
{
    // A first listing completes at once. A later one with flagged children is held open while the
    // visible subfolders, flagged or not, are refreshed;
    // storageItemDidFinishPreparingForPresentation then completes it.
    if (m_downloaded && !childrenToUpdate().isEmpty()) {
        for (const MPCloudStorageItemPtr &child : visibleChildren()) {
            if (MPCloudStorageFolder *folder = child->container())
                folder->prepareForPresentation();
        }
        return;
    }
    completeFolder();
}

void MPCloudStorageFolder::storageItemDidFinishPreparingForPresentation(MPCloudStorageItem *)
{
    // With two flagged subfolders, the end of the first leaves one flagged and the folder waits;
    // the end of the second completes it.
    if (childrenToUpdate().isEmpty())
        completeFolder();
}

void MPCloudStorageFolder::storageItemDidFailPreparingForPresentationWithError(
    MPCloudStorageItem *child, const platform::ErrorPtr &error)
{
    // Only a child the folder is waiting for can fail it; the failure of an unflagged or hidden
    // child is passed over.
    for (const MPCloudStorageItemPtr &flagged : childrenToUpdate()) {
        if (flagged.get() == child) {
            failDownload(error);
            return;
        }
    }
}
