// PDF documents to print come from anywhere. The input is a PDF file: it is opened as the print
// path opens it (page count, page size, a locked or broken file), and its first pages are
// rasterised in bands onto a small page as a job would be. Nothing may crash, hang or draw past
// its band.
#include "FuzzSupport.h"

#include "GBPaper.h"
#include "GBPrintInfo.h"
#include "TRAKPDFDocument.h"
#include "TRAKRasterSlice.h"
#include "TRAKRasterizer.h"

#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "foundation/KRFile.h"

#include <poppler-qt6.h>

namespace {

void pdfFuzzQuiet(const QString &, const QVariant &) { }

} // namespace

// Each input opens a PDF document: fewer pseudo-random inputs in the ordinary test run.
extern "C" const unsigned OrvioFuzzReplayRandomInputs = 600;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(true);
    Poppler::setDebugErrorFunction(pdfFuzzQuiet, QVariant());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = orviofuzz::inputFile(data, size, QStringLiteral("input.pdf"));

    KRFileDocumentInfo info;
    info.setFile(KRFile::fileWithPath(path));
    (void)info.isEncrypted();
    (void)info.numberOfPages();

    auto printInfo = std::make_shared<GBPrintInfo>();
    printInfo->setPaper(GBPaper(QStringLiteral("custom"), QSizeF(144, 216), QRectF(0, 0, 144, 216)), false);
    printInfo->setContentMode(size > 0 && (data[size - 1] & 1) ? 0 : 1);
    // Each page in its own orientation, as documents print: wide pages are turned.
    printInfo->setPrintOrientation(2);
    TRAKPDFDocument document(QUrl::fromLocalFile(path), printInfo);
    const quint64 pages = document.pageCount();
    (void)document.pageMediaBox();
    document.setPageSize(QSizeF(144, 216));
    for (quint64 page = 0; page < pages && page < 2; ++page) {
        TRAKRasterizer rasterizer(&document, QSizeF(36, 36), QSizeF(72, 108), page);
        while (rasterizer.nextRasterSlice()) { }
    }
    return 0;
}
