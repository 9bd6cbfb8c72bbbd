#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// Records of the notes service as its note store and user store hand them out. Plain values:
// copy them freely. Fields the service may leave unset are optional; timestamps are
// milliseconds since the epoch, as the service sends them.
namespace platform::notes {

inline QDateTime dateFromTimestamp(std::optional<qint64> milliseconds)
{
    return milliseconds ? QDateTime::fromMSecsSinceEpoch(*milliseconds, Qt::UTC) : QDateTime();
}

struct Notebook
{
    QString guid;
    QString name;
    std::optional<qint32> updateSequenceNum;
    std::optional<qint64> serviceCreated;
    std::optional<qint64> serviceUpdated;
};

struct Data
{
    // The bytes' MD5, raw (16 bytes); notes refer to resources by its hex form.
    QByteArray bodyHash;
    std::optional<qint32> size;
    // Empty unless asked for: listings carry only the hash and size.
    QByteArray body;
};

struct ResourceAttributes
{
    std::optional<QString> fileName;
    std::optional<QString> sourceURL;
    std::optional<bool> attachment;
};

struct Resource
{
    QString guid;
    QString noteGuid;
    Data data;
    QString mime;
    std::optional<qint16> width;
    std::optional<qint16> height;
    std::optional<bool> active;
    std::optional<qint32> updateSequenceNum;
    std::optional<ResourceAttributes> attributes;
};

struct Note
{
    QString guid;
    QString title;
    // The note's markup; listings leave it empty and give only its length.
    QString content;
    std::optional<qint32> contentLength;
    std::optional<qint64> created;
    std::optional<qint64> updated;
    // Set when the note sits in the trash.
    std::optional<qint64> deleted;
    std::optional<bool> active;
    std::optional<qint32> updateSequenceNum;
    QString notebookGuid;
    QList<Resource> resources;

    QDateTime createdDate() const { return dateFromTimestamp(created); }
    QDateTime updatedDate() const { return dateFromTimestamp(updated); }
    bool isDeleted() const { return deleted.has_value(); }
};

struct NoteFilter
{
    std::optional<QString> notebookGuid;
};

struct NoteList
{
    qint32 startIndex = 0;
    qint32 totalNotes = 0;
    QList<Note> notes;
};

struct SyncState
{
    qint64 currentTime = 0;
    qint64 fullSyncBefore = 0;
    qint32 updateCount = 0;
};

struct SyncChunk
{
    qint64 currentTime = 0;
    // Unset when the chunk holds nothing after the number asked for.
    std::optional<qint32> chunkHighUSN;
    qint32 updateCount = 0;
    QList<Note> notes;
    QList<Notebook> notebooks;
    QList<QString> expungedNotes;
    QList<QString> expungedNotebooks;
};

struct User
{
    std::optional<qint32> id;
    QString username;
    QString name;
};

} // namespace platform::notes
