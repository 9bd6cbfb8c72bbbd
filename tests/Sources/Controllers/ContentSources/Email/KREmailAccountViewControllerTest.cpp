/*
 * Runs the account screen from typing to saving: a host presents it inside a navigation, the tests
 * fill its fields, tap Sign In and follow the outcome in the manager's accounts, the alerts and
 * the screen names logged to analytics. Verification is asynchronous, so tests wait for
 * isVerifying() to become false and then settle before looking at the result. The other end is a
 * Dovecot server on loopback, a port without a listener, or a peer that never answers. Typing
 * changes only the edited copy; the manager's list changes when that copy is saved.
 */
#include "EmailAccountScreenFixture.h"

#include "KREmailAccountEditSectionElement.h"
#include "KREmailAccountPreset.h"
#include "KREmailAccountViewController.h"
#include "KRMSExchangeEmailAccount.h"

#include "../../../../platform/mail/TestMailServer.h"
#include "Sources/ui/KRActivityViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "ui/InputSynthesis.h"

#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

using testsupport::DovecotServer;

namespace {

// A settings screen of an account on its own navigation, presented by a host screen.
class EmailAccountScreenPresentedTest : public EmailAccountScreenTest
{
protected:
    // These are only the test's own references. The navigation holds the screen too, so a test
    // that needs the screen destroyed must also reset the navigation and clear the window's root.
    void releaseScreens() override
    {
        screen.reset();
        host.reset();
    }
    void present(const KREmailAccountBasePtr &account, bool closeOnFinish = true)
    {
        host = std::make_shared<KRViewController>();
        // The host goes into the window and is laid out first, so that it presents from a live
        // view hierarchy.
        window->setRootViewController(host);
        window->layoutIfNeeded();
        screen = KREmailAccountViewController::controllerWithEmailAccount(account, manager.get());
        // With this on, the screen dismisses itself after a successful save, which the tests see
        // as the host no longer presenting anything.
        screen->setShouldCloseOnFinish(closeOnFinish);
        // As the root of its own navigation the screen gets a Cancel button; a pushed one does
        // not.
        navigation = std::make_shared<KRNavigationController>(screen);
        host->presentViewController(navigation, false);
        window->layoutIfNeeded();
        settle();
    }
    // A missing button counts as disabled.
    bool signInEnabled() const { return screen->signInButton() && screen->signInButton()->isEnabled(); }
    void tapSignIn()
    {
        platform::ui::BarButtonItem *item = screen->signInButton();
        // A failed ASSERT in a helper only leaves the helper; the calling test goes on.
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->isEnabled());
        // Taps the button for real when it has a view in a window. Otherwise its action is called
        // directly with the item as sender, so the test still reaches the sign-in code.
        if (platform::ui::View *shown = item->shownView(); shown && shown->window()) {
            testsupport::tap(*window, shown->convertPointToView(shown->bounds().center(), window.get()));
        } else {
            item->action()(item);
        }
        settle();
    }
    bool overlayShown()
    {
        KRActivityViewController *activity = screen->activityController();
        // Both parts are needed: the overlay's view must be attached to a parent, and its activity
        // must be running.
        return activity->view()->superview() && activity->isProcessing();
    }
    platform::ui::TextField *field(int section, int row)
    {
        auto *element = dynamic_cast<KREmailAccountEditSectionElement *>(
            screen->emailSections().at(section)->elements().at(row).get());
        // The cast result is used unchecked, so the row must be one with a text field.
        return element->editControlCell()->valueTextField();
    }
    bool waitForVerificationToEnd()
    {
        // Gives false after 30 seconds, so callers wrap it in ASSERT_TRUE. It gives true at once
        // when no verification is running, so it does not prove by itself that one took place.
        return testsupport::waitUntil([this] { return !screen->isVerifying(); }, 30000);
    }
    // A name is logged for each start of a verification, so the count tells how many attempts were
    // made, restarts and retries included.
    int verifyingScreens() const { return int(screens().filter(QStringLiteral("/verifying")).size()); }

    std::shared_ptr<KRViewController> host;
    std::shared_ptr<KREmailAccountViewController> screen;
};

// A new account of the other-server preset with every field filled for the test mail server.
KREmailAccountBasePtr screenTestMailAccount(
    const QString &protocol, const QString &user, const QString &password, quint16 port, bool ssl = true)
{
    // Several callers pass an empty password and type it on the screen later, because an edited
    // copy that equals its account cannot be signed in.
    KREmailAccountBasePtr account = KREmailAccountPreset::otherServerPreset()->generateEmailAccount();
    account->setProtocol(protocol);
    account->setAddress(user);
    account->setPassword(password);
    account->setAccountDescription(QStringLiteral("Test mail"));
    // A numeric loopback address needs no name lookup, so the result does not depend on the
    // machine's DNS.
    account->setHostname(QStringLiteral("127.0.0.1"));
    account->setUsingSSL(ssl);
    account->setPort(port);
    return account;
}

