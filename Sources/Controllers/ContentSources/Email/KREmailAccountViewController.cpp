/*
 * Runs the screen on which an account's settings are entered or changed. The sections write into
 * m_editedEmailAccount, and their reports decide again whether Sign In is enabled. signIn refuses
 * a duplicate, saves directly, or starts a client whose answer arrives in the emailClientDid
 * methods. A save goes through onVerifyAccount, which copies the edits into m_emailAccount and
 * hands that to the accounts manager. m_verifying keeps the button off during a check, and
 * m_shouldVerify carries an interrupted check across a stay in the background.
 */
#include "KREmailAccountViewController.h"

#include "KREmailAccountDetailsTableViewSection.h"
#include "KREmailAccountServerDetailsTableViewSection.h"
#include "KREmailAccountUIBuilder.h"
#include "KRErrorEmailClientError.h"
#include "KRErrorEmailClientErrorUIAdditions.h"
#include "KRGenericEmailAccountViewController.h"
#include "KRMSExchangeAccountViewController.h"
#include "KRMSExchangeEmailAccount.h"

#include "Sources/ui/KRActivityViewController.h"
#include "Sources/ui/KRAlertController.h"
#include "Sources/ui/KRBarButtonItem.h"
#include "Sources/ui/KRGroupedTableViewUIBuilder.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/ViewControllerUIAdditions.h"
#include "foundation/GBSystemVersion.h"
#include "foundation/HostNameStringExtension.h"
#include "foundation/KRGATracker.h"
#include "foundation/MPBackgroundTaskManager.h"
#include "foundation/StringExtension.h"
#include "platform/Bundle.h"
#include "platform/RunLoop.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

#include <limits>

using namespace platform::ui;
using platform::localizedString;

namespace {

// Every new screen registers its class's builder for the device as it is now.
void registerEmailAccountScreenBuilder()
{
    std::shared_ptr<MPUIBuilder> builder;
    if (KRUIBuilder::currentDeviceIdiom() == 1)
        builder = std::make_shared<KREmailAccountUIBuilder>();
    else
        builder = KRUIBuilder::initForDeviceIdiom<KRGroupedTableViewUIBuilder>(KRUIBuilder::currentDeviceIdiom());
    MPUIManager::sharedManager().setUIBuilder(builder, &KREmailAccountViewController::staticMetaObject);
}

void setEmailBarItemEnabled(BarButtonItem *item, bool enabled)
{
    // The cast selects KRBarButtonItem's own setEnabled when the builder supplied such an item. A
    // null item fails both tests and is ignored.
    if (auto *styled = qobject_cast<KRBarButtonItem *>(item))
        styled->setEnabled(enabled);
    else if (item)
        item->setEnabled(enabled);
}

} // namespace

std::shared_ptr<KREmailAccountViewController> KREmailAccountViewController::controllerWithEmailAccount(
    const KREmailAccountBasePtr &account, KREmailAccountsManager *accountsManager)
{
    if (!account || !accountsManager)
        return nullptr;
    if (account->emailName() == KRMSExchangeEmailAccount::ExchangeName)
        return std::make_shared<KRMSExchangeAccountViewController>(account, accountsManager);
    return std::make_shared<KRGenericEmailAccountViewController>(account, accountsManager);
}

// The copy is taken here, so edits stay away from the original until onVerifyAccount writes them
// back. A null account leaves both pointers null, and emailSections() then builds nothing.
KREmailAccountViewController::KREmailAccountViewController(
    const KREmailAccountBasePtr &account, KREmailAccountsManager *accountsManager)
    : KRSectionsTableViewController(1)
    , m_emailAccount(account)
    , m_editedEmailAccount(account ? account->copy() : nullptr)
    , m_accountsManager(accountsManager)
{
    registerEmailAccountScreenBuilder();
    if (MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager())
        manager->addBackgroundTask(this);
}

