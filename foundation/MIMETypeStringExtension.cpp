/*
 * Translates between MIME types, file name extensions and document types by scanning one constant
 * table. The lookups by extension, MIME type and document type share one backward scan that takes
 * a predicate, and the string and type getters only unpack the row found. Input is brought to
 * lower case before the scan, because the table's text is lower case. Nothing here changes after
 * start-up, so calls need no order.
 */
#include "MIMETypeStringExtension.h"

#include <iterator>

namespace MPMIMETypeStringExtension {
namespace {

// Row order decides the answers, as the scan runs from the end: "image/jpeg" gives "jpeg", not
// "jpe" or "jpg", and "bmp" gives "image/x-ms-bmp". A row added below others with the same key
// takes over their lookups, and the last row of a document type supplies its MIME type.
const MPDocumentTypeMapEntry Map[] = {
    { "application/vnd.ms-powerpoint", "ppt", MPDocumentTypeMSPowerPoint },
    { "application/mspowerpnt", "ppt", MPDocumentTypeMSPowerPoint },
    { "application/powerpoint", "ppt", MPDocumentTypeMSPowerPoint },
    { "application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx", MPDocumentTypeMSPowerPoint },
    { "application/vnd.ms-excel", "xls", MPDocumentTypeMSExcel },
    { "application/msexcel", "xls", MPDocumentTypeMSExcel },
    { "application/xls", "xls", MPDocumentTypeMSExcel },
    { "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx", MPDocumentTypeMSExcel },
    { "application/msword", "doc", MPDocumentTypeMSWord },
    { "application/word", "doc", MPDocumentTypeMSWord },
    { "application/doc", "doc", MPDocumentTypeMSWord },
    { "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx", MPDocumentTypeMSWord },
    { "application/pdf", "pdf", MPDocumentTypePDF },
    { "image/x-win-bitmap", "cur", MPDocumentTypeImage },
    { "application/x-win-bitmap", "cur", MPDocumentTypeImage },
    { "image/gif", "gif", MPDocumentTypeImage },
    { "image/tiff", "tif", MPDocumentTypeImage },
    { "image/tiff", "tiff", MPDocumentTypeImage },
    { "image/bmp", "bmp", MPDocumentTypeImage },
    { "application/x-win-bitmap", "bmp", MPDocumentTypeImage },
    { "image/x-ms-bmp", "bmp", MPDocumentTypeImage },
    { "image/bmpf", "bmpf", MPDocumentTypeImage },
    { "image/png", "png", MPDocumentTypeImage },
    { "image/jpeg", "jpe", MPDocumentTypeImage },
    { "image/jpeg", "jpg", MPDocumentTypeImage },
    { "image/jpg", "jpg", MPDocumentTypeImage },
    { "image/jp2", "jp2", MPDocumentTypeImage },
    { "image/jpeg", "jpeg", MPDocumentTypeImage },
    { "image/xbm", "xbm", MPDocumentTypeImage },
    { "image/xbitmap", "xbm", MPDocumentTypeImage },
    { "image/x-xbitmap", "xbm", MPDocumentTypeImage },
    { "image/icon", "ico", MPDocumentTypeImage },
    { "image/vnd.microsoft.icon", "ico", MPDocumentTypeImage },
    { "image/ico", "ico", MPDocumentTypeImage },
    { "image/x-icon", "ico", MPDocumentTypeImage },
    { "text/html", "stm", MPDocumentTypeWebPage },
    { "text/html", "htm", MPDocumentTypeWebPage },
    { "text/html", "html", MPDocumentTypeWebPage },
    { "message/rfc822", "mht", MPDocumentTypeWebPage },
    { "message/rfc822", "mhtml", MPDocumentTypeWebPage },
    { "application/maff", "maff", MPDocumentTypeWebPage },
    { "message/delivery-status", "txt", MPDocumentTypeText },
    { "text/plain", "txt", MPDocumentTypeText },
    { "application/rtf", "rtf", MPDocumentTypeRTF },
    { "text/rtf", "rtf", MPDocumentTypeRTF },
    { "application/applefile", nullptr, MPDocumentTypeAppleFile },
};

template <typename Match> const MPDocumentTypeMapEntry *lastMatching(Match match)
{
    // Dereferencing the reverse iterator gives the table element itself, so the address returned
    // stays valid after the scan.
    for (auto row = std::rbegin(Map); row != std::rend(Map); ++row) {
        if (match(*row))
            return &*row;
    }
    return nullptr;
}

QString pathExtension(const QString &fileName)
{
    QString path = fileName;
    // Trailing slashes would leave an empty last component: "/a/b.pdf//" becomes "/a/b.pdf". The
    // size check leaves a lone "/" as it is.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // Without a slash lastIndexOf gives -1, so mid(0) takes the whole name.
    const QString component = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = component.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" gives "gz" and ".pdf" gives "pdf". A name without a dot, such as "pdf", and one
    // that ends in a dot both give an empty extension.
    return dot < 0 ? QString() : component.mid(dot + 1);
}

} // namespace

QList<const MPDocumentTypeMapEntry *> typeMapEntries()
{
    QList<const MPDocumentTypeMapEntry *> rows;
    // Iterates by reference: the address of a copied row would dangle once the loop moved on.
    for (const MPDocumentTypeMapEntry &row : Map)
        rows.append(&row);
    return rows;
}

const MPDocumentTypeMapEntry *typeMapEntryFromPathExtension(const QString &fileName)
{
    const QByteArray extension = pathExtension(fileName).toLower().toUtf8();
    if (extension.isEmpty())
        return nullptr;
    // The null check is for the row that has a MIME type but no extension.
    return lastMatching(
        [&](const MPDocumentTypeMapEntry &row) { return row.pathExtension && extension == row.pathExtension; });
}

const MPDocumentTypeMapEntry *typeMapEntryFromMIMEType(const QString &MIMEType)
{
    if (MIMEType.isEmpty())
        return nullptr;
    const QByteArray type = MIMEType.toLower().toUtf8();
    // Every row has a MIME type, so it needs no null check here.
    return lastMatching([&](const MPDocumentTypeMapEntry &row) { return type == row.MIMEType; });
}

QString MIMETypeFromPathExtension(const QString &fileName)
{
    const MPDocumentTypeMapEntry *row = typeMapEntryFromPathExtension(fileName);
    return row ? QString::fromLatin1(row->MIMEType) : QString();
}

QString pathExtensionFromMIMEType(const QString &MIMEType)
{
    const MPDocumentTypeMapEntry *row = typeMapEntryFromMIMEType(MIMEType);
    // A row can match and still have no extension, as "application/applefile" does; that gives a
    // null string too.
    return row && row->pathExtension ? QString::fromLatin1(row->pathExtension) : QString();
}

MPDocumentType documentTypeFromPathExtension(const QString &fileName)
{
    const MPDocumentTypeMapEntry *row = typeMapEntryFromPathExtension(fileName);
    return row ? row->documentType : MPDocumentTypeUnknown;
}

MPDocumentType documentTypeFromMIMEType(const QString &MIMEType)
{
    const MPDocumentTypeMapEntry *row = typeMapEntryFromMIMEType(MIMEType);
    return row ? row->documentType : MPDocumentTypeUnknown;
}

QString MIMETypeFromDocumentType(unsigned int documentType)
{
    // Several MIME types share a document type, so this does not undo documentTypeFromMIMEType:
    // "image/png" maps to the image type, which maps back to "image/x-icon". A number that no row
    // carries, MPDocumentTypeUnknown among them, gives a null string.
    const MPDocumentTypeMapEntry *row
        = lastMatching([&](const MPDocumentTypeMapEntry &entry) { return entry.documentType == documentType; });
    return row ? QString::fromLatin1(row->MIMEType) : QString();
}

QString MIMETypeFromContentType(const QString &contentType)
{
    // "text/html; charset=utf-8" has its semicolon at 9 and gives "text/html". Letter case is
    // kept, and a value that starts with a semicolon comes back whole, trimmed. Parameters have to
    // be cut off like this before a table lookup, which compares the entire string.
    const qsizetype semicolon = contentType.indexOf(QLatin1Char(';'));
    if (semicolon > 0)
        return contentType.left(semicolon).trimmed();
    return contentType.trimmed();
}

} // namespace MPMIMETypeStringExtension
