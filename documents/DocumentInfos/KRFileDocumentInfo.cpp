/*
 * Answers what the screens ask of a local file (type, title, validity, pages, image size) and
 * hands it to a web view. The type picks the source of each answer: PDF facts come from a cache
 * shared by the whole process, image facts from the header or kept properties, and a text file's
 * validity from its size. A failed decode in UIImage is remembered and makes isValid false until a
 * later decode succeeds. loadToWebView first runs setupLinkedDocument, so that the page can be
 * loaded under a name whose extension fits the type.
 */
#include "documents/DocumentInfos/KRFileDocumentInfo.h"

#include "Spoolcraft/PrintService/core/GBPDFLibrary.h"
#include "documents/DocumentInfos/ImageAttributes.h"
#include "foundation/DataExtension.h"
#include "foundation/StringExtension.h"
#include "platform/StandardPaths.h"
#include "platform/StringEncoding.h"
#include "platform/web/WebView.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtGui/QImageReader>

#include <poppler-qt6.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/stat.h>

#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcKRFileDocumentInfo, "orvio.documents.fileinfo")

// What the screens ask of a PDF file, read once per version of the file: a preview asks the same
// file's validity many times while it opens.
struct PDFFacts
{
    bool encrypted = false;
    quint64 pages = 0;
};

// Which version of a file the facts were read from; a rewrite or a replacement changes it.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedSeconds = 0;
    // Two saves within one second that leave the size alone can still be told apart by this part.
    qint64 modifiedNanoseconds = 0;
    bool operator==(const FileStamp &) const = default;
};

// Nothing is returned when the file cannot be examined. A symbolic link is followed, so the stamp
// is that of the file it points to.
std::optional<FileStamp> stampOfFile(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileStamp { status.st_dev, status.st_ino, status.st_size, qint64(status.st_mtim.tv_sec),
        qint64(status.st_mtim.tv_nsec) };
}

PDFFacts readPDFFacts(const QString &path)
{
    GBPDFLibrary::keepSettings();
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document)
        return {};
    const bool locked = document->isLocked();
    // A locked PDF is reported as encrypted with 0 pages, because its pages cannot be counted
    // without the password. A negative count is raised to 0 first: -1 turned into an unsigned
    // number would be a huge page count.
    return { document->isEncrypted() || locked, locked ? 0 : quint64(std::max(document->numPages(), 0)) };
}

PDFFacts factsOfPDF(const QString &path)
{
    if (path.isEmpty())
        return {};
    static QMutex mutex;
    static QHash<QString, std::pair<FileStamp, PDFFacts>> known;
    // The stamp is taken before the file is read. If the file changes in between, the newer facts
    // are kept under the older stamp, the next call finds a mismatch and the file is read again.
    const std::optional<FileStamp> stamp = stampOfFile(path);
    if (!stamp)
        return readPDFFacts(path);
    {
        // The lock covers only the lookup and the insertion, not the reading, so one slow PDF does
        // not hold up questions about others. Two threads may then read the same file at once, and
        // the later insertion replaces the earlier one.
        QMutexLocker lock(&mutex);
        const auto it = known.constFind(path);
        if (it != known.constEnd() && it->first == *stamp)
            return it->second;
    }
    const PDFFacts facts = readPDFFacts(path);
    QMutexLocker lock(&mutex);
    known.insert(path, { *stamp, facts });
    return facts;
}

} // namespace

// Written by hand because a mutex cannot be copied. The copy shares the file but starts without a
// link, a link folder or a loading error, so it makes its own link when it needs one.
KRFileDocumentInfo::KRFileDocumentInfo(const KRFileDocumentInfo &other)
    : KRDocumentInfo(other)
    , m_file(other.m_file)
{ }

QString KRFileDocumentInfo::title() const
{
    const QString stored = KRDocumentInfo::title();
    if (!stored.isEmpty() || !file() || file()->path().isEmpty())
        return stored;
    // Only the last extension is dropped: "/docs/report.final.pdf" gives "report.final".
    return QFileInfo(file()->path()).completeBaseName();
}

