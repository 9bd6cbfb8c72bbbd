/*
 * Reads the account's changes from the note store and leaves a list of events and the position for
 * the next run. An empty position only records where the account stands now, without events. On an
 * error the members stay untouched, so a caller can repeat the run from the old position.
 */
#include "KREvernoteSyncOperation.h"

#include "KRCloudEventEvernoteCloudEvent.h"

KREvernoteSyncOperation::KREvernoteSyncOperation(platform::notes::NoteStoreSession &session, QString streamPosition)
    : MPEvernoteOperation(session)
    , m_streamPosition(std::move(streamPosition))
{ }

platform::ErrorPtr KREvernoteSyncOperation::operationBody()
{
    platform::ErrorPtr error;
    if (m_streamPosition.isEmpty()) {
        const platform::notes::SyncState state = noteStore()->getSyncState(authenticationToken(), &error);
        if (!error)
            m_nextStreamPosition = QString::number(state.updateCount);
        return error;
    }
    qint32 after = m_streamPosition.toInt();
    QList<KRCloudEventPtr> events;
    // From position 100, a chunk up to 150 with an update count of 180 leads to another request
    // after 150; a chunk up to 180 then ends the loop.
    while (!isCancelled()) {
        const platform::notes::SyncChunk chunk
            = noteStore()->getSyncChunk(authenticationToken(), after, MaximumChunkEntries, false, &error);
        if (error)
            return error;
        auto add = [&](const KRCloudEventPtr &event) {
            if (event)
                events.append(event);
        };
        for (const platform::notes::Notebook &notebook : chunk.notebooks)
            add(EvernoteCloudEvent::eventWithNotebook(notebook));
        for (const QString &guid : chunk.expungedNotebooks)
            add(EvernoteCloudEvent::eventWithExpungedItemID(guid));
        for (const platform::notes::Note &note : chunk.notes)
            add(EvernoteCloudEvent::eventWithNote(note));
        for (const QString &guid : chunk.expungedNotes)
            add(EvernoteCloudEvent::eventWithExpungedItemID(guid));
        // With nothing new the service leaves the highest number unset: that is the end, not a
        // start over from 0. A number that does not move forward ends the run too.
        if (!chunk.chunkHighUSN || *chunk.chunkHighUSN <= after)
            break;
        after = *chunk.chunkHighUSN;
        if (after >= chunk.updateCount)
            break;
    }
    // A cancelled run also gets here: the position is that of the last chunk read, so it matches
    // the events collected.
    m_nextStreamPosition = QString::number(after);
    m_events = events;
    return nullptr;
}
