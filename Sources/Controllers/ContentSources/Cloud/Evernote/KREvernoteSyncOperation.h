#pragma once

#include "MPEvernoteOperation.h"

#include "Sources/Controllers/ContentSources/Cloud/KRCloudEvent.h"

// Follows the account's update numbers. Without a position it only reads the update count; with
// one it reads every chunk after it and turns them into change events, in chunk order.
class KREvernoteSyncOperation : public MPEvernoteOperation
{
public:
    static constexpr qint32 MaximumChunkEntries = 1000;

    KREvernoteSyncOperation(platform::notes::NoteStoreSession &session, QString streamPosition);

    const QString &streamPosition() const { return m_streamPosition; }
    const QString &nextStreamPosition() const { return m_nextStreamPosition; }
    const QList<KRCloudEventPtr> &events() const { return m_events; }

protected:
    platform::ErrorPtr operationBody() override;

private:
    const QString m_streamPosition;
    QString m_nextStreamPosition;
    QList<KRCloudEventPtr> m_events;
};
