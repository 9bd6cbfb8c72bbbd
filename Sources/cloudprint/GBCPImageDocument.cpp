#include "GBCPImageDocument.h"

#include "Spoolcraft/PrintService/core/GBPrintingEnvironment.h"
#include "foundation/FileManagerExtension.h"
#include "platform/Dispatch.h"
#include "platform/RunLoop.h"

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

namespace {

// The page as a PDF drawn by the document; empty when none could be made.
QByteArray onePagePDF(GBImageDocument &document, const QRectF &mediaBox, const QRectF &printableArea)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !document.writeOnePagePDF(&buffer, mediaBox, printableArea))
        return QByteArray();
    buffer.close();
    return bytes;
}

// The PDF written under the first free name in the folder; empty when it could not be.
QUrl writeImageFile(const QString &folder, const QByteArray &pdf)
{
    if (folder.isNull() || pdf.isEmpty())
        return {};
    // The name is taken by creating the file: another job choosing at the same time gets the next.
    quint64 index = 0;
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const QString path
            = MPExtension::uniquePathInFolder(folder, GBCPImageDocument::FilePrefix, &index, QStringLiteral("pdf"));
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
        return QUrl::fromLocalFile(path);
    }
    return {};
}

} // namespace

QByteArray GBCPImageDocument::PDFDataForImage()
{
    return onePagePDF(*this, mediaBox(), printableArea());
}

QByteArray GBCPImageDocument::data()
{
    if (m_data.isNull())
        m_data = PDFDataForImage();
    return m_data;
}

QUrl GBCPImageDocument::documentURL()
{
    if (!m_documentURL.isEmpty() || m_fileTried)
        return m_documentURL;
    const QString folder = GBPrintingEnvironment::environment().temporaryFolderPath();
    if (folder.isNull())
        return {};
    m_documentURL = writeImageFile(folder, data());
    return m_documentURL;
}

void GBCPImageDocument::prepareDocumentURL(std::function<void(const QUrl &)> completion)
{
    if (!m_documentURL.isEmpty() || m_fileTried) {
        if (completion)
            completion(m_documentURL);
        return;
    }
    m_preparing.append(std::move(completion));
    if (m_preparing.size() > 1)
        return;
    // What is drawn is taken here; the drawing, the compression and the file are the queue's.
    platform::Dispatch::async(
        [copy = renderingCopy(), pdf = m_data, mediaBox = mediaBox(), printableArea = printableArea(),
            folder = GBPrintingEnvironment::environment().temporaryFolderPath(), alive = std::weak_ptr<bool>(m_alive),
            this]() mutable {
            if (pdf.isNull())
                pdf = onePagePDF(*copy, mediaBox, printableArea);
            const QUrl url = writeImageFile(folder, pdf);
            // The copy and its image are let go on the main thread, like the document.
            platform::RunLoop::main()->perform([copy = std::move(copy), pdf, url, alive, this] {
                if (alive.expired()) {
                    if (url.isLocalFile())
                        QFile::remove(url.toLocalFile());
                    return;
                }
                takePreparedFile(pdf, url);
            });
        });
}

void GBCPImageDocument::takePreparedFile(const QByteArray &pdf, const QUrl &url)
{
    if (m_data.isNull())
        m_data = pdf;
    if (m_documentURL.isEmpty())
        m_documentURL = url;
    else if (url.isLocalFile() && url != m_documentURL)
        // Written here meanwhile: the file made first stays.
        QFile::remove(url.toLocalFile());
    m_fileTried = true;
    // A caller may let the document go: nothing of it is touched after the first call.
    const QUrl answer = m_documentURL;
    const auto waiting = std::exchange(m_preparing, {});
    for (const auto &completion : waiting) {
        if (completion)
            completion(answer);
    }
}
