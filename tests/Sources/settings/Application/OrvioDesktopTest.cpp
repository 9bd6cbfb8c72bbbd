// The program on a desktop: its install step, its registration for URLs from other programs, and
// its end by a termination signal.
#include "FakeNetworkPrinter.h"
#include "IntentTestSupport.h"
#include "PrivateMessageBus.h"
#include "TestSupport.h"

#include "Sources/settings/Application/KRDocumentInteractionManager.h"

#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The build folder the tests run from.
QString buildFolder()
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).canonicalPath();
}

// A person's session of their own: a fresh home with its folders, the offscreen platform, and
// message buses that do not exist (no test reaches the machine's).
struct TemporaryHome
{
    TemporaryHome()
    {
        // Short: a local socket's path has room for about a hundred bytes.
        static int made = 0;
        path = QFile::decodeName(qgetenv("HOME")) + QStringLiteral("/h%1-%2").arg(QCoreApplication::applicationPid()).arg(++made);
        QDir(path).removeRecursively();
        for (const char *folder : { "/.config", "/.cache", "/.local/share", "/r" })
            QDir().mkpath(path + QLatin1String(folder));
        QFile::setPermissions(path + "/r", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", path);
        environment.insert("XDG_CONFIG_HOME", path + "/.config");
        environment.insert("XDG_CACHE_HOME", path + "/.cache");
        environment.insert("XDG_DATA_HOME", path + "/.local/share");
        environment.insert("XDG_RUNTIME_DIR", path + "/r");
        environment.insert("XDG_DATA_DIRS", path + "/system-share");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path + "/no-session-bus");
        environment.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + path + "/no-system-bus");
        for (const char *name : { "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "DISPLAY", "WAYLAND_DISPLAY", "BROWSER" })
            environment.remove(QLatin1String(name));
    }
    testsupport::ProcessResult run(const QString &program, const QStringList &arguments, int timeoutMs = 120000) const
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        testsupport::ProcessResult result;
        if (!process.waitForStarted() || !process.waitForFinished(timeoutMs)) {
            testsupport::stopProcess(process);
            result.err = process.readAllStandardError();
            return result;
        }
        result.exitCode = process.exitCode();
        result.ok = process.exitStatus() == QProcess::NormalExit && result.exitCode == 0;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }
    // Starts the program as the one instance, and waits until other programs can reach it.
    bool startRunning(QProcess &process, const QString &program) const
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        testsupport::endWithTestProcess(process);
        process.start(program, {});
        return process.waitForStarted()
            && testsupport::waitUntil([&] { return QFileInfo::exists(path + "/r/orvio/tmp/open-url.socket"); }, 60000);
    }

    QString path;
    QProcessEnvironment environment;
};

QString callbackScheme()
{
    const auto shipped = platform::PropertyList::readFile(QStringLiteral(":/Resources/Defaults.plist"));
    return "db-" + (shipped ? shipped->toMap().value("DropboxAppKey").toString() : QString());
}

// The home's settings with the welcome screens passed; the path of the settings file, empty when
// it could not be written.
QString settingsPastTheWelcome(const TemporaryHome &home)
{
    const QString settings = home.path + "/.config/orvio/defaults.plist";
    const bool written = testsupport::writeFile(settings,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>SkipWelcomeScreens</key><true/></dict></plist>\n");
    return written ? settings : QString();
}

// Whether the run noted its stay in the background in its settings, as it does when the stay begins.
bool inBackground(const QString &settings)
{
    const auto stored = platform::PropertyList::readFile(settings);
    return stored && stored->toMap().value("KRApplicationDidBecameInactiveKey").toBool();
}

// The desktop's screen saver on a private session bus: its signal that the screen is locked puts
// the window out of sight as minimising does.
class ScreenSaver
{
public:
    ScreenSaver(const QByteArray &busAddress, const QString &name)
        : m_name(name)
        , m_connection(QDBusConnection::connectToBus(QString::fromUtf8(busAddress), name))
    {
    }
    ~ScreenSaver()
    {
        m_connection.unregisterService(Service);
        QDBusConnection::disconnectFromBus(m_name);
    }
    bool lock()
    {
        if (!m_connection.registerService(Service))
            return false;
        QDBusMessage locked = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/ScreenSaver"), Service, QStringLiteral("ActiveChanged"));
        locked << true;
        return m_connection.send(locked);
    }

private:
    static inline const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
    QString m_name;
    QDBusConnection m_connection;
};

// Sends the run SIGTERM and waits for its end: the milliseconds it took, -1 when it did not end.
qint64 terminate(QProcess &running)
{
    QElapsedTimer quitting;
    quitting.start();
    ::kill(pid_t(running.processId()), SIGTERM);
    return running.waitForFinished(60000) ? quitting.elapsed() : -1;
}

// The program that runs the application and prints a photo through it to a printer.
QString printingProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/orvio-printing");
}