// A loopback peer that takes connections and never answers.
class SilentMailPeer
{
public:
    SilentMailPeer()
    {
        // Port 0 lets the system choose a free port, which port() then reports.
        m_server.listen(QHostAddress::LocalHost, 0);
        // The connection belongs to m_server, a member, and so ends together with this object; the
        // captured pointer cannot be used after that.
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // Takes every waiting connection, since more than one may be pending when the slot
            // runs.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                // The sockets are children of m_server, which deletes them. Nothing is written to
                // them and they stay open, so a client keeps waiting for a greeting.
                m_sockets.append(socket);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int connections = 0;

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_sockets;
};

} // namespace

TEST_F(EmailAccountScreenPresentedTest, SignInFollowsTheValidationRules)
{
    struct Case
    {
        const char *name;
        std::function<void(KREmailAccount &)> edit;
        bool enabled;
    };
    // Each case after the first changes one field, so a disabled button points to a single rule.
    // Text made only of blanks counts as empty, and "jane" passes as a user name while "jane@"
    // fails for want of a domain.
    const QList<Case> cases {
        { "every field valid", [](KREmailAccount &) {}, true },
        { "a bare user name", [](KREmailAccount &a) { a.setAddress(QStringLiteral("jane")); }, true },
        { "description of spaces", [](KREmailAccount &a) { a.setAccountDescription(QStringLiteral("   ")); }, false },
        { "password of spaces", [](KREmailAccount &a) { a.setPassword(QStringLiteral(" \t ")); }, false },
        { "invalid host", [](KREmailAccount &a) { a.setHostname(QStringLiteral("no host")); }, false },
        { "invalid address", [](KREmailAccount &a) { a.setAddress(QStringLiteral("jane@")); }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // This account only carries the text to type and is never shown; the screen gets an empty
        // one.
        KREmailAccountBasePtr account
            = screenTestMailAccount(KREmailAccountBase::IMAPProtocol, "jane@example.org", "pw", 0);
        c.edit(*account);
        present(KREmailAccountBase::emailAccount());
        // Typed into the fields, as the user would.
        const QList<std::pair<std::pair<int, int>, QString>> typed { { { 0, 0 }, account->address() },
            { { 0, 1 }, account->accountDescription() }, { { 0, 2 }, account->password() },
            { { 1, 0 }, account->hostname() } };
        for (const auto &[where, text] : typed)
            typeInto(field(where.first, where.second), text);
        // The screen's account has no protocol yet, hence port 0: Sign In stays off until it has one.
        EXPECT_EQ(screen->editedEmailAccount()->port(), 0u);
        EXPECT_FALSE(signInEnabled());
        // The port comes last: with it in place, the field changed by the case is all that can
        // still keep Sign In off.
        typeInto(field(1, 1), QStringLiteral("993"));
        EXPECT_EQ(signInEnabled(), c.enabled);
        // Takes the presented screen down before the next case puts up a new host.
        window->setRootViewController(nullptr);
    }
    // An account the user has not changed cannot be signed in again.
    const KREmailAccountBasePtr stored = screenTestMailAccount(KREmailAccountBase::IMAPProtocol, "jane", "pw", 993);
    // The account is listed before it is shown, and the screen treats it as an edit: the title is
    // "Edit Account", where an unlisted one gets "Add Account".
    manager->addEmailAccount(stored);
    present(stored);
    EXPECT_FALSE(signInEnabled());
    EXPECT_EQ(screen->title(), QStringLiteral("Edit Account"));
}

TEST_F(EmailAccountScreenPresentedTest, DescriptionOnlyEditSavesWithoutTheServer)
{
    // Nothing listens on the account's port: a verification could only fail.
    const KREmailAccountBasePtr stored
        = screenTestMailAccount(KREmailAccountBase::IMAPProtocol, "jane", "pw", testsupport::freeMailLoopbackPort());
    manager->addEmailAccount(stored);
    present(stored);
    typeInto(field(0, 1), QStringLiteral("Renamed"));
    tapSignIn();
    // Checked right after the tap, without waiting: no client exists, so no verification was
    // started.
    EXPECT_FALSE(screen->emailClient());
    EXPECT_FALSE(screen->isVerifying());
    // Still one account: saving replaced the stored entry instead of adding a second.
    ASSERT_EQ(manager->emailAccounts().size(), 1);
    EXPECT_EQ(manager->emailAccounts().constFirst()->accountDescription(), QStringLiteral("Renamed"));
    // The stored account itself is the one with these connection settings: saved at once.
    EXPECT_TRUE(screens().isEmpty());
    EXPECT_TRUE(interface.alerts.empty());
    // Closed on finish.
    EXPECT_FALSE(host->presentedViewController());
}

TEST_F(EmailAccountScreenPresentedTest, SettingsOfAnotherAccountAreRefused)
{
    const KREmailAccountBasePtr stored = screenTestMailAccount(KREmailAccountBase::IMAPProtocol, "jane", "pw", 993);
    manager->addEmailAccount(stored);
    KREmailAccountBasePtr fresh = KREmailAccountPreset::otherServerPreset()->generateEmailAccount();
    fresh->setProtocol(KREmailAccountBase::IMAPProtocol);
    present(fresh);
    EXPECT_EQ(screen->title(), QStringLiteral("Add Account"));
    typeInto(field(0, 0), QStringLiteral("jane"));
    // Only the description differs from the stored account. A new name alone does not make it
    // another account.
    typeInto(field(0, 1), QStringLiteral("Another name"));
    typeInto(field(0, 2), QStringLiteral("pw"));
    typeInto(field(1, 0), QStringLiteral("127.0.0.1"));
    typeInto(field(1, 1), QStringLiteral("993"));
    // Set directly on the copy to match the stored account, which was made with SSL on.
    screen->editedEmailAccount()->setUsingSSL(true);
    tapSignIn();
    ASSERT_EQ(interface.alerts.size(), 1u);
    EXPECT_EQ(interface.alerts[0].title, QStringLiteral("Account already added"));
    EXPECT_EQ(interface.alerts[0].buttons, QStringList { "Dismiss" });
    EXPECT_EQ(manager->emailAccounts().size(), 1);
    // The refusal comes before any connection, so it makes no difference whether something listens
    // on port 993.
    EXPECT_FALSE(screen->emailClient());
    EXPECT_EQ(screens(), QStringList { "/settings/email/add/Other/account-exists" });
    // The screen stays open, so the user can correct the entries.
    EXPECT_TRUE(host->presentedViewController());
}

TEST_F(EmailAccountScreenPresentedTest, VerifiesAgainstTheMailServerOverTls)
{
    DovecotServer *server = testsupport::testMailServer();
    ASSERT_TRUE(server);
    struct Case
    {
        QString protocol;
        quint16 port;
    };
    for (const Case &c : { Case { KREmailAccountBase::IMAPProtocol, server->imapsPort },
             Case { KREmailAccountBase::POP3Protocol, server->pop3sPort } }) {
        SCOPED_TRACE(c.protocol.toStdString());
        // The second protocol must not meet the first one's account, because the check below
        // expects exactly one. Hence a new manager, emptied of whatever it lists.
        manager = std::make_unique<KREmailAccountsManager>();
        for (const KREmailAccountBasePtr &listed : manager->emailAccounts())
            manager->removeEmailAccount(listed);
        // The list of screen names is compared as a whole below, so names from the former protocol
        // have to go.
        analytics->clear();
        // A new account differs from its copy once the password is typed.
        present(screenTestMailAccount(c.protocol, "kit", "", c.port));
        typeInto(field(0, 2), QStringLiteral("secret-kit"));
        tapSignIn();
        EXPECT_TRUE(screen->isVerifying());
        EXPECT_TRUE(overlayShown());
        // Sign In is off while a verification runs, so a second tap cannot start another.
        EXPECT_FALSE(signInEnabled());
        ASSERT_TRUE(waitForVerificationToEnd());
        settle();
        // The streamed message is evaluated only when the check fails, and then the list has an
        // element, so front() is valid.
        EXPECT_TRUE(interface.alerts.empty()) << interface.alerts.front().title.toStdString();
        ASSERT_EQ(manager->emailAccounts().size(), 1);
        EXPECT_EQ(manager->emailAccounts().constFirst()->password(), QStringLiteral("secret-kit"));
        EXPECT_FALSE(screen->emailClient());
        EXPECT_FALSE(host->presentedViewController());
        EXPECT_EQ(
            screens(), QStringList({ "/settings/email/add/Other/verifying", "/settings/email/add/Other/success" }));
    }
}

TEST_F(EmailAccountScreenPresentedTest, WrongPasswordOffersOnlyDismiss)
{
    DovecotServer *server = testsupport::testMailServer();
    ASSERT_TRUE(server);
    present(screenTestMailAccount(KREmailAccountBase::IMAPProtocol, "kit", "", server->imapsPort));
    typeInto(field(0, 2), QStringLiteral("wrong"));
    tapSignIn();
    ASSERT_TRUE(waitForVerificationToEnd());
    settle();
    ASSERT_EQ(interface.alerts.size(), 1u);
    // Retry is offered when the host cannot be reached, as the next test shows, but not here: the
    // same password would be refused again.
    EXPECT_EQ(interface.alerts[0].buttons, QStringList { "Dismiss" });
    EXPECT_TRUE(manager->emailAccounts().isEmpty());
    EXPECT_EQ(screens().last(), QStringLiteral("/settings/email/add/Other/error-verification"));
    EXPECT_FALSE(overlayShown());
    interface.tapAlertButton(0);
    settle();
    // Dismissing starts nothing: the count is still the one from the tap on Sign In. The button is
    // enabled again so that the password can be corrected.
    EXPECT_EQ(verifyingScreens(), 1);
    EXPECT_TRUE(signInEnabled());
}

TEST_F(EmailAccountScreenPresentedTest, UnreachableHostOffersRetryOfTheSameCopy)
{
    present(screenTestMailAccount(KREmailAccountBase::IMAPProtocol, "kit", "", testsupport::freeMailLoopbackPort()));
    typeInto(field(0, 2), QStringLiteral("secret-kit"));
    // Kept to compare pointers after Retry, which has to go on with this very copy and not make a
    // new one.
    const KREmailAccountBasePtr copy = screen->editedEmailAccount();
    tapSignIn();
    // The first pass sees the failure of the original sign-in and taps Retry; the second sees the
    // retry fail. Alerts add up in the list, so its size equals the attempt.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(waitForVerificationToEnd());
        settle();
        ASSERT_EQ(interface.alerts.size(), size_t(attempt));
        EXPECT_EQ(interface.alerts.back().title, QStringLiteral("Verification error"));
        EXPECT_EQ(interface.alerts.back().buttons, QStringList({ "Cancel", "Retry" }));
        EXPECT_EQ(verifyingScreens(), attempt);
        EXPECT_EQ(screens().last(), QStringLiteral("/settings/email/add/Other/error-verification"));
        if (attempt == 1) {
            interface.tapAlertButton(1);
            settle();
            // A refused loopback connection can fail before settle() returns. The retry may
            // therefore still be running or have raised the second alert already; both show that
            // it started.
            EXPECT_TRUE(screen->isVerifying() || interface.alerts.size() == 2u);
            EXPECT_EQ(screen->editedEmailAccount(), copy);
        }
    }
    // Button 0 is Cancel: the count of attempts stays at 2 and nothing is saved.
    interface.tapAlertButton(0);
    settle();
    EXPECT_EQ(verifyingScreens(), 2);
    EXPECT_TRUE(manager->emailAccounts().isEmpty());
}

