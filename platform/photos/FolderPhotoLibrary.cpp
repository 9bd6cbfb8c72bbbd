#include "FolderPhotoLibrary.h"

#include "PhotoFileMetadata.h"

#include "platform/Dispatch.h"
#include "platform/ImageLimit.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"

#include <QtCore/QCache>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>
#include <QtGui/QImageReader>

#include <algorithm>
#include <atomic>

#include <sys/stat.h>

namespace platform {

namespace {

const QString kFolderPhotoErrorDomain = QStringLiteral("PhotoLibraryErrorDomain");
// Sides of the small images the store makes.
constexpr int kFolderThumbnailSide = 150;
constexpr int kFolderFullScreenSide = 1024;

QString folderPhotoUTI(const QString &path)
{
    static const QHash<QString, QString> types = {
        { QStringLiteral("jpg"), QStringLiteral("public.jpeg") },
        { QStringLiteral("jpeg"), QStringLiteral("public.jpeg") },
        { QStringLiteral("png"), QStringLiteral("public.png") },
        { QStringLiteral("tif"), QStringLiteral("public.tiff") },
        { QStringLiteral("tiff"), QStringLiteral("public.tiff") },
        { QStringLiteral("gif"), QStringLiteral("com.compuserve.gif") },
        { QStringLiteral("bmp"), QStringLiteral("com.microsoft.bmp") },
        { QStringLiteral("webp"), QStringLiteral("org.webmproject.webp") },
    };
    return types.value(QFileInfo(path).suffix().toLower(), QStringLiteral("public.image"));
}

// Decoded upright and scaled to fit a square of the side; null when it cannot be read or its
// declared size is unknown or over the pixel limit.
QImage folderScaledImage(const QString &path, int side)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (platform::checkDeclaredImageSize(reader).verdict != platform::DeclaredImageSize::Allowed)
        return {};
    QSize size = reader.size();
    if (size.isValid() && (size.width() > side || size.height() > side)) {
        // A square box fits the stored size whichever way it is turned.
        size.scale(QSize(side, side), Qt::KeepAspectRatio);
        reader.setScaledSize(size);
    }
    return reader.read();
}

// Whether making a thumbnail of the file takes long: JPEG decodes at an eighth of its size, other
// formats decode whole. A camera's 12-megapixel JPEG takes tens of milliseconds; a screen of
// them would hold the interface for a second. A file of some size is taken as slow without being
// opened: it is asked for each new tile, on the interface thread.
bool folderThumbnailIsSlow(const QString &path, qint64 fileSize)
{
    constexpr qint64 QuickPixels = 40'000;
    constexpr qint64 QuickFileBytes = 64 * 1024;
    if (fileSize >= QuickFileBytes)
        return true;
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid())
        return false;
    qint64 pixels = qint64(size.width()) * size.height();
    if (reader.format() == "jpeg")
        pixels /= 64;
    return pixels > QuickPixels;
}

// The thumbnails the store keeps ready, one per version of a file, up to a memory budget. A
// picture that is slow to decode (a large PNG, say) is made on a background thread: until it is
// there the photo has none, and once it is the thumbnails-ready notice is posted so that screens
// ask again for what they show. Any thread.
//
// Few threads decode, newest request first, so that the interface thread keeps its processor and
// the tiles on show come before those scrolled past; requests beyond a few screens of tiles are
// dropped, oldest first, and made again when asked for again.
class FolderThumbnails
{
public:
    static constexpr int DecodingThreads = 2;
    static constexpr qsizetype WaitingLimit = 96;

    // Lives for the whole process, as the queue that makes the thumbnails does: a thumbnail still
    // being made while the process ends must not find the store gone.
    static FolderThumbnails &shared()
    {
        static FolderThumbnails *thumbnails = new FolderThumbnails;
        return *thumbnails;
    }

