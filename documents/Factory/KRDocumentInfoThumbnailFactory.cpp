/*
 * Picks a placeholder picture for a document by building an image name and looking it up in the
 * named image cache. A document's own traits are tried first, then the document type derived from
 * its MIME type. Both routes add the size suffix in the same way.
 */
#include "documents/Factory/KRDocumentInfoThumbnailFactory.h"

#include "foundation/MIMETypeStringExtension.h"
#include "platform/NamedImageCache.h"

namespace {

// Only size class 2 has a name of its own: a PDF gives "attachment_pdf_big" for 2 and
// "attachment_pdf" for any other value.
QString sized(const QString &name, int sizeClass)
{
    return sizeClass == 2 ? name + QStringLiteral("_big") : name;
}

} // namespace

QString KRDocumentInfoThumbnailFactory::imageNameForDocumentInfo(const KRDocumentInfo &documentInfo, int sizeClass)
{
    const KRUTIPtr uti = documentInfo.UTI();
    // Tested before the MIME type, so that web views and HTML share one picture whatever their
    // MIME type says.
    if (uti && (uti->isUIWebViewUTI() || uti->isHTMLUTI()))
        return sized(QStringLiteral("attachment_html"), sizeClass);
    if (documentInfo.isImageDocumentInfo())
        return sized(QStringLiteral("attachment_image"), sizeClass);
    return imageNameForDocumentType(
        MPMIMETypeStringExtension::documentTypeFromMIMEType(documentInfo.MIMEType()), sizeClass);
}

QString KRDocumentInfoThumbnailFactory::imageNameForDocumentType(unsigned int documentType, int sizeClass)
{
    QString name;
    switch (documentType) {
    case MPDocumentTypeImage:
        name = QStringLiteral("attachment_image");
        break;
    case MPDocumentTypePDF:
        name = QStringLiteral("attachment_pdf");
        break;
    case MPDocumentTypeWebPage:
        name = QStringLiteral("attachment_html");
        break;
    case MPDocumentTypeMSWord:
        name = QStringLiteral("attachment_doc");
        break;
    case MPDocumentTypeMSExcel:
        name = QStringLiteral("attachment_xls");
        break;
    case MPDocumentTypeMSPowerPoint:
        name = QStringLiteral("attachment_ppt");
        break;
    // Plain text and RTF share one picture.
    case MPDocumentTypeText:
    case MPDocumentTypeRTF:
        name = QStringLiteral("attachment_txt");
        break;
    // Types without a case still get a name, so the lookup is never made with an empty one.
    default:
        name = QStringLiteral("attachment_generic");
    }
    return sized(name, sizeClass);
}

QImage KRDocumentInfoThumbnailFactory::imageForDocumentInfo(const KRDocumentInfo &documentInfo, int sizeClass)
{
    return platform::NamedImageCache::imageNamed(imageNameForDocumentInfo(documentInfo, sizeClass));
}

QImage KRDocumentInfoThumbnailFactory::imageForDocumentType(unsigned int documentType, int sizeClass)
{
    return platform::NamedImageCache::imageNamed(imageNameForDocumentType(documentType, sizeClass));
}