TEST_F(EmailAccountScreenPresentedTest, AnErrorAlertOutlivingTheScreenNoLongerCallsIt)
{
    present(screenTestMailAccount(KREmailAccountBase::IMAPProtocol, "kit", "", testsupport::freeMailLoopbackPort()));
    typeInto(field(0, 2), QStringLiteral("secret-kit"));
    tapSignIn();
    ASSERT_TRUE(waitForVerificationToEnd());
    settle();
    platform::ui::AlertView *alert = interface.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->delegate(), screen.get());

    // The screen goes while its alert is still up: Retry must find no screen to sign in again.
    window->setRootViewController(nullptr);
    // The window's root, the navigation and the test's members each keep the screen alive directly
    // or through another, so all three must let go before it is destroyed.
    navigation.reset();
    releaseScreens();
    settle();
    ASSERT_EQ(interface.visibleAlert(), alert);
    // The alert refers to its delegate without owning it, so the pointer has to be cleared when
    // the screen goes; otherwise the tap below would call a destroyed object.
    EXPECT_EQ(alert->delegate(), nullptr);
    EXPECT_TRUE(interface.tapAlertButton(1));
    settle();
    // Still the single attempt from the first tap: Retry was pressed but started nothing.
    EXPECT_EQ(verifyingScreens(), 1);
    EXPECT_TRUE(manager->emailAccounts().isEmpty());
}

