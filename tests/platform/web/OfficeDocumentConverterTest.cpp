/*
 * Drives the converter mostly with shell scripts posing as the office suite, so that success,
 * failure, a hang and a cancellation can each be produced on demand; the last test uses an
 * installed suite and is skipped without one. A test writes its script, installs it as the
 * program, starts a conversion and waits for the callback, then checks the result and what is left
 * in the work folder. The program path is static state of the converter class, so an override has
 * to stay in place for as long as the conversion runs.
 */
#include "platform/web/OfficeDocumentConverter.h"

#include "platform/StandardPaths.h"

#include "TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Returns the path it was given, so a call can stand inside a larger expression, or an empty
// string if the file cannot be opened. The folder must already exist, and earlier content is
// replaced.
QString writeInput(const QString &path, const QByteArray &content, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(content);
    // Closing flushes the buffered bytes and gives up the write handle before a script is started;
    // Linux can refuse to execute a file that is still open for writing.
    file.close();
    if (executable)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// A stand-in converter: a shell script that finds the output folder in its arguments and then
// does what the body says.
QString fakeConverter(const QByteArray &body)
{
    // The arguments are saved first, one per line beside the script, because the loop then shifts
    // them away. With "--outdir /w a.docx" the loop sets out to /w, which the body can use as
    // $out. Each script has a fresh folder, so one script's args.txt does not overwrite another's.
    return writeInput(testsupport::freshFolder() + QStringLiteral("/fake-soffice"),
        "#!/bin/sh\n"
        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n"
        "while [ $# -gt 0 ]; do if [ \"$1\" = --outdir ]; then out=\"$2\"; fi; shift; done\n"
            + body + "\n",
        true);
}

struct Result
{
    // Tells a callback that has not come yet from one that came with a null error.
    bool done = false;
    QString path;
    ErrorPtr error;
};

Result convert(OfficeDocumentConverter &converter, const QString &input, const QString &extension, const QString &work,
    const std::function<void()> &whileRunning = {})
{
    Result result;
    // The callback writes into a local by reference, so the function has to stay here until it has
    // run. The optional step runs between the start and the wait, while the conversion is still
    // pending.
    converter.convert(input, extension, work, [&](const QString &path, const ErrorPtr &error) {
        result.done = true;
        result.path = path;
        result.error = error;
    });
    EXPECT_FALSE(result.done); // never from inside the call
    if (whileRunning)
        whileRunning();
    // The office suite starts slowly on a busy machine: the wait is generous (its time-out is
    // held off by a manual scheduler).
    EXPECT_TRUE(testsupport::waitUntil([&] { return result.done; }, 540000));
    return result;
}

// Scoped, so the path is cleared even when an ASSERT leaves the test early. The tests declare it
// before the converter, which is therefore destroyed first.
struct ProgramOverride
{
    explicit ProgramOverride(const QString &path) { OfficeDocumentConverter::setProgram(path); }
    ~ProgramOverride() { OfficeDocumentConverter::setProgram({}); }
};

} // namespace

