#include "IntentTestSupport.h"

#include "MainQueue.h"
#include "NoteStoreStandIn.h"
#include "SocialGraphStandIn.h"

#include "Sources/Controllers/ContentSources/Cloud/Dropbox/DropboxSession.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernoteCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookCloudStorage.h"
#include "Sources/jobs/KRPrintProgressController.h"
#include "Sources/shell/KRWelcomeScreenController.h"
#include "platform/Dispatch.h"
#include "platform/NoteStoreSession.h"
#include "platform/OpenURLChannel.h"
#include "platform/PropertyList.h"
#include "platform/SocialGraphClient.h"
#include "platform/UserDefaults.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtNetwork/QLocalSocket>

#include <csignal>
#include <future>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using namespace intenttest;

class OpenURLHandlerTest : public IntentFixture
{
protected:
    void SetUp() override
    {
        IntentFixture::SetUp();
        platform::UserDefaults::standard().registerDefaults(
            { { DropboxSession::AppKeyKey, QStringLiteral("dbkey42") } });
        // A user past the welcome, unless a test says otherwise.
        KRWelcomeScreenController::setSkipWelcomeScreen(true);
        manager().addDelegate(&documents);
    }
    void TearDown() override
    {
        manager().removeDelegate(&documents);
        KRPrintProgressController::setIsActive(false);
        // An alert a callback raised goes with the test.
        while (interface.visibleAlert())
            interface.tapAlertButton(0);
        IntentFixture::TearDown();
    }
    RecordingDocumentListener documents;
};

TEST_F(OpenURLHandlerTest, RoutingTable)
{
    const QString report = userFile(QStringLiteral("report.pdf"));
    const QString address = QStringLiteral("ann@example.com");
    const auto code = [&] { return standIn().lastCodeFor(address); };
    const QString notesScheme = MPEvernoteCloudStorage::sharedStorage()->URLScheme();
    const QString photosScheme = platform::SocialGraph::returnURLScheme();
    ASSERT_FALSE(notesScheme.isEmpty());
    ASSERT_FALSE(photosScheme.isEmpty());

    const struct
    {
        const char *what;
        std::function<void()> before;
        std::function<QUrl()> url;
        bool answer;
        std::function<bool()> after;
    } cases[] = {
        { "a print in progress refuses even a document, and keeps nothing",
            [] { KRPrintProgressController::setIsActive(true); }, [&] { return QUrl::fromLocalFile(report); }, false,
            [&] {
                KRPrintProgressController::setIsActive(false);
                return documents.paths.isEmpty() && copiedNames().isEmpty();
            } },
        { "a document is taken and handed on", {}, [&] { return QUrl::fromLocalFile(report); }, true,
            [&] {
                return testsupport::waitUntil([&] { return documents.paths.size() == 1; })
                    && copiedNames() == QStringList { "report.pdf" };
            } },
        { "a verification link with no sign-in waiting", {}, [] { return QUrl("nqkorvana://Orvio?vc=123456"); }, false,
            {} },
        { "the sign-in host under a web scheme does not complete a waiting sign-in", [&] { waitForCode(address); },
            [&] { return QUrl("https://Orvio?vc=" + code()); }, false, [&] { return !center().isAuthorized(); } },
        { "another host under the application's scheme", {}, [&] { return QUrl("nqkorvana://Other?vc=" + code()); },
            false, [&] { return !center().isAuthorized(); } },
        { "the verification link completes the waiting sign-in", {},
            [&] { return QUrl("nqkorvana://Orvio?vc=" + code()); }, true,
            [&] { return testsupport::waitUntil([&] { return center().isAuthorized(); }); } },
        { "a Dropbox callback is always taken", {}, [] { return QUrl("db-dbkey42://1/connect?state=unknown"); }, true,
            {} },
        { "a Dropbox scheme with another key", {}, [] { return QUrl("db-otherkey://1/connect"); }, false, {} },
        // Found by open_url_handler_fuzzer: a host no address can have made the URL invalid, yet its
        // scheme still routed it.
        { "a Dropbox return whose address is not valid", {},
            [] { return QUrl::fromEncoded("db-dbkey42://1tate=unknown#access_token=abc122&uid=42"); }, false,
            [] {
                return KROpenURLHandler::refusalReason(QUrl::fromEncoded("db-dbkey42://1tate=unknown"))
                    == QStringLiteral("not a valid link");
            } },
        { "a notes callback with no sign-in started: the storage refuses", {},
            [&] { return QUrl(notesScheme + "://response?oauth_token=t&oauth_verifier=v"); }, false, {} },
        { "a social-network callback with no sign-in started: the storage refuses", {},
            [&] { return QUrl(photosScheme + "://authorize#access_token=t&state=s"); }, false, {} },
        { "a web page", {}, [] { return QUrl("https://example.com/report.pdf"); }, false, {} },
        { "a mail address", {}, [] { return QUrl("mailto:ann@example.com"); }, false, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before)
            c.before();
        EXPECT_EQ(KROpenURLHandler::handleURL(c.url(), QStringLiteral("org.example.mail")), c.answer);
        // A refusal says why; a taken URL has no reason against it.
        if (!c.answer) {
            EXPECT_FALSE(KROpenURLHandler::refusalReason(c.url()).isEmpty());
        }
        settle();
        if (c.after) {
            EXPECT_TRUE(c.after());
        }
        while (interface.visibleAlert())
            interface.tapAlertButton(0);
    }
}

