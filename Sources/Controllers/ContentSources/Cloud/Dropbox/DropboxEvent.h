#pragma once

#include "DropboxMetadata.h"

#include "Sources/Controllers/ContentSources/Cloud/KRCloudEvent.h"

// Delta entries as KRCloudEvent objects.
namespace DropboxEvent {

// A record gives a change (the tree tells whether it is new, updated or moved); no record gives
// the removal of the lower-case path; an entry without a path gives nothing.
KRCloudEventPtr initWithDeltaEntry(const DropboxDeltaEntry &entry);

} // namespace DropboxEvent
