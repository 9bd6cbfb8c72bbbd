/*
 * Connects the download queue and change loading of the base storage to Google Drive. Sign-in
 * starts in configureWithIssuer and ends either in loginViewControllerFinishedWithAuthentication,
 * which keeps the authorisation and the e-mail address, or in configurationCancelled, which signs
 * out. Listings, file downloads and change queries each hold a ticket while under way; their
 * callbacks check that the storage still exists, clear the ticket and then report to the base
 * class. Errors of listings and change queries pass through processError, where a revoked access
 * drops the service and ends the other pending requests as failed.
 */
#include "MPGoogleDocsCloudStorage.h"

#include "GoogleDriveCloudEvent.h"
#include "KRGoogleDocsMetadata.h"
#include "MPGoogleDocsCloudStorageFile.h"
#include "MPGoogleDocsCloudStorageFolder.h"

#include "Sources/Controllers/ContentSources/Cloud/MPAccount.h"
#include "Sources/ui/KRAlertController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRViewController.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/ViewControllerUIAdditions.h"
#include "foundation/KRAutoremovableFile.h"
#include "foundation/KRGATracker.h"
#include "foundation/MPReachability.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

#include <QtCore/QJsonArray>

#include <limits>

namespace {

const MPCloudStorageRegistrar<MPGoogleDocsCloudStorage> googleDocsStorageRegistrar;

// Lets go of an object on a later turn of the main loop: the call that drops it may be running
// inside it.
template <class T> void googleDocsReleaseLater(std::shared_ptr<T> object)
{
    // The closure owns this share of the object and gives it up when the loop has finished with
    // the closure. A null pointer schedules nothing.
    if (object)
        platform::RunLoop::main()->perform([kept = std::move(object)] {});
}

// The search text's quotes stay quotes whatever an identifier holds.
QString googleDocsQuoted(const QString &identifier)
{
    QString escaped = identifier;
    // Backslashes must be doubled before quotes are escaped. For a'b this gives a\'b; in the other
    // order the new backslash would be doubled as well, giving a\\'b, and the quote would end the
    // search string early.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return escaped;
}

} // namespace

MPGoogleDocsCloudStorage *MPGoogleDocsCloudStorage::sharedStorage()
{
    // The instance is held by a plain pointer, so it is not destroyed with the other statics when
    // the program exits.
    static MPGoogleDocsCloudStorage *storage = new MPGoogleDocsCloudStorage;
    return storage;
}

MPGoogleDocsCloudStorage::MPGoogleDocsCloudStorage()
{
    // An authorisation left without the address it belongs to is not used.
    if (!platform::UserDefaults::standard().objectForKey(EmailAddressKey).isValid())
        GoogleDriveAuthorization::removeFromKeychain(KeychainItemName);
}

MPGoogleDocsCloudStorage::~MPGoogleDocsCloudStorage()
{
    *m_alive = false;
    // The observer's closure captures this without checking m_alive, so it has to be removed
    // before the object goes.
    stopObservingSignIn();
    // Each member is emptied before its ticket is cancelled, so code reached from cancel() finds
    // no ticket there.
    for (GoogleDriveServiceTicketPtr *ticket :
        { &m_downloadMetadataTicket, &m_userMetadataTicket, &m_changesTicket, &m_downloadFetcher }) {
        if (*ticket)
            std::exchange(*ticket, nullptr)->cancel();
    }
    // The alert and the navigation controller can outlive the storage, since other owners may hold
    // them, and their delegate is a plain pointer to it.
    if (m_errorAlertView)
        m_errorAlertView->setDelegate(nullptr);
    if (m_loginController)
        m_loginController->setDelegate(nullptr);
    m_authController.reset();
    if (m_rootItem)
        m_rootItem->invalidate();
}

QImage MPGoogleDocsCloudStorage::logo() const
{
    return platform::NamedImageCache::imageNamed(QStringLiteral("google_drive_logo"));
}

QImage MPGoogleDocsCloudStorage::smallLogo() const
{
    return platform::NamedImageCache::imageNamed(QStringLiteral("google_drive"));
}

QString MPGoogleDocsCloudStorage::setting(const QString &key) const
{
    return platform::UserDefaults::standard().stringForKey(key);
}