QStringList capturedWarnings;

void captureWarning(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedWarnings << message;
}

// During the first start's welcome nothing handed over is refused for being early: documents wait
// for the home screen, links for the welcome's end, and a link still refused then says why.
TEST_F(OpenURLHandlerTest, WhatArrivesDuringTheWelcomeIsKeptAndOpenedAfterIt)
{
    platform::UserDefaults::standard().setBool(false, QString::fromLatin1(KRWelcomeScreenController::SkipWelcomeScreensKey));
    manager().removeDelegate(&documents);
    const QString report = userFile(QStringLiteral("report.pdf"));

    EXPECT_TRUE(open(report));
    EXPECT_TRUE(KROpenURLHandler::handleURL(QUrl("nqkorvana://Orvio?vc=123456"), QString()));
    // Not a link of any route: refused at once, welcome or not.
    EXPECT_FALSE(KROpenURLHandler::handleURL(QUrl("mailto:ann@example.com"), QString()));
    EXPECT_TRUE(KROpenURLHandler::handleURL(
        QUrl(MPEvernoteCloudStorage::sharedStorage()->URLScheme() + "://response?oauth_token=t"), QString()));
    // Taken at once all the same: the Dropbox callback needs no screen.
    EXPECT_TRUE(KROpenURLHandler::handleURL(QUrl("db-dbkey42://1/connect?state=unknown"), QString()));
    settle();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !manager().waitingPaths().isEmpty(); }));
    EXPECT_TRUE(documents.paths.isEmpty());
    ASSERT_EQ(manager().waitingPaths().size(), 1);
    const QString kept = manager().waitingPaths().first();
    EXPECT_TRUE(kept.startsWith(copies + "/")) << kept.toStdString();
    EXPECT_EQ(QFileInfo(kept).fileName(), "report.pdf");
    EXPECT_EQ(KROpenURLHandler::waitingLinks().size(), 2);

    // The home screen is made: the document is shown.
    manager().addDelegate(&documents);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !documents.paths.isEmpty(); }));
    EXPECT_EQ(documents.paths, QStringList { kept });
    EXPECT_TRUE(manager().waitingPaths().isEmpty());

    // The welcome ends: the links are routed; those still refused say why, without the code.
    capturedWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
    KRWelcomeScreenController::setSkipWelcomeScreen(true);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(KROpenURLHandler::waitingLinks().isEmpty());
    ASSERT_EQ(capturedWarnings.size(), 2) << capturedWarnings.join('\n').toStdString();
    EXPECT_TRUE(capturedWarnings[0].startsWith("Could not open nqkorvana://orvio: no sign-in is waiting"))
        << capturedWarnings[0].toStdString();
    EXPECT_FALSE(capturedWarnings[0].contains("123456"));
    EXPECT_TRUE(capturedWarnings[1].contains("no sign-in to that service")) << capturedWarnings[1].toStdString();
    EXPECT_TRUE(KROpenURLHandler::refusalReason(QUrl("mailto:ann@example.com")).contains("not mailto: links"));

    // Past the welcome a refused link is refused at once.
    EXPECT_FALSE(KROpenURLHandler::handleURL(QUrl("nqkorvana://Orvio?vc=123456"), QString()));
    EXPECT_TRUE(KROpenURLHandler::waitingLinks().isEmpty());
}