KREmailAccountViewController::~KREmailAccountViewController()
{
    if (MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager())
        manager->removeBackgroundTask(this);
    // Sections are shared and may outlive the screen, so the link back is cut. The test spares a
    // section that has since been given another delegate.
    for (const auto &section : std::as_const(m_sections))
        if (section->delegate() == this)
            section->setDelegate(nullptr);
    resetEmailClient();
    if (m_errorAlert && m_errorAlert->delegate() == this)
        m_errorAlert->setDelegate(nullptr);
    // At once: a fade would outlive the overlay.
    if (m_activityController && m_activityController->isViewLoaded())
        m_activityController->view()->removeFromSuperview();
}

bool KREmailAccountViewController::isAddingAccount() const
{
    // An account counts as new until the manager lists one that is equal by isEqual, so the answer
    // changes once onVerifyAccount has added it. A missing manager or account also counts as new.
    if (!m_accountsManager || !m_emailAccount)
        return true;
    for (const KREmailAccountBasePtr &listed : m_accountsManager->emailAccounts())
        if (listed->isEqual(*m_emailAccount))
            return false;
    return true;
}

KRActivityViewController *KREmailAccountViewController::activityController()
{
    if (!m_activityController) {
        m_activityController = std::make_shared<KRActivityViewController>();
        m_activityController->view();
    }
    return m_activityController.get();
}

QList<std::shared_ptr<KRTableViewSection>> KREmailAccountViewController::sections() const
{
    // A list of derived pointers does not convert to a list of base pointers, so the entries are
    // copied one by one. Both lists share the same section objects.
    QList<std::shared_ptr<KRTableViewSection>> list;
    for (const auto &section : emailSections())
        list.append(section);
    return list;
}

QList<std::shared_ptr<KREmailAccountTableViewSection>> KREmailAccountViewController::emailSections() const
{
    // Built on first use rather than in the constructor, because a variant's makeDetailsSection
    // override cannot be reached while the base is being constructed. An empty list means "not
    // built yet": after setSections with an empty list, the next call makes the default pair
    // again.
    if (m_sections.isEmpty() && m_editedEmailAccount) {
        auto *self = const_cast<KREmailAccountViewController *>(this);
        self->setSections({ self->makeDetailsSection(),
            std::make_shared<KREmailAccountServerDetailsTableViewSection>(m_editedEmailAccount) });
    }
    return m_sections;
}

void KREmailAccountViewController::setSections(const QList<std::shared_ptr<KREmailAccountTableViewSection>> &sections)
{
    // Old sections are unlinked before the new ones are linked, so a section present in both lists
    // ends up with this screen as its delegate.
    for (const auto &section : std::as_const(m_sections))
        if (section->delegate() == this)
            section->setDelegate(nullptr);
    m_sections = sections;
    for (const auto &section : std::as_const(m_sections))
        section->setDelegate(this);
}

std::shared_ptr<KREmailAccountTableViewSection> KREmailAccountViewController::makeDetailsSection()
{
    return std::make_shared<KRGenericAccountDetailsTableViewSection>(m_editedEmailAccount);
}

BarButtonItem *KREmailAccountViewController::signInButton() const
{
    return m_signInButton.get();
}

void KREmailAccountViewController::loadView()
{
    KRSectionsTableViewController::loadView();
    // The button may outlive the screen, so its closure holds a QPointer, which turns null when
    // the screen is destroyed.
    QPointer<KREmailAccountViewController> guard(this);
    auto signIn = std::make_shared<BarButtonItem>(
        localizedString(QStringLiteral("cSignIn")), BarButtonItem::Style::Done, [guard](BarButtonItem *) {
            if (guard)
                guard->signIn();
        });
    // The builder may hand back a different item. m_signInButton is therefore set after this step,
    // so that setupRightBarButtonItem acts on the item that is shown.
    if (auto *builder = qobject_cast<KRUIBuilder *>(ViewControllerUIAdditions::UIBuilder(this).get()))
        signIn = builder->setupNavigationBarButtonItem(signIn, 1, MPUIBuilder::PositionRight);
    m_signInButton = signIn;
    navigationItem()->setRightBarButtonItem(signIn);
    setTitle(localizedString(isAddingAccount() ? QStringLiteral("cAddingAccount") : QStringLiteral("cEditEmail")));
}

