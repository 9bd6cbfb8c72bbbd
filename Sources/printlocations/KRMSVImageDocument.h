#pragma once

#include "KRMSVDocument.h"

#include "Spoolcraft/PrintService/core/GBImageDocument.h"

#include <QtCore/QRectF>

#include <functional>
#include <memory>

// An image uploaded as a one-page PDF laid out with the print settings. The PDF is written once,
// on the first documentURL() call or beforehand on the background queue, into the private
// temporary folder under the first free name "MSVImage.pdf", "MSVImage_1.pdf", ...; it stays
// there after the document goes.
class KRMSVImageDocument : public GBImageDocument, public KRMSVDocument
{
public:
    static inline const QString FilePrefix = QStringLiteral("MSVImage");

    // Null when the content has no image (or there is no print info).
    static std::shared_ptr<KRMSVImageDocument> documentWithImagePrintableContent(
        const std::shared_ptr<GBImagePrintableContent> &content, GBPrintInfo::Ptr printInfo);
    KRMSVImageDocument(const std::shared_ptr<GBImagePrintableContent> &content, GBPrintInfo::Ptr printInfo);

    std::shared_ptr<GBImagePrintableContent> imagePrintableContent() const { return m_imagePrintableContent; }
    // The rendered PDF's URL once a name was chosen.
    const QUrl &filePath() const { return m_filePath; }

    // Empty when the PDF file could not be written.
    QUrl documentURL() override;
    // Writes the PDF file on the background queue, then calls back on the main thread, where
    // documentURL() answers at once; at once when written already. A file that could not be
    // written there is not tried again by documentURL().
    void prepareDocumentURL(std::function<void()> completion);
    void setDocumentURL(const QUrl &url) override { m_filePath = url; }
    QString MIMEType() const override { return QStringLiteral("application/pdf"); }
    void setMIMEType(const QString &) override { }
    QString title() override { return m_title; }
    void setTitle(const QString &title) override { m_title = title; }
    std::shared_ptr<GBPrintableContentProtocol> printableContent() const override { return m_imagePrintableContent; }

    // In points, origin at the top left: the paper.
    QRectF mediaBox() const;
    // The print info's page rectangle (from the top).
    QRectF printableArea() const;

private:
    void takePreparedFile(const QUrl &path, bool written);

    std::shared_ptr<GBImagePrintableContent> m_imagePrintableContent;
    QUrl m_filePath;
    bool m_written = false;
    bool m_fileTried = false;
    QString m_title;
    // The callers waiting for the background write.
    QList<std::function<void()>> m_preparing;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
