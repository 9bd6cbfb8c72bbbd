/*
 * Answers HTTP requests from queued XML files. While a MockMode lives, the connection maker it
 * installs builds these mocks, and each takes one queued entry and loads its file while being
 * constructed. executeRequest then only hands back what was loaded, so an entry must be queued
 * before its connection is made.
 */
#include "HttpConnectionMock.h"

#include "TaskExecutor.h"

#include <QtCore/QFile>

HttpConnectionMock::MockMode::MockMode(QString testBundle)
    : m_testBundle(std::move(testBundle))
{
    HttpConnectionFactory::setConnectionMaker(
        [this](TaskExecutor *executor) { return std::make_shared<HttpConnectionMock>(executor, *this); });
}

HttpConnectionMock::MockMode::~MockMode()
{
    // The maker captured this object's address, so it must not outlive it.
    HttpConnectionFactory::setConnectionMaker(nullptr);
}

void HttpConnectionMock::MockMode::addMockedResponse(TaskResponseMockPtr response)
{
    QMutexLocker lock(&m_mutex);
    m_mockedResponses.append(std::move(response));
}

TaskResponseMockPtr HttpConnectionMock::MockMode::getNextMockedData()
{
    QMutexLocker lock(&m_mutex);
    // The emptiness check and the removal share one lock, so two connections cannot take the same
    // entry.
    return m_mockedResponses.isEmpty() ? nullptr : m_mockedResponses.takeFirst();
}

HttpConnectionMock::HttpConnectionMock(TaskExecutor *executor, MockMode &mode)
    : OV_HttpConnection(executor)
{
    // Answers are matched by the order connections are constructed, not the order they are
    // executed.
    const TaskResponseMockPtr entry = mode.getNextMockedData();
    if (!entry) {
        // Refused with the reason rather than thrown: nothing may cross the library.
        m_missing = platform::makeError(NoMockFoundDomain, 0, NoMockFoundReason);
        m_httpResponseMock->setError(m_missing);
        if (executor)
            executor->cancelTaskWithError(true);
        return;
    }
    QFile file(mode.testBundle() + QLatin1Char('/') + entry->responseXMLName() + QStringLiteral(".xml"));
    if (!file.open(QIODevice::ReadOnly)) {
        if (executor)
            executor->cancelTaskWithError(true);
        return;
    }
    m_httpResponseMock->setStatusCode(entry->HTTPStatusCode());
    m_httpResponseMock->setRawData(file.readAll());
}

QByteArray HttpConnectionMock::executeRequest(platform::ErrorPtr *error)
{
    // m_missing stays null unless the queue was empty at construction.
    platform::setError(error, m_missing);
    return m_httpResponseMock->rawData();
}

void HttpConnectionMock::cancel()
{
    if (executor())
        executor()->cancelTaskWithError(true);
}
