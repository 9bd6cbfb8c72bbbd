/*
 * Checks the lookups between path extensions, MIME types and document types, which share one
 * constant table of rows. Two case tables drive the lookups by extension and by MIME type, and the
 * later tests cover row identity, the lookup by document type and the cutting of a Content-Type
 * value. A failed lookup gives a null string, a null row or document type 0, and the tests hold
 * null apart from empty.
 */
#include "foundation/MIMETypeStringExtension.h"

#include <gtest/gtest.h>

using namespace MPMIMETypeStringExtension;

namespace {

struct ExtensionCase
{
    // The last path component decides: "folder.pdf/inside" has no extension, while
    // "/docs/scan.png/" still gives png in spite of its trailing slash. Of several dots the last
    // counts, and a bare ".png" is read as the extension png.
    const char *fileName;
    const char *MIMEType; // null: no row
    // Written as a plain number, so a renumbered enum shows up here; 0 goes with the paths that
    // have no row.
    unsigned int documentType;
};

// Where several rows share an extension, the later row wins.
const ExtensionCase ExtensionCases[] = {
    { "Photo.JPG", "image/jpg", 1 },
    { "a.jpeg", "image/jpeg", 1 },
    { "a.jpe", "image/jpeg", 1 },
    { "a.jp2", "image/jp2", 1 },
    { "a.png", "image/png", 1 },
    { "a.gif", "image/gif", 1 },
    { "a.bmpf", "image/bmpf", 1 },
    { "a.txt", "text/plain", 8 },
    { "a.bmp", "image/x-ms-bmp", 1 },
    { "a.ico", "image/x-icon", 1 },
    { "a.xbm", "image/x-xbitmap", 1 },
    { "a.cur", "application/x-win-bitmap", 1 },
    { "a.tif", "image/tiff", 1 },
    { "a.tiff", "image/tiff", 1 },
    { "a.rtf", "text/rtf", 9 },
    { "a.doc", "application/doc", 4 },
    { "a.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", 4 },
    { "a.xls", "application/xls", 5 },
    { "a.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", 5 },
    { "a.ppt", "application/powerpoint", 6 },
    { "a.pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation", 6 },
    { "a.htm", "text/html", 3 },
    { "a.html", "text/html", 3 },
    { "a.stm", "text/html", 3 },
    { "a.mht", "message/rfc822", 3 },
    { "a.mhtml", "message/rfc822", 3 },
    { "a.maff", "application/maff", 3 },
    { "/var/mobile/report.PDF", "application/pdf", 2 },
    { "folder.pdf/inside", nullptr, 0 },
    { "/docs/scan.png/", "image/png", 1 },
    { "archive.tar.TIFF", "image/tiff", 1 },
    { ".png", "image/png", 1 },
    { "README", nullptr, 0 },
    { "jpg", nullptr, 0 },
    { "name.", nullptr, 0 },
    { "a.zip", nullptr, 0 },
    { "", nullptr, 0 },
};

// A null extension covers two situations that the document type tells apart:
// "application/applefile" has a row without an extension and gives 10, while "application/zip" has
// no row and gives 0.
struct MIMECase
{
    const char *MIMEType;
    const char *extension; // null: no extension (or no row)
    unsigned int documentType;
};

// Matching ignores case but takes the string whole: "TEXT/HTML" finds html, while a leading space
// or a charset parameter finds nothing. The two directions are not inverses: "a.cur" gives
// "application/x-win-bitmap", yet that type gives "bmp".
const MIMECase MIMECases[] = {
    { "image/jpeg", "jpeg", 1 },
    { "image/jpg", "jpg", 1 },
    { "TEXT/HTML", "html", 3 },
    { "message/rfc822", "mhtml", 3 },
    { "image/tiff", "tiff", 1 },
    { "application/x-win-bitmap", "bmp", 1 },
    { "image/x-win-bitmap", "cur", 1 },
    { "text/plain", "txt", 8 },
    { "message/delivery-status", "txt", 8 },
    { "application/applefile", nullptr, 10 },
    { "application/vnd.ms-powerpoint", "ppt", 6 },
    { "application/msword", "doc", 4 },
    { "application/vnd.ms-excel", "xls", 5 },
    { "application/rtf", "rtf", 9 },
    { "application/pdf", "pdf", 2 },
    { "image/vnd.microsoft.icon", "ico", 1 },
    { "text/html; charset=utf-8", nullptr, 0 },
    { " text/html", nullptr, 0 },
    { "application/zip", nullptr, 0 },
    { "", nullptr, 0 },
};

// Keeps null and empty apart: a null pointer becomes a null QString, while "" becomes an empty one
// that is not null.
QString text(const char *value)
{
    return value ? QString::fromLatin1(value) : QString();
}

} // namespace

