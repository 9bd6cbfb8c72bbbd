/*
 * Sets up a loopback HTTP server with the answers of a printer in one of several modes. The
 * constructor turns the mode into routes, and both serveFixture and the plain-text case go through
 * serve, the one place that registers them. Fixture files are found through the source path and
 * read when their route is registered, not when a request comes in.
 */
#include "FakeNdxPrinter.h"

#include "TestSupport.h"

#include <QtCore/QFile>

namespace testsupport {

// The discovery tree is not listed here because the constructor takes its file name separately.
QList<QPair<QByteArray, QString>> FakeNdxPrinter::standardResources()
{
    return {
        { "/DevMgmt/ProductConfigDyn.xml", QStringLiteral("ProductConfigDyn.xml") },
        { "/DevMgmt/ProductStatusDyn.xml", QStringLiteral("ProductStatusDyn.xml") },
        { "/DevMgmt/MediaHandlingDyn.xml", QStringLiteral("MediaHandlingDyn.xml") },
        { "/DevMgmt/ConsumableConfigDyn.xml", QStringLiteral("ConsumableConfigDyn.xml") },
        { "/OrvioMgmt/OrvioManifest.xml", QStringLiteral("OrvioManifest.xml") },
        { "/OrvioMgmt/OrvioConfigDyn.xml", QStringLiteral("OrvioConfigDyn.xml") },
        { "/Subscription/SubscriptionManifest.xml", QStringLiteral("SubscriptionManifest.xml") },
        { "/Subscription/ConsumableSubscriptionInfo.xml", QStringLiteral("ConsumableSubscriptionInfo.xml") },
    };
}

QByteArray FakeNdxPrinter::fixture(const QString &fileName)
{
    QFile file(sourcePath(QStringLiteral("tests/support/printer-fixtures/") + fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        // Empty management data makes the printer look as if it had none: say why.
        qWarning("printer fixture %s not readable (is ORVIO_SOURCE_DIR set?)", qPrintable(file.fileName()));
        return QByteArray();
    }
    return file.readAll();
}

FakeNdxPrinter::FakeNdxPrinter(Mode mode, const QString &discoveryTreeFile)
{
    switch (mode) {
    // Timeout registers the same routes as Normal and differs only in that the server holds its
    // responses.
    case Mode::Normal:
    case Mode::Timeout:
        serveFixture("/DevMgmt/DiscoveryTree.xml", discoveryTreeFile);
        for (const auto &resource : standardResources())
            serveFixture(resource.first, resource.second);
        m_server.setHoldResponses(mode == Mode::Timeout);
        break;
    case Mode::NotFound:
        break;
    case Mode::NotXML:
        serve("/DevMgmt/DiscoveryTree.xml", "this printer speaks no XML\n", 200, "text/plain");
        break;
    }
}

void FakeNdxPrinter::serve(const QByteArray &path, const QByteArray &body, int status, const QByteArray &contentType)
{
    // The handler captures copies, so the body outlives this call and the same answer can be built
    // for each request.
    m_server.route(path,
        [body, status, contentType](const HttpRequest &) { return LocalHttpServer::text(status, body, contentType); });
}

// Uses the defaults of serve, status 200 and "text/xml"; an unreadable fixture is therefore served
// as an empty 200 answer.
void FakeNdxPrinter::serveFixture(const QByteArray &path, const QString &fileName)
{
    serve(path, fixture(fileName));
}

QByteArrayList FakeNdxPrinter::requestedPaths() const
{
    QByteArrayList paths;
    // Repeated requests for a path are not merged.
    for (const auto &request : m_server.requests())
        paths << request.path();
    return paths;
}

} // namespace testsupport
