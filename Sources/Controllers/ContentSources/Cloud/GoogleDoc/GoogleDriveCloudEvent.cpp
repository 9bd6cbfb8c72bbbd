#include "GoogleDriveCloudEvent.h"

#include "KRGoogleDocsMetadata.h"

namespace GoogleDriveCloudEvent {

KRCloudEventPtr initWithDriveChange(const QJsonObject &change)
{
    const QJsonValue file = change.value(QStringLiteral("file"));
    const QString fileID = change.value(QStringLiteral("fileId")).toString();
    const bool deleted = change.value(QStringLiteral("deleted")).toBool();
    // A removed file comes without its record: the change's file ID names it, so the removal
    // never reads as one of the root.
    if (!file.isObject()) {
        if (!deleted || fileID.isEmpty())
            return nullptr;
        return std::make_shared<KRCloudEvent>(
            KRGoogleDocsMetadata::metadataWithDriveFile(QJsonObject { { QStringLiteral("id"), fileID } }, std::nullopt),
            KRCloudEvent::KRCloudEventTypeDeleted);
    }
    const QJsonObject record = file.toObject();
    if (!record.value(QStringLiteral("id")).isString())
        return nullptr;
    const bool trashed = record.value(QStringLiteral("explicitlyTrashed")).toBool();
    return std::make_shared<KRCloudEvent>(KRGoogleDocsMetadata::metadataWithDriveFile(record, std::nullopt),
        deleted || trashed ? KRCloudEvent::KRCloudEventTypeDeleted : KRCloudEvent::KRCloudEventTypeChanged);
}

} // namespace GoogleDriveCloudEvent
