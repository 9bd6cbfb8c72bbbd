#include "GBPDFLibrary.h"

#include "platform/Dispatch.h"

#include <QtCore/QByteArray>
#include <QtCore/QPromise>

#include <poppler-qt6.h>

#include <memory>

namespace {

// An empty one-page document with an exact cross-reference table, so that nothing is repaired
// or reported while it opens.
QByteArray emptyDocument()
{
    const char *objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] >>",
    };
    QByteArray pdf("%PDF-1.4\n");
    QList<qsizetype> offsets;
    for (int i = 0; i < 3; ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype table = pdf.size();
    pdf += "xref\n0 4\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    return pdf;
}

// The held document, never closed: its settings outlive every other document of the process. No
// code reads it, so it is marked as used: a variable that is only written may be dropped by the
// compiler, and the document would then look lost to a leak checker.
[[gnu::used]] const Poppler::Document *heldDocument = nullptr;

} // namespace

namespace GBPDFLibrary {

void keepSettings()
{
    static const bool held = [] {
        heldDocument = Poppler::Document::loadFromData(emptyDocument()).release();
        return true;
    }();
    Q_UNUSED(held);
}

QFuture<void> keepSettingsInBackground()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // The shared queue, not Qt's global pool, which the interface thread's painting waits on.
    platform::Dispatch::async([promise] {
        keepSettings();
        promise->finish();
    });
    return promise->future();
}

} // namespace GBPDFLibrary
