#pragma once

#include "GBCloudPrintAction.h"

// The description of one document of a print or render job, with the actions that upload its
// bytes, fetch its output and create its preview. It carries no version attribute.
class GBCloudPrintJobDocumentDescription : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintJobDocumentDescription)

    QString version() const override { return {}; }

    // The document's title.
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString charset() const { return m_charset; }
    void setCharset(const QString &charset) { m_charset = charset; }
    // The document format.
    QString format() const { return m_format; }
    void setFormat(const QString &format) { m_format = format; }
    QString URI() const { return m_URI; }
    void setURI(const QString &URI) { m_URI = URI; }
    // Where the document's bytes are sent.
    std::shared_ptr<GBCloudPrintPUTAction> upload() const { return m_upload.get(); }
    void setUpload(std::shared_ptr<GBCloudPrintPUTAction> action) { m_upload.set(std::move(action)); }
    // Where a rendered output is fetched.
    std::shared_ptr<GBCloudPrintGETAction> download() const { return m_download.get(); }
    void setDownload(std::shared_ptr<GBCloudPrintGETAction> action) { m_download.set(std::move(action)); }
    // Where a preview is created.
    std::shared_ptr<GBCloudPrintPOSTAction> preview() const { return m_preview.get(); }
    void setPreview(std::shared_ptr<GBCloudPrintPOSTAction> action) { m_preview.set(std::move(action)); }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override;
    // The document's link lives here, so it tells documents apart.
    bool comparesLink() const override { return true; }

private:
    QString m_name;
    QString m_charset;
    QString m_format;
    QString m_URI;
    GBCloudPrintChild<GBCloudPrintPUTAction> m_upload { this };
    GBCloudPrintChild<GBCloudPrintGETAction> m_download { this };
    GBCloudPrintChild<GBCloudPrintPOSTAction> m_preview { this };
};

// A print job's document description holds the document's link but is never addressed itself.
class GBCloudPrintPrintJobDocumentDescription : public GBCloudPrintJobDocumentDescription
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrintJobDocumentDescription)
    QString resourceName() const override { return QStringLiteral("PrintJobDocumentDescription"); }
    QString entryPoint() const override { return {}; }
};

// Unlike a print job's, a render job's document description is found at its link.
class GBCloudPrintRenderJobDocumentDescription : public GBCloudPrintJobDocumentDescription
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintRenderJobDocumentDescription)
    QString resourceName() const override { return QStringLiteral("RenderJobDocumentDescription"); }
};
