#include "TestSupport.h"

#include "platform/StandardPaths.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QUuid>

#include <cstring>
#include <functional>
#include <string>

#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

ProcessResult runProcess(const QString &program, const QStringList &arguments, const QByteArray &input, int limitMs)
{
    ProcessResult result;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return result;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(limitMs))
        return result;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    result.ok = process.exitStatus() == QProcess::NormalExit && result.exitCode == 0;
    return result;
}

void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

bool waitForOutput(QProcess &process, const QByteArray &marker, QByteArray *seen)
{
    QByteArray output;
    const bool found = waitUntil(
        [&] {
            output += process.readAll();
            return output.contains(marker) || process.state() == QProcess::NotRunning;
        },
        15000);
    output += process.readAll();
    if (seen)
        *seen = output;
    return found && output.contains(marker);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray gzipped(const QByteArray &plain)
{
    return runProcess(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import gzip, sys; sys.stdout.buffer.write(gzip.compress(sys.stdin.buffer.read()))") },
        plain)
        .out;
}

QByteArray pdfWithObjects(const QList<QByteArray> &objects)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QString sourcePath(const QString &relative)
{
    return QString::fromLocal8Bit(qgetenv("ORVIO_SOURCE_DIR")) + QLatin1Char('/') + relative;
}

bool haveProgram(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

void endWithTestProcess(QProcess &process)
{
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: system calls only.
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The test ended before the tie was made.
        if (::getppid() != parent)
            ::_exit(127);
    });
}

namespace {

// The processes whose parent is this one; with ended, also those that ended and wait to be reaped.
QList<qint64> childProcesses(bool ended)
{
    QList<qint64> found;
    const qint64 self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == self && (ended || fields[0] != "Z"))
            found << pid;
    }
    return found;
}

} // namespace

AdoptedDescendants::AdoptedDescendants()
    : m_before(childProcesses(true))
{
    ::prctl(PR_GET_CHILD_SUBREAPER, &m_previous);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

AdoptedDescendants::~AdoptedDescendants()
{
    QList<qint64> left;
    for (const qint64 pid : childProcesses(true))
        if (!m_before.contains(pid))
            left << pid;
    for (const qint64 pid : left)
        ::kill(pid_t(pid), SIGTERM);
    // A program that ignores the request is killed after a while; each is reaped, so none stays
    // behind as a zombie.
    QDeadlineTimer deadline(20000);
    for (const qint64 pid : left) {
        while (::waitpid(pid_t(pid), nullptr, WNOHANG) == 0) {
            if (deadline.hasExpired()) {
                ::kill(pid_t(pid), SIGKILL);
                ::waitpid(pid_t(pid), nullptr, 0);
                break;
            }
            QThread::msleep(20);
        }
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, m_previous);
}

QList<qint64> AdoptedDescendants::children(const QList<qint64> &except) const
{
    QList<qint64> found;
    for (const qint64 pid : childProcesses(false))
        if (!m_before.contains(pid) && !except.contains(pid))
            found << pid;
    return found;
}

bool isLibraryLoaded(const char *fileName)
{
    // The full path of what is mapped under that name, if anything is.
    struct Search
    {
        const char *fileName;
        std::string path;
    } search { fileName, {} };
    ::dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *search = static_cast<Search *>(data);
            const char *path = info->dlpi_name ? info->dlpi_name : "";
            const char *slash = std::strrchr(path, '/');
            if (slash && std::strcmp(slash + 1, search->fileName) == 0)
                search->path = path;
            return search->path.empty() ? 0 : 1;
        },
        &search);
    if (search.path.empty())
        return false;
    // Asked by its full path, the loader answers once a load under way on another thread is done
    // (dependencies and initialisers included), and never searches.
    void *handle = ::dlopen(search.path.c_str(), RTLD_NOLOAD | RTLD_LAZY);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

bool waitUntil(const std::function<bool()> &predicate, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        // Sleeps in the event loop between looks instead of spinning, which on a two-core machine
        // took a core from the code under test: an event wakes it at once, and the short tick
        // catches what other threads change without posting one (a Qt timer: the
        // test may have stopped the scheduler's clock).
        if (QAbstractEventDispatcher::instance()) {
            QTimer tick;
            tick.setSingleShot(true);
            tick.setTimerType(Qt::PreciseTimer);
            tick.start(2);
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } else {
            QThread::msleep(2);
        }
    }
    return true;
}

QString freshFolder(const QString &prefix)
{
    const QString path = platform::StandardPaths::temporaryDirectory() + QLatin1Char('/') + prefix + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(path);
    return path;
}

} // namespace testsupport