    QImage thumbnail(const QString &path)
    {
        qint64 fileSize = 0;
        const QString key = versionKey(path, &fileSize);
        {
            QMutexLocker lock(&m_mutex);
            if (const QImage *made = m_made.object(key))
                return *made;
            if (m_pending.contains(key))
                return {};
        }
        if (!folderThumbnailIsSlow(path, fileSize)) {
            const QImage image = folderScaledImage(path, kFolderThumbnailSide);
            keep(key, image);
            return image;
        }
        bool startThread = false;
        {
            QMutexLocker lock(&m_mutex);
            m_pending.insert(key);
            m_waiting.append({ key, path });
            while (m_waiting.size() > WaitingLimit)
                m_pending.remove(m_waiting.takeFirst().key);
            if (m_decoders < DecodingThreads) {
                ++m_decoders;
                startThread = true;
            }
        }
        if (startThread)
            Dispatch::asyncBackground([this] { decodeWaiting(); });
        return {};
    }

private:
    struct Request
    {
        QString key;
        QString path;
    };

    // The file's path, modification time and size (also given back). Read with stat(): QFileInfo's times are turned
    // into local time, which costs more than the look-up itself.
    static QString versionKey(const QString &path, qint64 *fileSize)
    {
        struct stat status {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            return path;
        *fileSize = qint64(status.st_size);
        const qint64 modifiedMs = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
        return QStringLiteral("%1|%2|%3").arg(path).arg(modifiedMs).arg(qint64(status.st_size));
    }

    void decodeWaiting()
    {
        for (;;) {
            Request request;
            {
                QMutexLocker lock(&m_mutex);
                if (m_waiting.isEmpty()) {
                    --m_decoders;
                    return;
                }
                request = m_waiting.takeLast();
            }
            const QImage image = folderScaledImage(request.path, kFolderThumbnailSide);
            {
                QMutexLocker lock(&m_mutex);
                m_made.insert(request.key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
                m_pending.remove(request.key);
            }
            announce();
        }
    }

    // A picture that cannot be read is kept as none, so that it is not decoded again and again.
    void keep(const QString &key, const QImage &image)
    {
        QMutexLocker lock(&m_mutex);
        m_made.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    }

    // One notice at a time: thumbnails made while it waits for the main thread go with it.
    void announce()
    {
        if (m_announcing.exchange(true))
            return;
        performOnMainThread([this] {
            m_announcing = false;
            NotificationCenter::defaultCenter().postNotificationName(PhotoLibrary::ThumbnailsReadyNotification);
        });
    }

    QMutex m_mutex;
    // Costs in kilobytes.
    QCache<QString, QImage> m_made { 48 * 1024 };
    QSet<QString> m_pending;
    // Oldest first.
    QList<Request> m_waiting;
    int m_decoders = 0;
    std::atomic<bool> m_announcing { false };
};

// The photo files of a folder, by name, read from the folder itself.
QStringList folderListPhotoFiles(const QString &folder)
{
    QStringList filters;
    for (const QString &extension : FolderPhotoLibrary::photoExtensions())
        filters << QStringLiteral("*.") + extension;
    QDir dir(folder);
    QStringList paths;
    const QFileInfoList files = dir.entryInfoList(filters, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &file : files)
        paths << file.absoluteFilePath();
    return paths;
}

// The folder's change time and modification time in nanoseconds; false when it cannot be read.
bool folderStamp(const QString &folder, qint64 *stamp, qint64 *modified)
{
    struct stat status {};
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0)
        return false;
    *stamp = qint64(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
    *modified = qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    return true;
}

// The listings kept, by folder, and how many stores watch each folder. A photo whose permissions
// change leaves its folder's times as they were; only the watcher reports it (as a change of the
// folder). So a listing is kept only while a store watches its folder, and is dropped when the
// watcher reports that folder. Never destroyed: a read-ahead on a background thread may still use
// them while the program ends.
struct FolderListings
{
    struct Listing
    {
        qint64 stamp = 0;
        qint64 modified = 0;
        QStringList files;
    };

    static FolderListings &shared()
    {
        static FolderListings &listings = *new FolderListings;
        return listings;
    }

    QMutex mutex;
    QCache<QString, Listing> listings { 64 };
    QHash<QString, int> watchers;
    // Moves on each drop, so that a listing read before a drop is not kept after it.
    quint64 generation = 0;
};

void folderForgetListing(const QString &folder)
{
    FolderListings &shared = FolderListings::shared();
    QMutexLocker lock(&shared.mutex);
    shared.listings.remove(folder);
    ++shared.generation;
}

// Counts the folders a store starts (+1) or stops (-1) watching.
void folderCountWatchers(const QStringList &folders, int delta)
{
    FolderListings &shared = FolderListings::shared();
    QMutexLocker lock(&shared.mutex);
    for (const QString &folder : folders) {
        const int count = shared.watchers.value(folder) + delta;
        if (count > 0) {
            shared.watchers.insert(folder, count);
        } else {
            shared.watchers.remove(folder);
            shared.listings.remove(folder);
            ++shared.generation;
        }
    }
}

// The photo files of a folder, by name. An album's count, poster and photos are asked for again
// and again, and listing thousands of files each time holds the interface: a listing of a watched
// folder is kept until the folder's times change (a file added, removed or renamed) or the watcher
// reports it (a file's permissions changed). A folder changed within the last two seconds is listed
// afresh each time, as its times may not have moved between two changes close together.
QStringList folderPhotoFiles(const QString &folder)
{
    FolderListings &shared = FolderListings::shared();
    qint64 stamp = 0;
    qint64 modified = 0;
    if (!folderStamp(folder, &stamp, &modified))
        return folderListPhotoFiles(folder);
    quint64 generation = 0;
    {
        QMutexLocker lock(&shared.mutex);
        if (const FolderListings::Listing *listing = shared.listings.object(folder);
            listing && listing->stamp == stamp && listing->modified == modified)
            return listing->files;
        generation = shared.generation;
    }
    const QStringList files = folderListPhotoFiles(folder);
    constexpr qint64 SettledNanoseconds = 2'000'000'000;
    const qint64 now = Scheduler::current().now().toMSecsSinceEpoch() * 1'000'000;
    if (now - std::max(stamp, modified) > SettledNanoseconds) {
        QMutexLocker lock(&shared.mutex);
        if (shared.generation == generation && shared.watchers.contains(folder))
            shared.listings.insert(folder, new FolderListings::Listing { stamp, modified, files });
    }
    return files;
}

// The EXIF original date of the file, else its modification time; kept for each version of a
// file (its modification time and size), as sorting an album by date asks for every photo's.
QDateTime folderPhotoDate(const QString &path)
{
    struct Dated
    {
        qint64 modifiedMs = 0;
        qint64 size = 0;
        QDateTime date;
    };
    static QMutex &mutex = *new QMutex;
    static QCache<QString, Dated> &dates = *new QCache<QString, Dated>(100'000);
    // Read with stat(): QFileInfo's times are turned into local time, which costs more than the
    // look-up itself.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QFileInfo(path).lastModified();
    const qint64 modifiedMs = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
    const qint64 size = qint64(status.st_size);
    {
        QMutexLocker lock(&mutex);
        if (const Dated *dated = dates.object(path); dated && dated->modifiedMs == modifiedMs && dated->size == size)
            return dated->date;
    }
    const QDateTime original = PhotoFileMetadata::originalDate(path);
    const QDateTime date = original.isValid() ? original : QDateTime::fromMSecsSinceEpoch(modifiedMs);
    QMutexLocker lock(&mutex);
    dates.insert(path, new Dated { modifiedMs, size, date });
    return date;
}

// The albums below the root: its subfolders, not hidden, not links.
QStringList folderAlbumFolders(const QString &root)
{
    QStringList folders;
    const QFileInfoList entries = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (!entry.isSymLink() && !entry.fileName().startsWith(QLatin1Char('.')))
            folders << entry.absoluteFilePath();
    }
    return folders;
}

class FolderPhotoRepresentation : public PhotoRepresentation
{
public:
    explicit FolderPhotoRepresentation(QString path)
        : m_path(std::move(path))
    { }

    QUrl url() const override { return QUrl::fromLocalFile(m_path); }
    QString UTI() const override { return folderPhotoUTI(m_path); }
    QString filename() const override { return QFileInfo(m_path).fileName(); }
    QVariantMap metadata() const override { return PhotoFileMetadata::read(m_path); }
    int orientation() const override
    {
        return photoOrientationFromExif(metadata().value(PhotoMetadata::OrientationKey).toInt());
    }
    QSizeF dimensions() const override
    {
        QImageReader reader(m_path);
        reader.setAutoTransform(false);
        const QSize size = reader.size();
        return size.isValid() ? QSizeF(size) : QSizeF();
    }
    QImage fullScreenImage() const override { return folderScaledImage(m_path, kFolderFullScreenSide); }
    qint64 size() const override { return QFileInfo(m_path).size(); }
    qint64 getBytes(char *buffer, qint64 offset, qint64 length, ErrorPtr *error) const override
    {
        QFile file(m_path);
        if (!buffer || offset < 0 || length < 0 || !file.open(QIODevice::ReadOnly) || !file.seek(offset)) {
            setError(error, makeError(kFolderPhotoErrorDomain, 1, file.errorString()));
            return -1;
        }
        const qint64 read = file.read(buffer, length);
        if (read < 0)
            setError(error, makeError(kFolderPhotoErrorDomain, 1, file.errorString()));
        return read;
    }

private:
    QString m_path;
};

class FolderPhotoAsset : public PhotoAsset
{
public:
    explicit FolderPhotoAsset(QString path)
        : m_path(std::move(path))
    { }

    QDateTime date() const override { return folderPhotoDate(m_path); }
    QImage aspectRatioThumbnail() const override { return FolderThumbnails::shared().thumbnail(m_path); }
    PhotoRepresentationPtr defaultRepresentation() const override
    {
        return std::make_shared<FolderPhotoRepresentation>(m_path);
    }

private:
    QString m_path;
};

class FolderPhotoGroup : public PhotoGroup
{
public:
    FolderPhotoGroup(const QString &root, QString folder, unsigned type)
        : m_folder(std::move(folder))
        , m_type(type)
        , m_ID(QDir(root).relativeFilePath(m_folder))
    { }

    QString name() const override { return QFileInfo(m_folder).fileName(); }
    unsigned type() const override { return m_type; }
    QString persistentID() const override { return m_ID; }
    QImage posterImage() const override
    {
        const QStringList files = folderPhotoFiles(m_folder);
        return files.isEmpty() ? QImage() : FolderThumbnails::shared().thumbnail(files.constLast());
    }
    int numberOfAssets() const override { return int(folderPhotoFiles(m_folder).size()); }
    void enumerateAssets(const std::function<void(const PhotoAssetPtr &, bool *)> &block) override
    {
        if (!block)
            return;
        bool stop = false;
        for (const QString &path : folderPhotoFiles(m_folder)) {
            block(std::make_shared<FolderPhotoAsset>(path), &stop);
            if (stop)
                break;
        }
    }

private:
    QString m_folder;
    unsigned m_type;
    QString m_ID;
};

} // namespace

FolderPhotoLibrary::FolderPhotoLibrary(const QString &rootPath)
    : m_rootPath(QDir::cleanPath(rootPath.isEmpty() ? defaultRootPath() : rootPath))
{
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_context,
        [this](const QString &folder) { folderDidChange(folder); });
    watchFolders();
}

