// An online service's stand-in to run by hand: box-standin, dropbox-standin, googledrive-standin and
// onedrive-standin serve a storage with a folder "Reports" holding "plan.pdf", notes-standin the
// notes service with a notebook "Travel", social-standin the social network with an album
// "Harbour", each on 127.0.0.1. It prints the settings that point the application at it and, with --write-defaults, writes them
// into the user's settings (the folder XDG_CONFIG_HOME names). Its sign-in page asks for the test
// account's password, which it prints (a new one each run); signed in, the browser is sent back to
// the application. Ctrl-C ends it.
#include "BoxServiceStandIn.h"
#include "DropboxServiceStandIn.h"
#include "GoogleDriveServiceStandIn.h"
#include "NoteStoreStandIn.h"
#include "OneDriveServiceStandIn.h"
#include "SocialGraphStandIn.h"
#include "TryStandIns.h"

#include "platform/UserDefaults.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTextStream>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtCore/QBuffer>

#include <algorithm>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

// The read end is [0], the write end [1]. The pair is global because a signal handler is passed
// nothing but the signal's number. It holds -1 until main() opens the pipe, which must happen
// before onSignal() is installed.
int signalPipe[2] = { -1, -1 };

// Runs in the middle of whatever the signal interrupted, so it only writes one byte, which POSIX
// allows there, unlike a call to QCoreApplication::quit(). The notifier in main() sees the byte
// and ends the event loop from ordinary code.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// A photo of the album: a warm sky over a blue harbour, its name in a corner.
QByteArray harbourPhoto(int width, int height, const QString &name)
{
    // A size of 0 or less is raised to 1, since QImage would otherwise be null and could be
    // neither painted nor saved.
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.fill(QColor(220, 120, 40));
    QPainter painter(&image);
    // The blue takes what integer division leaves over, so an odd height is covered to the bottom:
    // for 5, it starts at row 2 and is 3 rows high.
    painter.fillRect(0, height / 2, width, height - height / 2, QColor(30, 80, 200));
    painter.setPen(Qt::white);
    painter.drawText(QRect(8, 8, width - 16, height / 4), Qt::AlignLeft | Qt::AlignTop, name);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvio"));
    const QString service = QStringLiteral(ORVIO_STANDIN_SERVICE);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serves a stand-in of the %1 service on 127.0.0.1 with a folder \"Reports\" holding \"plan.pdf\". "
        "Sign in from \"Cloud\" with the account and password it prints; the sign-in page then sends the "
        "browser back to the application.")
                                         .arg(service));
    parser.addHelpOption();
    parser.addOption({ QStringLiteral("write-defaults"), QStringLiteral("Write the stand-in's addresses into the user's settings.") });
    parser.addOption({ QStringLiteral("pdf"), QStringLiteral("The PDF served as plan.pdf."), QStringLiteral("file") });
    // Help and unknown options end the program inside this call.
    parser.process(app);

    QByteArray pdf = testsupport::trycontent::planPDF();
    // Read before a service is made, since the storages are filled with it. The notes and social
    // branches do not use it, but an unreadable file ends the program for them too.
    if (parser.isSet(QStringLiteral("pdf"))) {
        QFile file(parser.value(QStringLiteral("pdf")));
        if (!file.open(QIODevice::ReadOnly)) {
            QTextStream(stderr) << "cannot read " << file.fileName() << "\n";
            return 1;
        }
        pdf = file.readAll();
    }

    // Just one of these three owners is filled, chosen by the service name built into the program.
    // The raw pointers below borrow from it, so the owners stay in main() until the event loop has
    // ended.
    std::unique_ptr<testsupport::OAuthServiceStandIn> standIn;
    std::unique_ptr<testsupport::NoteStoreStandIn> notes;
    std::unique_ptr<testsupport::SocialGraphStandIn> social;
    testsupport::LocalHttpServer *server = nullptr;
    const testsupport::SignInPage *signInPage = nullptr;
    QUrl address;
    QVariantMap defaults;
    if (service == QLatin1String("box")) {
        // The concrete type is kept for fill() and defaults(). The move into standIn leaves this
        // pointer empty, so the settings are taken first.
        auto made = std::make_unique<testsupport::BoxServiceStandIn>();
        testsupport::trycontent::fill(*made, pdf);
        defaults = made->defaults();
        standIn = std::move(made);
    } else if (service == QLatin1String("dropbox")) {
        auto made = std::make_unique<testsupport::DropboxServiceStandIn>();
        testsupport::trycontent::fill(*made, pdf);
        defaults = made->defaults();
        standIn = std::move(made);
    } else if (service == QLatin1String("googledrive")) {
        auto made = std::make_unique<testsupport::GoogleDriveServiceStandIn>();
        testsupport::trycontent::fill(*made, pdf);
        defaults = made->defaults();
        standIn = std::move(made);
    } else if (service == QLatin1String("onedrive")) {
        auto made = std::make_unique<testsupport::OneDriveServiceStandIn>();
        testsupport::trycontent::fill(*made, pdf);
        defaults = made->defaults();
        standIn = std::move(made);
    } else if (service == QLatin1String("notes")) {
        notes = std::make_unique<testsupport::NoteStoreStandIn>();
        testsupport::trycontent::fill(*notes);
        defaults = notes->defaults();
        server = &notes->server();
        signInPage = &notes->signInPage();
        address = notes->serviceURL();
    } else {
        // Any name not matched above ends up here.
        social = std::make_unique<testsupport::SocialGraphStandIn>();
        testsupport::trycontent::fill(*social, harbourPhoto);
        defaults = social->defaults();
        server = &social->server();
        signInPage = &social->signInPage();
        address = social->graphURL();
    }
    // The storages share a base class, so their server, sign-in page and address are taken here
    // once. For notes and social this is null and the three are already set.
    if (standIn) {
        server = &standIn->server();
        signInPage = &standIn->signInPage();
        address = standIn->apiBaseURL();
    }
    // Checked before the settings are touched, so a failed start does not leave the application
    // pointed at an address nobody serves.
    if (!server->isListening()) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1\n";
        return 1;
    }

    QTextStream out(stdout);
    if (parser.isSet(QStringLiteral("write-defaults"))) {
        platform::UserDefaults &userDefaults = platform::UserDefaults::standard();
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
            userDefaults.setObject(it.value(), it.key());
        userDefaults.synchronize();
        out << "settings written to " << userDefaults.filePath() << "\n";
    }
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        out << it.key() << " = " << it.value().toString() << "\n";
    out << "sign-in account " << signInPage->account() << " password " << signInPage->password() << "\n";
    out << "serving on " << address.toString() << " (Ctrl-C ends)\n";
    // The stream buffers its text, and exec() does not return until a signal comes; without this
    // the password could stay unseen.
    out.flush();

    // The pipe comes before the handlers, so that a signal never finds the write end still -1.
    if (::pipe(signalPipe) != 0)
        return 1;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Turns the byte from onSignal() into an event of the loop. The byte is never read, as the
    // first one already ends the program.
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    return app.exec();
}