QString MPGoogleDocsCloudStorage::emailAddress() const
{
    return platform::UserDefaults::standard().stringForKey(EmailAddressKey);
}

std::shared_ptr<MPAccount> MPGoogleDocsCloudStorage::account()
{
    auto made = MPCloudStorage::account();
    made->setAccountIdentifier(emailAddress());
    made->setDisplayName(providerName());
    return made;
}

bool MPGoogleDocsCloudStorage::isReachable()
{
    // The scope setting is read as a URL and only its host part is used for the test.
    const std::shared_ptr<MPReachability> reachability
        = MPReachability::createWithHostName(QUrl(setting(FullScopeKey)).host());
    return reachability && reachability->isReachable();
}

GoogleDriveService &MPGoogleDocsCloudStorage::driveService()
{
    // invalidateConfiguration empties m_driveService, so this block runs again after a sign-out
    // and reads the keychain anew. References to the service must not be kept across a sign-out.
    if (!m_driveService) {
        m_driveService = std::make_shared<GoogleDriveService>();
        const auto settings = GoogleDriveSignInViewController::flowSettings(
            setting(ReadOnlyScopeKey), setting(ClientIDKey), setting(ClientSecretKey));
        GoogleDriveAuthorizationPtr authorization
            = GoogleDriveAuthorization::authorizationFromKeychain(KeychainItemName, settings);
        // Without a stored authorisation an empty one is set, so the service has an authoriser
        // either way and isConfigured gets its answer from canAuthorize().
        m_driveService->setAuthorizer(
            authorization ? authorization : std::make_shared<GoogleDriveAuthorization>(settings));
        m_driveService->setShouldFetchNextPages(true);
    }
    return *m_driveService;
}

bool MPGoogleDocsCloudStorage::isConfigured() const
{
    // The question may have to create the service and read the keychain first, which is why
    // constness is cast away here.
    auto *self = const_cast<MPGoogleDocsCloudStorage *>(this);
    const GoogleDriveAuthorizationPtr &authorizer = self->driveService().authorizer();
    return authorizer && authorizer->canAuthorize();
}

// Sign-in ------------------------------------------------------------------------------------------

KRNavigationController *MPGoogleDocsCloudStorage::loginController()
{
    if (!m_loginController) {
        // The flag keeps a second observer from being added when the screens are made again while
        // the first one is still registered.
        if (!m_observingSignIn) {
            m_observingSignIn = true;
            platform::NotificationCenter::defaultCenter().addObserver(this,
                GoogleDriveSignInViewController::StoppedLoadingNotification,
                [this](const platform::Notification &notification) {
                    // Another sign-in screen may post the same notification, for instance one
                    // already replaced, so only the current screen's is passed on.
                    if (notification.object == m_authController.get())
                        signInStoppedLoading(notification.userInfo);
                });
        }
        m_authController = std::make_shared<GoogleDriveSignInViewController>(
            setting(ReadOnlyScopeKey), setting(ClientIDKey), setting(ClientSecretKey), KeychainItemName, this);
        m_authController->setCancelHandler([this] { loginViewControllerDidCancel(); });
        m_authController->setTitle(platform::localizedString(QStringLiteral("cGoogle")));
        m_loginController = std::make_shared<KRNavigationController>(m_authController);
        m_loginController->setModalPresentationStyle(platform::ui::ViewController::ModalPresentationStyle::FormSheet);
        m_loginController->setDelegate(this);
    }
    return m_loginController.get();
}

void MPGoogleDocsCloudStorage::configureWithIssuer(MPModalOperationIssuer *issuer)
{
    if (isConfigured()) {
        MPCloudStorage::configureWithIssuer(issuer);
        return;
    }
    setConfigureIssuer(issuer);
    // Called for its effect: it makes sure that m_loginController and m_authController exist, and
    // both are used below. The issuer is set before this because a cancellation reads it.
    loginController();
    platform::ui::ViewController *from = issuer ? issuer->rootViewControllerForModalOperationInterface() : nullptr;
    if (from) {
        from->presentViewController(m_loginController, true);
        // The style is switched to the other sheet after presenting: the FormSheet set by
        // loginController() becomes PageSheet, and any other style becomes FormSheet.
        if (ViewControllerUIAdditions::shouldChangeModalPresentationStyleAfterPresentingController(
                from, m_loginController.get())) {
            using Style = platform::ui::ViewController::ModalPresentationStyle;
            m_loginController->setModalPresentationStyle(
                m_loginController->modalPresentationStyle() == Style::FormSheet ? Style::PageSheet : Style::FormSheet);
        }
    }
    // Signing in starts even if the issuer gave no controller to present from; the screen then
    // exists without being shown.
    m_authController->startSigningIn();
}

