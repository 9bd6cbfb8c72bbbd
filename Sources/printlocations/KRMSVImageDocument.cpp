#include "KRMSVImageDocument.h"

#include "foundation/FileManagerExtension.h"
#include "platform/Dispatch.h"
#include "platform/RunLoop.h"
#include "platform/StandardPaths.h"

#include <QtCore/QFile>

std::shared_ptr<KRMSVImageDocument> KRMSVImageDocument::documentWithImagePrintableContent(
    const std::shared_ptr<GBImagePrintableContent> &content, GBPrintInfo::Ptr printInfo)
{
    if (!content || content->imageContent().isNull() || !printInfo)
        return nullptr;
    return std::make_shared<KRMSVImageDocument>(content, std::move(printInfo));
}

KRMSVImageDocument::KRMSVImageDocument(
    const std::shared_ptr<GBImagePrintableContent> &content, GBPrintInfo::Ptr printInfo)
    : GBImageDocument(content ? content->imageContent() : QImage(), std::move(printInfo))
    , m_imagePrintableContent(content)
{
    if (content)
        m_title = content->contentTitle();
}

QRectF KRMSVImageDocument::mediaBox() const
{
    const auto info = printInfo();
    return QRectF(QPointF(0, 0), info ? info->paperSize() : QSizeF());
}

QRectF KRMSVImageDocument::printableArea() const
{
    const auto info = printInfo();
    return info ? info->pageRect() : QRectF();
}

namespace {

struct WrittenImageFile
{
    QUrl path;
    bool written = false;
};

// The document's page written as a PDF to its file: under the name it has, else under the first
// free name in the folder, claimed by creating the file so that no other writer takes it. The
// name is kept even when the drawing fails.
WrittenImageFile writeImageFile(GBImageDocument &document, const QUrl &filePath, const QString &folder,
    const QRectF &mediaBox, const QRectF &printableArea)
{
    WrittenImageFile result { filePath };
    QFile file;
    if (filePath.isEmpty()) {
        quint64 index = 0;
        for (int attempt = 0; attempt < 10000 && result.path.isEmpty(); ++attempt) {
            const QString path = MPExtension::uniquePathInFolder(
                folder, KRMSVImageDocument::FilePrefix, &index, QStringLiteral("pdf"));
            file.setFileName(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                result.path = QUrl::fromLocalFile(path);
        }
    } else {
        // The name is kept; a later call writes the same file again.
        file.setFileName(filePath.toLocalFile());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    if (!file.isOpen())
        return result;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    result.written = document.writeOnePagePDF(&file, mediaBox, printableArea);
    file.close();
    return result;
}

} // namespace

QUrl KRMSVImageDocument::documentURL()
{
    if (!m_written && !m_fileTried) {
        const auto made = writeImageFile(
            *this, m_filePath, platform::StandardPaths::temporaryDirectory(), mediaBox(), printableArea());
        m_filePath = made.path;
        m_written = made.written;
    }
    return m_written ? m_filePath : QUrl();
}

void KRMSVImageDocument::prepareDocumentURL(std::function<void()> completion)
{
    if (m_written || m_fileTried) {
        if (completion)
            completion();
        return;
    }
    m_preparing.append(std::move(completion));
    if (m_preparing.size() > 1)
        return;
    // What is drawn is taken here; the drawing, the compression and the file are the queue's.
    platform::Dispatch::async(
        [copy = renderingCopy(), filePath = m_filePath, mediaBox = mediaBox(), printableArea = printableArea(),
            folder = platform::StandardPaths::temporaryDirectory(), alive = std::weak_ptr<bool>(m_alive),
            this]() mutable {
            const auto made = writeImageFile(*copy, filePath, folder, mediaBox, printableArea);
            // The copy and its image are let go on the main thread, like the document.
            platform::RunLoop::main()->perform([copy = std::move(copy), made, alive, this] {
                if (!alive.expired())
                    takePreparedFile(made.path, made.written);
            });
        });
}

void KRMSVImageDocument::takePreparedFile(const QUrl &path, bool written)
{
    if (!m_written) {
        m_filePath = path;
        m_written = written;
    } else if (path.isLocalFile() && path != m_filePath) {
        // Written here meanwhile: the file made first stays.
        QFile::remove(path.toLocalFile());
    }
    m_fileTried = true;
    // A caller may let the document go: nothing of it is touched after the first call.
    const auto waiting = std::exchange(m_preparing, {});
    for (const auto &completion : waiting) {
        if (completion)
            completion();
    }
}
