#include "KROpenURLHandler.h"

#include "KRDocumentInteractionManager.h"

#include "Sources/Controllers/ContentSources/Cloud/Dropbox/DropboxSession.h"
#include "Sources/Controllers/ContentSources/Cloud/Dropbox/MPDropboxCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernoteCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookCloudStorage.h"
#include "Sources/jobs/KRPrintProgressController.h"
#include "Sources/settings/KRAppServicesBinding.h"
#include "Sources/shell/KRActivationManagerViewController.h"
#include "Sources/shell/KRWelcomeScreenController.h"
#include "platform/NotificationCenter.h"
#include "platform/SocialGraphClient.h"
#include "platform/UserDefaults.h"

namespace {

const bool kOpenURLHandlerRegistered = [] {
    KRAppServicesBinding::setOpenURLHandler(&KROpenURLHandler::handleURL);
    KRAppServicesBinding::setURLRefusalReason(&KROpenURLHandler::refusalReason);
    return true;
}();

struct WaitingLink
{
    QUrl url;
    QString sourceApplication;
};

QList<WaitingLink> &waitingLinkList()
{
    static QList<WaitingLink> links;
    return links;
}

// What a message may show of a link: a sign-in link carries its code in the query.
QString shownLink(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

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
    // An invalid URL keeps its scheme: no route may take what no route could read.
    if (!url.isValid() || url.isEmpty() || KRPrintProgressController::isActive())
        return false;
    if (url.isLocalFile()) {
        // Before the home screen is made (the first start's welcome) the manager keeps the document
        // until someone shows documents.
        KRDocumentInteractionManager::handleDocumentWithURL(url);
        return true;
    }
    if (routeLink(url, sourceApplication))
        return true;
    // A link no route knows is refused at once, early or not.
    if (KRWelcomeScreenController::skipWelcomeScreen() || !isRoutedLink(url))
        return false;
    // Too early rather than wrong: tried again once the welcome has ended.
    if (waitingLinkList().isEmpty())
        platform::NotificationCenter::defaultCenter().addObserver(&waitingLinkList(),
            KRWelcomeScreenController::WelcomeScreensDidEndNotification,
            [](const platform::Notification &) { routeWaitingLinks(); });
    waitingLinkList().append({ url, sourceApplication });
    return true;
}

bool KROpenURLHandler::isRoutedLink(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    MPEvernoteCloudStorage *notes = MPEvernoteCloudStorage::sharedStorage();
    return isVerificationLink(url) || sameScheme(url, dropboxURLScheme()) || (notes && sameScheme(url, notes->URLScheme()))
        || (!platform::SocialGraph::appID().isEmpty() && sameScheme(url, platform::SocialGraph::returnURLScheme()));
}

QList<QUrl> KROpenURLHandler::waitingLinks()
{
    QList<QUrl> urls;
    for (const WaitingLink &link : waitingLinkList())
        urls << link.url;
    return urls;
}

void KROpenURLHandler::routeWaitingLinks()
{
    platform::NotificationCenter::defaultCenter().removeObserver(&waitingLinkList());
    const QList<WaitingLink> links = std::exchange(waitingLinkList(), {});
    for (const WaitingLink &link : links)
        if (!routeLink(link.url, link.sourceApplication))
            qWarning().noquote() << QStringLiteral("Could not open %1: %2.").arg(shownLink(link.url), refusalReason(link.url));
}

QString KROpenURLHandler::refusalReason(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return QStringLiteral("not a valid link");
    if (KRPrintProgressController::isActive())
        return QStringLiteral("a print is in progress; open it again when the print has ended");
    if (url.isLocalFile())
        return {};
    if (isVerificationLink(url))
        return QStringLiteral("no sign-in is waiting for this verification code (start the sign-in, then open the "
                              "link of its mail)");
    if (sameScheme(url, dropboxURLScheme()))
        return {};
    MPEvernoteCloudStorage *notes = MPEvernoteCloudStorage::sharedStorage();
    if ((notes && sameScheme(url, notes->URLScheme()))
        || (!platform::SocialGraph::appID().isEmpty() && sameScheme(url, platform::SocialGraph::returnURLScheme())))
        return QStringLiteral("no sign-in to that service was started here");
    return QStringLiteral("Orvio opens documents and its own sign-in links, not %1: links").arg(url.scheme());
}

bool KROpenURLHandler::routeLink(const QUrl &url, const QString &sourceApplication)
{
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
