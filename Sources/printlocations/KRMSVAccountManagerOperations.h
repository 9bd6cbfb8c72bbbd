#pragma once

#include "KRPrintLocationsSDK.h"
#include "OVUser.h"

// The enterprise SDK's user as the cloud print account manager sees it.
class KRMSVAccountManagerUser : public KRPrintLocationsSDKUser
{
public:
    explicit KRMSVAccountManagerUser(OVUserPtr user)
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

// What the account manager asks of the enterprise SDK, done by the SDK's user operations and
// heard back through the SDK's own authentication delegate. Installed at start-up by the
// print-locations registration.
class KRMSVAccountManagerOperations
{
public:
    static KRPrintLocationsSDK::Operations operations();
};
