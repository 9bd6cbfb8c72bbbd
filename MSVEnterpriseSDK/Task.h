#pragma once

#include "HttpResponse.h"
#include "MSVResponseMessage.h"
#include "OVUser.h"
#include "Parser.h"

#include "platform/Error.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class HttpRequestHeaders;
class OV_HttpConnection;
class ResponseHeaderXmlParser;
class TaskExecutor;
class XmlParserHelper;

// Base of a request's argument record.
class TaskArguments
{
public:
    virtual ~TaskArguments() = default;
};

// What a request sends as its file part: the file at a path, else the bytes of a buffer, under
// the content's file name.
class TaskFileContent
{
public:
    virtual ~TaskFileContent() = default;
    virtual QString filePath() const = 0;
    virtual QByteArray fileBuffer() const = 0;
    virtual QString fileName() const = 0;
};

// A handler of one HTTP status and response-header status combination. Without the method the
// combination is silenced.
class HttpMsvStatusHandler
{
public:
    virtual ~HttpMsvStatusHandler() = default;
    virtual std::optional<bool> handleHttpMsvStatus(const MSVResponseMessagePtr &message)
    {
        Q_UNUSED(message);
        return std::nullopt;
    }
};

// What a task may say at each step of its run; every hook is optional. A hook that answers a value
// answers std::nullopt (or an empty pointer) when the task does not have it.
class TaskProtocol : public HttpMsvStatusHandler
{
public:
    virtual void onStartingTask() { }
    // Replaces the executor's own request; answers false when the task has no flow of its own.
    virtual bool onMain() { return false; }
    virtual std::optional<QString> getUrl() { return std::nullopt; }
    virtual std::optional<QString> getQueryString() { return std::nullopt; }
    virtual std::optional<QString> getHttpMethod() { return std::nullopt; }
    virtual std::optional<QMap<QString, QString>> getHttpHeaders() { return std::nullopt; }
    virtual std::optional<QByteArray> getHttpBody() { return std::nullopt; }
    virtual std::shared_ptr<TaskFileContent> getPrintableContent() { return nullptr; }
    virtual void onBeforeHttpRequest(OV_HttpConnection *connection, HttpRequestHeaders *headers)
    {
        Q_UNUSED(connection);
        Q_UNUSED(headers);
    }
    virtual void onAfterHttpRequest(const HttpResponsePtr &response, const QByteArray &data)
    {
        Q_UNUSED(response);
        Q_UNUSED(data);
    }
    virtual void onHttpRequestError(const platform::ErrorPtr &error) { Q_UNUSED(error); }
    virtual QList<std::shared_ptr<Parser>> getParsers() { return {}; }
    virtual void onBeforeDataParsing(XmlParserHelper *helper, ResponseHeaderXmlParser *headerParser)
    {
        Q_UNUSED(helper);
        Q_UNUSED(headerParser);
    }
    virtual void onParsingError(const platform::ErrorPtr &error) { Q_UNUSED(error); }
    virtual void onBeforeSavingData(XmlParserHelper *helper, const MSVResponseMessagePtr &message)
    {
        Q_UNUSED(helper);
        Q_UNUSED(message);
    }
    virtual void onAfterDataParsing(XmlParserHelper *helper, const MSVResponseMessagePtr &message)
    {
        Q_UNUSED(helper);
        Q_UNUSED(message);
    }
    // Reports the task's failure to its own delegate; called at most once per run.
    virtual void onCancelingTask() { }
    virtual void onFinishingTask() { }
};

// One request of the SDK: what to send and what to make of the answer. Its executor owns it and
// runs it on one of the SDK's queues.
class Task : public TaskProtocol
{
public:
    Task() = default;
    ~Task() override;
    Task(const Task &) = delete;
    Task &operator=(const Task &) = delete;

    // A new task of the class, owned by a new executor whose task it is.
    template <class T>
    static std::shared_ptr<TaskExecutor> taskExecutorForThisTask(std::shared_ptr<TaskArguments> arguments = {});

    // Not owned.
    TaskExecutor *executor() const { return m_executor; }
    void setExecutor(TaskExecutor *executor) { m_executor = executor; }
    const std::shared_ptr<TaskArguments> &arguments() const { return m_arguments; }
    void setArguments(std::shared_ptr<TaskArguments> arguments) { m_arguments = std::move(arguments); }
    const OVUserPtr &user() const { return m_user; }
    void setUser(OVUserPtr user) { m_user = std::move(user); }
    // Set from the caller's thread by cancellations as well.
    qint32 errorStatus() const { return m_errorStatus.load(); }
    void setErrorStatus(qint32 status) { m_errorStatus.store(status); }
    bool ignoreUserCheck() const { return m_ignoreUserCheck; }
    void setIgnoreUserCheck(bool ignore) { m_ignoreUserCheck = ignore; }
    const QVariant &taskData() const { return m_taskData; }
    void setTaskData(const QVariant &data) { m_taskData = data; }
    QSet<QString> &cache() { return m_cache; }

    // The base address of the user's service, with the enterprise suffix.
    QString getDirectoryNetworkAddress() const;
    virtual OVUserPtr getUserAccount() { return m_user; }
    // Both cancel the executor with error (503, 105) when they fail.
    virtual void checkMandatoryConfig();
    virtual void checkUserTag();
    // The class name, the domain of the task's own errors.
    QString taskName() const;

    // The file ID and name an upload reports its progress for; empty for other tasks.
    virtual QString uploadFileId() const { return {}; }
    virtual QString uploadFileName() const { return {}; }

    // The file's size, none when there is no file.
    static std::optional<qint64> getFileSize(const QString &path);
    // Runs the call on the main thread and waits for it; the one way a task calls its caller.
    static void callTaskDelegate(const std::function<void()> &call);
    // What a caller's delegate gets of a user: a copy without the SDK's own information.
    static OVUserPtr delegateUser(const OVUserPtr &user);

private:
    TaskExecutor *m_executor = nullptr;
    std::shared_ptr<TaskArguments> m_arguments;
    OVUserPtr m_user;
    std::atomic<qint32> m_errorStatus { 0 };
    bool m_ignoreUserCheck = false;
    QVariant m_taskData;
    QSet<QString> m_cache;
};

using TaskPtr = std::shared_ptr<Task>;

#include "TaskExecutor.h"

template <class T> std::shared_ptr<TaskExecutor> Task::taskExecutorForThisTask(std::shared_ptr<TaskArguments> arguments)
{
    auto task = std::make_shared<T>();
    task->setArguments(std::move(arguments));
    auto executor = std::make_shared<TaskExecutor>(task);
    task->setExecutor(executor.get());
    return executor;
}
