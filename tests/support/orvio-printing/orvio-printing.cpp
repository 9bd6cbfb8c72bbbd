// orvio-printing: the application started as orvio starts it, which then prints a photo to a
// network printer on loopback that is not the chosen printer, so that a test can end the run while
// the print is under way: with the printer's paper not the one asked for, the job waits for the
// person's answer. With --print-anyway the job is told to go on at that question, as the person
// answers it, and renders; --photo-size makes the photo that many pixels of noise, which is slow to
// render and large to send. With --text FILE a text file is also spooled for print as a print of it
// is (a PDF made in the run's printing folder), and the spool's path said on the error output; the
// spool is kept while the run lasts.
//
//   orvio-printing --data-port PORT --snmp-port PORT --ndx-port PORT [--photo-size WxH] [--print-anyway]
//                  [--text FILE]
#include "GBPrintInfo.h"
#include "GBPrintJobState.h"
#include "GBPrintableContent.h"
#include "GBPrinter.h"
#include "GBSNMPService.h"
#include "MPNDXProvider.h"
#include "MPService.h"
#include "Sources/shell/KRApplication.h"
#include "Sources/shell/KRApplicationMain.h"
#include "Sources/shell/ProgramRun.h"
#include "TRAKIPPrintService.h"
#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/Processors/KRDocumentProcessor.h"
#include "documents/Processors/KRPrintProcessorsContext.h"
#include "foundation/KRIPAddress.h"
#include "platform/Application.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtGui/QImage>

#include <cstdio>
#include <random>

namespace {

// Prints the photo once the printer has said who it is, and says on the error output when the job
// stops to ask the person something.
class PrintWhenResolved : public MPServiceDelegate, public GBPrintJobDelegate
{
public:
    std::shared_ptr<GBPrinter> printer;
    QSize noiseSize;
    bool printAnyway = false;

