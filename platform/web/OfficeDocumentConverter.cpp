/*
 * Converts one document at a time by running an external program over a copy of it in the caller's
 * work folder. convert() checks its input, prepares that folder, then starts the process and a
 * timer. A normal exit, a crash, a failed start and the time-out all end in finish(), which stops
 * what is left through stopProcess() and then hands over the result. cancel() takes the same way
 * down but drops the callback first.
 */
#include "platform/web/OfficeDocumentConverter.h"

#include "platform/Dispatch.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <signal.h>
#include <unistd.h>

namespace platform {

namespace {

QString &programOverride()
{
    static QString path;
    return path;
}

const QString DocumentName = QStringLiteral("document");
const QString ProfileFolderName = QStringLiteral("profile");

// A used profile holds hundreds of the suite's files: it leaves its place at once, moved into the
// private temporary folder, and is removed there by the background queue, as nobody waits for it.
void discardProfile(const QString &path)
{
    // The exit handler and stopProcess() both come here for the same path; the second call finds
    // the folder gone and ends.
    if (!QFileInfo(path).isDir())
        return;
    const QString aside = StandardPaths::temporaryDirectory() + QStringLiteral("/discarded-office-profile-")
        + QUuid::createUuid().toString(QUuid::Id128);
    // A folder cannot be renamed onto another file system; it is then deleted in place, and the
    // caller waits for that.
    if (!QDir().rename(path, aside)) {
        QDir(path).removeRecursively();
        return;
    }
    Dispatch::asyncBackground([aside] { QDir(aside).removeRecursively(); });
}

ErrorPtr converterError(OfficeDocumentConverter::ErrorCode code, const QString &description)
{
    return makeError(OfficeDocumentConverter::ErrorDomain, code, description);
}

} // namespace

OfficeDocumentConverter::OfficeDocumentConverter(QObject *parent)
    : QObject(parent)
{ }

OfficeDocumentConverter::~OfficeDocumentConverter()
{
    cancel();
}

QString OfficeDocumentConverter::program()
{
    // An override that is not an executable file gives an empty path, with no fall back to the
    // lookup below.
    if (!programOverride().isEmpty()) {
        const QFileInfo info(programOverride());
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    for (const QString &name : { QStringLiteral("soffice"), QStringLiteral("libreoffice") }) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

void OfficeDocumentConverter::setProgram(const QString &path)
{
    programOverride() = path;
}

void OfficeDocumentConverter::convert(const QString &inputPath, const QString &extension, const QString &workFolder,
    std::function<void(const QString &, const ErrorPtr &)> done)
{
    // Has to come before the two assignments: it clears m_done, and stopProcess() finds the old
    // profile through the old m_workFolder.
    cancel();
    m_done = std::move(done);
    m_workFolder = workFolder;
    // Queued, so that the callback never runs inside convert().
    auto fail = [this](ErrorCode code, const QString &description) {
        const ErrorPtr error = converterError(code, description);
        QMetaObject::invokeMethod(
            this, [this, error] { finish({}, error); }, Qt::QueuedConnection);
    };

    const QString converter = program();
    if (converter.isEmpty())
        return fail(NoConverter, QStringLiteral("No office document converter is installed."));
    // The extension names the copy the converter reads, so it may only be a plain word.
    static const QRegularExpression plainExtension(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    // One to eight letters or digits: "docx" passes, "tar.gz" does not. The output format is held
    // to the same rule, as it becomes an argument and part of a file name.
    if (!plainExtension.match(extension).hasMatch() || !plainExtension.match(m_outputFormat).hasMatch()
        || !QFileInfo(inputPath).isFile() || workFolder.isEmpty())
        return fail(Failed, QStringLiteral("The document cannot be converted."));

    // The converter reads a copy with a plain name in the private folder: no name of outside
    // origin reaches its command line, and its output name is known.
    const QDir folder(workFolder);
    const QString copyPath = folder.filePath(DocumentName + QLatin1Char('.') + extension.toLower());
    const QString profilePath = folder.filePath(ProfileFolderName);
    const QString format = m_outputFormat.toLower();
    const QString outputPath = folder.filePath(DocumentName + QLatin1Char('.') + format);
    // Compared after lower-casing: "PDF" converted to "pdf" would make both names document.pdf,
    // and the result would be removed along with the copy.
    if (outputPath == copyPath)
        return fail(Failed, QStringLiteral("The document cannot be converted."));
    // QFile::copy() does not overwrite, and an output left by an earlier run could pass for this
    // one's.
    QFile::remove(copyPath);
    QFile::remove(outputPath);
    if (!folder.mkpath(QStringLiteral(".")) || !QFile::copy(inputPath, copyPath) || !folder.mkpath(ProfileFolderName))
        return fail(Failed, QStringLiteral("The document cannot be converted."));

    m_process = new QProcess(this);
    m_process->setProgram(converter);
    m_process->setArguments(
        { QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--norestore"),
            QStringLiteral("--nologo"), QStringLiteral("--nodefault"), QStringLiteral("--nolockcheck"),
            QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profilePath).toString(QUrl::FullyEncoded),
            QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), workFolder, copyPath });
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    // A group of its own, so that a time-out ends the helpers the converter starts as well.
    m_process->setChildProcessModifier([] { ::setpgid(0, 0); });

    // Only a failed start is handled here, as finished() does not follow it. A crash emits both
    // signals and is reported below.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(
                {}, converterError(CannotStart, QStringLiteral("The office document converter could not be started.")));
    });
    connect(
        m_process, &QProcess::finished, this,
        [this, copyPath, profilePath, outputPath](int exitCode, QProcess::ExitStatus status) {
            QFile::remove(copyPath);
            discardProfile(profilePath);
            const QString &pdfPath = outputPath;
            // A missing file has size 0, so the size test catches an absent output as well as an
            // empty one.
            if (status != QProcess::NormalExit || exitCode != 0)
                finish({}, converterError(Failed, QStringLiteral("The office document converter failed.")));
            else if (QFileInfo(pdfPath).size() <= 0)
                finish({}, converterError(NoOutput, QStringLiteral("The document could not be converted.")));
            else
                finish(pdfPath, nullptr);
        });
    // The id is cleared first because the timer has already fired and stopProcess() must not
    // cancel it.
    m_timer = Scheduler::current().schedule(m_timeout, this, [this] {
        m_timer = 0;
        finish({}, converterError(TimedOut, QStringLiteral("The document took too long to convert.")));
    });
    m_process->start();
}

