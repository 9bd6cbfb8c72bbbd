/*
 * Decides whether a photo or PDF can be printed by opening it with the library that reads it.
 * problemWithFile sorts the file by content and by name, then loads a PDF through Poppler or
 * decodes a photo through readPhoto, and turns a failure into a sentence for the user. Decoder
 * messages are caught by a temporary Qt message handler; for photos they count as evidence of
 * damage, for PDFs they are dropped.
 */
#include "GBPrintableFileCheck.h"

#include "GBPDFLibrary.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <poppler-qt6.h>

#include <cmath>
#include <memory>

namespace {

GBPrintableFileCheck::Kind kindOfMimeType(const QString &mime)
{
    if (mime == QLatin1String("application/pdf"))
        return GBPrintableFileCheck::Kind::PDF;
    // Other image types, such as GIF, count as Other, so problemWithFile does not decode them.
    if (mime == QLatin1String("image/jpeg") || mime == QLatin1String("image/png"))
        return GBPrintableFileCheck::Kind::Photo;
    return GBPrintableFileCheck::Kind::Other;
}

// The decoders say what is wrong with a file on the console; the check keeps it as its reason.
QStringList heldMessages(const std::function<void()> &work)
{
    // Qt takes a plain function as handler, so the lambda can capture nothing and reaches the list
    // and the earlier handler through statics. The list pointer is per thread, which is how the
    // handler tells this call's messages from those of other threads.
    static thread_local QStringList *held = nullptr;
    static QtMessageHandler previous = nullptr;
    QStringList messages;
    held = &messages;
    // Messages of other threads meanwhile go where they went.
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (held)
            held->append(text.trimmed());
        else if (previous)
            previous(type, context, text);
    });
    work();
    qInstallMessageHandler(previous);
    held = nullptr;
    return messages;
}

} // namespace

GBPrintableFileCheck::Kind GBPrintableFileCheck::kindOfFile(const QString &path, QString *mimeType, Kind *claimedKind)
{
    const QMimeDatabase database;
    const QString byContent = database.mimeTypeForFile(path, QMimeDatabase::MatchContent).name();
    if (mimeType)
        *mimeType = byContent;
    // The claim rests on the extension alone: PNG data in a file called a.pdf gives Photo as the
    // result and PDF as the claim, and problemWithFile then checks it as a photo.
    if (claimedKind)
        *claimedKind = kindOfMimeType(database.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name());
    return kindOfMimeType(byContent);
}

QImage GBPrintableFileCheck::readPhoto(QImageReader &reader, qint64 maximumPixels, QString *problem)
{
    QImage image;
    QSize declared;
    bool larger = false;
    bool jpeg = false;
    QString readerError;
    QStringList complaints = heldMessages([&] {
        reader.setAutoTransform(true);
        declared = reader.size();
        // Widened to 64 bits first, as 60000 x 60000 would overflow an int. An invalid size leaves
        // larger false, and the photo is read unscaled.
        larger = declared.isValid() && qint64(declared.width()) * declared.height() > maximumPixels;
        if (larger) {
            // The factor applies to both sides, hence the square root: 8192 x 8192 with a limit of
            // 4096 x 4096 gives 0.5 and so 4096 x 4096. The minimum of 1 keeps the short side of a
            // very thin image from being cut to 0.
            const double scale = std::sqrt(double(maximumPixels) / (double(declared.width()) * declared.height()));
            reader.setScaledSize(
                QSize(std::max(1, int(declared.width() * scale)), std::max(1, int(declared.height() * scale))));
        }
        jpeg = reader.format() == "jpeg";
        // Only JPEG decodes at a smaller size; other formats would have to be whole in memory.
        if (!larger || jpeg)
            image = reader.read();
        readerError = reader.errorString();
    });
    // PNG warnings (an odd colour profile, say) do not make a photo unprintable.
    complaints.removeIf([](const QString &text) { return text.startsWith(QLatin1String("libpng warning")); });
    // A decoder can return an image from a cut-short file and merely print a complaint, so an
    // image alone is not enough.
    if (!image.isNull() && complaints.isEmpty())
        return image;
    if (problem) {
        // A large photo that is not a JPEG was never read, so its null image says nothing about
        // damage.
        if (image.isNull() && larger && !jpeg)
            *problem = QStringLiteral("is too large to print: %1 x %2 pixels").arg(declared.width()).arg(declared.height());
        else
            *problem = QStringLiteral("is damaged or cut short (%1)").arg(complaints.isEmpty() ? readerError : complaints.constFirst());
    }
    return QImage();
}

QString GBPrintableFileCheck::problemWithFile(const QString &path, const QString &shownAs)
{
    const QString name = shownAs.isEmpty() ? QFileInfo(path).fileName() : shownAs;
    QString mime;
    Kind claimed = Kind::Other;
    const Kind kind = kindOfFile(path, &mime, &claimed);
    if (kind == Kind::Other) {
        if (claimed == Kind::Other)
            return {};
        return QStringLiteral("%1 is named as a %2 but holds a %3")
            .arg(name, claimed == Kind::PDF ? QStringLiteral("PDF") : QStringLiteral("photo"),
                QMimeDatabase().mimeTypeForName(mime).comment().toLower());
    }
    if (kind == Kind::PDF) {
        std::unique_ptr<Poppler::Document> document;
        GBPDFLibrary::keepSettings();
        heldMessages([&] { document = Poppler::Document::load(path); });
        // Asked before the page count, so that a locked file gets the password message and not the
        // one about damage.
        if (document && (document->isLocked() || document->isEncrypted()))
            return QStringLiteral("%1 needs a password to open; save a copy without one and print that").arg(name);
        int pages = 0;
        heldMessages([&] { pages = document ? document->numPages() : 0; });
        // Zero pages also stands for a document that failed to load.
        if (pages < 1)
            return QStringLiteral("%1 is not a readable PDF (damaged or cut short)").arg(name);
        return {};
    }
    QImageReader reader(path);
    QString problem;
    // The decoded image is thrown away; only success matters. Above CheckPixels (4096 x 4096 =
    // 16777216 pixels) a PNG is refused, while a JPEG is decoded smaller and can still pass.
    if (readPhoto(reader, CheckPixels, &problem).isNull())
        return name + QLatin1Char(' ') + problem;
    return {};
}

void GBPrintableFileCheck::silencePDFLibraryMessages()
{
    Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, QVariant());
}