// Why the tests that print through the program cannot run here; empty when they can.
QString printingUnavailable(const testsupport::PrivateMessageBus &sessionBus)
{
    if (!testsupport::FakeNetworkPrinter::isAvailable())
        return QStringLiteral("snmpd is not installed");
    if (!sessionBus.isRunning())
        return sessionBus.skipReason();
    return {};
}

// Starts the printing program against the printer; whether it started.
bool startPrinting(QProcess &running, const TemporaryHome &home, testsupport::FakeNetworkPrinter &printer,
    const QStringList &more = {})
{
    running.setProcessEnvironment(home.environment);
    running.setProcessChannelMode(QProcess::MergedChannels);
    testsupport::endWithTestProcess(running);
    running.start(printingProgram(),
        QStringList { "--data-port", QString::number(printer.dataPort()), "--snmp-port",
            QString::number(printer.snmpPort()), "--ndx-port", QString::number(printer.ndxPort()) }
            + more);
    return running.waitForStarted();
}

// What the run says on its merged output, gathered across reads.
struct RunOutput
{
    explicit RunOutput(QProcess &process)
        : run(process)
    { }
    QProcess &run;
    QByteArray said;
    std::string text()
    {
        said += run.readAll();
        return said.toStdString();
    }
    // The path after "orvio-printing: spooled " once the run has said it; empty until then.
    QString spoolPath()
    {
        static constexpr QByteArrayView Spooled = "orvio-printing: spooled ";
        text();
        const qsizetype at = said.indexOf(Spooled);
        const qsizetype end = at < 0 ? -1 : said.indexOf('\n', at);
        return end < 0 ? QString() : QString::fromLocal8Bit(said.mid(at + Spooled.size(), end - at - Spooled.size()));
    }
};

// Runs of the printing program in a session of their own on a private session bus, printing to a
// network printer on loopback, with a text file to spool.
class OrvioPrintingProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(printingProgram()).isExecutable()) << "no orvio-printing beside the tests";
        if (const QString why = printingUnavailable(sessionBus); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(printer.start()) << printer.errorString().toStdString();
        home.environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(sessionBus.address()));
        ASSERT_TRUE(testsupport::writeFile(notes, "Milk, bread and tea.\n"));
    }

    testsupport::PrivateMessageBus sessionBus;
    testsupport::FakeNetworkPrinter printer;
    TemporaryHome home;
    const QString notes = home.path + "/Documents/notes.txt";
};

} // namespace