void KREmailAccountViewController::viewWillAppear(bool animated)
{
    KRSectionsTableViewController::viewWillAppear(animated);
    // The base links the sections while the screen is shown; they report here for good.
    for (const auto &section : emailSections())
        section->setDelegate(this);
    setupRightBarButtonItem();
    // A left item that is already there is kept, so a second appearance does not build another
    // Cancel button.
    if (!navigationItem()->leftBarButtonItem()) {
        QPointer<KREmailAccountViewController> guard(this);
        auto cancel = std::make_shared<BarButtonItem>(
            localizedString(QStringLiteral("cCancel")), BarButtonItem::Style::Bordered, [guard](BarButtonItem *) {
                if (guard)
                    guard->close();
            });
        if (auto *builder = qobject_cast<KRUIBuilder *>(ViewControllerUIAdditions::UIBuilder(this).get()))
            cancel = builder->setupNavigationBarButtonItem(cancel, 3, MPUIBuilder::PositionLeft);
        navigationItem()->setLeftBarButtonItem(cancel);
    }
    for (const auto &section : emailSections())
        section->update();
    tableView()->reloadData();
}

void KREmailAccountViewController::viewWillDisappear(bool animated)
{
    KRSectionsTableViewController::viewWillDisappear(animated);
    // Leaving the screen gives up a running check. m_shouldVerify has to be cleared before
    // stopSignInActivity, which returns early while it is set and would leave the overlay up and
    // the view disabled.
    resetEmailClient();
    m_shouldVerify = false;
    stopSignInActivity();
}

TableViewCell *KREmailAccountViewController::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    return KRSectionsTableViewController::cellForRowAtIndexPath(tableView, indexPath);
}

std::optional<IndexPath> KREmailAccountViewController::willSelectRowAtIndexPath(TableView *, const IndexPath &)
{
    // An empty result refuses the selection; rows are edited through their own controls.
    return std::nullopt;
}

// Validation.

bool KREmailAccountViewController::isValidAddress(const QString &address)
{
    return MPExtension::isValidEmailID(address) || MPExtension::isValidEmailAddress(address);
}

bool KREmailAccountViewController::isValidHostname(const QString &hostname)
{
    return HostNameStringExtension::isValidHostName(hostname);
}

bool KREmailAccountViewController::isValidAccountSettingValue(const QString &value)
{
    // Blanks alone do not count as a value: three spaces trim to an empty string and fail. The
    // trimmed text is used for this test and is not written back to the account.
    return !value.trimmed().isEmpty();
}

bool KREmailAccountViewController::isValidAccountSettings(const KREmailAccount &account)
{
    return isValidAddress(account.address()) && isValidAccountSettingValue(account.accountDescription())
        && isValidAccountSettingValue(account.password()) && isValidHostname(account.hostname()) && account.port() != 0;
}

void KREmailAccountViewController::setupRightBarButtonItem()
{
    // The button needs both accounts, a difference from the stored settings, valid settings and no
    // running check. An existing account opened without a change leaves it off, and typing a value
    // back to what it was turns it off again.
    const bool enabled = m_emailAccount && m_editedEmailAccount
        && !m_emailAccount->isEqualToEmailAccountSettings(*m_editedEmailAccount)
        && isValidAccountSettings(*m_editedEmailAccount) && !m_verifying;
    setEmailBarItemEnabled(m_signInButton.get(), enabled);
}

// Signing in.

QString KREmailAccountViewController::analyticsName() const
{
    const QString name = m_emailAccount ? m_emailAccount->emailName() : QString();
    return name.isEmpty() ? OtherAnalyticsName : name;
}

