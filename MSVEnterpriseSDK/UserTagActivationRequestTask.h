/*
 * Holds a GET request task whose input is a verification link and whose result is read back
 * through status(). The link has to be set before the task starts.
 */
#pragma once

#include "OVAuthenticationDelegate.h"
#include "Task.h"

#include <QtCore/QUrl>

// Asks the service to mail the user an activation link made from the verification link.
class UserTagActivationRequestTask : public Task
{
public:
    qint32 status() const { return m_status; }
    const QUrl &verificationLink() const { return m_verificationLink; }
    void setVerificationLink(const QUrl &link) { m_verificationLink = link; }

    void onStartingTask() override;
    std::optional<QString> getUrl() override;
    std::optional<QString> getQueryString() override;
    std::optional<QString> getHttpMethod() override { return QStringLiteral("GET"); }
    std::optional<bool> handleHttpMsvStatus(const MSVResponseMessagePtr &message) override;
    void onCancelingTask() override { m_status = ErrorRequestingUserTag; }

private:
    // Starts as the error value, and onCancelingTask() puts that value back, so a cancelled
    // request reads as failed.
    qint32 m_status = ErrorRequestingUserTag;
    QUrl m_verificationLink;
};
