// The Box service's stand-in to run by hand: box-standin --help.
#include "BoxServiceStandIn.h"

#include "platform/UserDefaults.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The application's name rather than this tool's own, set before the user defaults are first
    // used below.
    QCoreApplication::setApplicationName(QStringLiteral("orvio"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serves a Box stand-in on 127.0.0.1 with a folder \"Reports\" holding \"plan.pdf\" and points the "
        "application's settings at it (--write-defaults). Sign in from \"Cloud\"; the browser's visit of the "
        "sign-in page comes straight back to the application."));
    parser.addHelpOption();
    parser.addOption({ QStringLiteral("write-defaults"), QStringLiteral("Write the stand-in's addresses into the user's settings.") });
    parser.addOption({ QStringLiteral("pdf"), QStringLiteral("The PDF served as plan.pdf."), QStringLiteral("file") });
    // Ends the program itself for --help or an unknown option, before anything is served or
    // written.
    parser.process(app);

    testsupport::BoxServiceStandIn standIn;
    QByteArray pdf = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj 2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj "
                     "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
    // An unreadable file ends the run here, so the settings are not touched in that case.
    if (parser.isSet(QStringLiteral("pdf"))) {
        QFile file(parser.value(QStringLiteral("pdf")));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        pdf = file.readAll();
    }
    standIn.addFolder(QStringLiteral("11"), QStringLiteral("Reports"));
    standIn.addFile(QStringLiteral("21"), QStringLiteral("plan.pdf"), pdf, QStringLiteral("11"));
    QTextStream out(stdout);
    const QVariantMap defaults = standIn.defaults();
    if (parser.isSet(QStringLiteral("write-defaults"))) {
        platform::UserDefaults &userDefaults = platform::UserDefaults::standard();
        // The value comes first and the key second in setObject.
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
            userDefaults.setObject(it.value(), it.key());
        userDefaults.synchronize();
        out << "settings written to " << userDefaults.filePath() << "\n";
    }
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        out << it.key() << " = " << it.value().toString() << "\n";
    out << "serving on " << standIn.apiBaseURL().toString() << " (Ctrl-C ends)\n";
    // The stream is buffered and exec blocks, so without this the addresses could stay unseen
    // while the service runs.
    out.flush();
    return app.exec();
}
