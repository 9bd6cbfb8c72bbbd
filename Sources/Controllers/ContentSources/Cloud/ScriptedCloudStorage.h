/*
 * Stands in for a real service behind the storage base class. The protected overrides turn each
 * call into a log entry and a Request, which is either answered on the spot or queued; answer()
 * then looks up the scripted data for the request's kind and reports back through the base class's
 * callbacks. Items take their names, types and sizes from FakeCloudMetadata records, so a script
 * describes a tree by filling the listings with such records. Script fields are read when a
 * request is answered, not when it is made, so they can still be changed while it waits.
 */
#pragma once

// A scripted cloud storage backend for screen previews and tests: folder listings, file bodies,
// failures, a change stream and sign-in state, set by its user. Each service call waits as a
// pending request until it is completed (or at once with autoComplete), so the user decides the
// order of answers. Header only.

#include "Sources/Controllers/ContentSources/Cloud/KRCloudEvent.h"
#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorage.h"

#include "foundation/KRAutoremovableFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

namespace scriptedcloud {

// One item as the fake service describes it.
class FakeCloudMetadata : public KRCloudStorageItemMetadata
{
public:
    // The modification time, listing, MIME type, size and thumbnail address are not set here;
    // callers fill them in on the finished record.
    FakeCloudMetadata(const QString &ID, const QString &name, bool directory, const QString &parentID = {})
        : ID(ID)
        , name(name)
        , directory(directory)
        , parent(parentID)
    { }

    static std::shared_ptr<FakeCloudMetadata> folder(const QString &ID, const QString &name, const QString &parentID = {})
    {
        return std::make_shared<FakeCloudMetadata>(ID, name, true, parentID);
    }
    static std::shared_ptr<FakeCloudMetadata> file(const QString &ID, const QString &name, const QString &parentID = {},
        const QString &MIMEType = QStringLiteral("application/pdf"), qint64 size = -1)
    {
        auto made = std::make_shared<FakeCloudMetadata>(ID, name, false, parentID);
        made->MIMEType = MIMEType;
        made->size = size;
        return made;
    }
    // A copy of a folder's record that carries the listing.
    std::shared_ptr<FakeCloudMetadata> withChildren(const QList<KRCloudStorageItemMetadataPtr> &list) const
    {
        // The copy leaves the original without a listing, but both refer to the same child
        // records. An empty list still counts as a listing: it describes a folder with no
        // children, unlike a record that has none set.
        auto made = std::make_shared<FakeCloudMetadata>(*this);
        made->children = list;
        return made;
    }

    bool isDirectory() const override { return directory; }
    QString itemID() const override { return ID; }
    std::optional<QList<KRCloudStorageItemMetadataPtr>> childrenMetadata() const override { return children; }
    QString parentID() const override { return parent; }
    QDateTime lastModificationTime() const override { return modified; }

    QString ID;
    QString name;
    bool directory = false;
    QString parent;
    QDateTime modified;
    std::optional<QList<KRCloudStorageItemMetadataPtr>> children;
    QString MIMEType;
    qint64 size = -1;
    QString thumbnailURL;
};

using FakeCloudMetadataPtr = std::shared_ptr<FakeCloudMetadata>;

// Null when the item has no metadata or metadata of another class, so callers need a fallback. The
// pointer is borrowed: use it at once and do not store it.
inline const FakeCloudMetadata *fakeCloudMetadataOf(const MPCloudStorageItem &item)
{
    return dynamic_cast<const FakeCloudMetadata *>(item.metadata().get());
}

class FakeCloudFolder : public MPCloudStorageFolder
{
public:
    using MPCloudStorageFolder::MPCloudStorageFolder;
    QString name() const override
    {
        const FakeCloudMetadata *record = fakeCloudMetadataOf(*this);
        return record ? record->name : MPCloudStorageFolder::name();
    }
    QString pathToThumbnailSource() const override
    {
        const FakeCloudMetadata *record = fakeCloudMetadataOf(*this);
        return record ? record->thumbnailURL : QString();
    }
};

class FakeCloudFile : public MPCloudStorageFile
{
public:
    using MPCloudStorageFile::MPCloudStorageFile;
    QString name() const override
    {
        const FakeCloudMetadata *record = fakeCloudMetadataOf(*this);
        return record ? record->name : MPCloudStorageFile::name();
    }
    QString pathToThumbnailSource() const override
    {
        const FakeCloudMetadata *record = fakeCloudMetadataOf(*this);
        return record ? record->thumbnailURL : QString();
    }
    // The base class goes first and may refuse the record; the type and size then keep their
    // former values. The record is read back through the item, so this relies on the base class
    // having stored it.
    bool updateWithMetadata(const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error = nullptr) override
    {
        if (!MPCloudStorageFile::updateWithMetadata(metadata, error))
            return false;
        if (const FakeCloudMetadata *record = fakeCloudMetadataOf(*this)) {
            setMIMEType(record->MIMEType);
            setSize(record->size);
        }
        return true;
    }
};

class FakeCloudStorage : public MPCloudStorage
{
public:
    // A service call waiting for its answer.
    struct Request
    {
        enum Kind { Listing, File, StreamPosition, Changes } kind;
        // Null for a StreamPosition request, which concerns the whole storage.
        MPCloudStorageItemPtr item;
        // Filled only for File requests: where the content must be written.
        QString path;
    };