void MPGoogleDocsCloudStorage::navigationControllerWillShowViewController(
    platform::ui::NavigationController *, platform::ui::ViewController *controller, bool)
{
    // Runs for each controller the sign-in navigation is about to show, so the Cancel button is
    // present on whichever page is on top.
    if (!controller || !controller->navigationItem())
        return;
    KRBaseControllerAppearance::setupNavigationBar(controller);
    std::shared_ptr<platform::ui::BarButtonItem> cancelButton = std::make_shared<platform::ui::BarButtonItem>(
        platform::localizedString(QStringLiteral("cCancel")), platform::ui::BarButtonItem::Style::Bordered,
        [this](platform::ui::BarButtonItem *) { loginViewControllerDidCancel(); });
    // The builder may hand back a different button, so its result replaces the plain one before it
    // is installed.
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(controller))
        cancelButton = builder->setupNavigationBarButtonItem(cancelButton, MPUIBuilder::PositionLeft);
    controller->navigationItem()->setLeftBarButtonItem(cancelButton);
}

void MPGoogleDocsCloudStorage::signInStoppedLoading(const QVariantMap &userInfo)
{
    // Other kinds of stop need no reaction here. A notification without an error yields a null
    // pointer, which onAuthenticationFailure accepts.
    if (userInfo.value(GoogleDriveSignInViewController::StopKindKey).toString()
        == GoogleDriveSignInViewController::StopKindFailed)
        onAuthenticationFailure(userInfo.value(GoogleDriveSignInViewController::ErrorKey).value<platform::ErrorPtr>());
}

void MPGoogleDocsCloudStorage::loginViewControllerFinishedWithAuthentication(
    GoogleDriveSignInViewController *controller, const GoogleDriveAuthorizationPtr &authorization,
    const platform::ErrorPtr &error)
{
    // An answer from a screen that has since been replaced or forgotten must not change the
    // current authorisation.
    if (controller != m_authController.get())
        return;
    if (error) {
        // The user closed the window: nothing to tell.
        if (error->domain() == GoogleDriveSignInViewController::ErrorDomain
            && error->code() == GoogleDriveSignInViewController::WindowClosed)
            return;
        onAuthenticationFailure(error);
        return;
    }
    if (!authorization)
        return;
    driveService().setAuthorizer(authorization);
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // A null address is stored as a non-null string, because the constructor removes the keychain
    // authorisation when it finds no value under this key.
    defaults.setObject(
        authorization->userEmail().isNull() ? QString(QLatin1String("")) : authorization->userEmail(), EmailAddressKey);
    defaults.synchronize();
    stopObservingSignIn();
    std::weak_ptr<bool> alive = m_alive;
    // The closure keeps the screen alive until the dismissal ends. It also uses it to see whether
    // a new sign-in has begun in the meantime: if m_authController is another screen by then,
    // forgetSignIn is skipped and the new one stays.
    const std::shared_ptr<GoogleDriveSignInViewController> screen = m_authController;
    dismissLoginController([this, alive, screen] {
        if (alive.expired())
            return;
        onConfigurationSuccess();
        setConfigureIssuer(nullptr);
        if (m_authController == screen)
            forgetSignIn();
    });
}

void MPGoogleDocsCloudStorage::dismissLoginController(std::function<void()> then)
{
    // The continuation runs after the dismissal if the screen is presented, and otherwise at once,
    // inside this call. Callers must be ready for both.
    platform::ui::ViewController *presenting
        = m_loginController ? m_loginController->presentingViewController() : nullptr;
    if (presenting) {
        presenting->dismissViewControllerAnimated(true, std::move(then));
        return;
    }
    if (then)
        then();
}