// The converter gets an argument vector: a plain-named copy of the document, its own profile in
// the private folder; whatever the original file is called never reaches it.
TEST(OfficeDocumentConverterTest, RunsTheConverterOnAPlainNamedCopyWithAPrivateProfile)
{
    // In printf a doubled percent sign prints one, so the file begins with %PDF-1.4.
    const QString program = fakeConverter("printf '%%PDF-1.4 fake' > \"$out/document.pdf\"");
    ProgramOverride useFake(program);
    // The leading dash could be read as an option, the spaces would split the name, and a shell
    // would run the $(...) part and leave a file named pwned, which the last check looks for.
    const QString input
        = writeInput(testsupport::freshFolder() + QStringLiteral("/-rf $(touch pwned); report.docx"), "not really a document");
    const QString work = testsupport::freshFolder();

    OfficeDocumentConverter converter;
    const Result result = convert(converter, input, QStringLiteral("docx"), work);
    ASSERT_FALSE(result.error);
    EXPECT_EQ(result.path, work + QStringLiteral("/document.pdf"));

    QFile argsFile(QFileInfo(program).dir().filePath(QStringLiteral("args.txt")));
    ASSERT_TRUE(argsFile.open(QIODevice::ReadOnly));
    const QStringList args = QString::fromUtf8(argsFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(args.contains(QStringLiteral("--headless")));
    EXPECT_TRUE(args.contains(
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(work + QStringLiteral("/profile")).toString()));
    const int convertTo = args.indexOf(QStringLiteral("--convert-to"));
    // indexOf gives -1 for a missing option; without this stop the next line would compare the
    // first argument instead.
    ASSERT_GE(convertTo, 0);
    EXPECT_EQ(args.value(convertTo + 1), QStringLiteral("pdf"));
    EXPECT_EQ(args.last(), work + QStringLiteral("/document.docx"));
    // The copy and the profile are gone; only the PDF stays.
    EXPECT_EQ(
        QDir(work).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList { QStringLiteral("document.pdf") });
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

// The suite's used profile leaves the work folder before the result is told, and is removed off
// the interface thread, leaving nothing behind; a conversion stopped midway does the same.
TEST(OfficeDocumentConverterTest, TheUsedProfileIsGoneFromTheWorkFolderAndThenRemoved)
{
    const auto discarded = [] {
        return QDir(StandardPaths::temporaryDirectory())
            .entryList({ QStringLiteral("discarded-office-profile-*") }, QDir::AllEntries | QDir::Hidden);
    };
    // Lets work already queued in the pool finish before all its threads are taken below.
    QThreadPool::globalInstance()->waitForDone();
    // A folder left from earlier would spoil the final check, which expects the list to become
    // empty again.
    ASSERT_TRUE(discarded().isEmpty());
    // Qt's global pool, which the interface thread's image scaling waits on, is held by others
    // all along: the removal of the hundreds of files a profile holds never queues there.
    struct HeldGlobalPool
    {
        QSemaphore released;
        // Read once, so that as many permits are released as tasks were started: with 8 threads,
        // eight tasks block and release(8) frees them all.
        int held = QThreadPool::globalInstance()->maxThreadCount();
        HeldGlobalPool()
        {
            for (int i = 0; i < held; ++i)
                QThreadPool::globalInstance()->start([this] { released.acquire(); });
        }
        ~HeldGlobalPool()
        {
            // Release comes before the wait, or the wait would not end. The wait is needed because
            // the tasks use the semaphore, which is destroyed with this object.
            released.release(held);
            QThreadPool::globalInstance()->waitForDone();
        }
    } heldGlobalPool;
    const QString input = writeInput(testsupport::freshFolder() + QStringLiteral("/letter.docx"), "x");
    const QByteArray fillProfile = "mkdir -p \"$out/profile/user/config\" && for n in 1 2 3 4 5; do echo x > "
                                   "\"$out/profile/user/config/$n.xcu\"; done\n";
    {
        ProgramOverride useFake(fakeConverter(fillProfile + "printf '%%PDF-1.4 fake' > \"$out/document.pdf\""));
        const QString work = testsupport::freshFolder();
        OfficeDocumentConverter converter;
        const Result result = convert(converter, input, QStringLiteral("docx"), work);
        ASSERT_FALSE(result.error);
        EXPECT_EQ(QDir(work).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList { QStringLiteral("document.pdf") });
    }
    {
        // The marker is touched only after the profile is filled, and the long sleep keeps the
        // conversion unfinished until it is cancelled.
        ProgramOverride useFake(fakeConverter(fillProfile + "touch \"$out/filled\"; sleep 600"));
        const QString work = testsupport::freshFolder();
        OfficeDocumentConverter converter;
        bool told = false;
        converter.convert(input, QStringLiteral("docx"), work, [&](const QString &, const ErrorPtr &) { told = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return QFile::exists(work + QStringLiteral("/filled")); }, 60000));
        converter.cancel();
        EXPECT_FALSE(told);
        // Checked with no waiting: the profile has to be out of the work folder by the time
        // cancel() returns.
        EXPECT_FALSE(QFile::exists(work + QStringLiteral("/profile")));
    }
    // Covers the folders of both blocks. The global pool is still held here, so the removal must
    // have run elsewhere.
    EXPECT_TRUE(testsupport::waitUntil([&] { return discarded().isEmpty(); })) << qPrintable(discarded().join(' '));
}

TEST(OfficeDocumentConverterTest, FailuresAreReportedWithTheirCode)
{
    const QString input = writeInput(testsupport::freshFolder() + QStringLiteral("/sheet.xlsx"), "x");
    struct Case
    {
        const char *name;
        QString program;
        QString input;
        QString extension;
        OfficeDocumentConverter::ErrorCode code;
    };
    // A clean exit alone is not success: "exit 0" without a PDF gives NoOutput. The last two cases
    // use the same script but expect Failed, so a missing input or an extension with path
    // separators is told apart from a run that wrote nothing.
    const Case cases[] = {
        { "no converter", testsupport::freshFolder() + QStringLiteral("/missing-soffice"), input, QStringLiteral("xlsx"),
            OfficeDocumentConverter::NoConverter },
        { "converter fails", fakeConverter("exit 3"), input, QStringLiteral("xlsx"), OfficeDocumentConverter::Failed },
        { "no output", fakeConverter("exit 0"), input, QStringLiteral("xlsx"), OfficeDocumentConverter::NoOutput },
        { "missing input", fakeConverter("exit 0"), input + QStringLiteral(".gone"), QStringLiteral("xlsx"),
            OfficeDocumentConverter::Failed },
        { "odd extension", fakeConverter("exit 0"), input, QStringLiteral("x/../y"), OfficeDocumentConverter::Failed },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramOverride use(c.program);
        OfficeDocumentConverter converter;
        const Result result = convert(converter, c.input, c.extension, testsupport::freshFolder());
        // Stops here on a null error, since the next lines dereference it.
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->domain(), OfficeDocumentConverter::ErrorDomain);
        EXPECT_EQ(result.error->code(), c.code);
        EXPECT_TRUE(result.path.isEmpty());
    }
}

