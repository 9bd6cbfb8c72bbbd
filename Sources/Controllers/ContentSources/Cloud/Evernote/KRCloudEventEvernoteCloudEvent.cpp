/*
 * Turns notebooks, notes and expunged identifiers into change events. The first two wrap their
 * record in storage metadata; an expunged item has none left, so its event carries the identifier
 * instead.
 */
#include "KRCloudEventEvernoteCloudEvent.h"

#include "EvernoteMetadata.h"
#include "KREvernoteNotebookMetadata.h"

namespace EvernoteCloudEvent {

KRCloudEventPtr eventWithNotebook(const platform::notes::Notebook &notebook)
{
    return std::make_shared<KRCloudEvent>(
        std::make_shared<KREvernoteNotebookMetadata>(notebook), KRCloudEvent::KRCloudEventTypeChanged);
}

KRCloudEventPtr eventWithNote(const platform::notes::Note &note)
{
    return std::make_shared<KRCloudEvent>(std::make_shared<EvernoteNoteMetadata>(note),
        note.isDeleted() ? KRCloudEvent::KRCloudEventTypeDeleted : KRCloudEvent::KRCloudEventTypeChanged);
}

KRCloudEventPtr eventWithExpungedItemID(const QString &itemID)
{
    // The identifier is all that names the item here, so an empty one gives no event and callers
    // must expect null.
    if (itemID.isEmpty())
        return nullptr;
    return std::make_shared<KRCloudEvent>(nullptr, KRCloudEvent::KRCloudEventTypeDeleted, itemID);
}

} // namespace EvernoteCloudEvent