TEST_F(EmailAccountScreenPresentedTest, BackgroundDuringVerificationRestartsIt)
{
    SilentMailPeer peer;
    present(screenTestMailAccount(KREmailAccountBase::IMAPProtocol, "kit", "", peer.port()));
    typeInto(field(0, 2), QStringLiteral("secret-kit"));
    tapSignIn();
    // Waits until the client has really connected. As the peer never answers, the verification is
    // certain to be in progress when the application is suspended.
    ASSERT_TRUE(testsupport::waitUntil([&] { return peer.connections == 1; }));
    EXPECT_TRUE(overlayShown());

    platform::Application::shared()->handleApplicationStateChange(Qt::ApplicationSuspended);
    // This flag remembers that a verification is owed. It is cleared once the application is
    // active again and the restart has begun.
    EXPECT_TRUE(screen->shouldVerify());
    // The client is interrupted; the overlay stays while the application is away.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->emailClient()->isIdle(); }));
    settle();
    // The screen still counts as verifying although its client is idle, so the interruption shows
    // neither an alert nor a gap in the overlay.
    EXPECT_TRUE(screen->isVerifying());
    EXPECT_TRUE(overlayShown());
    EXPECT_TRUE(interface.alerts.empty());

    platform::Application::shared()->handleApplicationStateChange(Qt::ApplicationActive);
    // A second connection at the peer proves that the restart reached the network and did not
    // merely change the screen's state.
    ASSERT_TRUE(testsupport::waitUntil([&] { return peer.connections == 2; }));
    EXPECT_FALSE(screen->shouldVerify());
    EXPECT_TRUE(screen->isVerifying());
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(verifyingScreens(), 2);

    // Leaving the screen saves nothing and leaves no client.
    const std::weak_ptr<KREmailClient> client = screen->emailClient();
    host->dismissViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(screen->emailClient());
    // The client may be released only after pending events have run, so its end is awaited. The
    // test holds a weak_ptr because a shared one would itself keep the client alive.
    EXPECT_TRUE(testsupport::waitUntil([&] { return client.expired(); }));
    EXPECT_FALSE(screen->isVerifying());
    EXPECT_FALSE(screen->activityController()->view()->superview());
    EXPECT_TRUE(manager->emailAccounts().isEmpty());
}

