#pragma once

#include <QtCore/QString>

class QImage;
class QImageReader;

// Whether a photo or PDF file can be printed. The preview and the print command ask the same
// question, so a file one refuses is never offered by the other.
class GBPrintableFileCheck
{
public:
    enum class Kind { Other, Photo, PDF };

    // What the file holds by its content; a file whose name claims a photo or a PDF but holds
    // something else is Other with that claim in claimedKind.
    static Kind kindOfFile(const QString &path, QString *mimeType = nullptr, Kind *claimedKind = nullptr);

    // Why the file cannot be printed, in words for the user; empty when it can, and for files that
    // neither hold nor claim to be a photo or a PDF (other documents are checked where they render).
    // The file is named as shownAs, by default its file name.
    static QString problemWithFile(const QString &path, const QString &shownAs = {});

    // Decodes a photo, scaled down to fit maximumPixels when it is larger: a damaged or cut-short
    // photo gives a null image and the problem, to follow the file's name ("is damaged ...").
    static QImage readPhoto(QImageReader &reader, qint64 maximumPixels, QString *problem);

    // The PDF library reports each damaged object of a file on the console, often dozens of times:
    // words for its developers, not for the person at the terminal. The application silences it
    // once at start; the check and the renderers report what matters in their own words.
    static void silencePDFLibraryMessages();

    // Pixels a photo is decoded to at most for a check.
    static constexpr qint64 CheckPixels = 4096LL * 4096;
};
