#pragma once

#include <QtCore/QString>

#include <memory>

// One canned answer: the name of an XML file (without extension) and the HTTP status.
class TaskResponseMock
{
public:
    TaskResponseMock(QString responseXMLName, qint32 HTTPStatusCode)
        : m_responseXMLName(std::move(responseXMLName))
        , m_HTTPStatusCode(HTTPStatusCode)
    { }

    const QString &responseXMLName() const { return m_responseXMLName; }
    qint32 HTTPStatusCode() const { return m_HTTPStatusCode; }

private:
    QString m_responseXMLName;
    qint32 m_HTTPStatusCode;
};

using TaskResponseMockPtr = std::shared_ptr<TaskResponseMock>;
