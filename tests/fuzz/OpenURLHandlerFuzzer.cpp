// Any program on the machine can hand the application a URL: the open-URL handler decides whether
// it is a document to print, the cloud sign-in's verification link or a storage's sign-in return,
// routes it, keeps it while the first start's welcome runs, or refuses it with a reason. The input
// is such a URL as text, a NUL byte, and the name of the program that sent it; its first byte
// says whether the welcome is still running (odd) or over. "HOME" in the URL stands for the
// private folder of the run, so that documents are ones the run made; a document anywhere else is
// not handed over. A URL must be taken only by a route, refused only with a reason that shows
// nothing of its query, a document copied only into the private folder, and links kept during
// the welcome routed (and let go) when it ends; never a crash or a hang. Nothing leaves the
// machine: every request goes through a proxy address where nothing listens.
#include "FuzzSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/Dropbox/DropboxSession.h"
#include "Sources/settings/Application/KRDocumentInteractionManager.h"
#include "Sources/settings/Application/KROpenURLHandler.h"
#include "Sources/shell/KRWelcomeScreenController.h"
#include "platform/SocialGraphClient.h"
#include "platform/UserDefaults.h"

#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtNetwork/QNetworkProxy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

namespace {

// Takes the copies the handler hands on, and removes them.
struct OpenURLHandlerFuzzDocuments : KRDocumentInteractionManagerDelegate
{
    QStringList paths;
    void documentInteractionManager(KRDocumentInteractionManager *, const QString &path) override { paths << path; }
};

bool openURLHandlerFuzzInside(const QString &path, const QString &folder)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && canonical.startsWith(QFileInfo(folder).canonicalFilePath() + QLatin1Char('/'));
}

void openURLHandlerFuzzEndWelcome(bool over)
{
    if (over)
        KRWelcomeScreenController::setSkipWelcomeScreen(true);
    else
        platform::UserDefaults::standard().setBool(
            false, QString::fromLatin1(KRWelcomeScreenController::SkipWelcomeScreensKey));
}

} // namespace

// Each input may copy a file and raise a sign-in's alert: fewer pseudo-random inputs in the
// ordinary test run.
extern "C" const unsigned OrvioFuzzReplayRandomInputs = 2000;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Tokens a route keeps go to the file keychain of the private home.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    orviofuzz::homeFolder();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(orviofuzz::dropQtMessages);
    // The routes' alerts and progress screens are widgets. The application object stays to the end
    // of the process: the libraries it loads tear their own state down at exit after it.
    static int argc = 1;
    static char name[] = "orvio-fuzz";
    static char *argv[] = { name, nullptr };
    static QApplication *application = new QApplication(argc, argv);
    (void)application;
    QCoreApplication::setApplicationName(QStringLiteral("orvio"));
    {
#ifdef ORVIO_FUZZ_LEAK_CHECKS
        // The font configuration is read once, on first use, and kept by the system library.
        __lsan::ScopedDisabler keptForTheProcess;
#endif
        for (const bool bold : { false, true }) {
            QLabel label(QStringLiteral("Orvio"));
            QFont font = label.font();
            font.setBold(bold);
            label.setFont(font);
            (void)label.grab();
        }
    }
    // Port 9 (discard) on loopback: nothing listens there, so every request fails at once.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9));
    auto &defaults = platform::UserDefaults::standard();
    defaults.setObject(QStringLiteral("fuzzkey"), DropboxSession::AppKeyKey);
    defaults.setObject(QStringLiteral("1234567890"), platform::SocialGraph::AppIDKey);
    KRDocumentInteractionManager::sharedInstance().setFolder(orviofuzz::homeFolder() + QStringLiteral("/copies"));
    // The documents the seeds hand over.
    for (const char *name : { "document.pdf", "document copy.pdf" }) {
        QFile file(orviofuzz::homeFolder() + QLatin1Char('/') + QString::fromLatin1(name));
        if (file.open(QIODevice::WriteOnly))
            file.write("%PDF-1.4\n%%EOF\n");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static OpenURLHandlerFuzzDocuments documents;
    static const bool listening = [] {
        KRDocumentInteractionManager::sharedInstance().addDelegate(&documents);
        return true;
    }();
    (void)listening;
    if (size < 1)
        return 0;
    const bool welcomeRuns = data[0] & 1;
    QByteArray input = orviofuzz::bytes(data + 1, size - 1);
    const qsizetype split = input.indexOf('\0');
    const QString sender = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));
    QByteArray text = split < 0 ? input : input.left(split);
    const QString home = orviofuzz::homeFolder();
    text.replace("HOME", QFile::encodeName(home));
    const QUrl url = QUrl::fromEncoded(text);
    // Only documents the run made: a file elsewhere would be read (and copied) from the machine.
    if (url.isLocalFile() && !openURLHandlerFuzzInside(url.toLocalFile(), home))
        return 0;

    openURLHandlerFuzzEndWelcome(!welcomeRuns);
    documents.paths.clear();
    const QString reason = KROpenURLHandler::refusalReason(url);
    QUrl bare = url;
    bare.setQuery(QString());
    const QString bareReason = KROpenURLHandler::refusalReason(bare);
    const bool routed = KROpenURLHandler::isRoutedLink(url);
    const bool taken = KROpenURLHandler::handleURL(url, sender);
    QCoreApplication::processEvents();
    // A document is handed on once its copy is made, on a worker.
    while (KRDocumentInteractionManager::sharedInstance().isCopying())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (taken && !url.isLocalFile() && !routed)
        __builtin_trap();
    if (!taken && KROpenURLHandler::refusalReason(url).isEmpty())
        __builtin_trap();
    // A refusal names the link's kind, never what its query carries (a code, a token). The query
    // may repeat what the reason rightly quotes (the scheme) or its own words: it shows only where
    // the reason holds it more often than the same link's reason without the query does.
    const QString query = url.query(QUrl::FullyDecoded);
    if (query.size() >= 8 && reason.count(query) > bareReason.count(query))
        __builtin_trap();
    const QString copies = KRDocumentInteractionManager::sharedInstance().folder();
    for (const QString &path : std::as_const(documents.paths)) {
        if (path != url.toLocalFile() && !openURLHandlerFuzzInside(path, copies))
            __builtin_trap();
        if (openURLHandlerFuzzInside(path, copies))
            QFile::remove(path);
    }
    // The welcome ends: every kept link is routed and let go.
    openURLHandlerFuzzEndWelcome(true);
    QCoreApplication::processEvents();
    if (!KROpenURLHandler::waitingLinks().isEmpty())
        __builtin_trap();
    // What the sign-ins showed goes with the input.
    for (QWidget *window : QApplication::topLevelWidgets())
        window->close();
    orviofuzz::endInput();
    return 0;
}
