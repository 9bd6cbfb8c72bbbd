#pragma once

#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/Processors/KRDocumentProcessorBase.h"
#include "documents/Processors/KRPrintProcessorsContext.h"

#include "../../Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

namespace processortests {

// Letter as the print settings know it: 612 x 792 points, printable (18, 9, 576, 747).
inline GBPaper letter()
{
    for (const GBPaper &paper : GBPrintInfo().availablePapers()) {
        if (paper.name() == QStringLiteral("na-letter"))
            return paper;
    }
    return {};
}

// A print info on Letter, bound to a printer with one print service of the type (none for an
// empty type).
inline std::shared_ptr<GBPrintInfo> printInfo(const QString &serviceType = {}, const GBPaper &paper = letter())
{
    auto info = std::make_shared<GBPrintInfo>();
    if (!serviceType.isEmpty())
        info->setPrinter(GBPrinter::printerWithPrintService(std::make_shared<FakePrintService>(serviceType, "S1")));
    info->setPaper(paper, false);
    return info;
}

inline std::shared_ptr<KRPrintProcessorsContext> context(const std::shared_ptr<GBPrintInfo> &info)
{
    auto context = std::make_shared<KRPrintProcessorsContext>();
    context->setPrintInfo(info);
    return context;
}

inline KRDocumentInfoPtr wanted(const QString &MIMEType)
{
    auto info = std::make_shared<KRFileDocumentInfo>();
    info->setMIMEType(MIMEType);
    return info;
}

// Listens to one processor until it ends.
struct Listener : KRDocumentProcessorDelegate
{
    QStringList states;
    bool finished = false;
    platform::ErrorPtr error;
    void documentProcessorStateDidChange(KRDocumentProcessor *p) override { states << p->state(); }
    void documentProcessorDidFinishProcessing(KRDocumentProcessor *, const platform::ErrorPtr &e) override
    {
        finished = true;
        error = e;
    }
};

// Starts the processor and turns the main loop until it finishes.
inline bool runToEnd(const KRDocumentProcessorPtr &processor, Listener &run)
{
    processor->setDelegate(&run);
    processor->startDocumentProcessing();
    return testsupport::waitUntil([&] { return run.finished; }, 60000);
}

// The first page of a PDF as an image at 72 dpi (one pixel per point).
inline QImage renderFirstPage(const QString &pdf, const QString &folder)
{
    const QString prefix = folder + QStringLiteral("/page");
    const auto result = testsupport::runProcess(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
            QStringLiteral("1"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix });
    if (!result.ok)
        return {};
    return QImage(prefix + QStringLiteral(".png"));
}

// Whether the colour is near the expected one (compression and smoothing blur edges).
inline bool near(QColor actual, QColor expected, int tolerance = 40)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

} // namespace processortests