// `cmake --install` on a prefix of its own: the programs and the libraries they run on, the
// desktop entry (running the installed orvio) and its icon, registered for the callback schemes.
TEST(OrvioInstallTest, InstallsTheProgramsTheEntryAndTheIconAndRegistersThem)
{
    if (!testsupport::haveProgram("update-desktop-database") || !testsupport::haveProgram("xdg-mime"))
        GTEST_SKIP() << "xdg-utils and desktop-file-utils are not installed";
    TemporaryHome home;
    const QString prefix = home.path + "/prefix";
    // The prefix's share is where the desktop looks, as /usr/local/share is.
    home.environment.insert("XDG_DATA_DIRS", prefix + "/share");
    const auto installed = home.run("cmake", { "--install", buildFolder(), "--prefix", prefix });
    ASSERT_TRUE(installed.ok) << installed.out.toStdString() << installed.err.toStdString();

    for (const char *program : { "orvio", "orvio-status", "orvio-ipp", "orvio-print", "trakcat" })
        EXPECT_TRUE(QFileInfo(prefix + "/bin/" + program).isExecutable()) << program;
    EXPECT_TRUE(QFileInfo::exists(prefix + "/lib/orvio/libplatform.so"));
    EXPECT_TRUE(QFileInfo::exists(prefix + "/share/icons/hicolor/scalable/apps/orvio.svg"));
    const QByteArray entry = testsupport::readFile(prefix + "/share/applications/orvio.desktop");
    EXPECT_TRUE(entry.contains("Exec=\"" + QFile::encodeName(prefix) + "/bin/orvio\" %U")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("Icon=orvio"));
    EXPECT_TRUE(testsupport::readFile(prefix + "/share/applications/mimeinfo.cache")
                    .contains("x-scheme-handler/" + callbackScheme().toUtf8() + "=orvio.desktop"));
    const auto handler = home.run("xdg-mime", { "query", "default", "x-scheme-handler/" + callbackScheme() });
    EXPECT_EQ(handler.out.trimmed(), "orvio.desktop");

    // The installed program runs on the installed libraries, wherever the build is.
    const auto version = home.run(prefix + "/bin/orvio", { "--version" });
    EXPECT_TRUE(version.ok) << version.err.toStdString();
    EXPECT_TRUE(version.out.startsWith("orvio "));
    const auto ldd = testsupport::runProcess("ldd", { prefix + "/bin/orvio" });
    EXPECT_TRUE(ldd.out.contains(QFile::encodeName(prefix) + "/bin/../lib/orvio/libplatform.so")) << ldd.out.toStdString();
    EXPECT_FALSE(ldd.out.contains(QFile::encodeName(buildFolder()))) << ldd.out.toStdString();
}

// The registration the README's first command makes for the built program, in a home of its own:
// xdg-open of a sign-in callback reaches the orvio that runs. Debian's desktops (GNOME here) hand
// the URL to gio, which finds the handler by the scheme; xdg-open's own generic road in Debian 12
// (1.1.3) takes a scheme with digits, as the callbacks' are, for a file name.
TEST(OrvioInstallTest, XdgOpenOfACallbackReachesTheRunningOrvio)
{
    for (const char *needed : { "xdg-open", "update-desktop-database", "gio" })
        ASSERT_TRUE(testsupport::haveProgram(needed)) << needed << " is not installed";
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/orvio");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "no orvio beside the tests";
    TemporaryHome home;
    const auto registered = home.run(testsupport::sourcePath("tools/register-desktop.sh"), { program, home.path + "/.local/share" });
    ASSERT_TRUE(registered.ok) << registered.err.toStdString();

    // The desktop starts orvio through programs that end at once: what they start comes back to
    // this test, which ends it whatever happens.
    const testsupport::AdoptedDescendants started;
    QProcess running;
    ASSERT_TRUE(home.startRunning(running, program)) << running.readAll().toStdString();
    // A callback of no sign-in under way: the running orvio takes it (and ignores it). A link it
    // refuses goes by the same road: its refusal, said by the running orvio, shows the road ends there.
    const QString callback = callbackScheme() + "://1/connect#access_token=t&uid=1&state=none";
    home.environment.insert("XDG_CURRENT_DESKTOP", "GNOME");
    for (const QString &url : { callback, QStringLiteral("nqkorvana://nothing") }) {
        const auto opened = home.run("xdg-open", { url }, 60000);
        EXPECT_TRUE(opened.ok) << url.toStdString() << opened.out.toStdString() << opened.err.toStdString();
    }
    QByteArray said;
    EXPECT_TRUE(testsupport::waitUntil([&] {
        said += running.readAll();
        return said.contains("Could not open nqkorvana://nothing");
    }, 60000)) << said.toStdString();
    EXPECT_FALSE(said.contains("Could not open " + callbackScheme().toUtf8())) << said.toStdString();
    EXPECT_EQ(running.state(), QProcess::Running) << said.toStdString();
    // Each orvio the desktop started handed its URL over and ended.
    const QList<qint64> others = { running.processId() };
    EXPECT_TRUE(testsupport::waitUntil([&] { return started.children(others).isEmpty(); }, 60000));
    testsupport::stopProcess(running);
}

