#pragma once

#include <QtCore/QList>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace testsupport {

// One request as squid's access log has it (written once squid is done with it: a tunnel when it
// closes).
struct SquidRequest
{
    QString method;
    QString target; // "http://origin.test:8080/page.txt", or "origin.test:8443" for CONNECT
    int status = 0; // what squid answered (for CONNECT, 200 when the tunnel stood)
    QString user; // the user squid took the request for, empty when none
    QString fields; // the request's header fields as received, one "Name: value" per line
};

// A private squid on 127.0.0.1 that asks every request for a Digest log-in of one user (checked by
// squid's own file helper), run in the foreground from a generated configuration in a private
// folder that holds its pid, logs and password file; it caches nothing. It forwards plain-http
// requests given in absolute form and tunnels (CONNECT) to the ports it is told to allow only. Its
// access log keeps each request's header fields, so a test sees what the client sent it. It
// offers no other scheme: a Basic log-in sent to it is refused like a missing one.
// squid will not run as root: as root it runs as an unprivileged user of a user namespace of its
// own, which maps that user back to this process's, so the private folder stays readable to it.
class SquidProxy
{
public:
    SquidProxy();
    ~SquidProxy();
    SquidProxy(const SquidProxy &) = delete;
    SquidProxy &operator=(const SquidProxy &) = delete;

    // Whether squid and its Digest helper are installed (and unshare, when this process is root).
    static bool available();
    // False with the reason when it did not start.
    bool start(
        const QList<quint16> &connectPorts, const QString &user, const QString &password, QString *why = nullptr);
    void stop();

    static QString realm() { return QStringLiteral("Squid Gate"); }

    quint16 port() const { return m_port; }
    // "127.0.0.1:port".
    QString hostAndPort() const;

    // Every request of the access log so far, oldest first.
    QList<SquidRequest> requests() const;
    QString accessLog() const;
    QString cacheLog() const;

private:
    bool startOnce(const QList<quint16> &connectPorts, QString *why, bool *portTaken);

    QString m_folder;
    QProcess m_process;
    QString m_service;
    quint16 m_port = 0;
};

} // namespace testsupport