KRUTIPtr KRFileDocumentInfo::fileExtensionUTI() const
{
    if (!file() || file()->path().isEmpty())
        return nullptr;
    const QString extension = QFileInfo(file()->path()).suffix();
    return extension.isEmpty() ? nullptr : KRUTI::UTIWithFilenameExtension(extension);
}

KRUTIPtr KRFileDocumentInfo::fileDocumentUTI() const
{
    if (KRUTIPtr stored = KRDocumentInfo::UTI())
        return stored;
    return fileExtensionUTI();
}

KRUTIPtr KRFileDocumentInfo::UTI() const
{
    return fileDocumentUTI();
}

// Cheap refusals come first, then the test that fits the type. UTI is virtual, so a derived kind
// that chooses the type differently also changes which test runs here.
bool KRFileDocumentInfo::isValid() const
{
    const QString path = file() ? file()->path() : QString();
    if (path.isEmpty() || fileLoadingError())
        return false;
    if (!QFileInfo::exists(path))
        return false;
    const KRUTIPtr uti = UTI();
    // A PDF that opens without a password but is encrypted is refused too, since isEncrypted
    // covers both cases.
    if (uti && uti->isPDFUTI())
        return !isEncrypted() && numberOfPages() > 0;
    if (uti && uti->isPlainTextUTI()) {
        const std::optional<QVariantMap> attributes = file()->fileAttributes();
        return attributes && attributes->value(QStringLiteral("NSFileSize")).toLongLong() != 0;
    }
    if (uti && uti->isImageUTI()) {
        // An image the decoder would refuse from its header (unreadable, or too many pixels) is
        // told from the header alone: nothing is decoded here.
        QImageReader reader(path);
        reader.setAutoTransform(false);
        return platform::checkDeclaredImageSize(reader, ImageAttributes::MaximumImagePixels).verdict
            == platform::DeclaredImageSize::Allowed;
    }
    // Other types, and files of unknown type, need only exist.
    return true;
}

bool KRFileDocumentInfo::isImageDocumentInfo() const
{
    const KRUTIPtr uti = UTI();
    return uti && uti->isImageUTI();
}

QImage KRFileDocumentInfo::UIImage() const
{
    if (!isImageDocumentInfo() || !file() || file()->path().isEmpty() || !QFileInfo::exists(file()->path()))
        return {};
    platform::ErrorPtr error;
    QImage image = ImageAttributes::imageOfFile(file()->path(), &error);
    // The lock is taken after the decode, so that simultaneous decodes do not wait for each other.
    // The one that finishes last decides the remembered error, and a success clears an earlier
    // failure.
    std::lock_guard lock(m_fileLoadingErrorMutex);
    m_fileLoadingError = image.isNull() ? error : nullptr;
    return image;
}

// For anything but an image with a path the returned function is empty, and calling an empty
// std::function throws, so callers must test it first. Whether the file exists is checked when the
// loader runs, not when it is made.
std::function<QImage()> KRFileDocumentInfo::imageContentLoader() const
{
    if (!isImageDocumentInfo() || !file() || file()->path().isEmpty())
        return {};
    // A failure answers null; UIImage, read again, tells why.
    return [file = file()] {
        const QString path = file->path();
        return QFileInfo::exists(path) ? ImageAttributes::imageOfFile(path) : QImage();
    };
}

QVariantMap KRFileDocumentInfo::imageSourceProperties() const
{
    const QVariant cached = propertyForKey(ImageSourcePropertiesKey);
    if (cached.isValid())
        return cached.toMap();
    if (!file() || file()->path().isEmpty() || !isImageDocumentInfo())
        return {};
    const QVariantMap properties = ImageAttributes::propertiesOfImageFile(file()->path());
    // An empty result is not kept, so a failed read is tried again at the next call. The cast is
    // needed because this const method keeps its cache in the document's ordinary properties.
    if (!properties.isEmpty())
        const_cast<KRFileDocumentInfo *>(this)->setProperty(properties, ImageSourcePropertiesKey);
    return properties;
}

