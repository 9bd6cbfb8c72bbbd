#pragma once

// The accounts holder, the accounts list and the mailboxes screen against real clients: accounts
// of the shared accounts manager (emptied before and after each test) for the test mail server.

#include "EmailAccountScreenFixture.h"
#include "KREmailAccountPreset.h"
#include "KREmailClientsManager.h"

#include "../../../../platform/mail/TestMailServer.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "ui/InputSynthesis.h"

class EmailClientsScreensTest : public EmailAccountScreenTest
{
protected:
    void SetUp() override
    {
        EmailAccountScreenTest::SetUp();
        KREmailAccountsManager::resetData();
        KREmailClientsStateSaver::registerCredentials();
        KREmailClientsStateSaver::saveEmailAccount(nullptr);
    }
    void TearDown() override
    {
        KREmailAccountsManager::resetData();
        EmailAccountScreenTest::TearDown();
    }

    void useTablet()
    {
        closeScreens();
        window.reset();
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
        platform::Device::current().setMainScreen(QSizeF(1024, 768), 2);
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
    }

    // Taps the middle of a row as a finger would.
    void tapRow(platform::ui::TableView *table, int row, int section = 0)
    {
        const QRectF rect = table->rectForRowAtIndexPath(platform::ui::IndexPath::forRow(row, section));
        testsupport::tap(*window, table->convertPointToView(rect.center(), window.get()));
        settle();
    }

    // Takes every screen away, as between the cases of a table.
    void closeScreens()
    {
        window->setRootViewController(nullptr);
        releaseScreens();
        navigation.reset();
        settle();
    }

    static KREmailAccountsManager &sharedAccounts() { return KREmailAccountsManager::sharedEmailAccountsManager(); }

    // An IMAP account over TLS for a user of the test mail server.
    static KREmailAccountBasePtr mailAccount(const QString &user, const QString &password, const QString &description)
    {
        testsupport::DovecotServer *server = testsupport::testMailServer();
        KREmailAccountBasePtr account = KREmailAccountPreset::otherServerPreset()->generateEmailAccount();
        account->setProtocol(KREmailAccountBase::IMAPProtocol);
        account->setAddress(user);
        account->setPassword(password);
        account->setAccountDescription(description);
        account->setHostname(QStringLiteral("127.0.0.1"));
        account->setUsingSSL(true);
        account->setPort(server ? server->imapsPort : 1);
        return account;
    }

    // Serves the run loop and the manual clock's due calls until the condition holds.
    bool serveUntil(const std::function<bool()> &condition, int limitMs = 30000)
    {
        return testsupport::waitUntil(
            [&] {
                advance(0);
                return condition();
            },
            limitMs);
    }

    // Every label text on screen, in view order.
    QStringList shownTexts() const
    {
        QStringList out;
        std::function<void(platform::ui::View *)> walk = [&](platform::ui::View *view) {
            if (view->isHidden())
                return;
            if (auto *label = qobject_cast<platform::ui::Label *>(view); label && !label->text().isEmpty())
                out << label->text();
            for (platform::ui::View *child : view->subviews())
                walk(child);
        };
        walk(window.get());
        return out;
    }
};