struct SignInIssuer : MPModalOperationIssuer
{
    platform::ui::ViewController *rootViewControllerForModalOperationInterface() override { return nullptr; }
    void modalOperationDidFinish() override { ++finished; }
    void modalOperationDidCancel() override { ++cancelled; }
    int finished = 0;
    int cancelled = 0;
};

// The browser's return from the social network's sign-in page comes back as a URL and reaches the
// shared photos storage, which signs in with it.
TEST_F(OpenURLHandlerTest, SocialNetworkSignInReturnsThroughTheRouter)
{
    testsupport::SocialGraphStandIn standIn;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const QVariantMap values = standIn.defaults();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        defaults.setObject(it.value(), it.key());
    KRFacebookCloudStorage *storage = KRFacebookCloudStorage::sharedStorage();
    QList<QUrl> opened;
    storage->setURLOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    SignInIssuer issuer;
    storage->configureWithIssuer(&issuer);
    ASSERT_FALSE(opened.isEmpty());
    const QUrl back = standIn.browserReturnFor(opened.last());
    EXPECT_EQ(back.scheme(), "fb" + testsupport::SocialGraphStandIn::AppID);
    EXPECT_TRUE(KROpenURLHandler::handleURL(back, QStringLiteral("org.example.browser")));
    EXPECT_TRUE(storage->isConfigured());

    storage->invalidateConfiguration();
    storage->setURLOpener({});
    testsupport::flushMainQueue();
    for (const QString &key : values.keys())
        defaults.removeObjectForKey(key);
}

// The notes service's sign-in page returns to "en-<consumer key>": the router hands it to the shared
// notes storage, which completes the sign-in.
TEST_F(OpenURLHandlerTest, NotesSignInReturnsThroughTheRouter)
{
    testsupport::NoteStoreStandIn standIn;
    MPEvernoteCloudStorage *storage = MPEvernoteCloudStorage::sharedStorage();
    platform::notes::NoteStoreSession &session = platform::notes::NoteStoreSession::sharedSession();
    const platform::notes::NoteStoreSession::Settings saved = session.settings();
    const QVariantMap values = standIn.defaults();
    session.setupSharedSession({ QUrl(values.value(MPEvernoteCloudStorage::ServiceURLKey).toString()),
        testsupport::NoteStoreStandIn::ConsumerKey, testsupport::NoteStoreStandIn::ConsumerSecret });
    SignInIssuer issuer;
    storage->configureWithIssuer(&issuer);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !interface.openedUrls.empty(); }));
    const QUrl back = standIn.browserRedirectFor(interface.openedUrls.back());
    EXPECT_EQ(back.scheme(), "en-" + testsupport::NoteStoreStandIn::ConsumerKey);
    EXPECT_TRUE(KROpenURLHandler::handleURL(back, QStringLiteral("org.example.browser")));
    EXPECT_TRUE(testsupport::waitUntil([&] { return issuer.finished == 1; }));
    EXPECT_TRUE(storage->isConfigured());

    storage->invalidateConfiguration();
    testsupport::flushMainQueue();
    session.setupSharedSession(saved);
}

