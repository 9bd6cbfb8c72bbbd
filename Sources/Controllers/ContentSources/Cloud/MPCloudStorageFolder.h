#pragma once

#include "MPCloudStorageItem.h"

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
    std::optional<QList<MPCloudStorageItemPtr>> m_visibleChildren;
    bool m_downloaded = false;
};
