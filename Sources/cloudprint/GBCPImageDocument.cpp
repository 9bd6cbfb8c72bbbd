#include "GBCPImageDocument.h"

#include "Spoolcraft/PrintService/core/GBPrintingEnvironment.h"
#include "foundation/FileManagerExtension.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>

std::shared_ptr<GBCPImageDocument> GBCPImageDocument::documentWithImagePrintableContent(
    const std::shared_ptr<GBImagePrintableContent> &content, GBPrintInfo::Ptr printInfo)
{
    const QImage image = content ? content->imageContent() : QImage();
    if (image.isNull() || !printInfo)
        return nullptr;
    auto document = std::make_shared<GBCPImageDocument>(image, std::move(printInfo));
    document->m_imagePrintableContent = content;
    return document;
}

GBCPImageDocument::GBCPImageDocument(const QImage &image, GBPrintInfo::Ptr printInfo)
    : GBImageDocument(image, std::move(printInfo))
{ }

QRectF GBCPImageDocument::mediaBox() const
{
    const auto info = printInfo();
    return QRectF(QPointF(0, 0), info ? info->paperSize() : QSizeF());
}

QRectF GBCPImageDocument::printableArea() const
{
    const auto info = printInfo();
    return info ? info->pageRect() : QRectF();
}

QByteArray GBCPImageDocument::PDFDataForImage()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !writeOnePagePDF(&buffer, mediaBox(), printableArea()))
        return QByteArray();
    buffer.close();
    return bytes;
}

QByteArray GBCPImageDocument::data()
{
    if (m_data.isNull())
        m_data = PDFDataForImage();
    return m_data;
}

QUrl GBCPImageDocument::documentURL()
{
    if (!m_documentURL.isEmpty())
        return m_documentURL;
    const QString folder = GBPrintingEnvironment::environment().temporaryFolderPath();
    const QByteArray pdf = data();
    if (folder.isNull() || pdf.isEmpty())
        return {};
    // The name is taken by creating the file: another job choosing at the same time gets the next.
    quint64 index = 0;
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const QString path = MPExtension::uniquePathInFolder(folder, FilePrefix, &index, QStringLiteral("pdf"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const bool written = file.write(pdf) == pdf.size() && file.flush();
        file.close();
        if (!written) {
            QFile::remove(path);
            return {};
        }
        m_documentURL = QUrl::fromLocalFile(path);
        return m_documentURL;
    }
    return {};
}
