/*
 * Declares the GET task that checks activation. Saving the user afterwards is optional and off by
 * default, so a caller who wants the new flag kept must switch it on before the start.
 */
#pragma once

#include "OVAuthenticationDelegate.h"
#include "Task.h"

// Asks the service whether the user's tag or authorization is active.
class UserTagStatusCheckTask : public Task
{
public:
    qint32 status() const { return m_status; }
    bool saveUserAfterDataParsing() const { return m_saveUserAfterDataParsing; }
    void setSaveUserAfterDataParsing(bool save) { m_saveUserAfterDataParsing = save; }
    // Not owned.
    OVAuthenticationDelegate *delegate() const { return m_delegate; }
    void setDelegate(OVAuthenticationDelegate *delegate) { m_delegate = delegate; }

    void onStartingTask() override;
    std::optional<QString> getUrl() override;
    std::optional<QString> getHttpMethod() override { return QStringLiteral("GET"); }
    void onBeforeSavingData(XmlParserHelper *helper, const MSVResponseMessagePtr &message) override;
    void onAfterDataParsing(XmlParserHelper *helper, const MSVResponseMessagePtr &message) override;
    void onCancelingTask() override;

private:
    // Holds the error value until an answer is evaluated, so an unanswered check is distinct from
    // UserTagNotActivated.
    qint32 m_status = ErrorRequestingUserTag;
    bool m_saveUserAfterDataParsing = false;
    OVAuthenticationDelegate *m_delegate = nullptr;
};
