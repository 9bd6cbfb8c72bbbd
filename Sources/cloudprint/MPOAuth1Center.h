#pragma once

#include "MPOAuthCenter.h"
#include "MPOAuthConsumer.h"
#include "MPOAuthServiceProvider.h"
#include "MPOAuthToken.h"

// The OAuth 1.0 sign-in: a request token asked for the user's e-mail address, then the access
// token for the e-mailed verification code. Tokens are kept sealed in the keychain, the e-mail
// address and the pending code in the user defaults. Exchanges run on the run loop of the thread
// that starts them; they go only to an https service or to a loopback address.
class MPOAuth1Center : public MPOAuthCenter
{
    Q_OBJECT

public:
    static inline const QString AccessTokenAccount = QStringLiteral("accessToken");
    static inline const QString RequestTokenAccount = QStringLiteral("requestToken");
    static inline const QString VerificationCodeDefaultsKey = QStringLiteral("verificationCode");
    static inline const QString AuthorizationSwitchDefaultsKey = QStringLiteral("CloudPrintAuthorization");
    static inline const QString MigratedKey = QStringLiteral("MPOAuth1CenterMigratedKey");
    static inline const QString LinkTemplate = QStringLiteral("nqkorvana://Orvio?vc=#VerificationCode#");
    static constexpr double ExchangeTimeoutInterval = 10.0;

    // Reads the stored state. Registers the keychain items and migrates older storage first, once
    // per process.
    MPOAuth1Center();
    // The same with other endpoints than the configured ones.
    explicit MPOAuth1Center(const MPOAuthServiceProvider &provider);
    ~MPOAuth1Center() override;

    // Registers the keychain items and runs the migration, once.
    static void load();
    // Moves token archives an earlier version kept in the user default "OAuth" to the keychain, once.
    static void migrateCredentialsIfNeeded();

    // The language code sent with the request-token exchange: "en" for none or "English", "zhcn"
    // and "zhtw" for the Chinese scripts, every other value as it is.
    static QString languageCodeForLocalization(const QString &localization);
    static QString preferredLanguageCode();
    // The compact request-token body for the address.
    static QByteArray requestTokenBody(const QString &emailAddress, const QString &language);
    // An exchange may carry secrets only over TLS, or to this machine.
    static bool isSecureDestination(const QUrl &url);
    // Whether a value can stand as it is between the quotes of the "Authorization" header: no
    // quote, backslash or control character.
    static bool isHeaderValueSendable(const QString &value);
    static inline const QString UnsendableValueDescription
        = QStringLiteral("A sign-in value holds a character that cannot be sent in a header");

    unsigned OAuthVersion() const override { return 10000; }
    QString host() const override { return m_host; }
    QUrl onrampURL() const override;

    bool isAuthorized() const override;
    bool isVerificationNeeded() const override;
    bool isVerificationRequestSent() const;
    QString verificationCode() const;
    MPOAuthTokenPtr accessToken() const;
    MPOAuthTokenPtr requestToken() const;
    const MPOAuthConsumerPtr &consumer() const { return m_consumer; }

    void initiateAuthorizationWithEmail(const QString &emailAddress) override;
    void continueAuthorizationWithVerificationCode(const QString &code) override;
    // Signs out and stops any exchange in progress.
    void invalidate() override;
    void cancel() override;

    QString authorizationHeader() override;
    void signRequest(const GBHTTPRequestPtr &request) override;

private:
    enum class Exchange { RequestToken, AccessToken };
    // An exchange on the wire, with the address it was started for.
    struct PendingExchange
    {
        Exchange kind;
        QString emailAddress;
    };

    void requestSchedulerDidFinishLoadingRequest(
        GBRequestScheduler *, const GBHTTPRequestPtr &, const GBHTTPResponsePtr &, const platform::ErrorPtr &) override;

    // Builds and sets the header; the token is the access token, else the request token.
    QString buildAuthorizationHeader(const GBHTTPRequestPtr &request, bool withToken) const;
    void send(const GBHTTPRequestPtr &request, bool withToken, Exchange exchange);
    void failExchange(const platform::ErrorPtr &error);
    // Reports a failure of an exchange that was never sent, on the next turn of the run loop.
    void failLater(qint64 code, const GBHTTPRequestPtr &request = nullptr, const QString &description = {});
    void signOut();
    void setAccessToken(const MPOAuthTokenPtr &token);
    void setRequestToken(const MPOAuthTokenPtr &token);
    void setVerificationCode(const QString &code);
    void setVerificationRequestSent(bool sent);
    static QVariantMap exchangeUserInfo(const GBHTTPRequestPtr &request, const GBHTTPResponsePtr &response);

    MPOAuthServiceProvider m_provider;
    QString m_emailVerificationAddress;
    MPOAuthConsumerPtr m_consumer;
    QString m_host;
    // What goes into a header is read from any thread (other services sign their requests and
    // ask the sign-in state from their own threads).
    mutable std::mutex m_tokensMutex;
    bool m_verificationRequestSent = false;
    MPOAuthTokenPtr m_accessToken;
    MPOAuthTokenPtr m_requestToken;
    QString m_verificationCode;
    QHash<const GBHTTPRequest *, PendingExchange> m_exchanges;
};