    explicit FakeCloudStorage(const QString &name = QStringLiteral("Fake"))
        : m_name(name)
    { }

    // Script.
    bool configured = true;
    bool reachable = true;
    bool changesStream = false;
    bool backgroundMetadata = false;
    // With this set, the answer and its callbacks run inside the service call, before that call
    // returns.
    bool autoComplete = false;
    // Folder ID to its listing (the folder's record with children).
    QHash<QString, FakeCloudMetadataPtr> listings;
    // File ID to its content.
    QHash<QString, QByteArray> bodies;
    // Item ID to the error its listing or download fails with.
    QHash<QString, platform::ErrorPtr> failures;
    // The answer to the next stream position request: an error, else a new position.
    platform::ErrorPtr streamPositionError;
    // The events of the next change load.
    QList<KRCloudEventPtr> pendingEvents;
    // Fails one change load and is then cleared; the pending events stay for the load after it.
    platform::ErrorPtr changesError;

    // What the service was asked, in order: "list <id>", "file <id>", "position", "changes <id>",
    // "cancel <id>".
    QStringList log;
    // Oldest first; completeNext() takes from the front.
    QList<Request> pending;
    // Counts the requests made, failed ones included, and supplies the number in the position
    // text. If the first request fails, the second is answered with "position-2".
    int streamPositionRequests = 0;

    QString storageName() const override { return m_name; }
    bool supportsDownload() const override { return true; }
    bool isConfigured() const override { return configured; }
    bool isReachable() override { return reachable; }
    bool supportsChangesLoading() const override { return changesStream; }
    bool shouldDownloadMetadataInBackground() const override { return backgroundMetadata; }
    void invalidateConfiguration() override { configured = false; }

    MPCloudStorageFolderPtr rootItem() override
    {
        // Made on first use and kept, so each caller gets the same root. No parent listing
        // describes the root, so its record is supplied here; the ID "root" is also the key its
        // listing needs in the script.
        if (!m_root) {
            m_root = std::make_shared<FakeCloudFolder>(QUrl(QStringLiteral("file:///")), proxy(), true);
            m_root->updateWithMetadata(FakeCloudMetadata::folder(QStringLiteral("root"), QString()));
            m_root->cancelUpdateNotification();
        }
        return m_root;
    }

    MPCloudStorageItemPtr cloudStorageItemForMetadata(const KRCloudStorageItemMetadataPtr &metadata) override
    {
        if (!metadata)
            return nullptr;
        if (metadata->isDirectory())
            return MPCloudStorageItem::itemWithMetadata<FakeCloudFolder>(metadata, proxy());
        return MPCloudStorageItem::itemWithMetadata<FakeCloudFile>(metadata, proxy());
    }

    void cancelItemDownloading(const MPCloudStorageItemPtr &item) override
    {
        // Only the download in progress has a request to withdraw. It leaves the queue before the
        // base class cancels, so a later completeNext() cannot answer for a cancelled item. Other
        // items add nothing to the log.
        if (item && item == currentlyDownloadedItem() && isCurrentlyDownloadedItemInProgress()) {
            pending.removeIf([&](const Request &r) { return r.item == item; });
            log << QStringLiteral("cancel ") + item->ID();
        }
        MPCloudStorage::cancelItemDownloading(item);
    }

