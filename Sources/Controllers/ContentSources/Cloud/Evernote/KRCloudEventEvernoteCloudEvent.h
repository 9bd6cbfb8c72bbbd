#pragma once

#include "Sources/Controllers/ContentSources/Cloud/KRCloudEvent.h"
#include "platform/NoteStoreTypes.h"

// Change events of the notes service's sync chunks.
namespace EvernoteCloudEvent {

// A new or changed notebook.
KRCloudEventPtr eventWithNotebook(const platform::notes::Notebook &notebook);
// A changed note; a note in the trash is a removal.
KRCloudEventPtr eventWithNote(const platform::notes::Note &note);
// A notebook or note gone for good: a removal carrying only the identifier.
KRCloudEventPtr eventWithExpungedItemID(const QString &itemID);

} // namespace EvernoteCloudEvent