void MPGoogleDocsCloudStorage::onAuthenticationFailure(const platform::ErrorPtr &error)
{
    // A single failure can arrive twice, through the stopped-loading notification and through the
    // delegate call. While an alert is up, further failures are ignored.
    if (m_errorAlertView)
        return;
    KRGATracker::trackScreen(QStringLiteral("/settings/cloud/add/error-google"));
    // Only the offline error brings a message about network settings; other failures, a null error
    // included, show the title alone.
    const bool offline = error && error->domain() == platform::Error::URLDomain && error->code() == -1009;
    m_errorAlertView = setupAlertWithTitle(platform::localizedString(QStringLiteral("cCouldNotLoginToGoogle")),
        offline ? platform::localizedString(QStringLiteral("cCheckNetworkSettings")) : QString(), this);
}

void MPGoogleDocsCloudStorage::alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alert, int)
{
    // Clearing the pointer below lets a later failure show its own alert; an alert other than the
    // current one is ignored.
    if (alert != m_errorAlertView.data())
        return;
    m_errorAlertView = nullptr;
    // The issuer is forgotten once it has heard of the cancellation, after the screen went.
    loginViewControllerDidCancel();
}

void MPGoogleDocsCloudStorage::loginViewControllerDidCancel()
{
    MPModalOperationIssuer *issuer = configureIssuer();
    // The cancellation is completed after the dismissal only if there is an issuer with a
    // controller and the screen is really presented. In every other case there is nothing to wait
    // for and it is completed at once.
    if (issuer && issuer->rootViewControllerForModalOperationInterface() && m_loginController
        && m_loginController->presentingViewController()) {
        std::weak_ptr<bool> alive = m_alive;
        dismissLoginController([this, alive] {
            if (!alive.expired())
                configurationCancelled();
        });
        return;
    }
    configurationCancelled();
}

void MPGoogleDocsCloudStorage::configurationCancelled()
{
    onConfigurationCancel();
    setConfigureIssuer(nullptr);
    // Observation ends before the sign-in is cancelled, so a stopped-loading notification caused
    // by the cancellation cannot raise the error alert. forgetSignIn comes after cancelSigningIn
    // because it empties m_authController.
    stopObservingSignIn();
    if (m_authController)
        m_authController->cancelSigningIn();
    forgetSignIn();
    invalidateConfiguration();
}

void MPGoogleDocsCloudStorage::stopObservingSignIn()
{
    if (!m_observingSignIn)
        return;
    m_observingSignIn = false;
    platform::NotificationCenter::defaultCenter().removeObserver(
        this, GoogleDriveSignInViewController::StoppedLoadingNotification);
}

void MPGoogleDocsCloudStorage::forgetSignIn()
{
    // The screens live on until a later turn of the main loop, so the cancel handler and the
    // navigation delegate are cut now, before the pointers are given up.
    if (m_authController)
        m_authController->setCancelHandler(nullptr);
    if (m_loginController)
        m_loginController->setDelegate(nullptr);
    googleDocsReleaseLater(std::exchange(m_authController, nullptr));
    googleDocsReleaseLater(std::exchange(m_loginController, nullptr));
}

void MPGoogleDocsCloudStorage::invalidateConfiguration()
{
    // A refresh in flight is dropped: its tokens would be written back to the keychain.
    if (m_driveService && m_driveService->authorizer()) {
        m_driveService->authorizer()->setKeychainItemName(QString());
        m_driveService->authorizer()->flow().signOut();
    }
    GoogleDriveAuthorization::removeFromKeychain(KeychainItemName);
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(EmailAddressKey);
    defaults.synchronize();
    // The next use makes a service without an authorisation.
    googleDocsReleaseLater(std::exchange(m_driveService, nullptr));
    // This comes last, with m_driveService already empty: if one of the failure reports leads to a
    // new request, driveService() makes a new service for it instead of using the one being signed
    // out.
    endRequestsUnderWay();
}

