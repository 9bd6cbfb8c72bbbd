#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// Kinds of documents the system prints.
enum MPDocumentType : unsigned int {
    MPDocumentTypeUnknown = 0,
    MPDocumentTypeImage = 1,
    MPDocumentTypePDF = 2,
    MPDocumentTypeWebPage = 3, // HTML, MHTML, MAFF archive
    MPDocumentTypeMSWord = 4,
    MPDocumentTypeMSExcel = 5,
    MPDocumentTypeMSPowerPoint = 6,
    MPDocumentTypeText = 8,
    MPDocumentTypeRTF = 9,
    MPDocumentTypeAppleFile = 10, // resource-fork part of a mail
};

// One row of the document-type table. Rows are constant and live for the whole process.
struct MPDocumentTypeMapEntry
{
    const char *MIMEType;
    const char *pathExtension; // null when the type has no extension
    MPDocumentType documentType;
};

// The document-type table: MIME types, file name extensions and document types. Every lookup takes
// the last matching row, so where several rows match, the later one wins ("jpg" -> "image/jpg").
namespace MPMIMETypeStringExtension {

// Every row, in table order.
QList<const MPDocumentTypeMapEntry *> typeMapEntries();

// The receiver is a file name or path: its extension (after the last "." of the last path
// component) is compared in lower case. Null when nothing matches.
const MPDocumentTypeMapEntry *typeMapEntryFromPathExtension(const QString &fileName);
// The receiver is a MIME type, compared in lower case as it stands (parameters are not removed).
const MPDocumentTypeMapEntry *typeMapEntryFromMIMEType(const QString &MIMEType);

// Null strings when nothing matches.
QString MIMETypeFromPathExtension(const QString &fileName);
QString pathExtensionFromMIMEType(const QString &MIMEType);
// MPDocumentTypeUnknown when nothing matches.
MPDocumentType documentTypeFromPathExtension(const QString &fileName);
MPDocumentType documentTypeFromMIMEType(const QString &MIMEType);
QString MIMETypeFromDocumentType(unsigned int documentType);

// The MIME type of a Content-Type value: the part before the first ";", trimmed.
QString MIMETypeFromContentType(const QString &contentType);

} // namespace MPMIMETypeStringExtension
