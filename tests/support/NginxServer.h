#pragma once

#include "LocalHttpServer.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QSslCertificate>

#include <memory>

namespace testsupport {

// One request as nginx logged it, once it had answered.
struct NginxRequest
{
    QString server; // the first name of the server block that answered: "origin.test" or "other.test"
    QString scheme;
    QString host; // the Host field (the :authority of HTTP/2)
    QString serverNameIndication; // the name the client gave in TLS; empty over http
    QString method;
    QString target; // path and query as sent
    QString protocol; // "HTTP/1.1", "HTTP/2.0"
    int status = 0;
    QString authorization;
    QString via; // the Via field a forwarding proxy adds
    QString contentEncoding; // of the answer
    QString transferEncoding; // of the answer
};

// A private nginx on loopback (127.0.0.1 and ::1), run in the foreground from a generated
// configuration in a private folder that also holds its pid, logs, temporary files and
// certificates: no root needed (as root its workers stay root, to read that folder).
//
// An http and an https port (TLS 1.2+, HTTP/2 offered by ALPN), each with two server blocks chosen
// by name: origin.test (the default; its certificate also names v6dead.test, v4dead.test and
// localhost) and other.test, each with a certificate of its own from the server's own test
// authority. Other names get origin.test's certificate. What it serves, on both blocks:
//   /page.txt            pageText() as a static file (with Content-Length)
//   /packed/page.txt     the same, kept packed beside it: with Accept-Encoding gzip it goes as the
//                        stored gzip file with the packed length
//   /gzip/page.txt       the same, packed on the fly (chunked over HTTP/1.1)
//   /chunked/page.txt    chunkedPageText(), rewritten on the fly: no length, chunked over HTTP/1.1
//   /whoami              the server block's name
//   /missing             404 with missingText() as its body
//   /private/page.txt    the page behind Basic authentication (realm(), user(), password())
//   /redirect/CODE       CODE (301, 302, 303, 307, 308) to /sink/after-CODE
//   /chain/1             307 to /chain/2, 308 to /chain/3, 303 to /sink/chain
//   /loop                302 to itself
//   /to-other            302 to http://other.test:HTTP/sink/other
//   /to-http             302 to http://origin.test:HTTP/sink/insecure
//   /to-https            302 to https://origin.test:HTTPS/sink/secure
//   /sink/...            any method; answers 200 with a JSON object of what arrived: "method",
//                        "bytes" and "sha256" (hex) of the body, and the fields "authorization",
//                        "cookie", "contentType" and "host" ("" when absent).
// Every request is logged; requests() reads the log. Each connection carries one request (nginx
// closes it after the answer, or ends an HTTP/2 connection after its first stream).
class NginxServer
{
public:
    NginxServer();
    ~NginxServer();
    NginxServer(const NginxServer &) = delete;
    NginxServer &operator=(const NginxServer &) = delete;

    // Whether nginx and openssl are installed.
    static bool available();
    // False with the reason when it did not start.
    bool start(QString *why = nullptr);
    void stop();

    quint16 httpPort() const { return m_httpPort; }
    quint16 httpsPort() const { return m_httpsPort; }
    // "http(s)://host:port" + pathAndQuery.
    QUrl url(const QString &host, const QString &pathAndQuery, bool secure = false) const;
    // The authority that signed both server certificates.
    const QSslCertificate &authority() const { return m_authority; }
    QString authorityPath() const;

    static QByteArray pageText();
    static QByteArray chunkedPageText();
    static QByteArray missingText();
    static QString realm() { return QStringLiteral("Peers"); }
    static QString user() { return QStringLiteral("ann"); }
    static QString password() { return QStringLiteral("s3cret"); }

    // Every request logged so far, oldest first. nginx logs a request once it has answered it.
    QList<NginxRequest> requests() const;
    QString errorLog() const;

private:
    bool makeFiles(QString *why);
    QByteArray config() const;
    bool startOnce(QString *why, bool *portTaken);

    QString m_folder;
    QProcess m_process;
    std::unique_ptr<LocalHttpServer> m_sink;
    QSslCertificate m_authority;
    quint16 m_httpPort = 0;
    quint16 m_httpsPort = 0;
};

} // namespace testsupport
