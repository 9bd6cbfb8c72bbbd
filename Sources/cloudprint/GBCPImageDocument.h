#pragma once

#include "GBCPDocument.h"

#include "Spoolcraft/PrintService/core/GBImageDocument.h"

#include <QtCore/QRectF>

#include <functional>

// An image uploaded as a one-page PDF laid out with the print settings, as the device would
// print it. The PDF is made once; its file is written into the private temporary folder under
// the first free name "Image.pdf", "Image_1.pdf", ... when first asked for, or beforehand on the
// background queue.
class GBCPImageDocument : public GBImageDocument, public GBCPDocumentProtocol
{
public:
    static inline const QString FilePrefix = QStringLiteral("Image");

    // Null without an image or a print info.
    static std::shared_ptr<GBCPImageDocument> documentWithImagePrintableContent(
        const std::shared_ptr<GBImagePrintableContent> &content, GBPrintInfo::Ptr printInfo);
    GBCPImageDocument(const QImage &image, GBPrintInfo::Ptr printInfo);

    // Null when no file could be written.
    QUrl documentURL() override;
    // Makes the PDF and writes its file on the background queue, then calls back on the main
    // thread with documentURL(); at once when the file is written already. A file that could not
    // be written is not tried again by documentURL().
    void prepareDocumentURL(std::function<void(const QUrl &)> completion);
    QByteArray data() override;
    QString format() const override { return QStringLiteral("pdf"); }
    QString title() const override { return m_title; }
    void setTitle(const QString &title) override { m_title = title; }
    std::shared_ptr<GBPrintableContentProtocol> printableContent() const override { return m_imagePrintableContent; }

    // In points, origin at the top left: the paper for the current orientation.
    QRectF mediaBox() const;
    // The printable rectangle for the current orientation.
    QRectF printableArea() const;
    // The page as a PDF; empty when no PDF could be made.
    QByteArray PDFDataForImage();

private:
    void takePreparedFile(const QByteArray &pdf, const QUrl &url);

    QByteArray m_data;
    QUrl m_documentURL;
    bool m_fileTried = false;
    // The callers waiting for the background write.
    QList<std::function<void(const QUrl &)>> m_preparing;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QString m_title;
    std::shared_ptr<GBImagePrintableContent> m_imagePrintableContent;
};