void KREmailAccountViewController::trackAnalyticsScreen(const QString &suffix, bool onlyWhenTracking)
{
    if (onlyWhenTracking && !KRGATracker::isTrackingEnabled())
        return;
    // With no account name and the suffix "success" the path becomes
    // /settings/email/add/Other/success. The fallback name keeps the middle segment from being
    // empty.
    KRGATracker::trackScreen(QStringLiteral("/settings/email/add/%1/").arg(analyticsName()) + suffix);
}

void KREmailAccountViewController::signIn()
{
    // A non-null edited account implies a non-null m_emailAccount, since the first is copied from
    // the second in the constructor. The code below relies on this when it dereferences
    // m_emailAccount.
    if (!m_editedEmailAccount || !m_accountsManager)
        return;
    for (const auto &section : emailSections())
        section->resignFirstResponder();

    KREmailAccountBasePtr duplicate;
    // The loop runs to the end, so the last match is used if several listed accounts share these
    // connection settings.
    for (const KREmailAccountBasePtr &listed : m_accountsManager->emailAccounts())
        if (listed->isEqualToEmailAccountConnectionSettings(*m_editedEmailAccount))
            duplicate = listed;

    if (duplicate) {
        // A match is accepted in one case: it is the account being edited and its description has
        // changed. With "Work" stored and "Home" entered over the same connection settings, the
        // code falls through to onVerifyAccount and saves without contacting the server. A
        // different account, or an unchanged description, gets the alert.
        const bool sameAccount = duplicate->isEqual(*m_emailAccount);
        if (!sameAccount || duplicate->accountDescription() == m_editedEmailAccount->accountDescription()) {
            auto *alert = new KRDismissableAlertView(localizedString(QStringLiteral("cEmailAccountExists")),
                localizedString(QStringLiteral("cAccountExistsAddAnotherEmail")), nullptr,
                localizedString(QStringLiteral("cDismiss")));
            alert->show();
            trackAnalyticsScreen(QStringLiteral("account-exists"), true);
            return;
        }
        onVerifyAccount();
        setupRightBarButtonItem();
        return;
    }

    // No listed account has these connection settings, yet they are the ones the screen was opened
    // with. The account is saved as it is, without a client.
    if (m_emailAccount->isEqualToEmailAccountConnectionSettings(*m_editedEmailAccount)) {
        trackAnalyticsScreen(QStringLiteral("verifying"), false);
        onVerifyAccount();
        setupRightBarButtonItem();
        return;
    }

    // A failed attempt leaves its client in place. The next one reuses it with the edited account,
    // and its delegate link already exists, so addDelegate is needed just for a new client.
    if (m_emailClient) {
        m_emailClient->setEmailAccount(m_editedEmailAccount);
    } else {
        m_emailClient = KREmailClient::create(m_editedEmailAccount);
        m_emailClient->addDelegate(this);
    }
    trackAnalyticsScreen(QStringLiteral("verifying"), false);
    m_emailClient->verifyAccount();
    startSignInActivity();
}

void KREmailAccountViewController::onVerifyAccount()
{
    // The edits go into the original account object before the manager receives it.
    // isAddingAccount is asked afterwards, so it compares the updated account with the list: a
    // first save adds, a later one updates.
    m_emailAccount->setupWithEmailAccount(*m_editedEmailAccount);
    if (isAddingAccount())
        m_accountsManager->addEmailAccount(m_emailAccount);
    else
        m_accountsManager->updateEmailAccount(m_emailAccount);
    if (m_shouldCloseOnFinish)
        close();
}

void KREmailAccountViewController::startSignInActivity()
{
    KRActivityViewController *activity = activityController();
    activity->setMessage(localizedString(QStringLiteral("cVerifyingAccount")));
    activity->setProcessing(true);
    activity->show();
    // Set before setupRightBarButtonItem, which reads it to turn the button off. The view is then
    // disabled so that the fields cannot be edited while the check runs; stopSignInActivity
    // reverses both.
    m_verifying = true;
    setupRightBarButtonItem();
    view()->setUserInteractionEnabled(false);
}

