#include "KROpenURLHandler.h"

#include "KRDocumentInteractionManager.h"

#include "Sources/Controllers/ContentSources/Cloud/Dropbox/DropboxSession.h"
#include "Sources/Controllers/ContentSources/Cloud/Dropbox/MPDropboxCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernoteCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookCloudStorage.h"
#include "Sources/jobs/KRPrintProgressController.h"
#include "Sources/settings/KRAppServicesBinding.h"
#include "Sources/shell/KRActivationManagerViewController.h"
#include "platform/SocialGraphClient.h"
#include "platform/UserDefaults.h"

namespace {

const bool kOpenURLHandlerRegistered = [] {
    KRAppServicesBinding::setOpenURLHandler(&KROpenURLHandler::handleURL);
    return true;
}();

// Schemes are case-insensitive; an empty expected scheme (a key missing from the settings)
// matches nothing.
bool sameScheme(const QUrl &url, const QString &scheme)
{
    return !scheme.isEmpty() && url.scheme().compare(scheme, Qt::CaseInsensitive) == 0;
}

} // namespace

QString KROpenURLHandler::dropboxURLScheme()
{
    const QString key = platform::UserDefaults::standard().stringForKey(DropboxSession::AppKeyKey);
    return key.isEmpty() ? QString() : QStringLiteral("db-") + key;
}

bool KROpenURLHandler::isVerificationLink(const QUrl &url)
{
    // The link is made as the sign-in mails it: escaped as UTF-8, then read as a URL.
    static const QUrl link = QUrl::fromEncoded(QUrl::toPercentEncoding(VerificationLinkTemplate, ":/?="));
    // The scheme counts too: any web page may link to a URL with this host.
    return !url.host().isEmpty() && url.host() == link.host() && sameScheme(url, link.scheme());
}

bool KROpenURLHandler::handleOrvioActivationWithURL(const QUrl &url)
{
    return KRActivationManagerViewController::handleActivationWithURL(url);
}

bool KROpenURLHandler::handleURL(const QUrl &url, const QString &sourceApplication)
{
    if (KRPrintProgressController::isActive())
        return false;
    if (url.isLocalFile()) {
        // Before the home screen is made (the first start's welcome) nobody would show it: refused
        // rather than taken and lost.
        if (!KRDocumentInteractionManager::sharedInstance().hasDelegates())
            return false;
        KRDocumentInteractionManager::handleDocumentWithURL(url);
        return true;
    }
    if (isVerificationLink(url))
        return handleOrvioActivationWithURL(url);
    if (sameScheme(url, dropboxURLScheme())) {
        MPDropboxCloudStorage::sharedStorage()->handleAuthenticationCallbackURL(url);
        return true;
    }
    MPEvernoteCloudStorage *notes = MPEvernoteCloudStorage::sharedStorage();
    if (notes && sameScheme(url, notes->URLScheme()))
        return notes->handleOpenURL(url, sourceApplication);
    if (!platform::SocialGraph::appID().isEmpty() && sameScheme(url, platform::SocialGraph::returnURLScheme())) {
        KRFacebookCloudStorage *photos = KRFacebookCloudStorage::sharedStorage();
        return photos && photos->handleOpenURL(url, sourceApplication);
    }
    return false;
}
