#include "KRMSVImageDocument.h"

#include "foundation/FileManagerExtension.h"
#include "foundation/GBResources.h"
#include "platform/StandardPaths.h"

#include <QtCore/QFile>
#include <QtGui/QColorSpace>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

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
    if (m_filePath.isEmpty()) {
        const QString folder = platform::StandardPaths::temporaryDirectory();
        m_filePath
            = QUrl::fromLocalFile(MPExtension::uniquePathInFolder(folder, FilePrefix, nullptr, QStringLiteral("pdf")));
    }
    // The name is kept; a later call tries the same file again.
    m_written = writePDF(m_filePath.toLocalFile());
    return m_written ? m_filePath : QUrl();
}

bool KRMSVImageDocument::writePDF(const QString &path)
{
    const QRectF media = mediaBox();
    if (media.isEmpty() || path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool drawn = false;
    {
        QPdfWriter writer(&file);
        // One unit is one point.
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(
            QPageSize(media.size(), QPageSize::Point), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
        writer.setCreator(QString());

        const QImage original = image();
        const QColorSpace target = GBResources::newDefaultTargetColorSpace();
        if (target.isValid() && original.colorSpace().isValid() && original.colorSpace() != target)
            setImage(original.convertedToColorSpace(target));

        QPainter painter;
        if (painter.begin(&writer)) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            // The page rectangle counts from the top, as the painter does.
            const QRectF area = printableArea();
            painter.setClipRect(area);
            // Drawn from the printable rectangle's corner, so the content stays inside its clip
            // whatever the margins.
            painter.translate(area.topLeft());
            renderPage(0, &painter, GBContentRendering::PDFContext);
            drawn = painter.end();
        }
        setImage(original);
    }
    file.close();
    if (!drawn)
        QFile::remove(path);
    return drawn;
}