void KREmailAccountViewController::stopSignInActivity()
{
    // A check waiting to be repeated after the background keeps its overlay and stays marked as
    // running. Callers that mean to end it for good clear m_shouldVerify first.
    if (m_shouldVerify)
        return;
    m_verifying = false;
    if (m_activityController)
        m_activityController->dismiss();
    setupRightBarButtonItem();
    // Asked first because view() would load the view of a screen that has not been shown.
    if (isViewLoaded())
        view()->setUserInteractionEnabled(true);
}

void KREmailAccountViewController::resetEmailClient()
{
    if (!m_emailClient)
        return;
    // Moving the pointer out first leaves m_emailClient null, so a nested call to this method
    // returns at once. The delegate is removed before the abort, so that the abort is not reported
    // to this screen as an answer.
    KREmailClientPtr client = std::move(m_emailClient);
    client->removeDelegate(this);
    client->abort();
    client->invalidate();
    // The client may be telling this screen right now: it goes once that call has returned.
    platform::RunLoop::main()->perform([client = std::move(client)]() mutable { client.reset(); });
}

// Client answers.

void KREmailAccountViewController::emailClientDidVerifyAccount(KREmailClient *client)
{
    // The new account reaches the accounts list, which may let go of this screen meanwhile.
    const std::shared_ptr<platform::ui::ViewController> keep = weak_from_this().lock();
    // Cleared before stopSignInActivity, which would otherwise return early and leave the overlay
    // up after a successful check.
    m_shouldVerify = false;
    stopSignInActivity();
    // The client's account is copied back while the client is still valid, before resetEmailClient
    // lets it go. What onVerifyAccount saves below is therefore the account the client verified.
    if (const KREmailAccountBasePtr verified = client->emailAccount())
        m_editedEmailAccount->setupWithEmailAccount(*verified);
    resetEmailClient();
    onVerifyAccount();
    setupRightBarButtonItem();
    trackAnalyticsScreen(QStringLiteral("success"), true);
}

void KREmailAccountViewController::emailClientDidFailWithError(KREmailClient *, const KRErrorPtr &error)
{
    // The check is over, so the repeat flag is cleared to let the activity stop. The client is
    // kept for signIn to use again.
    m_shouldVerify = false;
    stopSignInActivity();
    if (error) {
        if (KRDismissableAlertView *alert = EmailClientErrorUIAdditions::alertViewForEmailClientError(*error)) {
            alert->setDelegate(this);
            m_errorAlert = alert;
            alert->show();
        }
    }
    // A missing error shows no alert and is tracked as an ordinary verification failure.
    const bool additionalStep = error && error->code() == EmailClientError::ApplicationSpecificPasswordRequiredError;
    trackAnalyticsScreen(
        additionalStep ? QStringLiteral("error-additional-step") : QStringLiteral("error-verification"), true);
}

void KREmailAccountViewController::emailClientDidInterruptWithError(KREmailClient *, const KRErrorPtr &error)
{
    // An interruption by the background keeps the overlay, because the check is repeated on
    // return. A missing error, or one from another domain, changes nothing here.
    if (error && error->domain() == EmailClientError::EmailClientErrorDomain
        && error->code() != EmailClientError::InterruptedByBackgroundError)
        stopSignInActivity();
}

void KREmailAccountViewController::alertViewDidDismissWithButtonIndex(AlertView *alertView, int index)
{
    stopSignInActivity();
    // The first other button means another attempt. Negative indexes are rejected first: if an
    // alert without other buttons reports -1, a dismissal that also carries -1 must not start a
    // sign-in.
    if (alertView && index >= 0 && index == alertView->firstOtherButtonIndex())
        signIn();
}

// Background.

void KREmailAccountViewController::backgroundTaskDidEnterBackground()
{
    // m_verifying stays set, so Sign In remains off until the check has been repeated or given up.
    if (m_verifying)
        m_shouldVerify = true;
}

