#include "KRMSVImageDocument.h"

#include "foundation/FileManagerExtension.h"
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

QUrl KRMSVImageDocument::documentURL()
{
    if (m_written)
        return m_filePath;
    QFile file;
    if (m_filePath.isEmpty()) {
        // The first free name, claimed by creating the file so that no other writer takes it.
        const QString folder = platform::StandardPaths::temporaryDirectory();
        quint64 index = 0;
        for (int attempt = 0; attempt < 10000 && m_filePath.isEmpty(); ++attempt) {
            const QString path = MPExtension::uniquePathInFolder(folder, FilePrefix, &index, QStringLiteral("pdf"));
            file.setFileName(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                m_filePath = QUrl::fromLocalFile(path);
        }
    } else {
        // The name is kept; a later call writes the same file again.
        file.setFileName(m_filePath.toLocalFile());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    if (!file.isOpen())
        return QUrl();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_written = writePDF(file);
    return m_written ? m_filePath : QUrl();
}

bool KRMSVImageDocument::writePDF(QFile &file)
{
    const bool drawn = writeOnePagePDF(&file, mediaBox(), printableArea());
    file.close();
    return drawn;
}
