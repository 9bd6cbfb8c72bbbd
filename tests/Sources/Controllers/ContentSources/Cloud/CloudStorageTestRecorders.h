#pragma once

#include "Sources/Controllers/ContentSources/Cloud/ScriptedCloudStorage.h"

#include <QtCore/QStringList>

namespace cloudtest {

// Records what an item tells its listeners: "done <id>", "fail <id> <code>", "update <id>".
class ItemEventsRecorder : public MPStorageItemDelegate
{
public:
    void storageItemDidFinishPreparingForPresentation(MPCloudStorageItem *item) override
    {
        lines << QStringLiteral("done ") + item->ID();
    }
    void storageItemDidFailPreparingForPresentationWithError(MPCloudStorageItem *item, const platform::ErrorPtr &error) override
    {
        lines << QStringLiteral("fail %1 %2").arg(item->ID()).arg(error ? error->code() : 0);
        lastError = error;
    }
    void storageItemDidUpdate(MPCloudStorageItem *item) override { lines << QStringLiteral("update ") + item->ID(); }

    QStringList lines;
    platform::ErrorPtr lastError;
};

// Records what a storage tells its listeners: "downloaded <id>", "failed <id> <code>".
class StorageEventsRecorder : public MPCloudStorageDelegate
{
public:
    void cloudStorageDidDownloadItem(MPCloudStorage *, const MPCloudStorageItemPtr &item) override
    {
        lines << QStringLiteral("downloaded ") + item->ID();
    }
    void cloudStorageDidFailDownloadItem(MPCloudStorage *, const MPCloudStorageItemPtr &item, const platform::ErrorPtr &error) override
    {
        lines << QStringLiteral("failed %1 %2").arg(item->ID()).arg(error ? error->code() : 0);
        errors << error;
    }

    QStringList lines;
    QList<platform::ErrorPtr> errors;
};

// IDs of the items, in order.
inline QStringList idsOf(const QList<MPCloudStorageItemPtr> &items)
{
    QStringList ids;
    for (const MPCloudStorageItemPtr &item : items)
        ids << item->ID();
    return ids;
}

// A root listed with the given children.
inline void listRoot(scriptedcloud::FakeCloudStorage &storage, const QList<KRCloudStorageItemMetadataPtr> &children)
{
    storage.listings.insert(QStringLiteral("root"),
        scriptedcloud::FakeCloudMetadata::folder(QStringLiteral("root"), QString()).get()->withChildren(children));
    storage.rootItem()->downloadItem();
    storage.completeAll();
}

} // namespace cloudtest
