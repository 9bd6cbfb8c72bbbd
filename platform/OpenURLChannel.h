#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace platform {

// How other programs open URLs and documents in the running application: a second start of the
// program hands its arguments over a local socket in the user's private folder to the instance
// already running, which routes each one and answers whether it was taken.
//
// On the wire each URL is one line of its encoded form; an empty line ends the request. The
// listener answers each URL with a line "1" (taken) or "0" (refused, or not a valid URL).
class OpenURLChannel : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<bool(const QUrl &url)>;
    using ActivationHandler = std::function<void()>;

    // Longest line a request may hold, and the most URLs one connection may send.
    static constexpr qsizetype MaxLineLength = 64 * 1024;
    static constexpr int MaxURLsPerConnection = 256;

    // The handler runs on the thread of the channel, once per URL received.
    explicit OpenURLChannel(Handler handler, QObject *parent = nullptr);
    ~OpenURLChannel() override;

    // Runs when a request carries no URL: another start of the program with nothing to open, which
    // wants the running instance brought forward.
    void setActivationHandler(ActivationHandler handler) { m_activationHandler = std::move(handler); }

    // The socket in the private temporary folder.
    static QString defaultSocketPath();

    // Listens at the path; false when another instance already answers there or no socket can be
    // made. A socket file left by an instance that ended abruptly is replaced.
    bool listen(const QString &socketPath = defaultSocketPath());
    bool isListening() const;
    QString errorString() const { return m_errorString; }

    // Blocking: sends the URLs to the instance listening at the path and waits for its answers.
    // Nothing when no instance listens; otherwise one answer per URL (false for URLs left
    // unanswered before the time ran out or the connection ended). No URLs asks the instance to
    // come forward.
    static std::optional<QList<bool>> sendToRunningInstance(
        const QList<QUrl> &urls, const QString &socketPath = defaultSocketPath(), int timeoutMs = 10000);

private:
    void acceptConnections();
    void readRequest(QLocalSocket *socket);

    Handler m_handler;
    ActivationHandler m_activationHandler;
    QLocalServer *m_server = nullptr;
    QString m_errorString;
    struct Pending
    {
        QByteArray buffer;
        int received = 0;
    };
    QHash<QLocalSocket *, Pending> m_pending;
};

} // namespace platform
