#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

// What a print location receives for one document: a file, its MIME type and its title there.
class KRMSVDocument
{
public:
    virtual ~KRMSVDocument() = default;
    // Empty when there is no file to upload.
    virtual QUrl documentURL() = 0;
    virtual void setDocumentURL(const QUrl &url) = 0;
    virtual QString MIMEType() const = 0;
    virtual void setMIMEType(const QString &MIMEType) = 0;
    virtual QString title() = 0;
    virtual void setTitle(const QString &title) = 0;
};