TEST_F(EmailAccountScreenPresentedTest, ExchangeDomainQualifiesTheUserName)
{
    DovecotServer *server = testsupport::testMailServer();
    ASSERT_TRUE(server);
    const KREmailAccountBasePtr account = KREmailAccountPreset::MSExchangePreset()->generateEmailAccount();
    present(account);
    typeInto(field(0, 0), QStringLiteral("user@example.org"));
    // Row 1 is the domain on the Exchange screen, so the password is typed into row 3.
    typeInto(field(0, 1), QStringLiteral("corp"));
    typeInto(field(0, 3), QStringLiteral("secret-corp"));
    typeInto(field(1, 0), QStringLiteral("127.0.0.1"));
    screen->editedEmailAccount()->setUsingSSL(true);
    typeInto(field(1, 1), QString::number(server->imapsPort));
    tapSignIn();
    ASSERT_TRUE(waitForVerificationToEnd());
    settle();
    EXPECT_TRUE(interface.alerts.empty()) << interface.alerts.front().title.toStdString();
    ASSERT_EQ(manager->emailAccounts().size(), 1);
    const auto saved = std::dynamic_pointer_cast<KRMSExchangeEmailAccount>(manager->emailAccounts().constFirst());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->exchangeDomain(), QStringLiteral("corp"));
    EXPECT_EQ(saved->accountWithForm(saved->defaultAccountForm()), QStringLiteral("corp/user"));
    EXPECT_EQ(screens().last(), QStringLiteral("/settings/email/add/exchange/success"));
}

TEST_F(EmailAccountScreenPresentedTest, CancelOnlyAsTheRootOfItsNavigation)
{
    present(KREmailAccountPreset::GMailServerPreset()->generateEmailAccount());
    auto cancel = screen->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->title(), QStringLiteral("Cancel"));
    // Called directly with the item as its own sender, the same way tapSignIn does for a button
    // without a view.
    cancel->action()(cancel.get());
    settle();
    EXPECT_FALSE(host->presentedViewController());

    auto root = std::make_shared<KRViewController>();
    show(root);
    auto pushed = KREmailAccountViewController::controllerWithEmailAccount(
        KREmailAccountPreset::GMailServerPreset()->generateEmailAccount(), manager.get());
    // Here another controller is the root, so the screen is left by going back and needs no
    // Cancel.
    navigation->pushViewController(pushed, false);
    settle();
    auto left = pushed->navigationItem()->leftBarButtonItem();
    // Having no left item and having one with another title are both accepted; only Cancel is
    // ruled out.
    EXPECT_TRUE(!left || left->title() != QStringLiteral("Cancel"));
}