FolderPhotoLibrary::~FolderPhotoLibrary()
{
    m_alive->store(false);
    Scheduler::current().cancel(m_changeTimer);
    folderCountWatchers(m_countedFolders, -1);
}

QString FolderPhotoLibrary::defaultRootPath()
{
    const QString setting = UserDefaults::standard().stringForKey(RootFolderKey);
    if (!setting.isEmpty())
        return setting;
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

const QStringList &FolderPhotoLibrary::photoExtensions()
{
    static const QStringList extensions
        = { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("tif"),
              QStringLiteral("tiff"), QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("webp") };
    return extensions;
}

PhotoAuthorizationStatus FolderPhotoLibrary::authorizationStatus() const
{
    const QFileInfo root(m_rootPath);
    if (!root.exists())
        return PhotoAuthorizationStatus::Authorized;
    if (!root.isDir() || !root.isReadable() || !root.isExecutable())
        return PhotoAuthorizationStatus::Denied;
    return PhotoAuthorizationStatus::Authorized;
}

void FolderPhotoLibrary::enumerateGroups(unsigned types, GroupsBlock groups, FailureBlock failure)
{
    Scheduler::current().schedule(std::chrono::milliseconds(0), &m_context, [this, types, groups, failure] {
        if (authorizationStatus() != PhotoAuthorizationStatus::Authorized) {
            if (failure)
                failure(makeError(kFolderPhotoErrorDomain, 2, QStringLiteral("The pictures folder may not be read")));
            return;
        }
        if (!groups)
            return;
        if (QFileInfo(m_rootPath).isDir()) {
            if (types & PhotoGroupSavedPhotos)
                groups(std::make_shared<FolderPhotoGroup>(m_rootPath, m_rootPath, PhotoGroupSavedPhotos));
            QStringList folders;
            if (types & PhotoGroupSavedPhotos)
                folders << m_rootPath;
            if (types & PhotoGroupAlbum) {
                for (const QString &folder : folderAlbumFolders(m_rootPath)) {
                    groups(std::make_shared<FolderPhotoGroup>(m_rootPath, folder, PhotoGroupAlbum));
                    folders << folder;
                }
            }
            // An album opens sorted by date: the dates are read ahead on a background thread
            // while the albums are on show, so that opening one does not read them all on this one.
            // Only the latest read-ahead goes on: each listing of the albums starts one.
            static std::atomic<quint64> readAheads { 0 };
            Dispatch::asyncBackground([folders, alive = m_alive, readAhead = ++readAheads] {
                for (const QString &folder : folders)
                    for (const QString &path : folderPhotoFiles(folder)) {
                        if (!alive->load() || readAheads.load() != readAhead)
                            return;
                        folderPhotoDate(path);
                    }
            });
        }
        groups(nullptr);
    });
}

QStringList FolderPhotoLibrary::watchedFolders() const
{
    return m_watcher.directories();
}

void FolderPhotoLibrary::watchFolders()
{
    QStringList wanted;
    if (QFileInfo(m_rootPath).isDir())
        wanted << m_rootPath << folderAlbumFolders(m_rootPath);
    const QStringList watched = m_watcher.directories();
    QStringList gone;
    for (const QString &folder : watched) {
        if (!wanted.contains(folder))
            gone << folder;
    }
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    QStringList added;
    for (const QString &folder : wanted) {
        if (!watched.contains(folder))
            added << folder;
    }
    if (!added.isEmpty())
        m_watcher.addPaths(added);
    // Listings are kept only for the folders watched now: not for one the watcher refused (too many
    // watches) nor for one it gave up (the folder was removed).
    const QStringList nowWatched = m_watcher.directories();
    QStringList stopped;
    for (const QString &folder : std::as_const(m_countedFolders)) {
        if (!nowWatched.contains(folder))
            stopped << folder;
    }
    QStringList started;
    for (const QString &folder : nowWatched) {
        if (!m_countedFolders.contains(folder))
            started << folder;
    }
    folderCountWatchers(stopped, -1);
    folderCountWatchers(started, +1);
    m_countedFolders = nowWatched;
}

void FolderPhotoLibrary::folderDidChange(const QString &folder)
{
    // Also told of a file's new permissions, which leave the folder's times as they were.
    folderForgetListing(folder);
    // New albums are watched at once, so that pictures copied into them count in the same burst.
    watchFolders();
    Scheduler::current().cancel(m_changeTimer);
    m_changeTimer = Scheduler::current().schedule(m_coalescingDelay, &m_context, [this] { postChange(); });
}

void FolderPhotoLibrary::postChange()
{
    m_changeTimer = 0;
    NotificationCenter::defaultCenter().postNotificationName(ChangedNotification, this);
}

int photoOrientationFromExif(int exifOrientation)
{
    switch (exifOrientation) {
    case 1:
        return 0;
    case 3:
        return 1;
    case 8:
        return 2;
    case 6:
        return 3;
    case 2:
        return 4;
    case 4:
        return 5;
    case 5:
        return 6;
    case 7:
        return 7;
    default:
        return 0;
    }
}

} // namespace platform