QSizeF KRFileDocumentInfo::imageSize() const
{
    const QSizeF size = ImageAttributes::imageSize(imageSourceProperties());
    if (!size.isEmpty())
        return size;
    // Properties kept without a size: the header still tells the size the image would be decoded
    // at. Only an image whose header tells none goes to the decoder, which refuses it unread.
    if (isImageDocumentInfo() && file() && !file()->path().isEmpty()) {
        QImageReader reader(file()->path());
        reader.setAutoTransform(false);
        const platform::DeclaredImageSize declared
            = platform::checkDeclaredImageSize(reader, ImageAttributes::MaximumImagePixels);
        if (declared.verdict == platform::DeclaredImageSize::Allowed) {
            const QSizeF stored(double(declared.width), double(declared.height));
            // The image is decoded upright.
            const QImageIOHandler::Transformations turn = reader.transformation();
            // Rotate270 includes the Rotate90 bit, so both quarter turns and their mirrored forms
            // swap the sides, while a half turn does not. A header of 4000 by 3000 with a quarter
            // turn gives 3000 by 4000.
            return turn.testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
        }
    }
    // A null image gives 0 by 0. For an image file this call also records the decoder's error,
    // which isValid then sees.
    return QSizeF(UIImage().size());
}

int KRFileDocumentInfo::imageOrientation() const
{
    // The file's image is decoded upright (its stored orientation is in imageSourceProperties), so
    // nothing is left to turn.
    return 0;
}

QSizeF KRFileDocumentInfo::DPI() const
{
    return ImageAttributes::imageDPI(imageSourceProperties());
}

// The type is not looked at: a file that cannot be opened as a PDF answers false, as does an empty
// path.
bool KRFileDocumentInfo::isEncrypted() const
{
    return factsOfPDF(file() ? file()->path() : QString()).encrypted;
}

quint64 KRFileDocumentInfo::numberOfPages() const
{
    const QString path = file() ? file()->path() : QString();
    if (path.isEmpty())
        return 0;
    const KRUTIPtr uti = UTI();
    if (uti && uti->isPDFUTI())
        return factsOfPDF(path).pages;
    // An image counts as one page; the remaining types, plain text among them, answer 0.
    return isImageDocumentInfo() ? 1 : 0;
}

