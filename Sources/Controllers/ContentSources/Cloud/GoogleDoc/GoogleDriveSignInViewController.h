#pragma once

#include "GoogleDriveAuthorization.h"
#include "GoogleDriveService.h"

#include "Sources/Controllers/ContentSources/Cloud/Box/MPBoxLoginViewController.h"

class GoogleDriveSignInViewController;

class GoogleDriveSignInDelegate
{
public:
    virtual ~GoogleDriveSignInDelegate() = default;
    // The sign-in's end: an authorisation, or why there is none (WindowClosed when it was
    // cancelled).
    virtual void loginViewControllerFinishedWithAuthentication(GoogleDriveSignInViewController *controller,
        const GoogleDriveAuthorizationPtr &authorization, const platform::ErrorPtr &error)
        = 0;
};

// The Drive client's sign-in screen. The sign-in page opens in the system browser, which comes
// back to a loopback address (OAuth 2 code with state and PKCE); meanwhile the screen shows the
// progress overlay. With the tokens it asks the service for the user's e-mail address, keeps the
// authorisation in its keychain item and tells the delegate. A sign-in page that cannot be opened
// posts StoppedLoadingNotification with the kind "failed" and the error. Settings (user
// defaults): "GoogleDriveAuthorizeURL", "GoogleDriveTokenURL".
class GoogleDriveSignInViewController : public MPBoxLoginViewController
{
    Q_OBJECT
public:
    static inline const QString ErrorDomain = QStringLiteral("GoogleDriveSignInErrorDomain");
    enum ErrorCode {
        // The user closed the sign-in window.
        WindowClosed = -1000,
    };
    static inline const QString AuthorizeURLKey = QStringLiteral("GoogleDriveAuthorizeURL");
    static inline const QString TokenURLKey = QStringLiteral("GoogleDriveTokenURL");
    static inline const QString StoppedLoadingNotification
        = QStringLiteral("GoogleDriveSignInStoppedLoadingNotification");
    static inline const QString StopKindKey = QStringLiteral("kind");
    static inline const QString StopKindFailed = QStringLiteral("failed");
    static inline const QString ErrorKey = QStringLiteral("error");

    GoogleDriveSignInViewController(const QString &scope, const QString &clientID, const QString &clientSecret,
        const QString &keychainItemName, GoogleDriveSignInDelegate *delegate);
    ~GoogleDriveSignInViewController() override;

    // The settings the sign-in uses, read from the user defaults.
    static platform::OAuth2CodeFlow::Settings flowSettings(
        const QString &scope, const QString &clientID, const QString &clientSecret);

    // Opens the sign-in page in the browser.
    void startSigningIn();
    // Ends a sign-in under way; the delegate hears WindowClosed.
    void cancelSigningIn();
    bool isSigningIn() const { return m_signingIn; }
    const GoogleDriveAuthorizationPtr &authorization() const { return m_authorization; }
    const QString &keychainItemName() const { return m_keychainItemName; }

private:
    void tokensArrived(const platform::ErrorPtr &error);
    void finish(const GoogleDriveAuthorizationPtr &authorization, const platform::ErrorPtr &error);

    QString m_keychainItemName;
    GoogleDriveSignInDelegate *m_delegate = nullptr;
    GoogleDriveAuthorizationPtr m_authorization;
    std::unique_ptr<GoogleDriveService> m_aboutService;
    GoogleDriveServiceTicketPtr m_aboutTicket;
    bool m_signingIn = false;
};
