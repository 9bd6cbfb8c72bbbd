#pragma once

#include "TaskResponseMock.h"

#include "OV_HttpConnection.h"

#include <QtCore/QList>
#include <QtCore/QMutex>

// A connection that answers from canned XML files instead of the network. Only test programs have
// it: they switch the mock mode on with HttpConnectionMock::MockMode.
class HttpConnectionMock : public OV_HttpConnection
{
public:
    static inline const QString NoMockFoundDomain = QStringLiteral("HttpConnectionNoMockFound");
    static inline const QString NoMockFoundReason
        = QStringLiteral("Cancelling task since there is no mock configured.");

    // While it lives every executor run gets a mock connection; entries are used first in, first out.
    class MockMode
    {
    public:
        // The folder of the XML files.
        explicit MockMode(QString testBundle);
        ~MockMode();
        MockMode(const MockMode &) = delete;
        MockMode &operator=(const MockMode &) = delete;

        void addMockedResponse(TaskResponseMockPtr response);
        // Removes and gives the first entry; null when there is none.
        TaskResponseMockPtr getNextMockedData();
        const QString &testBundle() const { return m_testBundle; }

    private:
        QString m_testBundle;
        QMutex m_mutex;
        QList<TaskResponseMockPtr> m_mockedResponses;
    };

    HttpConnectionMock(TaskExecutor *executor, MockMode &mode);

    const HttpResponsePtr &httpResponseMock() const { return m_httpResponseMock; }

    void setHttpRequestURL(const QUrl &) override { }
    void setHttpRequestMethod(const QString &) override { }
    void setHttpRequestPostBody(const QByteArray &) override { }
    void setHttpRequestFilePath(const QString &, const QString &) override { }
    void setHttpRequestFileData(const QByteArray &, const QString &) override { }
    void addHttpHeadersFromDictionary(const QMap<QString, QString> &) override { }
    // The canned bytes; without a canned answer, the no-mock error.
    QByteArray executeRequest(platform::ErrorPtr *error = nullptr) override;
    HttpResponsePtr httpResponse() override { return m_httpResponseMock; }
    void cancel() override;

private:
    HttpResponsePtr m_httpResponseMock = std::make_shared<HttpResponse>();
    platform::ErrorPtr m_missing;
};
