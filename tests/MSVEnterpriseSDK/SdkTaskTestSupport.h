#pragma once

#include "ExecutionService.h"
#include "Task.h"
#include "TaskExecutor.h"
#include "UserStorageService.h"

#include "PrintLocationsStandIn.h"
#include "TestSupport.h"

#include "platform/Keychain.h"
#include "platform/Reachability.h"
#include "platform/URLConnection.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace sdktest {

// A task that asks the stand-in for one path and records what its hooks saw.
class ProbeTask : public Task
{
public:
    // Set these before the executor is queued: the getters below hand them out without a lock.
    QString url;
    QString query;
    QString method = QStringLiteral("GET");
    std::optional<QMap<QString, QString>> extraHeaders;
    std::shared_ptr<TaskFileContent> content;

    // The counters are atomic because the hooks may run on a queue's thread while the test reads
    // on the main thread.
    std::atomic<int> cancelReports { 0 };
    // Starts at -1 so that a cancel reported with status 0 can be told from no report at all.
    std::atomic<int> reportedStatus { -1 };
    std::atomic<int> afterParsing { 0 };
    std::atomic<int> beforeSaving { 0 };
    std::atomic<int> parsingErrors { 0 };
    std::atomic<bool> delegateOnMainThread { false };
    QMutex mutex;
    QList<platform::ErrorPtr> requestErrors;
    QUrl requestedURL;

    std::optional<QString> getUrl() override { return url; }
    std::optional<QString> getQueryString() override { return query; }
    std::optional<QString> getHttpMethod() override { return method; }
    std::optional<QMap<QString, QString>> getHttpHeaders() override { return extraHeaders; }
    std::shared_ptr<TaskFileContent> getPrintableContent() override { return content; }
    void onBeforeHttpRequest(OV_HttpConnection *connection, HttpRequestHeaders *) override
    {
        QMutexLocker lock(&mutex);
        // Keeps the address as the connection holds it just before sending, after the executor has
        // put url and query together.
        requestedURL = connection->request().url();
    }
    void onHttpRequestError(const platform::ErrorPtr &error) override
    {
        QMutexLocker lock(&mutex);
        requestErrors.append(error);
    }
    void onParsingError(const platform::ErrorPtr &) override { ++parsingErrors; }
    void onBeforeSavingData(XmlParserHelper *, const MSVResponseMessagePtr &) override { ++beforeSaving; }
    void onAfterDataParsing(XmlParserHelper *, const MSVResponseMessagePtr &) override
    {
        ++afterParsing;
        // Stays false if the delegate call is not made, so a true value shows both that the call
        // ran and that it ran on the main thread.
        callTaskDelegate([this] { delegateOnMainThread = QThread::currentThread() == qApp->thread(); });
    }
    void onCancelingTask() override
    {
        ++cancelReports;
        // Reads the status inside the hook, which shows that the code was already set when the
        // cancel was reported.
        reportedStatus = errorStatus();
    }
};

// Records what the authentication-status delegate hears.
class StatusRecorder : public OVAuthenticationStatusUpdateDelegate
{
public:
    void authenticationStatusUpdate(const OVUserPtr &, qint32 code) override
    {
        QMutexLocker lock(&mutex);
        codes.append(code);
    }
    // Returns a copy made under the lock, so the caller can slice it while further codes arrive.
    QList<qint32> recorded()
    {
        QMutexLocker lock(&mutex);
        return codes;
    }

private:
    QMutex mutex;
    QList<qint32> codes;
};

// A configured SDK, a reachable network, an empty keychain and a stand-in service with a stored
// public user whose service is the stand-in.
class SdkTaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The members, among them the memory keychain, exist before SetUp runs, so this clears the
        // test's backend.
        UserStorageService::resetKeychain();
        ExecutionService &service = ExecutionService::sharedExecutionService();
        service.setAppKey(QStringLiteral("2e7a16c4"));
        service.setAppVersion(QStringLiteral("1.0"));
        service.setCurrentLocation(nullptr);
        service.setDelegate(&statusRecorder);
        ASSERT_TRUE(standIn.isListening());
        user = std::make_shared<OVUser>();
        user->setEmailAddress(QStringLiteral("reader@example.org"));
        user->setHostname(standIn.url(QStringLiteral("/msv")));
        user->setUserTag(QStringLiteral("TAG-1"));
        ASSERT_TRUE(UserStorageService::storeUser(user));
    }

    void TearDown() override
    {
        // The service outlives the fixture and was given the address of statusRecorder, so the
        // delegate must be removed before that member is destroyed.
        ExecutionService &service = ExecutionService::sharedExecutionService();
        service.setDelegate(nullptr);
        service.setCurrentLocation(nullptr);
        UserStorageService::resetKeychain();
    }

    // Without taskUser the task gets a copy of the stored user, so changes made to it during a run
    // do not reach the fixture's object. A given taskUser is passed on as it is.
    std::shared_ptr<TaskExecutor> probe(const QString &path, OVUserPtr taskUser = {})
    {
        auto executor = Task::taskExecutorForThisTask<ProbeTask>();
        auto *task = probeOf(executor);
        task->url = standIn.url(path).toString();
        task->setUser(taskUser ? taskUser : user->copy());
        tasks.append(executor->task());
        return executor;
    }

    // The cast is unchecked, so pass only executors made by probe().
    static ProbeTask *probeOf(const std::shared_ptr<TaskExecutor> &executor)
    {
        return static_cast<ProbeTask *>(executor->task().get());
    }

    // Runs the executor on the search queue while the main thread serves delegate calls.
    static bool runToEnd(const std::shared_ptr<TaskExecutor> &executor)
    {
        ExecutionService::sharedExecutionService().searchQueue()->addOperation(executor);
        return testsupport::waitUntil([&executor] { return executor->isFinished(); }, 60000);
    }

    // Builds an answer with the status code in the header and info as its data, for example
    // answer(8, address) for a move. The info is put in without XML escaping, so it must not
    // contain an ampersand or a less-than sign.
    static QByteArray answer(int status, const QString &info = {})
    {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><header><status><code>%1</code>"
                              "</status><general><info><type>1</type><data>%2</data></info></general></header>"
                              "<body/></response>")
            .arg(status)
            .arg(info)
            .toUtf8();
    }

    // Declared before its scope object, because members are destroyed in reverse order: the scope
    // ends while the backend still exists.
    platform::MemoryKeychainBackend keychain;
    platform::ScopedKeychainBackend keychainScope { &keychain };
    platform::ScopedReachabilitySource reachability { platform::ReachabilityFlag::Reachable };
    testsupport::PrintLocationsStandIn standIn;
    StatusRecorder statusRecorder;
    OVUserPtr user;
    // Keeps the tasks for inspection after their executors let go of them.
    QList<std::shared_ptr<Task>> tasks;
};

} // namespace sdktest