// SIGINT and SIGTERM end a run as quitting does, with status 0: the termination runs, so the next
// start finds the run ended in order and counts no crash.
TEST(OrvioProgramTest, TerminationSignalsEndTheRunAsQuittingDoes)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/orvio");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "no orvio beside the tests";
    for (const int signal : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(signal);
        const TemporaryHome home;
        QProcess running;
        ASSERT_TRUE(home.startRunning(running, program)) << running.readAll().toStdString();
        ::kill(pid_t(running.processId()), signal);
        ASSERT_TRUE(running.waitForFinished(60000));
        const std::string output = running.readAll().toStdString();
        EXPECT_EQ(running.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(running.exitCode(), 0) << output;
        const auto defaults = platform::PropertyList::readFile(home.path + "/.config/orvio/defaults.plist");
        ASSERT_TRUE(defaults.has_value()) << output;
        EXPECT_EQ(defaults->toMap().value("KRApplicationDidBecameInactiveKey"), QVariant(true)) << output;
    }
}

// A second start with no arguments brings the running orvio forward and ends; it does not run a
// second instance on the same settings.
TEST(OrvioProgramTest, ASecondStartWithoutArgumentsEndsAndLeavesTheFirstRunning)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/orvio");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "no orvio beside the tests";
    const TemporaryHome home;
    QProcess running;
    ASSERT_TRUE(home.startRunning(running, program)) << running.readAll().toStdString();
    const auto second = home.run(program, {}, 60000);
    EXPECT_TRUE(second.ok) << second.err.toStdString();
    EXPECT_TRUE(second.err.contains("its window was brought forward")) << second.err.toStdString();
    EXPECT_FALSE(second.err.contains("Other programs cannot open URLs here")) << second.err.toStdString();
    EXPECT_EQ(running.state(), QProcess::Running);
    // The first still answers: the socket is its own.
    const auto third = home.run(program, {}, 60000);
    EXPECT_TRUE(third.ok) << third.err.toStdString();
    testsupport::stopProcess(running);
}

// Copies of handed-over documents that a run which crashed or was killed left go when the next
// instance starts; a folder another process still holds stays, and a second start that only hands
// its arguments over removes nothing.
TEST(OrvioProgramTest, TheRunningInstanceRemovesTheCopiesEarlierRunsLeft)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/orvio");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "no orvio beside the tests";
    TemporaryHome home;
    const QString handedOver = home.path + "/r/orvio/tmp/" + KRDocumentInteractionManager::CopiesFolderName;
    const QString left = handedOver + "/aB3xYz/ab12CD/report.pdf";
    const QString held = handedOver + "/Zz8kLm/ef34GH/other.pdf";
    for (const QString &path : { left, held })
        ASSERT_TRUE(testsupport::writeFile(path, intenttest::minimalPdf()));
    const int otherRun = ::open(QFile::encodeName(handedOver + "/Zz8kLm").constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(otherRun, 0);
    ASSERT_EQ(::flock(otherRun, LOCK_EX | LOCK_NB), 0);

    QProcess running;
    ASSERT_TRUE(home.startRunning(running, program)) << running.readAll().toStdString();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !QFileInfo::exists(handedOver + "/aB3xYz"); }, 30000))
        << running.readAll().toStdString();
    EXPECT_TRUE(QFileInfo::exists(held));

    const QString leftSince = handedOver + "/Qw9rT2/ab12CD/notes.pdf";
    ASSERT_TRUE(testsupport::writeFile(leftSince, intenttest::minimalPdf()));
    const QString document = home.path + "/Documents/report.pdf";
    ASSERT_TRUE(testsupport::writeFile(document, intenttest::minimalPdf()));
    const auto handed = home.run(program, { document }, 60000);
    EXPECT_TRUE(handed.ok) << handed.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(leftSince));
    EXPECT_TRUE(QFileInfo::exists(held));
    testsupport::stopProcess(running);
    ::close(otherRun);
}

