#pragma once

#include "PrivateAvahiDaemon.h"

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <memory>

namespace testsupport {

// Starts the simulated IPP Everywhere printer (ippeveprinter) on loopback with an ephemeral port,
// its own state folder and an icon. The printer needs a DNS-SD daemon even with registration off,
// so the launcher also runs a private D-Bus system bus and an avahi-daemon in network and mount
// namespaces of its own (loopback only, publishing disabled): nothing is announced on the network
// and no other daemon on the machine is disturbed. Needs root for the namespaces.
class IppPrinterLauncher
{
public:
    IppPrinterLauncher();
    ~IppPrinterLauncher();
    IppPrinterLauncher(const IppPrinterLauncher &) = delete;
    IppPrinterLauncher &operator=(const IppPrinterLauncher &) = delete;

    // Whether ippeveprinter, avahi-daemon, dbus-daemon, unshare and ip are installed and the
    // process may make namespaces (runs as root).
    static bool available();

    // False with a reason when a piece would not start.
    bool start(const QString &name, QString *why = nullptr);
    void stop();

    quint16 port() const { return m_port; }
    // "ipp://localhost:port/ipp/print".
    QUrl printerURI() const;
    QString iconPath() const { return m_iconPath; }
    // A small valid PNG picture (the icon the printer serves).
    static QByteArray tinyPNG();
    QString statePath() const { return m_dir ? m_dir->path() : QString(); }

private:
    bool startPrinter(const QString &name, QString *why);
    bool startPrinterOnce(const QString &name, QString *why, bool *portTaken);

    std::unique_ptr<QTemporaryDir> m_dir;
    PrivateAvahiDaemon m_avahi;
    QProcess m_printer;
    QString m_iconPath;
    quint16 m_port = 0;
};

} // namespace testsupport
