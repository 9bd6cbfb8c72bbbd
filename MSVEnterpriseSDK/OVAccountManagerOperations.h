#pragma once

#include "OVUser.h"

// Declared by the cloud print account manager; only its inline parts are used here, so the SDK
// does not link the cloud print library.
#include "Sources/cloudprint/KRPrintLocationsSDK.h"

// The SDK's user as the cloud print account manager sees it.
class OVAccountManagerUser : public KRPrintLocationsSDKUser
{
public:
    explicit OVAccountManagerUser(OVUserPtr user)
        : m_user(std::move(user))
    { }
    const OVUserPtr &user() const { return m_user; }
    QString emailAddress() const override { return m_user ? m_user->emailAddress() : QString(); }
    qint32 accountType() const override { return m_user ? m_user->accountType() : 0; }
    bool isActivated() const override { return m_user && m_user->isActivated(); }
    bool isEqual(const KRPrintLocationsSDKUser *other) const override;

private:
    OVUserPtr m_user;
};

// What the account manager asks of the SDK, done by the SDK's user operations; the application
// installs it at start-up.
class OVAccountManagerOperations
{
public:
    static KRPrintLocationsSDK::Operations operations();
};
