#pragma once

#include "OVAuthenticationDelegate.h"
#include "Task.h"

#include <QtCore/QUrl>

// Makes a new user known to the service and stores it: a status check for a user with an
// authorization header, else a user tag and, when the service asks for it, the activation mail.
// The steps run one after the other on this task's thread, each through its own executor.
class AddUserTask : public Task
{
public:
    // Not owned.
    OVAuthenticationDelegate *delegate() const { return m_delegate; }
    void setDelegate(OVAuthenticationDelegate *delegate) { m_delegate = delegate; }
    const QUrl &verificationLink() const { return m_verificationLink; }
    void setVerificationLink(const QUrl &link) { m_verificationLink = link; }

    void onStartingTask() override;
    bool onMain() override;
    void onCancelingTask() override;

private:
    void failWith(qint32 code);
    void saveUser();

    OVAuthenticationDelegate *m_delegate = nullptr;
    QUrl m_verificationLink;
};