void KREmailAccountViewController::backgroundTaskWillEnterForeground()
{
    if (!m_shouldVerify)
        return;
    // The abort comes while m_shouldVerify is still set, so an interruption reported during it
    // finds stopSignInActivity returning early and the overlay stays. The flag is cleared
    // afterwards, so that the outcome of the new check can end the activity.
    if (m_emailClient && !m_emailClient->isIdle())
        m_emailClient->abort();
    m_shouldVerify = false;
    // Starts over from the edited account, including the duplicate test, rather than resuming the
    // old connection.
    signIn();
}

// Sections.

std::shared_ptr<KREmailAccountTableViewSection> KREmailAccountViewController::sectionOf(
    KRTableViewSection *section) const
{
    for (const auto &listed : emailSections())
        if (listed.get() == section)
            return listed;
    return nullptr;
}

void KREmailAccountViewController::tableViewSectionNeedsReload(KRTableViewSection *)
{
    // A change in one section can alter what another shows, as the SSL switch does with the port,
    // so the sections are refreshed together and not just the sender.
    setupRightBarButtonItem();
    for (const auto &section : emailSections())
        section->update();
}

void KREmailAccountViewController::tableViewSectionDidReloadRowsAtIndexes(KRTableViewSection *, const KRIndexSet &)
{
    setupRightBarButtonItem();
}

void KREmailAccountViewController::tableViewSectionDidInsertRowsAtIndexes(
    KRTableViewSection *section, const KRIndexSet &rows)
{
    // The section's row numbers are turned into table positions first. With no positions or no
    // loaded view there is nothing to animate, and tableView() is left alone.
    if (auto paths = indexPaths(section, rows); !paths.empty() && isViewLoaded())
        tableView()->insertRowsAtIndexPaths(paths, TableView::RowAnimation::Automatic);
}

void KREmailAccountViewController::tableViewSectionDidRemoveRowsAtIndexes(
    KRTableViewSection *section, const KRIndexSet &rows)
{
    const auto animation
        = GBSystemVersion::version() >= 70000 ? TableView::RowAnimation::Middle : TableView::RowAnimation::Automatic;
    if (auto paths = indexPaths(section, rows); !paths.empty() && isViewLoaded())
        tableView()->deleteRowsAtIndexPaths(paths, animation);
}

std::shared_ptr<KREmailAccountTableViewSection> KREmailAccountViewController::responderSectionAfterSection(
    KREmailAccountTableViewSection *section)
{
    const auto list = emailSections();
    qsizetype index = -1;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).get() == section)
            index = i;
    // Without this test an unknown section, with index -1, would start the search below at 0 and
    // hand focus to the first section.
    if (index < 0)
        return nullptr;
    // Looks forward without wrapping round. For sections A, B and C where B has no rows, A leads
    // to C, and C leads to null.
    for (qsizetype i = index + 1; i < list.size(); ++i)
        if (list.at(i)->numberOfRows() > 0 && list.at(i)->canBecomeFirstResponder())
            return list.at(i);
    return nullptr;
}

std::optional<bool> KREmailAccountViewController::emailAccountTableViewSectionShouldResignFirstResponder(
    KREmailAccountTableViewSection *section)
{
    // False tells the asking section that no later section can take the focus; true is returned
    // after the focus has been passed on.
    const auto next = responderSectionAfterSection(section);
    if (!next)
        return false;
    next->becomeFirstResponder();
    return true;
}

void KREmailAccountViewController::emailAccountTableViewSectionDidBecomeFirstResponder(
    KREmailAccountTableViewSection *section, quint64 rowIndex)
{
    const int index = indexOfSection(section);
    // The row arrives as 64 bits while IndexPath takes an int, so larger values are dropped before
    // the cast. Row 4294967296, for instance, could otherwise turn into row 0 and scroll to the
    // wrong place.
    if (index < 0 || rowIndex > quint64(std::numeric_limits<int>::max()) || !isViewLoaded())
        return;
    tableView()->scrollRectToVisible(
        tableView()->rectForRowAtIndexPath(IndexPath::forRow(int(rowIndex), index)), false);
}
