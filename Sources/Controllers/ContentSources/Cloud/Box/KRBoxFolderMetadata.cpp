/*
 * Turns the listing pages of a Box folder into child metadata, in page order, and keeps both
 * beside the folder's own item. childrenOfCollection reads one page; a caller can use it page by
 * page and hand over the result, or leave the reading to the constructor that takes only
 * collections. Subfolders become folder metadata without collections, so the reading goes one
 * level deep.
 */
#include "KRBoxFolderMetadata.h"

KRBoxFolderMetadata::KRBoxFolderMetadata(BoxItemPtr folder, std::optional<QList<QJsonObject>> collections)
    : m_folder(std::move(folder))
    , m_collections(std::move(collections))
{
    // Children left unset mean "not read"; an empty list of collections sets an empty list, which
    // means "read, and nothing there".
    if (!m_collections)
        return;
    QList<KRCloudStorageItemMetadataPtr> children;
    for (const QJsonObject &collection : std::as_const(*m_collections))
        children.append(childrenOfCollection(collection));
    m_childrenMetadata = children;
}

KRBoxFolderMetadata::KRBoxFolderMetadata(
    BoxItemPtr folder, QList<QJsonObject> collections, QList<KRCloudStorageItemMetadataPtr> children)
    : m_folder(std::move(folder))
    , m_collections(std::move(collections))
    , m_childrenMetadata(std::move(children))
{ }

QList<KRCloudStorageItemMetadataPtr> KRBoxFolderMetadata::childrenOfCollection(const QJsonObject &collection)
{
    QList<KRCloudStorageItemMetadataPtr> children;
    const QJsonArray entries = collection.value(QStringLiteral("entries")).toArray();
    children.reserve(entries.size());
    for (const QJsonValue &entry : entries) {
        if (!entry.isObject())
            continue;
        auto item = std::make_shared<BoxItem>(entry.toObject());
        // An entry without an identifier cannot be told apart from its siblings.
        if (item->itemID().isEmpty())
            continue;
        if (item->type() == QLatin1String("folder"))
            children.append(std::make_shared<KRBoxFolderMetadata>(item, std::nullopt));
        else
            children.append(item);
    }
    return children;
}
