#include "GBCPImageDocument.h"

#include "Spoolcraft/PrintService/core/GBPrintingEnvironment.h"
#include "foundation/FileManagerExtension.h"
#include "foundation/GBResources.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtGui/QColorSpace>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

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
    const QRectF media = mediaBox();
    if (media.isEmpty())
        return bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return bytes;
    {
        QPdfWriter writer(&buffer);
        // One unit is one point.
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(
            QPageSize(media.size(), QPageSize::Point), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
        writer.setCreator(QString());

        // The pixels go out in the default target colour space.
        const QImage original = image();
        const QColorSpace target = GBResources::newDefaultTargetColorSpace();
        if (target.isValid() && original.colorSpace().isValid() && original.colorSpace() != target)
            setImage(original.convertedToColorSpace(target));

        QPainter painter;
        if (!painter.begin(&writer)) {
            setImage(original);
            buffer.close();
            return QByteArray();
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const QRectF area = printableArea();
        painter.setClipRect(area);
        // The content is laid out from the printable rectangle's corner.
        painter.translate(area.topLeft());
        renderPage(0, &painter, GBContentRendering::PDFContext);
        painter.end();
        setImage(original);
    }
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
