#pragma once

#include "BoxItem.h"

#include <QtCore/QJsonArray>

// A Box folder with the pages of its listing ("collections"), or known only by itself (a folder
// inside a listing, or an event's source), which leaves a folder's children as they are.
class KRBoxFolderMetadata : public KRCloudStorageItemMetadata
{
public:
    KRBoxFolderMetadata(BoxItemPtr folder, std::optional<QList<QJsonObject>> collections);
    // With the children already read from the collections, in their order.
    KRBoxFolderMetadata(BoxItemPtr folder, QList<QJsonObject> collections, QList<KRCloudStorageItemMetadataPtr> children);

    // The children one page of a listing names, in its order.
    static QList<KRCloudStorageItemMetadataPtr> childrenOfCollection(const QJsonObject &collection);

    const BoxItemPtr &folder() const { return m_folder; }
    const std::optional<QList<QJsonObject>> &collections() const { return m_collections; }
    bool hasChildren() const { return m_hasChildren; }

    bool isDirectory() const override { return true; }
    QString itemID() const override { return m_folder ? m_folder->itemID() : QString(); }
    QString parentID() const override { return m_folder ? m_folder->parentID() : QString(); }
    std::optional<QList<KRCloudStorageItemMetadataPtr>> childrenMetadata() const override
    {
        return m_hasChildren ? m_childrenMetadata : std::nullopt;
    }

private:
    BoxItemPtr m_folder;
    std::optional<QList<QJsonObject>> m_collections;
    std::optional<QList<KRCloudStorageItemMetadataPtr>> m_childrenMetadata;
    bool m_hasChildren = true;
};

using KRBoxFolderMetadataPtr = std::shared_ptr<KRBoxFolderMetadata>;
