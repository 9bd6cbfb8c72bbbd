#pragma once

#include "BoxAPIClient.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudEvent.h"

// The request of the Box event stream.
class KRBoxEventsResourceManager
{
public:
    using SuccessBlock = std::function<void(const QList<KRCloudEventPtr> &events, const QString &nextStreamPosition,
        bool finished)>;
    using FailureBlock = std::function<void(const BoxAPIRequestPtr &request, const platform::ErrorPtr &error)>;

    explicit KRBoxEventsResourceManager(BoxAPIClient &client)
        : m_client(client)
    { }

    // "events" with "stream_position" (the position, or "now" for none), "stream_type" "changes"
    // and "limit" "10000". A page without entries is the last one.
    BoxAPIRequestPtr eventsWithStreamPosition(const QString &streamPosition, SuccessBlock success, FailureBlock failure);

private:
    BoxAPIClient &m_client;
};

// Box event records as KRCloudEvent objects.
namespace BoxCloudEvent {

// The event of one record, or nothing for a kind that is not followed.
KRCloudEventPtr initWithItemBoxModel(const QJsonObject &record);
// "event_type" to the event type.
const QHash<QString, quint32> &boxEventsMatch();

} // namespace BoxCloudEvent
