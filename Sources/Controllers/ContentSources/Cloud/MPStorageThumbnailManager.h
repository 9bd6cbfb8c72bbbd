#pragma once

#include "KRStorageThumbnailManagerLoadOperation.h"

#include "foundation/KROperationStack.h"

#include <QtCore/QHash>
#include <QtGui/QImage>

// The icons of storage items by MIME type, and the downloads of the thumbnails services give:
// newest request first, at most 5 at once. Main thread only.
class MPStorageThumbnailManager
{
public:
    using CompletionHandler = KRStorageThumbnailManagerLoadOperation::CompletionHandler;

    static MPStorageThumbnailManager &defaultManager();

    QImage thumbnailForGenericFolder();
    QImage thumbnailForGenericDocument();
    // The generic folder icon unless the name has a picture of its own.
    QImage thumbnailForPredefinedFolder(const QString &name);
    // The icon of the type (compared exactly), else the generic document icon.
    QImage thumbnailForDocumentWithType(const QString &MIMEType);

    // Starts a download unless the sender already has one of an equal address that is not
    // cancelled; then nothing happens and this handler is never called.
    void loadThumbnailWithURL(const QUrl &URL, const void *sender, CompletionHandler completionHandler);
    void cancelThumbnailLoadingForSender(const void *sender);

    const std::shared_ptr<KROperationStack> &operationsStack();
    const QHash<QString, QImage> &predefinedFolderThumbnails() const { return m_predefinedFolderThumbnails; }
    const QHash<QString, QImage> &documentThumbnails();
    quint32 thumbnailSide() const { return m_thumbnailSide; }
    void setThumbnailSide(quint32 side) { m_thumbnailSide = side; }

    // Image name by MIME type.
    static const QHash<QString, QString> &documentThumbnailNames();

private:
    MPStorageThumbnailManager();

    QImage m_thumbnailForGenericFolder;
    QImage m_thumbnailForGenericDocument;
    QHash<QString, QImage> m_predefinedFolderThumbnails;
    std::optional<QHash<QString, QImage>> m_documentThumbnails;
    quint32 m_thumbnailSide = 32;
    std::shared_ptr<KROperationStack> m_operationsStack;
};