TEST_F(OpenURLHandlerTest, DocumentsAreCopiedUnderTheirOwnNamesAndGoAtTheEnd)
{
    const QString report = userFile(QStringLiteral("report.pdf"));
    const QString other = userFile(QStringLiteral("report.final.pdf"));
    const QString plain = userFile(QStringLiteral("notes"), "plain text");

    for (const QString &path : { report, report, other, plain })
        KRDocumentInteractionManager::handleDocumentWithURL(QUrl::fromLocalFile(path));
    // Not documents: nothing to tell.
    KRDocumentInteractionManager::handleDocumentWithURL(QUrl());
    KRDocumentInteractionManager::handleDocumentWithURL(QUrl("https://example.com/report.pdf"));

    // The names are taken at once; the copies are made on a worker, and the listeners told of
    // them afterwards on this thread, in the order the documents came. Each copy has the user's
    // own name (shown in the preview and in any alert), in a private folder of its own.
    EXPECT_TRUE(documents.paths.isEmpty());
    EXPECT_EQ(copiedNames().size(), 4);
    EXPECT_TRUE(testsupport::waitUntil([&] { return documents.paths.size() == 4; }));
    const QStringList expected = documents.paths;
    QStringList names;
    QSet<QString> folders;
    const QString handedOver = copies + "/" + KRDocumentInteractionManager::CopiesFolderName + "/";
    for (const QString &copy : expected) {
        names << QFileInfo(copy).fileName();
        folders << QFileInfo(copy).path();
        EXPECT_TRUE(copy.startsWith(handedOver)) << copy.toStdString();
        EXPECT_EQ(
            QFileInfo(QFileInfo(copy).path()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0)
            << copy.toStdString();
    }
    EXPECT_EQ(names, QStringList({ "report.pdf", "report.pdf", "report.final.pdf", "notes" }));
    EXPECT_EQ(folders.size(), 4);
    for (const QString &copy : expected) {
        EXPECT_EQ(testsupport::readFile(copy),
            testsupport::readFile(copy.contains("notes") ? plain
                    : copy.contains("final")             ? other
                                                         : report))
            << copy.toStdString();
        EXPECT_EQ(QFileInfo(copy).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0)
            << copy.toStdString();
    }
    // The user's files stay where they are.
    for (const QString &path : { report, other, plain })
        EXPECT_TRUE(QFileInfo::exists(path));

    // A file that cannot be read is handed on at its own path.
    documents.paths.clear();
    const QString missing = userFolder + "/missing.pdf";
    KRDocumentInteractionManager::handleDocumentWithURL(QUrl::fromLocalFile(missing));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !documents.paths.isEmpty(); }));
    EXPECT_EQ(documents.paths, QStringList { missing });
    EXPECT_EQ(copiedNames().size(), 4);

    // A sender that removes its file as soon as it is handed over still gives its bytes.
    documents.paths.clear();
    const QString fleeting = userFile(QStringLiteral("fleeting.txt"), "gone right after");
    const QByteArray bytes = testsupport::readFile(fleeting);
    KRDocumentInteractionManager::handleDocumentWithURL(QUrl::fromLocalFile(fleeting));
    ASSERT_TRUE(QFile::remove(fleeting));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !documents.paths.isEmpty(); }));
    ASSERT_EQ(documents.paths.size(), 1);
    EXPECT_EQ(QFileInfo(documents.paths.first()).fileName(), "fleeting.txt");
    EXPECT_EQ(testsupport::readFile(documents.paths.first()), bytes);

    // The run ends: its copies go with their folders, the user's files stay.
    manager().removeCopies();
    EXPECT_TRUE(copiedNames().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(handedOver));
    for (const QString &path : { report, other, plain })
        EXPECT_TRUE(QFileInfo::exists(path));
}