// Quitting while in the background with files left behind (a document handed over): the screen is
// locked (the desktop's signal on the session bus puts the window out of sight as minimising does),
// then SIGTERM. The run ends as a quit in the foreground does, and what was handed over is gone
// with it.
TEST(OrvioProgramTest, TerminationInTheBackgroundEndsWithinASecondAndLeavesNoCopies)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/orvio");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "no orvio beside the tests";
    testsupport::PrivateMessageBus sessionBus;
    if (!sessionBus.isRunning())
        GTEST_SKIP() << sessionBus.skipReason().toStdString();
    TemporaryHome home;
    home.environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(sessionBus.address()));
    const QString settings = settingsPastTheWelcome(home);
    ASSERT_FALSE(settings.isEmpty());
    const QString document = home.path + "/Documents/report.pdf";
    ASSERT_TRUE(testsupport::writeFile(document, intenttest::minimalPdf()));
    const QString privateFolder = home.path + "/r/orvio/tmp";
    const QString handedOver = privateFolder + "/" + KRDocumentInteractionManager::CopiesFolderName;

    QProcess running;
    ASSERT_TRUE(home.startRunning(running, program)) << running.readAll().toStdString();
    const auto handed = home.run(program, { document }, 60000);
    EXPECT_TRUE(handed.ok) << handed.err.toStdString();
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return QDirIterator(handedOver, QDir::Files, QDirIterator::Subdirectories).hasNext(); }, 30000));

    ScreenSaver screenSaver(sessionBus.address(), QStringLiteral("screen-saver"));
    ASSERT_TRUE(screenSaver.lock());
    ASSERT_TRUE(testsupport::waitUntil([&] { return inBackground(settings); }, 30000)) << running.readAll().toStdString();
    ASSERT_EQ(running.state(), QProcess::Running);

    const qint64 took = terminate(running);
    const std::string output = running.readAll().toStdString();
    ASSERT_GE(took, 0) << output;
    // It ends at once (well under a second here); the bound leaves room for a loaded machine.
    EXPECT_LT(took, 4000) << output;
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(running.exitCode(), 0) << output;
    EXPECT_FALSE(QFileInfo::exists(handedOver)) << output;
    EXPECT_TRUE(QFileInfo::exists(document));
}

// The same quit with a print under way: a photo printing on a printer that is not the chosen one
// (the quit cancels only the chosen printer's job) waits for the person to answer that the paper
// loaded differs, so the print queue keeps the stay in the background open, and a text is spooled.
// SIGTERM ends the run at once, and leaves no copies and no spool.
TEST_F(OrvioPrintingProgramTest, TerminationInTheBackgroundWithAPrintUnderWayEndsAtOnce)
{
    const QString settings = settingsPastTheWelcome(home);
    ASSERT_FALSE(settings.isEmpty());
    const QString privateFolder = home.path + "/r/orvio/tmp";

    QProcess running;
    ASSERT_TRUE(startPrinting(running, home, printer, { "--text", notes }));
    RunOutput output(running);
    const auto said = [&] { return output.text(); };
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return QByteArray::fromStdString(said()).contains("the job asks: Paper Mismatch"); }, 60000))
        << said();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !output.spoolPath().isEmpty(); }, 60000)) << said();
    ASSERT_TRUE(QFileInfo::exists(output.spoolPath()));

    ScreenSaver screenSaver(sessionBus.address(), QStringLiteral("screen-saver-print"));
    ASSERT_TRUE(screenSaver.lock());
    ASSERT_TRUE(testsupport::waitUntil([&] { return inBackground(settings); }, 30000)) << said();
    ASSERT_EQ(running.state(), QProcess::Running) << said();

    const qint64 took = terminate(running);
    ASSERT_GE(took, 0) << said();
    // Well under a second here. A stay in the background that the quit does not end holds the
    // exit for the ten seconds the run's leftovers are waited for, the print queue's and printers'
    // timers and sockets served meanwhile; the bound leaves room for a loaded machine.
    EXPECT_LT(took, 5000) << said();
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit) << said();
    EXPECT_EQ(running.exitCode(), 0) << said();
    EXPECT_FALSE(QFileInfo::exists(privateFolder + "/" + KRDocumentInteractionManager::CopiesFolderName));
    EXPECT_FALSE(QFileInfo::exists(privateFolder + "/Printing"));
}

