#include <QtCore/QCommandLineParser>
#include <QtWidgets/QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Options are read before any window is made, so --help and --version need no display.
    QCoreApplication::setApplicationName(QStringLiteral("orvio"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVIO_VERSION));

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prints photos, documents, web pages and mail to network, cloud and public printers."));
    parser.addHelpOption();
    parser.addVersionOption();
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s", qPrintable(parser.helpText()));
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("orvio %s\n", ORVIO_VERSION);
        return 0;
    }

    QApplication app(argc, argv);
    return app.exec();
}
