/*
 * Runs a Drive sign-in from the browser page to the delegate's answer. startSigningIn opens the
 * page, tokensArrived takes the flow's result and asks for the user's address, and finish reports
 * the end. m_signingIn marks the time in which a result still counts, so one that arrives after a
 * cancel is dropped. A page that fails to open is announced by notification instead of through the
 * delegate.
 */
#include "GoogleDriveSignInViewController.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"

// The delegate is a plain pointer and not owned, so it must outlive this controller.
GoogleDriveSignInViewController::GoogleDriveSignInViewController(const QString &scope, const QString &clientID,
    const QString &clientSecret, const QString &keychainItemName, GoogleDriveSignInDelegate *delegate)
    : m_keychainItemName(keychainItemName)
    , m_delegate(delegate)
    , m_authorization(std::make_shared<GoogleDriveAuthorization>(flowSettings(scope, clientID, clientSecret)))
{ }

GoogleDriveSignInViewController::~GoogleDriveSignInViewController()
{
    // The authorisation is shared and may live on with the delegate, so the handler, which holds a
    // plain this, is removed before the flow is cancelled.
    m_delegate = nullptr;
    m_authorization->flow().setAuthenticationHandler(nullptr);
    m_authorization->flow().cancelSignIn();
    if (m_aboutTicket)
        m_aboutTicket->cancel();
}

platform::OAuth2CodeFlow::Settings GoogleDriveSignInViewController::flowSettings(
    const QString &scope, const QString &clientID, const QString &clientSecret)
{
    const platform::UserDefaults &defaults = platform::UserDefaults::standard();
    platform::OAuth2CodeFlow::Settings settings;
    settings.authorizeURL = QUrl(defaults.stringForKey(AuthorizeURLKey));
    settings.tokenURL = QUrl(defaults.stringForKey(TokenURLKey));
    settings.clientId = clientID;
    settings.clientSecret = clientSecret;
    if (!scope.isEmpty())
        settings.scopes = QStringList { scope };
    return settings;
}

void GoogleDriveSignInViewController::startSigningIn()
{
    m_signingIn = true;
    showProgress();
    m_authorization->flow().setAuthenticationHandler([this](const platform::ErrorPtr &error) { tokensArrived(error); });
    platform::ErrorPtr error;
    const QUrl page = m_authorization->flow().startSignIn(&error);
    if (!page.isEmpty() && platform::ui::Application::shared().openURL(page))
        return;
    // Also needed when the flow did start but the browser did not open, as the flow would
    // otherwise go on waiting.
    m_authorization->flow().cancelSignIn();
    if (!error
        || (error->domain() == platform::OAuth2CodeFlow::ErrorDomain
            && error->code() == platform::OAuth2CodeFlow::Unreachable)) {
        // The page could not load: no connection, as a web view would report it.
        QVariantMap info;
        info.insert(platform::Error::LocalizedDescriptionKey,
            error ? error->localizedDescription() : QStringLiteral("The sign-in page cannot be opened."));
        // No page at all gives -1009, a page that could not be opened -1. Other errors of the flow
        // skip this branch and are posted unchanged.
        error = std::make_shared<platform::Error>(platform::Error::URLDomain, page.isEmpty() ? -1009 : -1, info);
    }
    dismissProgress();
    platform::NotificationCenter::defaultCenter().postNotificationName(StoppedLoadingNotification, this,
        { { StopKindKey, StopKindFailed }, { ErrorKey, QVariant::fromValue(error) } });
}

void GoogleDriveSignInViewController::cancelSigningIn()
{
    // The address query is stopped first, so it cannot complete the sign-in after the cancel.
    if (m_aboutTicket)
        std::exchange(m_aboutTicket, nullptr)->cancel();
    m_authorization->flow().cancelSignIn();
    // Tested after the flow is cancelled: with no sign-in under way, or one already finished, the
    // delegate hears nothing more.
    if (!m_signingIn)
        return;
    finish(nullptr, platform::makeError(ErrorDomain, WindowClosed, QStringLiteral("The sign-in window was closed.")));
}

void GoogleDriveSignInViewController::tokensArrived(const platform::ErrorPtr &error)
{
    if (!m_signingIn)
        return;
    if (error) {
        finish(nullptr, error);
        return;
    }
    // The address the account is known by; a sign-in without it still stands.
    m_aboutService = std::make_unique<GoogleDriveService>();
    // The service is a member because destroying it would silence the query's callback.
    m_aboutService->setAuthorizer(m_authorization);
    m_aboutTicket = m_aboutService->executeQuery(
        GoogleDriveQuery::queryForAbout(), [this](const QJsonObject &about, const platform::ErrorPtr &) {
            m_aboutTicket.reset();
            // When the query failed, the answer is empty and so is the address.
            m_authorization->setUserEmail(
                about.value(QStringLiteral("user")).toObject().value(QStringLiteral("emailAddress")).toString());
            // Named only now, so the tokens handler has written nothing yet and the first record
            // already includes the address; later refreshes save themselves.
            m_authorization->setKeychainItemName(m_keychainItemName);
            if (!m_keychainItemName.isEmpty())
                GoogleDriveAuthorization::saveToKeychain(m_keychainItemName, *m_authorization);
            finish(m_authorization, nullptr);
        });
}

void GoogleDriveSignInViewController::finish(
    const GoogleDriveAuthorizationPtr &authorization, const platform::ErrorPtr &error)
{
    // Cleared before the delegate is told, so it sees the sign-in as over and can start another
    // from its callback.
    m_signingIn = false;
    dismissProgress();
    if (m_delegate)
        m_delegate->loginViewControllerFinishedWithAuthentication(this, authorization, error);
}