bool KRFileDocumentInfo::setupLinkedDocument(platform::ErrorPtr *error)
{
    // A link made earlier is kept until removeLinkedDocument drops it. An invalid document is no
    // failure here, as loadToWebView tests validity itself.
    if (m_linkFile || !isValid())
        return true;
    const KRUTIPtr type = UTI();
    const KRUTIPtr extensionType = fileExtensionUTI();
    const QString name = title();
    const QString titleExtension = QFileInfo(name).suffix();
    const KRUTIPtr titleType = titleExtension.isEmpty() ? nullptr : KRUTI::UTIWithFilenameExtension(titleExtension);
    // A link helps only where the file's extension hides the type and the title's extension tells
    // it. A file "data.txt" stored as PDF and titled "Invoice.pdf" gets a link named
    // "Invoice.pdf"; with the title "Invoice" it gets none.
    if (KRUTIEqual(type, extensionType) || !KRUTIEqual(titleType, type))
        return true;
    QString linkName = name;
    // A slash would be taken for a folder, so "3/4 plan.pdf" becomes "3_4 plan.pdf". The names "."
    // and ".." stand for folders themselves and cannot be given to a link.
    linkName.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (linkName.isEmpty() || linkName == QLatin1String(".") || linkName == QLatin1String(".."))
        return true;
    const auto fail = [&](int code, const QString &path) {
        auto failure = std::make_shared<platform::Error>(platform::Error::POSIXDomain, code,
            QVariantMap { { platform::Error::FilePathKey, path },
                { platform::Error::LocalizedDescriptionKey,
                    QStringLiteral("Cannot give the document the name %1: %2")
                        .arg(linkName, QString::fromLocal8Bit(std::strerror(code))) } });
        platform::setError(error, failure);
        return false;
    };
    // A folder of our own for each link, so that nothing that exists is ever replaced. The caches
    // folder lies on disk, usually with the document; the temporary one may be a RAM file system
    // (where downloaded documents live, though). A copy is the last resort.
    const auto makeLinkFolder = [](const QString &base) -> std::shared_ptr<KRAutoremovableFile> {
        const QString parent = base + QStringLiteral("/LinkedDocuments");
        const QString folder = parent + QLatin1Char('/') + MPExtension::generateUUID();
        if (!platform::StandardPaths::makePrivateDirectory(parent)
            || !platform::StandardPaths::makePrivateDirectory(folder))
            return nullptr;
        return KRAutoremovableFile::fileWithPath(folder);
    };
    const QByteArray source = QFile::encodeName(file()->path());
    std::shared_ptr<KRAutoremovableFile> holder;
    QString linkPath;
    // Reported when no folder could be made under either base, since no link call has then set a
    // reason.
    int linkError = EACCES;
    for (const QString &base :
        { platform::StandardPaths::cachesDirectory(), platform::StandardPaths::temporaryDirectory() }) {
        auto folder = makeLinkFolder(base);
        if (!folder)
            continue;
        const QString path = QDir(folder->path()).filePath(linkName);
        // A hard link takes no second copy of the content, and the call fails rather than replace
        // an existing name.
        if (::link(source.constData(), QFile::encodeName(path).constData()) == 0) {
            holder = folder;
            linkPath = path;
            break;
        }
        // Saved at once, before another call can change errno. EXDEV, for instance, means the
        // folder lies on another file system, so the next base is tried; ENOENT ends the attempt.
        linkError = errno;
        // Only a file system that cannot take the link here is worth another try.
        if (!(linkError == EXDEV || linkError == EPERM || linkError == EMLINK || linkError == ENOTSUP
                || linkError == EOPNOTSUPP))
            return fail(linkError, file()->path()); // the folder's holder removes it
    }
    if (!holder) {
        holder = makeLinkFolder(platform::StandardPaths::cachesDirectory());
        if (!holder)
            return fail(linkError, file()->path());
        linkPath = QDir(holder->path()).filePath(linkName);
        if (!QFile::copy(file()->path(), linkPath)) {
            // A copy that broke off may have left part of the file behind.
            QFile::remove(linkPath);
            return fail(linkError, linkPath);
        }
    }
    // The members are set only after success, so a failed attempt leaves no half-made link. The
    // folder's holder must live as long as the link, because letting it go removes both.
    m_linkFile = KRFile::fileWithPath(linkPath);
    m_linkFolder = holder;
    return true;
}

bool KRFileDocumentInfo::loadToWebView(platform::WebView *webView, platform::ErrorPtr *error)
{
    platform::ErrorPtr linkError;
    // A failed link does not stop the loading: the warning is logged and the file's own path is
    // used below.
    if (!setupLinkedDocument(&linkError))
        qCWarning(lcKRFileDocumentInfo)
            << "The document is shown under its own name:"
            << (linkError ? linkError->localizedDescription() : QString())
            << (linkError ? linkError->userInfo().value(platform::Error::FilePathKey).toString() : QString());
    const QString path = m_linkFile ? m_linkFile->path() : (file() ? file()->path() : QString());
    if (!isValid() || path.isEmpty() || !webView) {
        platform::setError(error, std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0));
        return false;
    }
    const QUrl address = QUrl::fromLocalFile(path);
    const KRUTIPtr type = UTI();
    if (type && (type->isPlainTextUTI() || type->isHTMLUTI())) {
        QString encoding;
        const std::optional<QByteArray> data = MPExtension::initTextDataWithContentsOfURL(address, &encoding);
        // Content too large to hand over inline is shown from its file instead.
        if (data && data->size() <= platform::WebView::maximumInlineContentSize()) {
            if (type->isPlainTextUTI()) {
                webView->loadData(*data, MIMEType(), encoding.isEmpty() ? QStringLiteral("ascii") : encoding, QUrl());
                return true;
            }
            // The page goes over as the bytes read, in the encoding that reads them.
            if (platform::StringEncoding::fromIANACharsetName(encoding).decode(*data)) {
                webView->loadData(*data, QStringLiteral("text/html"), encoding, QUrl(QStringLiteral("about:blank")));
                return true;
            }
        }
    }
    // A view already at this path is left as it is, and the call still succeeds.
    if (webView->request().path() != address.path())
        webView->loadRequest(address);
    return true;
}