void MPGoogleDocsCloudStorage::endRequestsUnderWay()
{
    // The released service's requests report nothing: the download, the position question and
    // the change load they served end here, or the storage would wait for them until the next start.
    const auto cancelled = [](GoogleDriveServiceTicketPtr &ticket) {
        if (!ticket)
            return false;
        std::exchange(ticket, nullptr)->cancel();
        return true;
    };
    // The single | is deliberate, as both calls must run: with || a cancelled listing would leave
    // the file download's ticket in place. All tickets are cancelled before the first report, so a
    // request started by a report is not cancelled here.
    const bool download = cancelled(m_downloadMetadataTicket) | cancelled(m_downloadFetcher);
    const bool position = cancelled(m_userMetadataTicket);
    const bool changes = cancelled(m_changesTicket);
    // There is no service error to convert at this point, so a plain storage error serves as the
    // source of the revoked-access one.
    const platform::ErrorPtr revoked
        = revokedAccessErrorFromError(platform::makeError(MPCloudStorage::ErrorDomain, -1, QString()));
    if (download && isCurrentlyDownloadedItemInProgress())
        onFailDownloadItem(currentlyDownloadedItem(), revoked);
    if (position) {
        // The same two steps as in the failure branch of getNextStreamPosition: report first, then
        // take the item off the queue.
        onDidGetNextStreamPositionWithError(revoked);
        popCurrentlyDownloadedItem();
    }
    if (changes)
        onFailLoadChangesWithError(revoked);
}

platform::ErrorPtr MPGoogleDocsCloudStorage::processError(const platform::ErrorPtr &error)
{
    if (!error)
        return error;
    const QVariantMap reply = error->userInfo().value(GoogleDriveService::JSONKey).toMap();
    // Any one of three signs is enough. A 400 reply whose "error" is "invalid_grant" counts as
    // revoked, while a 500 reply without it is returned unchanged as long as the authoriser can
    // still authorise.
    const bool revoked = error->code() == 401
        || reply.value(QStringLiteral("error")).toString() == QLatin1String("invalid_grant") || !isConfigured();
    if (!revoked)
        return error;
    const platform::ErrorPtr processed = revokedAccessErrorFromError(error);
    // This fails every request that still has a ticket. Callers therefore clear their own ticket
    // before they call processError, or their request would be reported twice.
    invalidateConfiguration();
    return processed;
}

// Items --------------------------------------------------------------------------------------------

MPCloudStorageFolderPtr MPGoogleDocsCloudStorage::rootItem()
{
    // The root is made once and kept for the life of the storage; a sign-out does not replace it.
    if (!m_rootItem) {
        m_rootItem = std::make_shared<MPGoogleDocsCloudStorageFolder>(QUrl(QStringLiteral("/")), proxy(), true);
        // Known as "root" from the start, so that events and the queue find it.
        m_rootItem->updateWithMetadata(KRGoogleDocsMetadata::metadataWithDriveFile(std::nullopt, std::nullopt));
        m_rootItem->cancelUpdateNotification();
    }
    return m_rootItem;
}

MPCloudStorageItemPtr MPGoogleDocsCloudStorage::cloudStorageItemForMetadata(
    const KRCloudStorageItemMetadataPtr &metadata)
{
    if (!metadata)
        return nullptr;
    // The metadata decides the class: a record with the folder MIME type, or no record at all,
    // becomes a folder, and anything else becomes a file.
    if (metadata->isDirectory())
        return MPCloudStorageItem::itemWithMetadata<MPGoogleDocsCloudStorageFolder>(metadata, proxy());
    return MPCloudStorageItem::itemWithMetadata<MPGoogleDocsCloudStorageFile>(metadata, proxy());
}

// Requests -----------------------------------------------------------------------------------------