    // Answers the oldest waiting call; false when none waits.
    bool completeNext()
    {
        if (pending.isEmpty())
            return false;
        // Taken out as a copy before it is answered, because the callbacks may start new calls
        // that change the queue.
        const Request request = pending.takeFirst();
        answer(request);
        return true;
    }
    // Answers calls until none waits (also those the answers cause).
    int completeAll(int limit = 1000)
    {
        // The limit ends a chain in which each answer causes another call. A result equal to the
        // limit means calls may still be waiting.
        int count = 0;
        while (count < limit && completeNext())
            ++count;
        return count;
    }

    // Items of the tree by ID (the root is "root").
    MPCloudStorageItemPtr item(const QString &ID)
    {
        if (ID == QLatin1String("root"))
            return rootItem();
        return rootItem()->childWithID(ID, true);
    }

protected:
    void downloadMetadataForItem(const MPCloudStorageItemPtr &item) override
    {
        // Logged before the request is made, here and in the other calls, so the log keeps the
        // order of calls even when autoComplete lets an answer trigger further ones.
        log << QStringLiteral("list ") + item->ID();
        request({ Request::Listing, item, {} });
    }
    void downloadFile(const MPCloudStorageFilePtr &file, const QString &path) override
    {
        log << QStringLiteral("file ") + file->ID();
        request({ Request::File, file, path });
    }
    void getNextStreamPosition() override
    {
        log << QStringLiteral("position");
        ++streamPositionRequests;
        request({ Request::StreamPosition, nullptr, {} });
    }
    void loadChangesForItem(const MPCloudStorageFolderPtr &folder) override
    {
        log << QStringLiteral("changes ") + folder->ID();
        request({ Request::Changes, folder, {} });
    }

private:
    void request(const Request &r)
    {
        if (autoComplete)
            answer(r);
        else
            pending.append(r);
    }

    void answer(const Request &request)
    {
        switch (request.kind) {
        case Request::Listing: {
            const QString ID = request.item->ID();
            // A scripted failure wins over a listing and is not used up: the item fails at each
            // attempt until the script removes the entry.
            if (const platform::ErrorPtr failure = failures.value(ID)) {
                onFailDownloadItem(request.item, failure);
                return;
            }
            const FakeCloudMetadataPtr listing = listings.value(ID);
            // A folder with no entry fails with code 404 instead of appearing empty. To show an
            // empty folder, script a listing with an empty list of children.
            if (!listing) {
                onFailDownloadItem(request.item, platform::makeError(QStringLiteral("FakeCloud"), 404, ID));
                return;
            }
            // The children must be in place before the download is reported, since listeners may
            // read them in the callback.
            request.item->updateWithMetadata(listing);
            onDownloadItem(request.item);
            return;
        }
        case Request::File: {
            const QString ID = request.item->ID();
            if (const platform::ErrorPtr failure = failures.value(ID)) {
                onFailDownloadItem(request.item, failure);
                return;
            }
            QFile out(request.path);
            // A file with no scripted body gets an empty one, and its download succeeds with zero
            // bytes. Error 500 is reported only when the path cannot be opened or written.
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bodies.value(ID)) < 0) {
                onFailDownloadItem(request.item, platform::makeError(QStringLiteral("FakeCloud"), 500, request.path));
                return;
            }
            // Closing flushes the content to disk before the path is handed on to readers.
            out.close();
            // The cast holds because File requests are made only by downloadFile, which receives a
            // file.
            std::static_pointer_cast<MPCloudStorageFile>(request.item)
                ->setDownloadedFile(KRAutoremovableFile::fileWithPath(request.path));
            onDownloadItem(request.item);
            return;
        }
        case Request::StreamPosition:
            if (streamPositionError) {
                // The error is cleared before the callback runs, so a new request made from within
                // it is not failed by the same error.
                onDidGetNextStreamPositionWithError(std::exchange(streamPositionError, nullptr));
                return;
            }
            // Set before the callback so that the new position can be read there. The number is
            // the count at answer time: two requests queued together both get "position-2".
            setNextStreamPosition(QStringLiteral("position-%1").arg(streamPositionRequests));
            onDidGetNextStreamPositionWithError(nullptr);
            return;
        case Request::Changes:
            if (changesError) {
                onFailLoadChangesWithError(std::exchange(changesError, nullptr));
                return;
            }
            // Each event is delivered once; a later load brings nothing unless the script adds
            // more.
            onDidLoadChanges(std::exchange(pendingEvents, {}));
            return;
        }
    }

    QString m_name;
    MPCloudStorageFolderPtr m_root;
};

} // namespace scriptedcloud