    void serviceDidResolveAttributes(MPService *) override
    {
        if (m_job)
            return;
        QImage photo;
        if (noiseSize.isEmpty()) {
            photo = QImage(600, 400, QImage::Format_RGB32);
            photo.fill(Qt::darkCyan);
        } else {
            photo = QImage(noiseSize, QImage::Format_RGB32);
            std::mt19937 random(131);
            for (int y = 0; y < photo.height(); ++y) {
                auto *row = reinterpret_cast<quint32 *>(photo.scanLine(y));
                for (int x = 0; x < photo.width(); ++x)
                    row[x] = 0xff000000u | (random() & 0xffffffu);
            }
        }
        auto content = std::make_shared<GBPrintableContent>();
        content->setImageContent(photo);
        auto info = std::make_shared<GBPrintInfo>();
        info->setPrinter(printer);
        info->setDocumentPageCount(1);
        platform::ErrorPtr error;
        m_job = printer->printContent(content, info, &error);
        if (m_job)
            m_job->addDelegate(this);
        else
            std::fprintf(stderr, "orvio-printing: the job was not queued: %s\n",
                qPrintable(error ? error->localizedDescription() : QString()));
    }
    void serviceDidNotResolve(MPService *, const platform::ErrorPtr &error) override
    {
        std::fprintf(stderr, "orvio-printing: the printer did not answer: %s\n",
            qPrintable(error ? error->localizedDescription() : QString()));
    }
    void jobStateDidChange(GBPrintJob *, const QVariantMap &state) override
    {
        if (!state.contains(GBPrintJobState::WarningTitleKey))
            return;
        std::fprintf(stderr, "orvio-printing: the job asks: %s\n",
            qPrintable(state.value(GBPrintJobState::WarningTitleKey).toString()));
        // Answered on a later turn, as a person would, once the check that asked has ended.
        if (printAnyway)
            QMetaObject::invokeMethod(
                qApp, [job = m_job] { job->resolveWarning(); }, Qt::QueuedConnection);
    }
    // As the application cancels its printer's job at the quit: a job still waiting for its
    // answer otherwise keeps its printer, and so itself, past the run.
    void stop()
    {
        if (!m_job)
            return;
        m_job->removeDelegate(this);
        m_job->cancel();
        m_job.reset();
    }

private:
    GBPrintService::JobPtr m_job;
};

// Spools a text file for print and says where the spool is.
class SpoolText : public KRDocumentProcessorDelegate
{
public:
    bool start(const QString &path)
    {
        auto input = std::make_shared<KRFileDocumentInfo>();
        input->setFile(KRFile::fileWithPath(path));
        auto wanted = std::make_shared<KRFileDocumentInfo>();
        wanted->setMIMEType(QStringLiteral("application/pdf"));
        // Laid out on Letter.
        auto info = std::make_shared<GBPrintInfo>();
        for (const GBPaper &paper : info->availablePapers())
            if (paper.name() == QLatin1String("na-letter"))
                info->setPaper(paper, false);
        auto context = std::make_shared<KRPrintProcessorsContext>();
        context->setPrintInfo(info);
        m_processor = KRDocumentProcessor::documentProcessorForInputDocumentInfo(input, wanted, context);
        if (!m_processor)
            return false;
        m_processor->setDelegate(this);
        m_processor->startDocumentProcessing();
        return true;
    }
    void documentProcessorDidFinishProcessing(KRDocumentProcessor *processor, const platform::ErrorPtr &error) override
    {
        const auto output = processor->outputDocumentInfo();
        const auto file = output ? output->file() : nullptr;
        if (error || !file)
            std::fprintf(stderr, "orvio-printing: the text was not spooled: %s\n",
                qPrintable(error ? error->localizedDescription() : QStringLiteral("no file")));
        else
            std::fprintf(stderr, "orvio-printing: spooled %s\n", qPrintable(file->path()));
    }
    void stop()
    {
        if (m_processor)
            m_processor->setDelegate(nullptr);
    }

private:
    KRDocumentProcessorPtr m_processor;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("orvio"));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const QCommandLineOption dataPort(
        QStringLiteral("data-port"), QStringLiteral("Raw data port."), QStringLiteral("port"));
    const QCommandLineOption snmpPort(
        QStringLiteral("snmp-port"), QStringLiteral("SNMP port."), QStringLiteral("port"));
    const QCommandLineOption ndxPort(
        QStringLiteral("ndx-port"), QStringLiteral("Management data port."), QStringLiteral("port"));
    const QCommandLineOption photoSize(
        QStringLiteral("photo-size"), QStringLiteral("A photo of noise of this size."), QStringLiteral("WxH"));
    const QCommandLineOption printAnyway(
        QStringLiteral("print-anyway"), QStringLiteral("Go on at the job's question."));
    const QCommandLineOption text(
        QStringLiteral("text"), QStringLiteral("A text file to spool for print."), QStringLiteral("file"));
    parser.addOptions({ dataPort, snmpPort, ndxPort, photoSize, printAnyway, text });
    const auto port = [&](const QCommandLineOption &option) {
        const uint value = parser.value(option).toUInt();
        return quint16(value <= 65535 ? value : 0);
    };
    if (!parser.parse(arguments) || !port(dataPort) || !port(snmpPort) || !port(ndxPort)) {
        std::fprintf(stderr, "orvio-printing --data-port PORT --snmp-port PORT --ndx-port PORT\n");
        return 2;
    }
    GBSNMPService::setDefaultAgentPort(port(snmpPort));
    MPNDXProvider::setDefaultPort(port(ndxPort));

    // The start of orvio's own main, without what serves other programs.
    KRApplication app(argc, argv);
    const ProgramRun::Leftovers leftovers;
    ProgramRun::setUp(false, false);
    platform::Application::shared()->followDesktop();
    platform::Application::quitOnTerminationSignals();
    KRApplicationMain application;
    application.launch();

    SpoolText spooling;
    if (parser.isSet(text) && !spooling.start(parser.value(text))) {
        std::fprintf(stderr, "orvio-printing: no way to spool %s\n", qPrintable(parser.value(text)));
        return 2;
    }
    const auto service = TRAKIPPrintService::create(
        { KRIPAddress::addressWithString(QStringLiteral("127.0.0.1"), port(dataPort)) }, true);
    PrintWhenResolved printing;
    if (parser.isSet(photoSize)) {
        const QStringList sides = parser.value(photoSize).split(QLatin1Char('x'));
        const int width = sides.value(0).toInt();
        const int height = sides.size() == 2 ? sides.value(1).toInt() : 0;
        if (width <= 0 || height <= 0 || width > 20000 || height > 20000) {
            std::fprintf(stderr, "orvio-printing: --photo-size WxH, each side 1 to 20000\n");
            return 2;
        }
        printing.noiseSize = QSize(width, height);
    }
    printing.printAnyway = parser.isSet(printAnyway);
    printing.printer = GBPrinter::printerWithPrintService(service);
    service->addDelegate(&printing);
    service->resolve();
    const int status = app.exec();
    service->removeDelegate(&printing);
    printing.stop();
    spooling.stop();
    return status;
}