// At the start, the hand-over folders of runs that crashed or were killed go; this run's copies,
// and those of another process still running (which holds its folder locked), stay.
TEST_F(OpenURLHandlerTest, TheStartRemovesOnlyTheCopiesNoRunningProcessHolds)
{
    const QString report = userFile(QStringLiteral("report.pdf"));
    KRDocumentInteractionManager::handleDocumentWithURL(QUrl::fromLocalFile(report));
    ASSERT_TRUE(testsupport::waitUntil([&] { return documents.paths.size() == 1; }));
    const QString own = documents.paths.first();
    const QString handedOver = copies + "/" + KRDocumentInteractionManager::CopiesFolderName;
    const QString left = handedOver + "/aB3xYz/ab12CD/damaged.pdf";
    const QString leftBare = handedOver + "/Qw9rT2/notes.txt";
    const QString held = handedOver + "/Zz8kLm/ef34GH/other.pdf";
    for (const QString &path : { left, leftBare, held })
        ASSERT_TRUE(testsupport::writeFile(path, "copy"));
    const int otherRun = ::open(QFile::encodeName(handedOver + "/Zz8kLm").constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(otherRun, 0);
    ASSERT_EQ(::flock(otherRun, LOCK_EX | LOCK_NB), 0);

    manager().removeEarlierCopies();
    platform::Dispatch::waitForQueues(60000);
    EXPECT_FALSE(QFileInfo::exists(handedOver + "/aB3xYz"));
    EXPECT_FALSE(QFileInfo::exists(handedOver + "/Qw9rT2"));
    EXPECT_TRUE(QFileInfo::exists(held));
    EXPECT_TRUE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo::exists(report));
    ::close(otherRun);

    // This run's end removes its own copies only.
    manager().removeCopies();
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo::exists(held));
}

// The running instance's side of the local socket, here in the test process; the second start's
// side runs on a thread of its own, as the other process would.
TEST_F(OpenURLHandlerTest, SecondStartHandsItsArgumentsToTheRunningInstance)
{
    // Short: a local socket's path has room for about a hundred bytes.
    const QString socketPath = QFile::decodeName(qgetenv("HOME")) + "/open-url.socket";
    // A socket file left by an instance that ended abruptly is taken over.
    ASSERT_TRUE(testsupport::writeFile(socketPath, "stale"));
    platform::OpenURLChannel running([](const QUrl &url) { return KROpenURLHandler::handleURL(url, QString()); });
    int broughtForward = 0;
    running.setActivationHandler([&broughtForward] { ++broughtForward; });
    ASSERT_TRUE(running.listen(socketPath)) << running.errorString().toStdString();
    platform::OpenURLChannel other([](const QUrl &) { return true; });
    EXPECT_FALSE(other.listen(socketPath)) << "a second instance must not take the socket over";

    const auto send = [&](const QList<QUrl> &urls) {
        auto answers = std::async(std::launch::async,
            [&socketPath, urls] { return platform::OpenURLChannel::sendToRunningInstance(urls, socketPath); });
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return answers.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return answers.get();
    };
    const QString report = userFile(QStringLiteral("report.pdf"));
    const auto answers = send({ QUrl::fromLocalFile(report), QUrl("mailto:ann@example.com"), QUrl("relative/path") });
    ASSERT_TRUE(answers.has_value());
    EXPECT_EQ(*answers, (QList<bool> { true, false, false }));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !documents.paths.isEmpty(); }));
    ASSERT_EQ(documents.paths.size(), 1);
    EXPECT_TRUE(documents.paths.first().startsWith(copies + "/")) << documents.paths.first().toStdString();
    EXPECT_EQ(QFileInfo(documents.paths.first()).fileName(), "report.pdf");
    EXPECT_EQ(send({ QUrl::fromLocalFile(report) }), (QList<bool> { true }));
    EXPECT_TRUE(testsupport::waitUntil([&] { return documents.paths.size() == 2; }));
    // A second copy of the same document, under the same name, beside the first.
    EXPECT_EQ(QFileInfo(documents.paths.value(1)).fileName(), "report.pdf");
    EXPECT_NE(documents.paths.value(1), documents.paths.first());
    // Handing over URLs leaves the window where it is; a start with nothing to open brings it forward.
    EXPECT_EQ(broughtForward, 0);
    EXPECT_EQ(send({}), QList<bool>());
    EXPECT_TRUE(testsupport::waitUntil([&] { return broughtForward == 1; }));
    EXPECT_EQ(documents.paths.size(), 2);

    // A line longer than any URL ends the connection unanswered.
    auto flooded = std::async(std::launch::async, [&socketPath] {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (!socket.waitForConnected(5000))
            return false;
        socket.write(QByteArray(platform::OpenURLChannel::MaxLineLength + 10, 'a'));
        socket.flush();
        while (socket.state() == QLocalSocket::ConnectedState && socket.waitForDisconnected(5000)) { }
        return socket.state() == QLocalSocket::UnconnectedState && socket.bytesAvailable() == 0;
    });
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return flooded.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(flooded.get());

    // No instance: the second start runs on its own.
    EXPECT_FALSE(
        platform::OpenURLChannel::sendToRunningInstance({ QUrl::fromLocalFile(report) }, socketPath + ".none", 2000)
            .has_value());
}

