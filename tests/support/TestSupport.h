#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class QProcess;

namespace testsupport {

// Runs a program with the arguments and optional standard input; its standard output, or an
// empty optional-like result with ok=false when it could not run, failed or had not ended within
// the limit.
struct ProcessResult
{
    bool ok = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
ProcessResult runProcess(
    const QString &program, const QStringList &arguments, const QByteArray &input = {}, int limitMs = 60000);

// Ends a started process: asks it to terminate, kills it when it has not ended within 5 s.
void stopProcess(QProcess &process);

// Waits (up to 15 s) until the process has printed the marker on its merged output, or has ended;
// what it printed meanwhile goes to seen.
bool waitForOutput(QProcess &process, const QByteArray &marker, QByteArray *seen = nullptr);

// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString &path);
// Writes the bytes as the whole file, making the folders it needs; false when not all were written.
bool writeFile(const QString &path, const QByteArray &bytes);

// The bytes as one gzip member, as a server sends a gzip-coded answer (made by Python's gzip).
QByteArray gzipped(const QByteArray &plain);

// A PDF file of the objects, numbered from 1 (the first is the catalogue), with its
// cross-reference table at the offsets of this very text.
QByteArray pdfWithObjects(const QList<QByteArray> &objects);

// A new empty folder below the private temporary folder, named after the prefix.
QString freshFolder(const QString &prefix = QStringLiteral("test"));

// A file of the source tree, by its path from the root.
QString sourcePath(const QString &relative);

// Whether the program is on PATH.
bool haveProgram(const QString &program);

// The program the process starts next ends with this test process, however that ends: a failed
// assertion, a crash, or the test runner's time-out (it is sent SIGTERM then). Call before
// start(), from the thread that lives as long as the program should: the signal follows the
// starting thread.
void endWithTestProcess(QProcess &process);

// While it stands, programs orphaned below this process (started by a program that ended, as a
// desktop launcher starts an application) become its children instead of the system's; when it
// goes, it ends those still running and reaps them.
class AdoptedDescendants
{
public:
    AdoptedDescendants();
    ~AdoptedDescendants();
    AdoptedDescendants(const AdoptedDescendants &) = delete;
    AdoptedDescendants &operator=(const AdoptedDescendants &) = delete;

    // Running children of this process that appeared since construction and are not listed.
    QList<qint64> children(const QList<qint64> &except = {}) const;

private:
    QList<qint64> m_before;
    int m_previous = 0;
};

// Whether a shared object of this file name is loaded into the process. Finds it among what is
// mapped instead of asking the loader by bare name, whose search depends on the caller's run path
// (which the address checker's interception of the loader changes).
bool isLibraryLoaded(const char *fileName);

// Spins the current thread's event loop until the predicate holds or the limit passes. The default
// limit only stops a test that would otherwise hang: it is far above what any event takes on a
// loaded two-core machine, and below the test runner's own time-out.
inline constexpr int kWaitUntilHangLimitMs = 120000;
bool waitUntil(const std::function<bool()> &predicate, int limitMs = kWaitUntilHangLimitMs);

} // namespace testsupport