TEST(MIMETypeStringExtension, LooksUpByPathExtension)
{
    for (const ExtensionCase &c : ExtensionCases) {
        // Names the failing case in the output, since the checks in this loop share the same
        // source lines.
        SCOPED_TRACE(c.fileName);
        const QString name = QString::fromLatin1(c.fileName);
        EXPECT_EQ(MIMETypeFromPathExtension(name), text(c.MIMEType));
        // QString compares null and empty as equal, so the check above would also pass on an empty
        // result; this one pins that a miss is null.
        EXPECT_EQ(MIMETypeFromPathExtension(name).isNull(), c.MIMEType == nullptr);
        EXPECT_EQ(documentTypeFromPathExtension(name), c.documentType);
        const MPDocumentTypeMapEntry *row = typeMapEntryFromPathExtension(name);
        EXPECT_EQ(row == nullptr, c.MIMEType == nullptr);
    }
}

TEST(MIMETypeStringExtension, LooksUpByMIMEType)
{
    for (const MIMECase &c : MIMECases) {
        SCOPED_TRACE(c.MIMEType);
        const QString type = QString::fromLatin1(c.MIMEType);
        EXPECT_EQ(pathExtensionFromMIMEType(type), text(c.extension));
        // For "application/applefile" the row is found but its extension is a null pointer, which
        // must come out as a null string and not as an empty one.
        EXPECT_EQ(pathExtensionFromMIMEType(type).isNull(), c.extension == nullptr);
        EXPECT_EQ(documentTypeFromMIMEType(type), c.documentType);
    }
}

TEST(MIMETypeStringExtension, RowsAreSharedConstantsOfTheTable)
{
    const MPDocumentTypeMapEntry *row = typeMapEntryFromPathExtension("x.jpg");
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->MIMEType, "image/jpg");
    EXPECT_STREQ(row->pathExtension, "jpg");
    // Ties the enum name to the number 1 that the case tables use for images.
    EXPECT_EQ(row->documentType, MPDocumentTypeImage);
    // The same row every time, and the row of "image/jpg" is that row.
    EXPECT_EQ(typeMapEntryFromPathExtension("y.JPG"), row);
    EXPECT_EQ(typeMapEntryFromMIMEType("image/jpg"), row);

    const MPDocumentTypeMapEntry *appleFile = typeMapEntryFromMIMEType("application/applefile");
    // A found row may still lack an extension, so code that reads pathExtension from a row has to
    // check it for null.
    ASSERT_NE(appleFile, nullptr);
    EXPECT_EQ(appleFile->pathExtension, nullptr);
}

TEST(MIMETypeStringExtension, MIMETypeOfADocumentTypeIsItsLastRow)
{
    // Where a type has several rows, the last one answers: type 1 covers the image rows and gives
    // "image/x-icon". Type 7 is a gap inside the used range, and 0xffffffff checks that a number
    // far outside it gives null.
    const std::pair<unsigned int, const char *> cases[] = {
        { 1, "image/x-icon" },
        { 2, "application/pdf" },
        { 3, "application/maff" },
        { 4, "application/vnd.openxmlformats-officedocument.wordprocessingml.document" },
        { 5, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" },
        { 6, "application/vnd.openxmlformats-officedocument.presentationml.presentation" },
        { 8, "text/plain" },
        { 9, "text/rtf" },
        { 10, "application/applefile" },
        { 0, nullptr },
        { 7, nullptr },
        { 11, nullptr },
        { 0xffffffffu, nullptr },
    };
    for (const auto &[type, expected] : cases) {
        SCOPED_TRACE(type);
        EXPECT_EQ(MIMETypeFromDocumentType(type), text(expected));
        EXPECT_EQ(MIMETypeFromDocumentType(type).isNull(), expected == nullptr);
    }
}

TEST(MIMETypeStringExtension, MIMETypeOfAContentTypeValue)
{
    // The value is cut at its first ";" and trimmed, so "multipart/mixed ; boundary=x; a=b" gives
    // "multipart/mixed" without the space before the semicolon.
    const std::pair<const char *, const char *> cases[] = {
        { "text/html; charset=\"utf-8\"", "text/html" },
        { "  image/png  ", "image/png" },
        { "text/plain;", "text/plain" },
        { "multipart/mixed ; boundary=x; a=b", "multipart/mixed" },
        { ";charset=utf-8", ";charset=utf-8" }, // nothing before the ";": the whole value
        { "", "" },
    };
    for (const auto &[value, expected] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(MIMETypeFromContentType(QString::fromLatin1(value)), QString::fromLatin1(expected));
    }
    // A Content-Type value finds its row only through its MIME type.
    const QString contentType = "TEXT/HTML; charset=utf-8";
    // The parameter makes the string differ from the table's "text/html". Once it is cut off,
    // "TEXT/HTML" remains and matches without regard to case.
    EXPECT_EQ(documentTypeFromMIMEType(contentType), MPDocumentTypeUnknown);
    EXPECT_EQ(documentTypeFromMIMEType(MIMETypeFromContentType(contentType)), MPDocumentTypeWebPage);
}