void MPGoogleDocsCloudStorage::downloadMetadataForItem(const MPCloudStorageItemPtr &item)
{
    auto *folder = item ? dynamic_cast<MPGoogleDocsCloudStorageFolder *>(item->container()) : nullptr;
    if (!folder)
        return;
    // The record is copied now so that the answer can be paired with it later. The root has no
    // record, so its ID comes from the constant. For a folder with the ID abc the search text is
    // 'abc' in parents and trashed = false.
    const std::optional<QJsonObject> record = folder->driveFile();
    const QString folderID = record ? folder->ID() : KRGoogleDocsMetadata::RootFolderID;
    const GoogleDriveQuery query
        = GoogleDriveQuery::queryForFilesList(FilesSearchFormat.arg(googleDocsQuoted(folderID)));
    if (m_downloadMetadataTicket)
        std::exchange(m_downloadMetadataTicket, nullptr)->cancel();
    std::weak_ptr<bool> alive = m_alive;
    std::weak_ptr<MPCloudStorageItem> weakItem = item;
    m_downloadMetadataTicket = driveService().executeQuery(
        query, [this, alive, weakItem, record](const QJsonObject &fileList, const platform::ErrorPtr &error) {
            if (alive.expired())
                return;
            // The ticket is cleared before anything is reported, because a report may start the
            // next listing, and clearing afterwards would lose that one's ticket.
            m_downloadMetadataTicket.reset();
            // The queue may have moved on or the item may be gone while the query ran. An expired
            // weak pointer locks to null and so never equals the current item.
            const MPCloudStorageItemPtr current = currentlyDownloadedItem();
            if (!current || current != weakItem.lock())
                return;
            if (error) {
                onFailDownloadItem(current, processError(error));
                return;
            }
            // The new metadata joins the folder's old record with the fresh listing, which is what
            // gives childrenMetadata() something to build from.
            current->updateWithMetadata(KRGoogleDocsMetadata::metadataWithDriveFile(record, fileList));
            onDownloadItem(current);
        });
}

void MPGoogleDocsCloudStorage::downloadFile(const MPCloudStorageFilePtr &file, const QString &path)
{
    const auto driveFile = std::dynamic_pointer_cast<MPGoogleDocsCloudStorageFile>(file);
    if (!driveFile)
        return;
    const QUrl source = driveFile->downloadURL();
    if (source.isEmpty()) {
        // Nothing to fetch: the queue goes on.
        onFailDownloadItem(file,
            platform::makeError(MPCloudStorage::ErrorDomain, -1, QStringLiteral("The file has no download address.")));
        return;
    }
    if (m_downloadFetcher)
        std::exchange(m_downloadFetcher, nullptr)->cancel();
    // The closure holds the storage and the file only weakly, so a download under way does not
    // keep a file alive that the tree has dropped; its end is then not reported.
    std::weak_ptr<bool> alive = m_alive;
    std::weak_ptr<MPGoogleDocsCloudStorageFile> weakFile = driveFile;
    m_downloadFetcher
        = driveService().fetchFile(source, path, [this, alive, weakFile, path](const platform::ErrorPtr &error) {
              if (alive.expired())
                  return;
              m_downloadFetcher.reset();
              const std::shared_ptr<MPGoogleDocsCloudStorageFile> fetched = weakFile.lock();
              if (!fetched)
                  return;
              if (error) {
                  onFailDownloadItem(fetched, error);
                  return;
              }
              // The local file is attached before the report, so that whoever hears of the
              // finished download finds it.
              fetched->setDownloadedFile(KRAutoremovableFile::fileWithPath(path));
              onDownloadItem(fetched);
          });
}

void MPGoogleDocsCloudStorage::cancelItemDownloading(const MPCloudStorageItemPtr &item)
{
    // These tickets belong to the item being downloaded, so cancelling another item leaves them
    // alone. They are cancelled before the base class is told, since it may go on to the next
    // item, whose new ticket must survive.
    if (item && item == currentlyDownloadedItem()) {
        for (GoogleDriveServiceTicketPtr *ticket :
            { &m_userMetadataTicket, &m_downloadMetadataTicket, &m_downloadFetcher }) {
            if (*ticket)
                std::exchange(*ticket, nullptr)->cancel();
        }
    }
    MPCloudStorage::cancelItemDownloading(item);
}

// Changes ------------------------------------------------------------------------------------------

