#pragma once

#include <QtCore/QList>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace testsupport {

// A private tinyproxy on 127.0.0.1, run in the foreground from a generated configuration in a
// private folder with its own log, so that a test with two of them tells which one saw a request.
// It forwards plain-http requests given in absolute form and tunnels (CONNECT) to the ports it is
// told to allow only. With a user and password it asks a request without a log-in for one with 407
// (Basic); a wrong log-in it refuses with 401 and WWW-Authenticate, as if it were the server
// (tinyproxy 1.11 does so).
class ForwardProxy
{
public:
    ForwardProxy();
    ~ForwardProxy();
    ForwardProxy(const ForwardProxy &) = delete;
    ForwardProxy &operator=(const ForwardProxy &) = delete;

    static bool available();
    // False with the reason when it did not start. An empty user asks for no log-in.
    bool start(const QList<quint16> &connectPorts, const QString &user = {}, const QString &password = {},
        QString *why = nullptr);
    void stop();

    quint16 port() const { return m_port; }
    // "127.0.0.1:port".
    QString hostAndPort() const;
    // "http://[user:password@]127.0.0.1:port"; the credentials given, when any.
    QString url(const QString &user = {}, const QString &password = {}) const;

    // The request lines the proxy read, oldest first: "GET http://origin.test:8080/page.txt HTTP/1.1",
    // "CONNECT origin.test:8443 HTTP/1.1". tinyproxy logs a request line as soon as it has read it,
    // before it answers or forwards anything.
    QStringList requestLines() const;
    QString log() const;

private:
    bool startOnce(const QList<quint16> &connectPorts, const QString &user, const QString &password, QString *why,
        bool *portTaken);

    QString m_folder;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace testsupport
