#pragma once

#include "LocalHttpServer.h"

#include <QtCore/QByteArrayList>
#include <QtCore/QString>

namespace testsupport {

// The management-data side of a fake network printer: a loopback HTTP server that serves a
// discovery tree, manifests and resources from the XML files in tests/support/printer-fixtures.
// Together with SnmpAgent it stands in for a printer on the network.
class FakeNdxPrinter
{
public:
    enum class Mode {
        Normal, // every fixture resource is served
        NotFound, // every path answers 404
        Timeout, // answers are held back until released (the client's time-out ends them)
        NotXML, // the discovery tree is plain text, everything else 404
    };

    // The resources served in Normal mode, by path, and the fixture file of each.
    static QList<QPair<QByteArray, QString>> standardResources();
    // The contents of a fixture file; empty when it does not exist.
    static QByteArray fixture(const QString &fileName);

    explicit FakeNdxPrinter(
        Mode mode = Mode::Normal, const QString &discoveryTreeFile = QStringLiteral("DiscoveryTree.xml"));

    quint16 port() const { return m_server.port(); }
    LocalHttpServer &server() { return m_server; }

    // Serves other contents at a path (set before the client asks for it).
    void serve(
        const QByteArray &path, const QByteArray &body, int status = 200, const QByteArray &contentType = "text/xml");
    void serveFixture(const QByteArray &path, const QString &fileName);

    // The paths asked for so far, in order.
    QByteArrayList requestedPaths() const;

private:
    LocalHttpServer m_server;
};

} // namespace testsupport
