/*
 * Assembles a printer from a TCP sink, an SNMP agent and a management-data server that all
 * describe the same device. The constructor prepares the sink and the served documents from the
 * options; start() then checks the sink, gives the agent its values, launches it and finally tries
 * the announcement. A failing sink or agent makes start() return false, whereas a failing
 * announcement only leaves a skip reason. Job numbers are exchanged with the running agent through
 * the SNMP command-line tools, so those calls need start() to have succeeded.
 */
#include "FakeNetworkPrinter.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace testsupport {

namespace {

// OIDs the print path reads (the same numbers as the protocol library's; kept here so that the
// support library does not link it).
const QString DeviceIDOID = QStringLiteral("1.3.6.1.4.1.47819.2.3.9.1.1.7.0");
const QString DeviceStatusOID = QStringLiteral("1.3.6.1.2.1.25.3.2.1.5.1");
// The test writes this one through setCurrentJob(); the next is written by whoever cancels a job
// and read back by cancelledJob().
const QString CurrentJobIdOID = QStringLiteral("1.3.6.1.4.1.47819.2.3.9.4.2.1.1.6.2.1.1.0");
const QString CancelJobOID = QStringLiteral("1.3.6.1.4.1.47819.2.3.9.4.2.1.1.6.1.2.0");

// A field of an IEEE 1284 device ID ("MFG", "MDL").
QString deviceIDField(const QString &deviceID, const QString &name)
{
    for (const QString &field : deviceID.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype colon = field.indexOf(u':');
        // Pieces without a colon or with an empty key are skipped, and the first match wins. Only
        // the first colon separates, so "MDL:A:B" yields "A:B".
        if (colon > 0 && field.left(colon).trimmed() == name)
            return field.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

FakeNetworkPrinter::FakeNetworkPrinter()
    : FakeNetworkPrinter(Options())
{ }

// The sink and the server are built from m_options, not from the moved-from parameter, so
// m_options must stay declared before them.
FakeNetworkPrinter::FakeNetworkPrinter(Options options)
    : m_options(std::move(options))
    , m_sink(std::make_unique<TcpSink>(m_options.receiveBufferSize, m_options.dataPort))
    , m_ndx(m_options.managementData ? FakeNdxPrinter::Mode::Normal : FakeNdxPrinter::Mode::NotFound)
{
    setStatus(m_options.status);
    if (m_options.managementData && !m_options.trays.isEmpty())
        m_ndx.serve("/DevMgmt/MediaHandlingDyn.xml", mediaHandling(m_options.trays));
    // An explicit name wins; otherwise the default device ID gives "NQ Tessel T40". If both are
    // empty, the product configuration is not overridden below.
    if (m_options.makeAndModel.isEmpty())
        m_options.makeAndModel = modelOfDeviceID(m_options.deviceID);
    if (m_options.managementData && !m_options.makeAndModel.isEmpty()) {
        QString config = QString::fromUtf8(FakeNdxPrinter::fixture(QStringLiteral("ProductConfigDyn.xml")));
        const QString name = m_options.makeAndModel.toHtmlEscaped();
        // The pattern consumes the "<" that opens the next tag, so the replacement puts it back.
        // It cannot match MakeAndModelBase, whose name goes on where ">" is expected, hence the
        // second replacement.
        config.replace(QRegularExpression(QStringLiteral("<dd:MakeAndModel>[^<]*<")),
            QStringLiteral("<dd:MakeAndModel>%1<").arg(name));
        config.replace(QRegularExpression(QStringLiteral("<dd:MakeAndModelBase>[^<]*<")),
            QStringLiteral("<dd:MakeAndModelBase>%1<").arg(name));
        m_ndx.serve("/DevMgmt/ProductConfigDyn.xml", config.toUtf8());
    }
}

QString FakeNetworkPrinter::modelOfDeviceID(const QString &deviceID)
{
    const QString maker = deviceIDField(deviceID, QStringLiteral("MFG"));
    const QString model = deviceIDField(deviceID, QStringLiteral("MDL"));
    // "MFG:NQ;MDL:Tessel" gives "NQ Tessel"; a model that already starts with "NQ", or one of
    // another maker, is returned as it is.
    if (model.isEmpty() || model.startsWith(QLatin1String("NQ")) || maker != QLatin1String("NQ"))
        return model;
    return QStringLiteral("NQ ") + model;
}

FakeNetworkPrinter::~FakeNetworkPrinter()
{
    // Runs while m_avahi still exists, since members are destroyed only after this body.
    AvahiLauncher::withdraw(m_publisher);
}

QByteArray FakeNetworkPrinter::productStatus(const QString &category)
{
    QByteArray body = FakeNdxPrinter::fixture(QStringLiteral("ProductStatusDyn.xml"));
    const QByteArray ready = "<pscat:StatusCategory>ready</pscat:StatusCategory>";
    // Replaces the exact "ready" element of the fixture; without that text the body would come
    // back unchanged.
    return body.replace(
        ready, "<pscat:StatusCategory>" + category.toHtmlEscaped().toUtf8() + "</pscat:StatusCategory>");
}

QByteArray FakeNetworkPrinter::mediaHandling(const QList<Tray> &trays)
{
    QString body = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mhdyn:MediaHandlingDyn xmlns:mhdyn=\"http://schemas.norvel-quade.example/ndx/mediahandling/2026\"\n"
        "    xmlns:dd=\"http://schemas.norvel-quade.example/ndx/dictionary/2026\">\n");
    for (const Tray &tray : trays)
        body += QStringLiteral("  <mhdyn:InputTray>\n    <dd:InputBin>%1</dd:InputBin>\n    <dd:MediaType>%2</dd:MediaType>\n"
                               "    <dd:MediaSizeName>%3</dd:MediaSizeName>\n  </mhdyn:InputTray>\n")
                    .arg(tray.bin.toHtmlEscaped(), tray.mediaType.toHtmlEscaped(), tray.mediaSize.toHtmlEscaped());
    body += QStringLiteral("</mhdyn:MediaHandlingDyn>\n");
    return body.toUtf8();
}

void FakeNetworkPrinter::setStatus(const QString &category)
{
    m_options.status = category;
    // The body is rebuilt from the fixture at each change, because an earlier result no longer
    // holds the "ready" element to replace. Without management data only the option is stored.
    if (m_options.managementData)
        m_ndx.serve("/DevMgmt/ProductStatusDyn.xml", productStatus(category));
}

bool FakeNetworkPrinter::setCurrentJob(qint64 number)
{
    return m_snmp.runTool(QStringLiteral("snmpset"), { CurrentJobIdOID, QStringLiteral("i"), QString::number(number) })
        .ok;
}

std::optional<qint64> FakeNetworkPrinter::cancelledJob() const
{
    // "-Oqv" prints the bare value, so "17" and a newline parse to 17. A failed tool run and
    // output that is not a number both give nullopt, which keeps them apart from 0.
    const ProcessResult result = m_snmp.runTool(QStringLiteral("snmpget"), { QStringLiteral("-Oqv"), CancelJobOID });
    bool ok = false;
    const qint64 number = result.out.trimmed().toLongLong(&ok);
    if (!result.ok || !ok)
        return std::nullopt;
    return number;
}

QByteArray FakeNetworkPrinter::announcementBusAddress() const
{
    return isAnnounced() && m_avahi ? m_avahi->busAddress() : QByteArray();
}

bool FakeNetworkPrinter::start()
{
    // The sink was created in the constructor, which cannot report failure, so a port it could not
    // take shows up here.
    if (!m_sink->isListening()) {
        m_errorString
            = QStringLiteral("the data port %1 cannot be used: %2").arg(m_options.dataPort).arg(m_sink->errorString());
        return false;
    }
    m_snmp.addValue(DeviceIDOID, QStringLiteral("octet_str"), m_options.deviceID);
    m_snmp.addValue(DeviceStatusOID, QStringLiteral("integer"), QString::number(m_options.deviceStatus));
    // A laser printer with no job of its own; the cancel object can be written.
    m_snmp.addValue(CurrentJobIdOID, QStringLiteral("integer"), QStringLiteral("-1"), true);
    m_snmp.addValue(CancelJobOID, QStringLiteral("integer"), QStringLiteral("0"), true);
    if (!m_snmp.start()) {
        m_errorString = QStringLiteral("the SNMP agent did not start\n") + m_snmp.log();
        return false;
    }

    if (m_options.announceName.isEmpty())
        return true;
    m_avahi = std::make_unique<AvahiLauncher>();
    if (!m_avahi->isRunning()) {
        // The reason has to be read before reset() destroys the launcher that holds it.
        m_announceSkipReason = m_avahi->skipReason();
        m_avahi.reset();
        return true;
    }
    const QString maker = deviceIDField(m_options.deviceID, QStringLiteral("MFG"));
    const QString model = deviceIDField(m_options.deviceID, QStringLiteral("MDL"));
    QStringList txt { QStringLiteral("ty=%1").arg(model), QStringLiteral("product=(%1)").arg(model),
        QStringLiteral("usb_MFG=%1").arg(maker), QStringLiteral("usb_MDL=%1").arg(model) };
    // The rest of the device ID, so that the announcement alone names the printer's family.
    for (const char *field : { "CMD", "CLS" }) {
        // The default device ID adds "usb_CMD=PCLM" and "usb_CLS=PRINTER"; a field it lacks adds
        // no entry.
        const QString value = deviceIDField(m_options.deviceID, QString::fromLatin1(field));
        if (!value.isEmpty())
            txt << QStringLiteral("usb_%1=%2").arg(QString::fromLatin1(field), value);
    }
    // dataPort() is the sink's actual port, so the announcement is right even when the option was
    // 0 and a free port was picked.
    m_publisher = m_avahi->publish(m_options.announceName, QStringLiteral("_pdl-datastream._tcp"), dataPort(), txt);
    if (!m_publisher)
        m_announceSkipReason = QStringLiteral("avahi-publish did not establish the service");
    return true;
}

} // namespace testsupport