void OfficeDocumentConverter::cancel()
{
    m_done = nullptr;
    stopProcess();
}

void OfficeDocumentConverter::stopProcess()
{
    if (m_timer) {
        Scheduler::current().cancel(m_timer);
        m_timer = 0;
    }
    if (!m_process)
        return;
    QProcess *process = m_process;
    m_process = nullptr;
    // waitForFinished() below can emit finished(), which would otherwise enter finish() a second
    // time.
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        // The child leads its own group, so its negated pid addresses the whole group. The pid
        // must be above 0, since kill(0) would signal this program's own group.
        const qint64 pid = process->processId();
        if (pid > 0)
            ::kill(-static_cast<pid_t>(pid), SIGKILL);
        // Reaches the converter itself even if its group does not exist yet.
        process->kill();
        // Blocks for up to five seconds, so that the profile is normally no longer in use when it
        // is moved.
        process->waitForFinished(5000);
    }
    discardProfile(QDir(m_workFolder).filePath(ProfileFolderName));
    // It may be the sender of the signal being handled, and must outlive this object then.
    process->setParent(nullptr);
    process->deleteLater();
}

void OfficeDocumentConverter::finish(const QString &pdfPath, const ErrorPtr &error)
{
    stopProcess();
    // Taken out before the call, so that done runs once and may itself start another conversion.
    auto done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(pdfPath, error);
}

} // namespace platform
