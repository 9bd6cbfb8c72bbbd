#pragma once

#include "MPCloudStorageItem.h"

#include <QtCore/QHash>

// A folder of a storage: owns its children, sorted folders first and then by name, and listens
// to each of them.
class MPCloudStorageFolder : public MPCloudStorageItem, public MPStorageItemDelegate
{
public:
    using MPCloudStorageItem::MPCloudStorageItem;
    ~MPCloudStorageFolder() override;

    MPCloudStorageFolder *container() override { return this; }

    const QList<MPCloudStorageItemPtr> &children() const { return m_children; }
    // The children whose name does not start with a full stop; kept until the children change.
    const QList<MPCloudStorageItemPtr> &visibleChildren();
    void sortItems();

    MPCloudStorageItemPtr childWithName(const QString &name) const;
    MPCloudStorageItemPtr childWithPath(const QString &path);
    MPCloudStorageItemPtr childWithAbsolutePath(const QString &path);
    MPCloudStorageItemPtr childWithID(const QString &ID) const { return childWithID(ID, false); }
    MPCloudStorageItemPtr childWithID(const QString &ID, bool recursiveSearch) const;

    // Single changes, announced at once. A new child folder starts its own listing.
    void addChild(const MPCloudStorageItemPtr &child);
    void addChildWithMetadata(const KRCloudStorageItemMetadataPtr &metadata);
    void removeChildWithID(const QString &ID);
    void updateChildWithMetadata(const KRCloudStorageItemMetadataPtr &metadata);

    void refreshChildren() { prepareForPresentation(); }
    // What a folder row shows beside its name; a backend may know it better than its children do.
    virtual qint64 numberOfChildDocuments();
    QImage thumbnail() override;
    void cleanUp() override;
    // Visible children flagged for a refresh.
    QList<MPCloudStorageItemPtr> childrenToUpdate();

    // Makes ahead the items of children a listing will bring, for those of the metadata given that
    // the folder does not hold yet: a listing that comes a page at a time is turned into items a
    // page at a time, and the merge at its end takes them (for those very metadata objects) instead
    // of making thousands at once. The next merge drops those it did not take.
    void prepareChildren(const QList<KRCloudStorageItemMetadataPtr> &childrenMetadata);
    // Merges a listing: children it names stay or come, the others go.
    bool updateWithMetadata(const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error = nullptr) override;

    bool isDownloaded() const override { return m_downloaded; }
    void setDownloaded(bool downloaded) override { m_downloaded = downloaded; }

    void cloudStorageDidDownloadItem(MPCloudStorage *storage, const MPCloudStorageItemPtr &item) override;

    void storageItemDidFinishPreparingForPresentation(MPCloudStorageItem *child) override;
    void storageItemDidFailPreparingForPresentationWithError(MPCloudStorageItem *child, const platform::ErrorPtr &error) override;
    void storageItemDidUpdate(MPCloudStorageItem *) override { }

private:
    void adopt(const MPCloudStorageItemPtr &child);
    void release(const MPCloudStorageItemPtr &child);
    void childrenDidChange();
    void completeFolder();

    QList<MPCloudStorageItemPtr> m_children;
    // Each with its metadata, held so that no other can take its address meanwhile.
    struct PreparedChild
    {
        KRCloudStorageItemMetadataPtr metadata;
        MPCloudStorageItemPtr item;
    };
    QHash<const KRCloudStorageItemMetadata *, PreparedChild> m_preparedChildren;
    std::optional<QList<MPCloudStorageItemPtr>> m_visibleChildren;
    bool m_downloaded = false;
};
