#pragma once

#include "MPOAuthCenter.h"

// The center of the earlier OAuth 2 sign-in. It is made once, when the shared center is made,
// only to end a sign-in stored by that kind; it never signs anyone in.
class MPOAuth2Center : public MPOAuthCenter
{
    Q_OBJECT

public:
    static inline const QString AccessTokenAccount = QStringLiteral("OAuth2AccessToken");
    static inline const QString RefreshTokenAccount = QStringLiteral("OAuth2RefreshToken");

    // Reads the stored e-mail address and tokens; registers the keychain items first, once.
    MPOAuth2Center();
    ~MPOAuth2Center() override;

    static void load();

    unsigned OAuthVersion() const override { return 20000; }
    QString accessToken() const { return m_accessToken; }
    QString refreshToken() const { return m_refreshToken; }

    // Clears both tokens in the keychain, removes the stored e-mail address unless asked to
    // keep it, and tells the listeners the sign-in ended. Nothing is sent anywhere.
    void endSignIn(bool keepEmailAddress);

    void initiateAuthorizationWithEmail(const QString &) override { }
    void continueAuthorizationWithVerificationCode(const QString &) override { }
    void invalidate() override { endSignIn(false); }
    void signRequest(const GBHTTPRequestPtr &) override { }

private:
    QString m_accessToken;
    QString m_refreshToken;
};
