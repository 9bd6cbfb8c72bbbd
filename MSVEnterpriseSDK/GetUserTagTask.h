#pragma once

#include "OVAuthenticationDelegate.h"
#include "Task.h"

// Asks the service for a user tag for the task's user; the add-user task reads its status.
class GetUserTagTask : public Task
{
public:
    qint32 status() const { return m_status; }

    void onStartingTask() override;
    std::optional<QString> getUrl() override;
    std::optional<QString> getHttpMethod() override { return QStringLiteral("PUT"); }
    void onBeforeSavingData(XmlParserHelper *helper, const MSVResponseMessagePtr &message) override;
    void onCancelingTask() override { m_status = ErrorRequestingUserTag; }

private:
    qint32 m_status = ErrorRequestingUserTag;
};
