/*
 * Finds out which process listens on a TCP port by joining two views of the kernel's /proc files:
 * the tables of listening sockets and the links among a process's open files. The socket inode is
 * the key common to both. The port questions are answered from one reading of each, and the
 * waiting function repeats the question until the port has an owner, the program ends or the time
 * is up.
 */
#include "ListeningSockets.h"

#include "TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QtEndian>

#include <unistd.h>

namespace testsupport {

namespace {

// One row of the table. IPv6 rows are kept with ipv4LoopbackOrAny false, so that a foreign IPv6
// listener on the port is still noticed.
struct ListeningSocket
{
    bool ipv4LoopbackOrAny = false;
    quint16 port = 0;
    quint64 inode = 0;
};

// The sockets in the LISTEN state of /proc/net/tcp or /proc/net/tcp6 (this network namespace).
QList<ListeningSocket> listeningSockets(const QString &table, bool ipv4)
{
    QList<ListeningSocket> sockets;
    const QList<QByteArray> lines = readFile(table).split('\n');
    // Starts at 1 to pass over the heading line.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ..."
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        // State 0A is LISTEN. The inode is the tenth field, so shorter lines, such as the empty
        // one after the last line break, are dropped.
        if (fields.size() < 10 || fields.at(3) != "0A")
            continue;
        const QList<QByteArray> local = fields.at(1).split(':');
        if (local.size() != 2)
            continue;
        bool portOk = false;
        bool inodeOk = false;
        ListeningSocket socket;
        // Both halves are hexadecimal: "0100007F:1F90" gives port 0x1F90, which is 8080.
        socket.port = quint16(local.at(1).toUInt(&portOk, 16));
        socket.inode = fields.at(9).toULongLong(&inodeOk);
        if (!portOk || !inodeOk)
            continue;
        // The address is written in host order: 127.0.0.1 reads 0100007F on this machine.
        bool addressOk = false;
        const quint32 address = local.at(0).toUInt(&addressOk, 16);
        // An address of 0 means every IPv4 address. On a little-endian machine 0x0100007F is
        // swapped to 0x7F000001, which is 127.0.0.1.
        socket.ipv4LoopbackOrAny = ipv4 && addressOk && (address == 0 || qFromBigEndian(address) == 0x7f000001);
        sockets.append(socket);
    }
    return sockets;
}

QList<ListeningSocket> allListeningSockets()
{
    return listeningSockets(QStringLiteral("/proc/net/tcp"), true)
        + listeningSockets(QStringLiteral("/proc/net/tcp6"), false);
}

// The inodes of the sockets among the process's open files.
QSet<quint64> socketInodesOf(qint64 pid)
{
    QSet<quint64> inodes;
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    // QDir::System is needed: entries that lead to sockets are not regular files and would be left
    // out of the listing.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        // Each link reads "socket:[inode]" for a socket.
        char target[64] = {};
        const ssize_t length
            = ::readlink(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), target, sizeof target - 1);
        // readlink() writes no terminator and returns -1 if the file was closed since the listing;
        // the link is then empty and is passed over.
        const QByteArray link(target, length > 0 ? length : 0);
        if (!link.startsWith("socket:[") || !link.endsWith(']'))
            continue;
        bool ok = false;
        // For "socket:[12345]", 14 characters long, this takes 5 characters from position 8:
        // "12345".
        const quint64 inode = link.mid(8, link.size() - 9).toULongLong(&ok);
        if (ok)
            inodes.insert(inode);
    }
    return inodes;
}

} // namespace

LoopbackPortOwner loopbackPortOwner(qint64 pid, quint16 port)
{
    // QProcess gives the id 0 when it is not running.
    if (pid <= 0)
        return LoopbackPortOwner::Nobody;
    // The table is read before the process's files: a socket the process opens in between is only
    // among its files, which changes nothing.
    const QList<ListeningSocket> sockets = allListeningSockets();
    const QSet<quint64> own = socketInodesOf(pid);
    bool ownLoopback = false;
    for (const ListeningSocket &socket : sockets) {
        if (socket.port != port)
            continue;
        // One foreign listener on the port decides the matter, whatever its address and even if
        // the process listens there too: a client could reach either.
        if (!own.contains(socket.inode))
            return LoopbackPortOwner::Other;
        // A socket of the process on another address or only on IPv6 does not count, so the answer
        // stays Nobody.
        ownLoopback = ownLoopback || socket.ipv4LoopbackOrAny;
    }
    return ownLoopback ? LoopbackPortOwner::Process : LoopbackPortOwner::Nobody;
}

QList<quint16> loopbackPortsOf(qint64 pid)
{
    QList<quint16> ports;
    if (pid <= 0)
        return ports;
    const QSet<quint64> own = socketInodesOf(pid);
    for (const ListeningSocket &socket : allListeningSockets()) {
        // Several sockets of the process on the same port give one entry.
        if (socket.ipv4LoopbackOrAny && own.contains(socket.inode) && !ports.contains(socket.port))
            ports.append(socket.port);
    }
    return ports;
}

bool waitUntilProgramListens(QProcess &process, const QString &name, quint16 port, int waitMs,
    const std::function<QString()> &log, QString *why, bool *portTaken)
{
    LoopbackPortOwner owner = LoopbackPortOwner::Nobody;
    waitUntil(
        [&] {
            // Ends the wait early when the program is gone, since it can no longer open the port.
            if (process.state() != QProcess::Running)
                return true;
            owner = loopbackPortOwner(process.processId(), port);
            return owner != LoopbackPortOwner::Nobody;
        },
        waitMs);
    if (process.state() == QProcess::Running && owner == LoopbackPortOwner::Process)
        return true;
    // log must be callable: it is called on every failure, even when why is null.
    const QString said = log() + QString::fromUtf8(process.readAll());
    *portTaken = owner == LoopbackPortOwner::Other || said.contains(QStringLiteral("Address already in use"));
    if (why)
        *why = QStringLiteral("%1 is not listening on port %2: %3").arg(name).arg(port).arg(said.right(800));
    return false;
}

} // namespace testsupport
