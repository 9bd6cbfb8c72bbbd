#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <functional>

class QProcess;

namespace testsupport {

// Who listens on a TCP port of this machine's loopback, as seen for one started process.
enum class LoopbackPortOwner {
    Nobody, // no one listens on the port at 127.0.0.1 yet
    Process, // the process itself listens on 127.0.0.1 (or every IPv4 address) and no one else on the port
    Other, // some other process listens on the port (IPv4 or IPv6)
};

// Reads the kernel's tables of listening sockets and the process's open sockets: an answer on the port
// may come from another test's server, this tells whose it is.
LoopbackPortOwner loopbackPortOwner(qint64 pid, quint16 port);

// The ports the process listens on at 127.0.0.1 or every IPv4 address.
QList<quint16> loopbackPortsOf(qint64 pid);

// Waits (up to waitMs) until a started server program itself listens on the loopback port. When
// it ended or another program holds the port, false, with what it said (log() first, then its
// output) in *why and whether the port was the trouble in *portTaken: the caller may try another.
bool waitUntilProgramListens(QProcess &process, const QString &name, quint16 port, int waitMs,
    const std::function<QString()> &log, QString *why, bool *portTaken);

} // namespace testsupport
