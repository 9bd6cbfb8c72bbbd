#pragma once

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QTransform>

#include "foundation/KRFile.h"

#include <memory>

// What a print service is asked to print. Consumers read content through these protocols only.
class GBPrintableContentProtocol
{
public:
    virtual ~GBPrintableContentProtocol() = default;
    // The title to show and to name the job with.
    virtual QString contentTitle() const = 0;
};

// An image with the user's placement and crop.
class GBImagePrintableContent : public virtual GBPrintableContentProtocol
{
public:
    virtual bool isImagePrintableContent() const = 0;
    virtual QImage imageContent() const = 0;
    // The user's placement of the image on the page; identity when untouched.
    virtual QTransform imageContentTransform() const = 0;
    // The part to print in the image's unit square; width and height of 1 or more mean all of it.
    virtual QRectF selectedImageArea() const = 0;
};

// A local file with its MIME type.
class GBFilePrintableContent : public virtual GBPrintableContentProtocol
{
public:
    virtual bool isFilePrintableContent() const = 0;
    virtual QString contentMIMEType() const = 0;
    virtual std::shared_ptr<KRFile> contentFile() const = 0;
};

// Plain printable content for what has no document info. It is an image when it holds an
// image and a file when it holds a file; both may hold at once, and each consumer decides which
// it looks at first.
class GBPrintableContent : public GBImagePrintableContent, public GBFilePrintableContent
{
public:
    QString contentTitle() const override { return m_contentTitle; }
    void setContentTitle(const QString &title) { m_contentTitle = title; }

    bool isImagePrintableContent() const override { return !m_imageContent.isNull(); }
    QImage imageContent() const override { return m_imageContent; }
    void setImageContent(const QImage &image) { m_imageContent = image; }
    QTransform imageContentTransform() const override { return m_imageContentTransform; }
    void setImageContentTransform(const QTransform &transform) { m_imageContentTransform = transform; }
    QRectF selectedImageArea() const override { return QRectF(0, 0, 0, 0); }

    bool isFilePrintableContent() const override { return m_contentFile != nullptr; }
    std::shared_ptr<KRFile> contentFile() const override { return m_contentFile; }
    void setContentFile(std::shared_ptr<KRFile> file) { m_contentFile = std::move(file); }
    QString contentMIMEType() const override { return m_contentMIMEType; }
    void setContentMIMEType(const QString &type) { m_contentMIMEType = type; }

private:
    QImage m_imageContent;
    std::shared_ptr<KRFile> m_contentFile;
    QString m_contentTitle;
    QString m_contentMIMEType;
    QTransform m_imageContentTransform;
};
