/*
 * Chooses the icon shown for a storage item and queues the downloads of its thumbnail. Icons are
 * found by key and fall back to a generic picture, so a lookup with an unknown type or name still
 * ends in the generic image. Pictures and the download stack are made on first use and then kept
 * in the one shared manager. Downloads are told apart by sender and address together: that pair
 * stops a repeated request, while cancelling goes by sender alone.
 */
#include "MPStorageThumbnailManager.h"

#include "platform/NamedImageCache.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

MPStorageThumbnailManager &MPStorageThumbnailManager::defaultManager()
{
    // Lives for the whole process: items still ask it while the process ends.
    static MPStorageThumbnailManager *manager = new MPStorageThumbnailManager();
    return *manager;
}

// Runs once, at the first defaultManager() call, so the side is fixed by the screen of that moment
// until setThumbnailSide changes it. A ratio of 2.0 gives 64 and 1.5 gives 48; a fraction left
// over is cut off, not rounded.
MPStorageThumbnailManager::MPStorageThumbnailManager()
{
    // Without a GUI application (command-line tools, shutdown) there is no screen to ask.
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? QGuiApplication::primaryScreen()
        : nullptr;
    m_thumbnailSide = quint32((screen ? screen->devicePixelRatio() : 1.0) * 32);
}

const QHash<QString, QString> &MPStorageThumbnailManager::documentThumbnailNames()
{
    static const QHash<QString, QString> names = [] {
        // Image name, then the MIME types it stands for, separated by spaces.
        static const char *const table[][2] = {
            { "Saved_PDF", "application/pdf" },
            { "Saved_TXT", "text/plain" },
            { "Saved_DOC",
                "application/msword application/word application/doc "
                "application/vnd.openxmlformats-officedocument.wordprocessingml.document" },
            { "Saved_XLS",
                "application/msexcel application/vnd.ms-excel application/xls "
                "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" },
            { "Saved_PPT",
                "application/mspowerpnt application/vnd.ms-powerpoint application/powerpoint "
                "application/vnd.openxmlformats-officedocument.presentationml.presentation" },
            { "Saved_HTML", "text/html" },
            { "Saved_TIFF", "image/tiff" },
            { "Saved_PNG", "image/png" },
            { "Saved_JPEG", "image/jpeg image/jpg" },
            { "Saved_GIF", "image/gif" },
            { "Saved_BMP", "image/bmp image/x-ms-bmp" },
            { "Saved_GenericImage",
                "image/bmpf image/xbm image/ico application/x-win-bitmap image/xbitmap image/x-xbitmap "
                "image/icon image/vnd.microsoft.icon image/x-icon" },
        };
        QHash<QString, QString> made;
        for (const auto &row : table) {
            const QString image = QString::fromLatin1(row[0]);
            // The table's adjacent literals join into one string, so the space that ends a piece
            // is what keeps two types apart. The JPEG row yields two entries, image/jpeg and
            // image/jpg, both leading to Saved_JPEG.
            for (const QString &type : QString::fromLatin1(row[1]).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                made.insert(type, image);
        }
        return made;
    }();
    return names;
}

QImage MPStorageThumbnailManager::thumbnailForGenericFolder()
{
    // A null image doubles as "not loaded yet", so a load that gave nothing is tried again at the
    // next call.
    if (m_thumbnailForGenericFolder.isNull())
        m_thumbnailForGenericFolder = platform::NamedImageCache::imageNamed(QStringLiteral("Saved_GeneralFolder"));
    return m_thumbnailForGenericFolder;
}

QImage MPStorageThumbnailManager::thumbnailForGenericDocument()
{
    if (m_thumbnailForGenericDocument.isNull())
        m_thumbnailForGenericDocument = platform::NamedImageCache::imageNamed(QStringLiteral("Saved_Unsupported"));
    return m_thumbnailForGenericDocument;
}

QImage MPStorageThumbnailManager::thumbnailForPredefinedFolder(const QString &name)
{
    const QImage predefined = name.isNull() ? QImage() : m_predefinedFolderThumbnails.value(name);
    return predefined.isNull() ? thumbnailForGenericFolder() : predefined;
}

const QHash<QString, QImage> &MPStorageThumbnailManager::documentThumbnails()
{
    // The optional tells "not built" from "built". The map is filled once and not replaced, so the
    // returned reference stays good for as long as the manager lives.
    if (!m_documentThumbnails) {
        QHash<QString, QImage> images;
        const QHash<QString, QString> &names = documentThumbnailNames();
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            images.insert(it.key(), platform::NamedImageCache::imageNamed(it.value()));
        m_documentThumbnails = images;
    }
    return *m_documentThumbnails;
}

QImage MPStorageThumbnailManager::thumbnailForDocumentWithType(const QString &MIMEType)
{
    // An unknown type and a known type whose picture came out null both give a null image here,
    // and so both end at the generic icon.
    const QImage image = MIMEType.isNull() ? QImage() : documentThumbnails().value(MIMEType);
    return image.isNull() ? thumbnailForGenericDocument() : image;
}

const std::shared_ptr<KROperationStack> &MPStorageThumbnailManager::operationsStack()
{
    if (!m_operationsStack) {
        m_operationsStack = KROperationStack::create();
        m_operationsStack->setMaxConcurrentOperationCount(5);
    }
    return m_operationsStack;
}

void MPStorageThumbnailManager::loadThumbnailWithURL(
    const QUrl &URL, const void *sender, CompletionHandler completionHandler)
{
    // One sender asking twice for an address gets one download, two senders asking for it get two.
    // A cancelled load may still be in the stack and must not block a new request.
    for (const KROperationStack::OperationPtr &operation : operationsStack()->operations()) {
        const auto load = std::dynamic_pointer_cast<KRStorageThumbnailManagerLoadOperation>(operation);
        if (load && load->sender() == sender && load->URL() == URL && !load->isCancelled())
            return;
    }
    operationsStack()->addOperation(
        std::make_shared<KRStorageThumbnailManagerLoadOperation>(URL, sender, std::move(completionHandler)));
}

void MPStorageThumbnailManager::cancelThumbnailLoadingForSender(const void *sender)
{
    // Tests the member rather than calling operationsStack(), which would create a stack just to
    // find it empty.
    if (!m_operationsStack)
        return;
    for (const KROperationStack::OperationPtr &operation : m_operationsStack->operations()) {
        const auto load = std::dynamic_pointer_cast<KRStorageThumbnailManagerLoadOperation>(operation);
        if (load && load->sender() == sender && !load->isCancelled())
            load->cancel();
    }
}
