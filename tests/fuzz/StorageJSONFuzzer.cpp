// Cloud storage answers come from the storage services. The input is a JSON answer: every
// object in it is read as each service's item record (Box, Dropbox, Google Drive, OneDrive) and
// change record (Box events, Dropbox delta entries, Drive changes) as the storage model reads
// them, folders with their children (a Box folder with the object as a page of its listing); the whole answer is also read as the REST client reads an error body. A
// malformed record must give no item, never a crash or a hang.
#include "FuzzSupport.h"

#include "Box/BoxItem.h"
#include "Box/KRBoxEventsResourceManager.h"
#include "Box/KRBoxFolderMetadata.h"
#include "Dropbox/DropboxAccountInfo.h"
#include "Dropbox/DropboxEvent.h"
#include "Dropbox/DropboxMetadata.h"
#include "GoogleDoc/GoogleDriveCloudEvent.h"
#include "GoogleDoc/KRGoogleDocsMetadata.h"
#include "SkyDrive/KRSkyDriveMetadata.h"

#include "platform/RestClient.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace {

void storageFuzzMetadata(const KRCloudStorageItemMetadataPtr &item, int depth)
{
    if (!item)
        return;
    (void)item->isDirectory();
    (void)item->itemID();
    (void)item->parentID();
    (void)item->lastModificationTime();
    if (depth >= 4)
        return;
    if (const auto children = item->childrenMetadata()) {
        for (const auto &child : *children)
            storageFuzzMetadata(child, depth + 1);
    }
}

void storageFuzzEvent(const KRCloudEventPtr &event)
{
    if (!event)
        return;
    (void)event->itemID();
    (void)event->eventType();
    storageFuzzMetadata(event->itemMetadata(), 0);
}

void storageFuzzRecord(const QJsonObject &record)
{
    const auto box = std::make_shared<BoxItem>(record);
    (void)box->size();
    (void)box->name();
    storageFuzzMetadata(box, 0);
    storageFuzzEvent(BoxCloudEvent::initWithItemBoxModel(record));
    if (record.contains(QStringLiteral("entries"))) {
        const auto folder = std::make_shared<KRBoxFolderMetadata>(box, QList<QJsonObject> { record, record });
        (void)folder->hasChildren();
        (void)folder->collections();
        storageFuzzMetadata(folder, 0);
    }

    const auto dropbox = DropboxMetadata::fromJson(record);
    if (dropbox) {
        (void)dropbox->filename();
        (void)dropbox->totalBytes();
        (void)dropbox->URL();
    }
    storageFuzzMetadata(dropbox, 0);
    storageFuzzEvent(DropboxEvent::initWithDeltaEntry({ record.value(QStringLiteral("path")).toString().toLower(), dropbox }));
    if (const auto account = DropboxAccountInfo::fromDictionary(record.toVariantMap()))
        (void)account->dictionaryRepresentation();

    const QJsonValue list = record.value(QStringLiteral("items"));
    storageFuzzMetadata(KRGoogleDocsMetadata::metadataWithDriveFile(record,
                            list.isArray() ? std::optional<QJsonObject>(record) : std::nullopt),
        0);
    storageFuzzEvent(GoogleDriveCloudEvent::initWithDriveChange(record));

    const auto oneDrive = KRSkyDriveMetadata::metadataWithRawObject(record);
    if (oneDrive) {
        (void)oneDrive->name();
        (void)oneDrive->hasChildren();
    }
    storageFuzzMetadata(oneDrive, 0);
}

// Every object of the answer, to a bounded depth: services nest records in lists and entries.
void storageFuzzWalk(const QJsonValue &value, int depth, int *budget)
{
    if (depth > 6 || --*budget < 0)
        return;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        storageFuzzRecord(object);
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            storageFuzzWalk(it.value(), depth + 1, budget);
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        // A Dropbox delta entry: [lower-case path, record or null].
        if (array.size() == 2 && array.at(0).isString()) {
            storageFuzzEvent(DropboxEvent::initWithDeltaEntry(
                { array.at(0).toString(), DropboxMetadata::fromJson(array.at(1).toObject()) }));
        }
        for (const QJsonValue &item : array)
            storageFuzzWalk(item, depth + 1, budget);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = orviofuzz::bytes(data, size);
    const QJsonDocument document = QJsonDocument::fromJson(body);
    int budget = 256;
    if (document.isObject())
        storageFuzzWalk(document.object(), 0, &budget);
    else if (document.isArray())
        storageFuzzWalk(document.array(), 0, &budget);
    for (int status : { 200, 400, 401, 409, 500 })
        (void)platform::RestClient::errorForResponse(status, body, 0, QString());
    return 0;
}