// The desktop entry declares the callback schemes with the keys the application ships with.
TEST(OrvioDesktopEntryTest, DeclaresTheSchemesOfTheShippedKeys)
{
    const auto shipped = platform::PropertyList::readFile(QStringLiteral(":/Resources/Defaults.plist"));
    ASSERT_TRUE(shipped.has_value());
    const QVariantMap keys = shipped->toMap();
    QStringList declared;
    for (const QByteArray &line : testsupport::readFile(testsupport::sourcePath("Resources/orvio.desktop")).split('\n'))
        if (line.startsWith("MimeType="))
            declared = QString::fromUtf8(line.mid(9)).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &scheme : { QStringLiteral("nqkorvana"), "db-" + keys.value("DropboxAppKey").toString(),
             "en-" + keys.value("EvernoteConsumerKey").toString(), "fb" + keys.value("FacebookAppID").toString() })
        EXPECT_TRUE(declared.contains("x-scheme-handler/" + scheme)) << scheme.toStdString();
    EXPECT_TRUE(declared.contains("application/pdf"));
}

// The program itself, twice, as a user starts it: the second start hands report.pdf to the first.
TEST(OrvioProgramTest, SecondStartHandsADocumentToTheRunningProgram)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/orvio");
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "no orvio beside the tests";
    // Short: a local socket's path has room for about a hundred bytes.
    const QString home = QFile::decodeName(qgetenv("HOME")) + QStringLiteral("/orvio-user");
    ASSERT_TRUE(QDir().mkpath(home));
    const QString runtime = home + "/run";
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/.config");
    environment.insert("XDG_CACHE_HOME", home + "/.cache");
    environment.insert("XDG_DATA_HOME", home + "/.local/share");
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // A user who has been through the welcome: the home screen, which shows documents, is made at start.
    ASSERT_TRUE(testsupport::writeFile(home + "/.config/orvio/defaults.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>SkipWelcomeScreens</key><true/></dict></plist>\n"));
    const QString documents = home + "/Documents";
    ASSERT_TRUE(testsupport::writeFile(documents + "/report.pdf", minimalPdf()));
    const QString copies = runtime + "/orvio/tmp";

    QProcess running;
    running.setProcessEnvironment(environment);
    running.setProcessChannelMode(QProcess::MergedChannels);
    testsupport::endWithTestProcess(running);
    running.start(program, {});
    ASSERT_TRUE(running.waitForStarted());
    EXPECT_TRUE(testsupport::waitUntil([&] { return QFileInfo::exists(copies + "/open-url.socket"); }, 30000));

    const auto start = [&](const QString &argument) {
        QProcess second;
        second.setProcessEnvironment(environment);
        second.setWorkingDirectory(documents);
        // With the first gone, a second start would keep running as the one instance.
        testsupport::endWithTestProcess(second);
        second.start(program, { argument });
        EXPECT_TRUE(second.waitForFinished(60000));
        return std::make_pair(second.exitCode(), second.readAllStandardError());
    };
    // Each copy keeps the user's own name, in a folder of its own (the preview of the first goes,
    // and its copy with it, when the second comes).
    const QString handedOver = copies + "/" + KRDocumentInteractionManager::CopiesFolderName;
    const auto copiesMade = [&] {
        QStringList paths;
        for (QDirIterator it(handedOver, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            paths << it.next();
        return paths;
    };
    EXPECT_EQ(start("report.pdf").first, 0);
    EXPECT_TRUE(testsupport::waitUntil([&] { return copiesMade().size() == 1; }, 30000));
    const QString first = copiesMade().value(0);
    EXPECT_EQ(QFileInfo(first).fileName(), "report.pdf");
    EXPECT_EQ(start("report.pdf").first, 0);
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            const QStringList made = copiesMade();
            return made.size() == 1 && made.first() != first;
        },
        30000));
    EXPECT_EQ(QFileInfo(copiesMade().value(0)).fileName(), "report.pdf");
    EXPECT_TRUE(QFileInfo::exists(documents + "/report.pdf"));
    const auto refused = start("mailto:ann@example.com");
    EXPECT_EQ(refused.first, 1);
    EXPECT_TRUE(refused.second.contains("Could not open")) << refused.second.toStdString();
    // What is not a readable file is refused by the second start itself and never reaches the preview.
    ASSERT_TRUE(QDir().mkpath(documents + "/Scans"));
    const struct
    {
        const char *argument;
        const char *message;
    } unopenable[] = {
        { "missing.pdf", "no such file" },
        { "Scans", "not a file" },
        { "", "neither a URL nor a file" },
    };
    for (const auto &c : unopenable) {
        const auto answer = start(c.argument);
        EXPECT_EQ(answer.first, 1) << c.argument;
        EXPECT_TRUE(answer.second.contains(c.message)) << answer.second.toStdString();
    }
    EXPECT_EQ(copiesMade().size(), 1);
    EXPECT_EQ(running.state(), QProcess::Running) << running.readAll().toStdString();

    // A quit with the window in front: the copies of what was handed over are gone with the run;
    // the user's file stays.
    ::kill(pid_t(running.processId()), SIGTERM);
    ASSERT_TRUE(running.waitForFinished(60000));
    EXPECT_EQ(running.exitCode(), 0) << running.readAll().toStdString();
    EXPECT_FALSE(QFileInfo::exists(handedOver));
    EXPECT_TRUE(QFileInfo::exists(documents + "/report.pdf"));
}

