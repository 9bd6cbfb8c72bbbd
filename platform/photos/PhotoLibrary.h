#pragma once

#include "platform/Error.h"

#include <QtCore/QDateTime>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>

#include <functional>
#include <memory>

namespace platform {

// Album types, one bit each; an enumeration asks for a mask of them.
enum PhotoGroupType : unsigned {
    PhotoGroupLibrary = 0x01,
    PhotoGroupAlbum = 0x02,
    PhotoGroupSavedPhotos = 0x10,
    PhotoGroupPhotoStream = 0x20,
};

// Whether the application may read the photos.
enum class PhotoAuthorizationStatus : int { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

// Keys of a photo's metadata dictionary (the image-properties keys of the documents), and the
// stored edits of a photo, which this library cannot replay.
namespace PhotoMetadata {
inline const QString PixelWidthKey = QStringLiteral("PixelWidth");
inline const QString PixelHeightKey = QStringLiteral("PixelHeight");
inline const QString DPIWidthKey = QStringLiteral("DPIWidth");
inline const QString DPIHeightKey = QStringLiteral("DPIHeight");
// 1 to 8 as in EXIF.
inline const QString OrientationKey = QStringLiteral("Orientation");
// A dictionary of the EXIF values read ("DateTimeOriginal", ...).
inline const QString ExifDictionaryKey = QStringLiteral("{Exif}");
inline const QString AdjustmentXMPKey = QStringLiteral("AdjustmentXMP");
} // namespace PhotoMetadata

// The EXIF orientation (1 to 8) as an image orientation code (0 up ... 7 right mirrored); 0 for
// anything else.
int photoOrientationFromExif(int exifOrientation);

// The stored form of one photo: its file, type, metadata and bytes.
class PhotoRepresentation
{
public:
    virtual ~PhotoRepresentation() = default;
    virtual QUrl url() const = 0;
    // A uniform type identifier string ("public.jpeg").
    virtual QString UTI() const = 0;
    // Empty when the store has no file name for it.
    virtual QString filename() const = 0;
    virtual QVariantMap metadata() const = 0;
    // An image orientation code, 0 to 7.
    virtual int orientation() const = 0;
    // The stored pixel size; empty when the store does not know it.
    virtual QSizeF dimensions() const = 0;
    // A screen-sized image, upright; null when there is none.
    virtual QImage fullScreenImage() const = 0;
    virtual qint64 size() const = 0;
    // Copies up to `length` bytes from `offset`: the count copied, 0 at the end, -1 on an error
    // (with the reason).
    virtual qint64 getBytes(char *buffer, qint64 offset, qint64 length, ErrorPtr *error = nullptr) const = 0;
};
using PhotoRepresentationPtr = std::shared_ptr<PhotoRepresentation>;

// One photo as the store sees it now; values are read on each call.
class PhotoAsset
{
public:
    virtual ~PhotoAsset() = default;
    virtual QDateTime date() const = 0;
    // A small image keeping the photo's proportions, upright; null when there is none, or none yet
    // (the store posts its thumbnails-ready notification once it has made it).
    virtual QImage aspectRatioThumbnail() const = 0;
    virtual PhotoRepresentationPtr defaultRepresentation() const = 0;
};
using PhotoAssetPtr = std::shared_ptr<PhotoAsset>;

// One album. An enumeration lists only photos.
class PhotoGroup
{
public:
    virtual ~PhotoGroup() = default;
    virtual QString name() const = 0;
    virtual unsigned type() const = 0;
    // Stays the same for the album across enumerations.
    virtual QString persistentID() const = 0;
    virtual QImage posterImage() const = 0;
    virtual int numberOfAssets() const = 0;
    // Calls the block once per photo, in the store's order, on the calling thread; a block that
    // sets *stop ends the enumeration.
    virtual void enumerateAssets(const std::function<void(const PhotoAssetPtr &asset, bool *stop)> &block) = 0;
};
using PhotoGroupPtr = std::shared_ptr<PhotoGroup>;

// The device's photo store. Enumerations answer later, on the thread that asked.
class PhotoLibrary
{
public:
    // Posted (from any thread, with the library as sender) when the store's content changed.
    static inline const QString ChangedNotification = QStringLiteral("PhotoLibraryChangedNotification");
    // Posted on the main thread, without sender, when thumbnails that were not ready when asked for
    // are ready: screens take them for what they show. The store's content is unchanged.
    static inline const QString ThumbnailsReadyNotification
        = QStringLiteral("PhotoLibraryThumbnailsReadyNotification");
    // The setting that names the folder of the pictures store (default: the user's pictures folder).
    static inline const QString RootFolderKey = QStringLiteral("PhotoLibraryRootFolder");

    using GroupsBlock = std::function<void(const PhotoGroupPtr &group)>;
    using FailureBlock = std::function<void(const ErrorPtr &error)>;
    using Factory = std::function<std::shared_ptr<PhotoLibrary>()>;

    virtual ~PhotoLibrary() = default;

    virtual PhotoAuthorizationStatus authorizationStatus() const = 0;
    // Calls `groups` once per album of the types in the mask and then once with null; or, when
    // the store cannot be read, `failure` once.
    virtual void enumerateGroups(unsigned types, GroupsBlock groups, FailureBlock failure) = 0;

    // A new library: the installed factory's, else one over the pictures folder.
    static std::shared_ptr<PhotoLibrary> create();
    // Tests install a store of their own; an empty factory restores the folder store.
    static void setFactory(Factory factory);
};

} // namespace platform
