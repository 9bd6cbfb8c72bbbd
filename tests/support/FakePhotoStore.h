#pragma once

#include "platform/NotificationCenter.h"
#include "platform/photos/PhotoLibrary.h"

#include <QtCore/QList>

#include <functional>
#include <memory>

namespace testsupport {

// A photo store held in memory: the test adds albums and photos, changes them, and decides
// when a pending album enumeration answers (answerEnumerations()), so that it can change the
// store while one runs. Header-only.
class FakePhotoStore : public platform::PhotoLibrary
{
public:
    struct Photo : platform::PhotoAsset, platform::PhotoRepresentation, std::enable_shared_from_this<Photo>
    {
        QString name;
        QDateTime created;
        QImage image;
        QVariantMap values;
        int orientationCode = 0;
        QSizeF storedSize;
        QByteArray bytes;
        bool readFails = false;
        // Cleared: the store has no thumbnail yet (until postThumbnailsReady()).
        bool thumbnailReady = true;

        // Runs at each read of the date (a store that reads it from the file takes its time).
        std::function<void()> whenDated;

        QDateTime date() const override
        {
            if (whenDated)
                whenDated();
            return created;
        }
        QImage aspectRatioThumbnail() const override
        {
            return thumbnailReady ? image.scaled(40, 40, Qt::KeepAspectRatio) : QImage();
        }
        platform::PhotoRepresentationPtr defaultRepresentation() const override
        {
            if (name.isEmpty())
                return nullptr;
            return std::const_pointer_cast<Photo>(shared_from_this());
        }
        QUrl url() const override { return name.isEmpty() ? QUrl() : QUrl(QStringLiteral("fake:///") + name); }
        QString UTI() const override { return QStringLiteral("public.png"); }
        QString filename() const override { return name; }
        QVariantMap metadata() const override { return values; }
        int orientation() const override { return orientationCode; }
        QSizeF dimensions() const override { return storedSize; }
        QImage fullScreenImage() const override { return image; }
        qint64 size() const override { return bytes.size(); }
        qint64 getBytes(char *buffer, qint64 offset, qint64 length, platform::ErrorPtr *error) const override
        {
            if (readFails) {
                platform::setError(error, platform::makeError(QStringLiteral("Fake"), 1));
                return -1;
            }
            const qint64 count = qMax<qint64>(0, qMin(length, bytes.size() - offset));
            std::memcpy(buffer, bytes.constData() + offset, size_t(count));
            return count;
        }
    };
    using PhotoPtr = std::shared_ptr<Photo>;

    struct Album : platform::PhotoGroup
    {
        QString title;
        unsigned kind = platform::PhotoGroupAlbum;
        QString ID;
        QList<PhotoPtr> photos;
        // How many times its photos were listed.
        mutable int enumerations = 0;

        QString name() const override { return title; }
        unsigned type() const override { return kind; }
        QString persistentID() const override { return ID; }
        QImage posterImage() const override
        {
            return photos.isEmpty() || !photos.last()->thumbnailReady ? QImage() : photos.last()->image;
        }
        int numberOfAssets() const override { return int(photos.size()); }
        void enumerateAssets(const std::function<void(const platform::PhotoAssetPtr &, bool *)> &block) override
        {
            ++enumerations;
            bool stop = false;
            for (const PhotoPtr &photo : photos) {
                block(photo, &stop);
                if (stop)
                    break;
            }
        }
    };
    using AlbumPtr = std::shared_ptr<Album>;

    // A photo named `name`, dated `secondsFromStart` after a fixed start, with a small image.
    static PhotoPtr photo(const QString &name, int secondsFromStart = 0, QColor color = Qt::red)
    {
        auto made = std::make_shared<Photo>();
        made->name = name;
        made->created = QDateTime(QDate(2026, 1, 1), QTime(12, 0)).addSecs(secondsFromStart);
        made->image = QImage(8, 6, QImage::Format_RGB32);
        made->image.fill(color);
        return made;
    }
    // An album of the type with the photos; its ID is its title.
    AlbumPtr addAlbum(const QString &title, unsigned kind = platform::PhotoGroupAlbum, QList<PhotoPtr> photos = {})
    {
        auto album = std::make_shared<Album>();
        album->title = title;
        album->kind = kind;
        album->ID = title;
        album->photos = std::move(photos);
        albums.append(album);
        return album;
    }
    // An album of `count` photos named "<title>-<n>", one second apart.
    AlbumPtr addAlbumWithPhotos(const QString &title, int count, unsigned kind = platform::PhotoGroupAlbum)
    {
        QList<PhotoPtr> made;
        for (int i = 0; i < count; ++i)
            made << photo(QStringLiteral("%1-%2").arg(title).arg(i), i);
        return addAlbum(title, kind, made);
    }

    platform::PhotoAuthorizationStatus authorizationStatus() const override { return status; }
    void enumerateGroups(unsigned types, GroupsBlock groups, FailureBlock failure) override
    {
        pending.append({ types, std::move(groups), std::move(failure) });
    }

    // Answers every waiting enumeration with the albums as they are now (or the failure when the
    // store is not authorized). Answers can start new enumerations; those wait for the next call.
    int answerEnumerations()
    {
        const QList<Pending> waiting = std::exchange(pending, {});
        for (const Pending &request : waiting) {
            if (status != platform::PhotoAuthorizationStatus::Authorized
                && status != platform::PhotoAuthorizationStatus::NotDetermined) {
                request.failure(platform::makeError(QStringLiteral("FakePhotoStore"), -3311));
                continue;
            }
            const QList<AlbumPtr> current = albums;
            for (const AlbumPtr &album : current) {
                if (album->kind & request.types)
                    request.groups(album);
            }
            if (beforeEnumerationEnds)
                std::exchange(beforeEnumerationEnds, {})();
            request.groups(nullptr);
        }
        return int(waiting.size());
    }
    int pendingEnumerations() const { return int(pending.size()); }

    // What the store posts when its content changes.
    void postChange() { platform::NotificationCenter::defaultCenter().postNotificationName(ChangedNotification, this); }
    // Makes every photo's thumbnail ready and says so, as the store does once it has made them.
    void postThumbnailsReady()
    {
        for (const AlbumPtr &album : std::as_const(albums))
            for (const PhotoPtr &photo : std::as_const(album->photos))
                photo->thumbnailReady = true;
        platform::NotificationCenter::defaultCenter().postNotificationName(ThumbnailsReadyNotification);
    }

    QList<AlbumPtr> albums;
    // Runs once, after the albums of the next answer and before its end: a change that comes
    // while the store is being read.
    std::function<void()> beforeEnumerationEnds;
    platform::PhotoAuthorizationStatus status = platform::PhotoAuthorizationStatus::Authorized;

private:
    struct Pending
    {
        unsigned types;
        GroupsBlock groups;
        FailureBlock failure;
    };
    QList<Pending> pending;
};

// Makes PhotoLibrary::create() hand out the store for the scope of a test.
class ScopedFakePhotoStore
{
public:
    ScopedFakePhotoStore()
        : store(std::make_shared<FakePhotoStore>())
    {
        platform::PhotoLibrary::setFactory([s = store] { return s; });
    }
    ~ScopedFakePhotoStore() { platform::PhotoLibrary::setFactory({}); }
    FakePhotoStore *operator->() const { return store.get(); }

    std::shared_ptr<FakePhotoStore> store;
};

} // namespace testsupport
