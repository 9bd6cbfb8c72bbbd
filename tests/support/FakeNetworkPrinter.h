#pragma once

#include "AvahiLauncher.h"
#include "FakeNdxPrinter.h"
#include "SnmpAgent.h"
#include "TcpSink.h"

#include <QtCore/QProcess>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace testsupport {

// A whole network printer on 127.0.0.1, each part on a free port: an SNMP agent (snmpd) that
// answers the device ID, the device status and a laser printer's current job, the management-data
// HTTP server, a raw TCP sink on the data port and, where a private avahi daemon can run, a
// "_pdl-datastream._tcp." announcement of the data port.
class FakeNetworkPrinter
{
public:
    // Device IDs that pick a kit family; both are models of the model table.
    static inline const QString PCLmDeviceID = QStringLiteral("MFG:NQ;MDL:NQ Tessel T40;CLS:PRINTER;CMD:PCLM;");
    static inline const QString ColorLaserDeviceID
        = QStringLiteral("MFG:NQ;MDL:NQ Corin Color C410dn;CLS:PRINTER;CMD:PCL,PJL;");

    // An input tray as the management data lists it ("Tray1", "plain", "iso_a4_210x297mm").
    struct Tray
    {
        QString bin;
        QString mediaType;
        QString mediaSize;
    };

    struct Options
    {
        QString deviceID = PCLmDeviceID;
        // The management data's status category ("ready", "trayEmptyOrOpen", "jamInPrinter",
        // "closeDoorOrCover", ...).
        QString status = QStringLiteral("ready");
        // Receive buffer of the data port; small buffers make a stalled printer felt quickly.
        int receiveBufferSize = 1 << 20;
        // The data port; 0 takes a free one.
        quint16 dataPort = 0;
        // The make and model the management data names; empty: the device ID's model.
        QString makeAndModel;
        // The announced service name; empty: no announcement.
        QString announceName;
        // False: the printer has no management data (every path of it answers 404).
        bool managementData = true;
        // The trays the management data lists; empty: the fixture's. By default a home printer's:
        // plain A4 in the main tray, 4x6 photo paper in the photo tray.
        QList<Tray> trays { { QStringLiteral("Tray1"), QStringLiteral("plain"), QStringLiteral("iso_a4_210x297mm") },
            { QStringLiteral("PhotoTray"), QStringLiteral("glossy"), QStringLiteral("na_index-4x6_4x6in") } };
        // The Host Resources MIB's device status: 2 running, 3 warning, 5 down.
        int deviceStatus = 2;
    };

    // A colour laser printer with Letter in its bypass (Tray1) and its main tray (Tray2).
    static Options colorLaser()
    {
        Options options;
        options.deviceID = ColorLaserDeviceID;
        options.trays = { { QStringLiteral("Tray1"), QStringLiteral("plain"), QStringLiteral("na_letter_8.5x11in") },
            { QStringLiteral("Tray2"), QStringLiteral("plain"), QStringLiteral("na_letter_8.5x11in") } };
        return options;
    }
    // The make and model a device ID names, as the maker's printers report it ("NQ " and the model).
    static QString modelOfDeviceID(const QString &deviceID);

    explicit FakeNetworkPrinter(Options options);
    FakeNetworkPrinter();
    ~FakeNetworkPrinter();
    FakeNetworkPrinter(const FakeNetworkPrinter &) = delete;
    FakeNetworkPrinter &operator=(const FakeNetworkPrinter &) = delete;

    static bool isAvailable() { return SnmpAgent::isAvailable(); }

    // Starts the agent and announces the printer; false when the data port or the agent does not
    // come up (errorString says why; the announcement is optional: see isAnnounced).
    bool start();
    QString errorString() const { return m_errorString; }

    quint16 dataPort() const { return m_sink->port(); }
    quint16 snmpPort() const { return m_snmp.port(); }
    quint16 ndxPort() const { return m_ndx.port(); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(dataPort()); }

    // The laser printer's current job as its agent reports it (-1: none), and the last job number
    // written to its cancel object (0: none); nullopt when the agent does not answer.
    bool setCurrentJob(qint64 number);
    std::optional<qint64> cancelledJob() const;

    // Changes the status the management data reports from now on.
    void setStatus(const QString &category);
    static QByteArray productStatus(const QString &category);
    static QByteArray mediaHandling(const QList<Tray> &trays);

    TcpSink &sink() { return *m_sink; }
    SnmpAgent &snmp() { return m_snmp; }
    FakeNdxPrinter &ndx() { return m_ndx; }

    bool isAnnounced() const { return m_publisher != nullptr; }
    // The address of the private message bus the announcement is made on (a DNS-SD client finds
    // the printer with DBUS_SYSTEM_BUS_ADDRESS set to it); empty when not announced.
    QByteArray announcementBusAddress() const;
    // Why the printer is not announced.
    QString announceSkipReason() const { return m_announceSkipReason; }

private:
    Options m_options;
    std::unique_ptr<TcpSink> m_sink;
    SnmpAgent m_snmp;
    FakeNdxPrinter m_ndx;
    std::unique_ptr<AvahiLauncher> m_avahi;
    std::unique_ptr<QProcess> m_publisher;
    QString m_announceSkipReason;
    QString m_errorString;
};

} // namespace testsupport
