/*
 * Asks Box for one page of the change stream and turns its records into KRCloudEvent objects. Each
 * object in the answer goes through initWithItemBoxModel, which looks its kind up in the
 * boxEventsMatch table and wraps the record's source as file or folder metadata; records it cannot
 * use drop out. The success block gets the events and the position to ask from next, so the loop
 * over pages is the caller's.
 */
#include "KRBoxEventsResourceManager.h"

#include "KRBoxFolderMetadata.h"

#include <QtCore/QJsonArray>

namespace BoxCloudEvent {

const QHash<QString, quint32> &boxEventsMatch()
{
    static const QHash<QString, quint32> table {
        { QStringLiteral("ITEM_UPLOAD"), KRCloudEvent::KRCloudEventTypeCreated },
        { QStringLiteral("ITEM_CREATE"), KRCloudEvent::KRCloudEventTypeCreated },
        { QStringLiteral("ITEM_UNDELETE_VIA_TRASH"), KRCloudEvent::KRCloudEventTypeCreated },
        { QStringLiteral("ITEM_COPY"), KRCloudEvent::KRCloudEventTypeCreated },
        { QStringLiteral("ITEM_RENAME"), KRCloudEvent::KRCloudEventTypeUpdated },
        { QStringLiteral("ITEM_TRASH"), KRCloudEvent::KRCloudEventTypeDeleted },
        { QStringLiteral("ITEM_MOVE"), KRCloudEvent::KRCloudEventTypeMoved },
    };
    return table;
}

KRCloudEventPtr initWithItemBoxModel(const QJsonObject &record)
{
    const auto kind = boxEventsMatch().constFind(record.value(QStringLiteral("event_type")).toString());
    const QJsonValue source = record.value(QStringLiteral("source"));
    // A missing "event_type" is looked up as an empty string and ends here like an unlisted kind.
    // The page goes on without the record.
    if (kind == boxEventsMatch().constEnd() || !source.isObject())
        return nullptr;
    auto item = std::make_shared<BoxItem>(source.toObject());
    if (item->itemID().isEmpty())
        return nullptr;
    KRCloudStorageItemMetadataPtr metadata = item;
    // Without collections the folder's children stay unset instead of empty, so a rename does not
    // look like an emptied folder.
    if (item->type() == QLatin1String("folder"))
        metadata = std::make_shared<KRBoxFolderMetadata>(item, std::nullopt);
    return std::make_shared<KRCloudEvent>(metadata, *kind);
}

} // namespace BoxCloudEvent

BoxAPIRequestPtr KRBoxEventsResourceManager::eventsWithStreamPosition(
    const QString &streamPosition, SuccessBlock success, FailureBlock failure)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("stream_position"), streamPosition.isEmpty() ? QStringLiteral("now") : streamPosition);
    query.addQueryItem(QStringLiteral("stream_type"), QStringLiteral("changes"));
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("10000"));
    // The request exists only once get returns, yet the failure block must pass it on, so both
    // share a slot filled after the call.
    auto holder = std::make_shared<BoxAPIRequestPtr>();
    *holder = m_client.get(
        QStringLiteral("events"), query,
        [success](const platform::RestResponse &response) {
            const QJsonObject page = response.json.object();
            const QJsonArray entries = page.value(QStringLiteral("entries")).toArray();
            QList<KRCloudEventPtr> events;
            for (const QJsonValue &entry : entries) {
                if (KRCloudEventPtr event = entry.isObject() ? BoxCloudEvent::initWithItemBoxModel(entry.toObject()) : nullptr)
                    events.append(event);
            }
            // QVariant also reads a position sent as a JSON number, for which QJsonValue::toString
            // would give an empty string.
            const QString next = page.value(QStringLiteral("next_stream_position")).toVariant().toString();
            // The raw entries tell the end, not the events: a page with 3 records of unlisted
            // kinds gives no events, but finished is false.
            if (success)
                success(events, next, entries.isEmpty());
        },
        // The request's own end lets go of this block, and so of the holder.
        [failure, holder](const platform::ErrorPtr &error) {
            if (failure)
                failure(*holder, error);
        });
    return *holder;
}
