#pragma once

#include "platform/OAuth2CodeFlow.h"

#include <memory>

// The OAuth 2 authorisation of the Drive client: the user's tokens, their e-mail address, and the
// keychain item they are kept in (written again whenever new tokens arrive). Main thread only.
class GoogleDriveAuthorization
{
public:
    explicit GoogleDriveAuthorization(platform::OAuth2CodeFlow::Settings settings);
    GoogleDriveAuthorization(const GoogleDriveAuthorization &) = delete;
    GoogleDriveAuthorization &operator=(const GoogleDriveAuthorization &) = delete;

    platform::OAuth2CodeFlow &flow() { return m_flow; }
    const platform::OAuth2CodeFlow &flow() const { return m_flow; }

    // Requests can be authorised: there is an access token, or a refresh token to get one.
    bool canAuthorize() const { return !m_flow.accessToken().isEmpty() || !m_flow.refreshToken().isEmpty(); }

    const QString &userEmail() const { return m_userEmail; }
    void setUserEmail(const QString &email) { m_userEmail = email; }

    // The keychain item new tokens are written to; none by default.
    const QString &keychainItemName() const { return m_keychainItemName; }
    void setKeychainItemName(const QString &name) { m_keychainItemName = name; }

    // The keychain item as the credentials store keeps it (registered on first use).
    static void registerKeychainItem(const QString &name);
    // The authorisation kept under the name: null when none (or no refresh token) is there.
    static std::shared_ptr<GoogleDriveAuthorization> authorizationFromKeychain(
        const QString &name, const platform::OAuth2CodeFlow::Settings &settings);
    static bool saveToKeychain(const QString &name, const GoogleDriveAuthorization &authorization);
    static bool removeFromKeychain(const QString &name);

private:
    platform::OAuth2CodeFlow m_flow;
    QString m_userEmail;
    QString m_keychainItemName;
};

using GoogleDriveAuthorizationPtr = std::shared_ptr<GoogleDriveAuthorization>;