// A converter that hangs is stopped at the time-out, with the helpers it started.
TEST(OfficeDocumentConverterTest, AHangingConverterIsEndedAtTheTimeOut)
{
    ScopedManualScheduler scheduler;
    // The script starts a background sleep, records its process id and waits for it, so ending
    // only the shell would leave the sleep running.
    ProgramOverride useFake(fakeConverter("sleep 600 & echo $! > \"$out/child.pid\"; wait"));
    const QString input = writeInput(testsupport::freshFolder() + QStringLiteral("/slides.pptx"), "x");
    const QString work = testsupport::freshFolder();

    OfficeDocumentConverter converter;
    converter.setTimeout(std::chrono::seconds(30));
    qint64 child = 0;
    const Result result = convert(converter, input, QStringLiteral("pptx"), work, [&] {
        ASSERT_TRUE(testsupport::waitUntil([&] {
            QFile pid(work + QStringLiteral("/child.pid"));
            // The file can exist before the id is written; empty text converts to 0, so the wait
            // goes on until a real id is read.
            return pid.open(QIODevice::ReadOnly) && (child = pid.readAll().trimmed().toLongLong()) > 0;
        }));
        // 29 of the 30 seconds must not end the conversion; the one more that follows reaches the
        // limit.
        scheduler.advance(std::chrono::seconds(29));
        EXPECT_TRUE(converter.isConverting());
        scheduler.advance(std::chrono::seconds(1));
    });
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code(), OfficeDocumentConverter::TimedOut);
    EXPECT_FALSE(converter.isConverting());
    // Gone, or a zombie waiting for a parent that reaps.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        // The state follows the program name in parentheses, as in "1234 (sleep) Z 1"; a process
        // that is gone has no file to open.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
    }));
}

TEST(OfficeDocumentConverterTest, ConvertsAWordProcessingDocumentKeepingItsPages)
{
    if (!OfficeDocumentConverter::isAvailable())
        GTEST_SKIP() << "no office document converter installed";
    // Time is not advanced in this test, so the converter's time-out cannot fire however slow the
    // suite is.
    ScopedManualScheduler scheduler;
    const QString work = testsupport::freshFolder();
    OfficeDocumentConverter converter;
    const Result result = convert(converter,
        testsupport::sourcePath(QStringLiteral("tests/platform/web/data/report.docx")), QStringLiteral("docx"), work);
    ASSERT_FALSE(result.error) << result.error->localizedDescription().toStdString();
    const QString info = QString::fromUtf8(testsupport::runProcess(QStringLiteral("pdfinfo"), { result.path }).out);
    // The newline in the pattern keeps a count such as 20 from matching.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    // A5, the document's own paper.
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(info);
    // In points, 72 to the inch: 148 mm / 25.4 * 72 is about 419.5, and 210 mm gives about 595.3.
    EXPECT_NEAR(size.captured(1).toDouble(), 419.5, 1.0);
    EXPECT_NEAR(size.captured(2).toDouble(), 595.3, 1.0);
    EXPECT_TRUE(testsupport::runProcess(QStringLiteral("pdftotext"), { result.path, QStringLiteral("-") })
                    .out.contains("Quarterly report"));
}