QString MPGoogleDocsCloudStorage::streamPositionFromChangeList(const QJsonObject &changeList)
{
    // The ID is accepted as a string or as a number. A string that is not entirely a number, such
    // as "12x", leaves ok false and gives a null position.
    const QJsonValue largest = changeList.value(QStringLiteral("largestChangeId"));
    bool ok = false;
    qint64 value = -1;
    if (largest.isString()) {
        value = largest.toString().toLongLong(&ok);
    } else if (largest.isDouble()) {
        // A number that is no whole 64-bit integer, such as 12.5, takes the default of -1 and is
        // turned down below.
        value = largest.toInteger(-1);
        ok = true;
    }
    // The largest 64-bit value is refused because adding one to it would overflow.
    if (!ok || value < 0 || value == std::numeric_limits<qint64>::max())
        return {};
    // A list whose largest ID is 41 gives "42", so the next query starts just after the changes
    // already seen.
    return QString::number(value + 1);
}

QList<KRCloudEventPtr> MPGoogleDocsCloudStorage::eventsFromChangeList(const QJsonObject &changeList) const
{
    QList<KRCloudEventPtr> events;
    // Entries that are not objects, and changes that yield no event, are left out; the rest keep
    // the order of the list. A missing "items" gives an empty result.
    for (const QJsonValue &change : changeList.value(QStringLiteral("items")).toArray()) {
        if (KRCloudEventPtr event
            = change.isObject() ? GoogleDriveCloudEvent::initWithDriveChange(change.toObject()) : nullptr)
            events.append(event);
    }
    return events;
}

void MPGoogleDocsCloudStorage::getNextStreamPosition()
{
    // A position asked for again replaces the earlier question, which then reports nothing.
    if (m_userMetadataTicket)
        std::exchange(m_userMetadataTicket, nullptr)->cancel();
    std::weak_ptr<bool> alive = m_alive;
    m_userMetadataTicket = driveService().executeQuery(GoogleDriveQuery::queryForChangesList(FirstChangeID),
        [this, alive](const QJsonObject &changeList, const platform::ErrorPtr &error) {
            if (alive.expired())
                return;
            m_userMetadataTicket.reset();
            // A failed request and an answer without a usable ID both end as a null position and
            // share the failure branch, which tells them apart only to choose the error.
            const QString position = error ? QString() : streamPositionFromChangeList(changeList);
            if (position.isNull()) {
                const platform::ErrorPtr failure = error ? processError(error)
                                                         : platform::makeError(MPCloudStorage::ErrorDomain, -1,
                                                             QStringLiteral("The change list named no change."));
                onDidGetNextStreamPositionWithError(failure);
                popCurrentlyDownloadedItem();
                return;
            }
            // The position is stored before success is reported, so a listener already reads the
            // new value.
            setNextStreamPosition(position);
            onDidGetNextStreamPositionWithError(nullptr);
        });
}

void MPGoogleDocsCloudStorage::loadChangesForItem(const MPCloudStorageFolderPtr &)
{
    bool ok = false;
    // The stored position is text. A null or non-numeric one fails here, before any request is
    // made or an earlier one is cancelled.
    const qint64 start = nextStreamPosition().toLongLong(&ok);
    if (!ok) {
        onFailLoadChangesWithError(
            platform::makeError(MPCloudStorage::ErrorDomain, -1, QStringLiteral("No change position.")));
        return;
    }
    if (m_changesTicket)
        std::exchange(m_changesTicket, nullptr)->cancel();
    std::weak_ptr<bool> alive = m_alive;
    m_changesTicket = driveService().executeQuery(GoogleDriveQuery::queryForChangesList(start),
        [this, alive](const QJsonObject &changeList, const platform::ErrorPtr &error) {
            if (alive.expired())
                return;
            m_changesTicket.reset();
            if (error) {
                onFailLoadChangesWithError(processError(error));
                return;
            }
            // The position moves on before the events are handed over. If the answer names no
            // largest ID the old position stays, and the next load asks from the same place again.
            const QString position = streamPositionFromChangeList(changeList);
            if (!position.isNull())
                setNextStreamPosition(position);
            onDidLoadChanges(eventsFromChangeList(changeList));
        });
}

void MPGoogleDocsCloudStorage::cancelChangesLoading()
{
    // Only the two requests about changes are stopped; a listing or file download under way
    // continues.
    for (GoogleDriveServiceTicketPtr *ticket : { &m_userMetadataTicket, &m_changesTicket }) {
        if (*ticket)
            std::exchange(*ticket, nullptr)->cancel();
    }
    MPCloudStorage::cancelChangesLoading();
}
