/*
 * Turns one delta entry into an event, a record taking precedence over the bare path.
 */
#include "DropboxEvent.h"

namespace DropboxEvent {

KRCloudEventPtr initWithDeltaEntry(const DropboxDeltaEntry &entry)
{
    if (entry.metadata)
        return std::make_shared<KRCloudEvent>(entry.metadata, KRCloudEvent::KRCloudEventTypeChanged);
    if (entry.lowercasePath.isEmpty())
        return nullptr;
    // With no metadata to identify the item, the event carries the path, in the same lower case as
    // DropboxMetadata's item ids.
    return std::make_shared<KRCloudEvent>(
        nullptr, KRCloudEvent::KRCloudEventTypeDeleted, entry.lowercasePath.toLower());
}

} // namespace DropboxEvent