// A new user's first start: a document handed over during the welcome is kept, not refused, and
// --skip-welcome starts past the welcome for good.
TEST(OrvioProgramTest, FirstStartKeepsADocumentAndCanStartPastTheWelcome)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/orvio");
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "no orvio beside the tests";
    const QString home = testsupport::freshFolder(QStringLiteral("first-start"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/.config");
    environment.insert("XDG_CACHE_HOME", home + "/.cache");
    environment.insert("XDG_DATA_HOME", home + "/.local/share");
    environment.insert("XDG_RUNTIME_DIR", home + "/run");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    const QString documents = home + "/Documents";
    ASSERT_TRUE(testsupport::writeFile(documents + "/report.pdf", minimalPdf()));
    const auto run = [&](const QStringList &arguments) {
        QProcess orvio;
        orvio.setProcessEnvironment(environment);
        orvio.setWorkingDirectory(documents);
        orvio.start(program, arguments);
        EXPECT_TRUE(orvio.waitForFinished(60000));
        return std::make_pair(orvio.exitCode(), QString::fromLocal8Bit(orvio.readAllStandardError()));
    };
    const QString settings = home + "/.config/orvio/defaults.plist";

    const auto welcome = run({ "--screenshot", home + "/welcome.png", "report.pdf" });
    EXPECT_EQ(welcome.first, 0) << welcome.second.toStdString();
    EXPECT_FALSE(welcome.second.contains("Could not open")) << welcome.second.toStdString();
    EXPECT_FALSE(testsupport::readFile(settings).contains("SkipWelcomeScreens</key><true/>"));

    const auto past = run({ "--skip-welcome", "--screenshot", home + "/home.png", "report.pdf" });
    EXPECT_EQ(past.first, 0) << past.second.toStdString();
    // Nothing but what concerns the person (the network's printer discovery may say it is off).
    EXPECT_FALSE(past.second.contains("QObject")) << past.second.toStdString();
    EXPECT_FALSE(past.second.contains("Could not open")) << past.second.toStdString();
    const auto stored = platform::PropertyList::readFile(settings);
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->toMap().value("SkipWelcomeScreens").toBool());

    // A link Orvio does not open is refused with the reason.
    const auto refused = run({ "--screenshot", home + "/home.png", "mailto:ann@example.com" });
    EXPECT_TRUE(refused.second.contains("Could not open mailto:ann@example.com: Orvio opens documents"))
        << refused.second.toStdString();
}

} // namespace
