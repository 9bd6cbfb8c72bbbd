#pragma once

#include "HttpRequestHeaders.h"
#include "MSVResponseMessage.h"
#include "OV_HttpConnection.h"
#include "ResponseHeaderXmlParser.h"

#include "platform/Operation.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>

#include <atomic>
#include <memory>

class HttpMsvStatusHandler;
class Task;
class XmlParserHelper;

// Runs one task on an SDK queue in a fixed order: configuration and user checks, the request, the
// exchange, the parse of the answer, the handling of its status, and the end. Never run it on the
// main thread: a task's delegate calls wait for the main thread.
class TaskExecutor : public platform::Operation, public ResponseHeaderXmlParserProtocol
{
public:
    // SDK status codes the executor sets itself.
    enum Status : qint32 {
        UserNotStored = 105,
        AuthenticationReset = 107,
        NotAuthorized = 108,
        UserTagNeedsActivation = 110,
        AppNotAuthorized = 113,
        UserMoved = 501,
        MissingConfiguration = 503,
        ServiceNotAvailable = 504,
    };

    static inline const QString NoDataDescription = QStringLiteral("No data returned by the server.");

    explicit TaskExecutor(std::shared_ptr<Task> task);
    ~TaskExecutor() override;

    // The task while the run has not ended.
    std::shared_ptr<Task> task() const;
    std::shared_ptr<Task> delegate() const { return task(); }
    OVUserPtr getUserAccount() const;
    QString getTaskName() const;

    void main() override;
    // The standard request of a task without a flow of its own.
    virtual void onMain();
    void CallHttpConfigDelegates();
    void GetAndConfigureParsers(XmlParserHelper *helper);
    void ReleaseParsers(XmlParserHelper *helper);

    // The handler (not owned) replaces the default handling of that combination.
    void subscribe(HttpMsvStatusHandler *handler, qint64 httpStatus, qint32 msvStatus);
    static QString createConnectionResponseKey(qint64 httpStatus, qint32 msvStatus);
    std::optional<bool> finishedHeaderParsing(ResponseHeaderXmlParser *parser) override;
    // The default handling of the answer's status; answers false.
    bool handleHttpMsvStatus(const MSVResponseMessagePtr &message);

    // Tells the authentication-status delegate; with cancel, fails the task with the code too.
    void cancelTask(bool cancel, qint32 statusCode);
    void cancelTaskWithError(bool withError);
    // The cancel of the facades: with error, stopping an exchange in progress.
    void cancelTask();
    // Whether the run is cancelled; the first time, reports the failure once through the task.
    bool CheckIsCancelled();
    bool CheckIfEnterpriseAndHostReachable() const { return true; }

    const MSVResponseMessagePtr &responseMessage() const { return m_responseMessage; }
    HttpRequestHeaders *httpHeaders() const { return m_httpHeaders.get(); }
    OV_HttpConnectionPtr http() const;
    const QByteArray &xmlData() const { return m_xmlData; }
    const QList<std::shared_ptr<Parser>> &parsers() const { return m_parsers; }
    bool cancelWithError() const { return m_cancelWithError.load(); }

private:
    void moveUser(const MSVResponseHeaderPtr &header);

    mutable QMutex m_mutex;
    std::shared_ptr<Task> m_task;
    MSVResponseMessagePtr m_responseMessage;
    std::unique_ptr<HttpRequestHeaders> m_httpHeaders;
    OV_HttpConnectionPtr m_http;
    QByteArray m_xmlData;
    QList<std::shared_ptr<Parser>> m_parsers;
    std::atomic<bool> m_cancelWithError { false };
    bool m_cancelProcessed = false;
    QHash<QString, HttpMsvStatusHandler *> m_subscriptions;
};