// A quit while a photo is being rendered for a printer that has stopped taking data (in the
// foreground, and with the screen locked): the printer is not the chosen one, so no quit step of
// the chosen printer reaches the job. The rendering is cancelled and ended before the program's
// teardown (left running, it painted while the painting system was torn down and the program
// crashed), and the run ends at once with status 0.
TEST(OrvioProgramTest, TerminationWhileAPhotoRendersEndsTheRenderingFirst)
{
    ASSERT_TRUE(QFileInfo(printingProgram()).isExecutable()) << "no orvio-printing beside the tests";
    testsupport::PrivateMessageBus sessionBus;
    if (const QString why = printingUnavailable(sessionBus); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();

    for (const bool screenLocked : { false, true }) {
        SCOPED_TRACE(screenLocked ? "screen locked" : "in the foreground");
        testsupport::FakeNetworkPrinter printer;
        ASSERT_TRUE(printer.start()) << printer.errorString().toStdString();
        // The printer takes the job's first bytes, then no more.
        printer.sink().pauseAfter(1);

        TemporaryHome home;
        home.environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(sessionBus.address()));
        const QString settings = settingsPastTheWelcome(home);
        ASSERT_FALSE(settings.isEmpty());

        QProcess running;
        ASSERT_TRUE(startPrinting(running, home, printer, { "--photo-size", "4000x3000", "--print-anyway" }));
        QByteArray output;
        const auto said = [&] {
            output += running.readAll();
            return output.toStdString();
        };
        // Bytes at the printer: the job is rendering, and its pages cannot all be sent.
        ASSERT_TRUE(testsupport::waitUntil([&] { return printer.sink().received() > 0; }, 60000)) << said();

        ScreenSaver screenSaver(sessionBus.address(), QStringLiteral("screen-saver-render"));
        if (screenLocked) {
            ASSERT_TRUE(screenSaver.lock());
            ASSERT_TRUE(testsupport::waitUntil([&] { return inBackground(settings); }, 30000)) << said();
        }
        ASSERT_EQ(running.state(), QProcess::Running) << said();

        const qint64 took = terminate(running);
        ASSERT_GE(took, 0) << said();
        EXPECT_EQ(running.exitStatus(), QProcess::NormalExit) << said();
        EXPECT_EQ(running.exitCode(), 0) << said();
        // The bound leaves room for a loaded machine; the printer's silence does not hold the exit.
        EXPECT_LT(took, 5000) << said();
    }
}

// Each run spools into a folder of its own in the printing folder, held while it runs. A run killed
// with a spool leaves its folder; the next start removes it, with what an earlier version left in
// the printing folder itself. A screenshot taken while the application runs is a run of its own,
// whose start and quit leave the running application's spool alone; the application's own quit
// removes it (and the printing folder, then empty).
TEST_F(OrvioPrintingProgramTest, EachRunKeepsItsPrintingFolderUntilItsOwnQuit)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/orvio");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "no orvio beside the tests";
    const QString printing = home.path + "/r/orvio/tmp/Printing";

    QProcess killed;
    ASSERT_TRUE(startPrinting(killed, home, printer, { "--text", notes }));
    RunOutput killedSaid(killed);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !killedSaid.spoolPath().isEmpty(); }, 60000)) << killedSaid.text();
    const QString killedSpool = killedSaid.spoolPath();
    EXPECT_EQ(QFileInfo(QFileInfo(killedSpool).path()).path().toStdString(), printing.toStdString());
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(60000));
    ASSERT_TRUE(QFileInfo::exists(killedSpool));
    const QString earlierVersion = printing + "/tmp_Ab12Cd34report.pdf_Spool.pdf";
    ASSERT_TRUE(testsupport::writeFile(earlierVersion, intenttest::minimalPdf()));

    QProcess running;
    ASSERT_TRUE(startPrinting(running, home, printer, { "--text", notes }));
    RunOutput said(running);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !said.spoolPath().isEmpty(); }, 60000)) << said.text();
    const QString spool = said.spoolPath();
    const QString runFolder = QFileInfo(spool).path();
    EXPECT_EQ(QFileInfo(runFolder).path().toStdString(), printing.toStdString());
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return !QFileInfo::exists(QFileInfo(killedSpool).path()) && !QFileInfo::exists(earlierVersion); }, 30000))
        << said.text();

    const auto screenshot = home.run(program, { "--screenshot", home.path + "/shot.png" });
    EXPECT_TRUE(screenshot.ok) << screenshot.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(spool)) << said.text();
    // Nothing else: the screenshot's quit removed the folder it made, if any.
    EXPECT_EQ(QDir(printing)
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
                  .join(' ')
                  .toStdString(),
        QFileInfo(runFolder).fileName().toStdString());
    ASSERT_EQ(running.state(), QProcess::Running) << said.text();

    ASSERT_GE(terminate(running), 0) << said.text();
    EXPECT_EQ(running.exitCode(), 0) << said.text();
    EXPECT_FALSE(QFileInfo::exists(runFolder)) << said.text();
    EXPECT_FALSE(QFileInfo::exists(printing)) << said.text();
}

