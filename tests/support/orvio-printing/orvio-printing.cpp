// orvio-printing: the application started as orvio starts it, which then prints a photo to a
// network printer on loopback that is not the chosen printer, so that a test can end the run while
// the print is under way: with the printer's paper not the one asked for, the job waits for the
// person's answer.
//
//   orvio-printing --data-port PORT --snmp-port PORT --ndx-port PORT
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
#include "foundation/KRIPAddress.h"
#include "platform/Application.h"

#include <QtCore/QCommandLineParser>
#include <QtGui/QImage>

#include <cstdio>

namespace {

// Prints the photo once the printer has said who it is, and says on the error output when the job
// stops to ask the person something.
class PrintWhenResolved : public MPServiceDelegate, public GBPrintJobDelegate
{
public:
    std::shared_ptr<GBPrinter> printer;

    void serviceDidResolveAttributes(MPService *) override
    {
        if (m_job)
            return;
        QImage photo(600, 400, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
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
        if (state.contains(GBPrintJobState::WarningTitleKey))
            std::fprintf(stderr, "orvio-printing: the job asks: %s\n",
                qPrintable(state.value(GBPrintJobState::WarningTitleKey).toString()));
    }
    void stop()
    {
        if (m_job)
            m_job->removeDelegate(this);
    }

private:
    GBPrintService::JobPtr m_job;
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
    parser.addOptions({ dataPort, snmpPort, ndxPort });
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

    const auto service = TRAKIPPrintService::create(
        { KRIPAddress::addressWithString(QStringLiteral("127.0.0.1"), port(dataPort)) }, true);
    PrintWhenResolved printing;
    printing.printer = GBPrinter::printerWithPrintService(service);
    service->addDelegate(&printing);
    service->resolve();
    const int status = app.exec();
    service->removeDelegate(&printing);
    printing.stop();
    return status;
}
