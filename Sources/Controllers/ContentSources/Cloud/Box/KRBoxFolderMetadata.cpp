#include "KRBoxFolderMetadata.h"

KRBoxFolderMetadata::KRBoxFolderMetadata(BoxItemPtr folder, std::optional<QList<QJsonObject>> collections)
    : m_folder(std::move(folder))
    , m_collections(std::move(collections))
{
    if (!m_collections)
        return;
    QList<KRCloudStorageItemMetadataPtr> children;
    for (const QJsonObject &collection : std::as_const(*m_collections)) {
        const QJsonArray entries = collection.value(QStringLiteral("entries")).toArray();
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
    }
    m_childrenMetadata = children;
}
