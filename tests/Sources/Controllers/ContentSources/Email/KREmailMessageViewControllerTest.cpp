/*
 * Drives the message screen from download to print, over a client that reads from a private IMAP
 * server or one whose engine follows a script of successes, failures and blocks. A test first
 * builds the client and the message, then a screen on top of them, and waits with serveUntil() for
 * a state before it checks results. The screen under test records progress texts and previews, so
 * nothing is loaded into a web view or pushed. Teardown frees a blocked script before the screens
 * and client go, and then puts the usual provider back.
 */
#include "EmailClientsScreensFixture.h"

#include "KREmailAccountsHolderController.h"
#include "KREmailBodyPartDocumentInfo.h"
#include "KREmailClient.h"
#include "KREmailMessageBase.h"
#include "KREmailMessageViewController.h"
#include "KRErrorEmailClientError.h"
#include "ScriptedEmailClientProvider.h"

#include "Sources/Controllers/ContentSources/Message/KRMessageAttachmentsViewController.h"
#include "Sources/Controllers/ContentSources/Message/KRMessageDescriptionView.h"
#include "Sources/preview/KRSimpleContentPreviewController.h"
#include "documents/Loaders/KRDocumentLoader.h"
#include "platform/Scheduler.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>

#include <gtest/gtest.h>

using testsupport::EmailProviderScript;
using testsupport::ScriptedEmailClientProvider;

namespace {

// A body view that loads nothing and records the addresses it is asked for.
class EmailScreenStubBody : public KRWebView
{
public:
    void loadRequest(const QUrl &URL) override { requests << URL; }
    QList<QUrl> requests;
};

// The message screen over the stub body; it keeps the previews it would push and the activity texts.
class EmailScreenUnderTest : public KREmailMessageViewController
{
public:
    using KREmailMessageViewController::KREmailMessageViewController;

    // The text is passed on after it is recorded, so the screen still reacts to it as it normally
    // does.
    void updateWithProgressMessage(const QString &message) override
    {
        progress << message;
        KREmailMessageViewController::updateWithProgressMessage(message);
    }
    QStringList progress;
    QList<KRContentPreviewControllerPtr> previews;

protected:
    // The screen's own logic runs unchanged up to these two overrides, where it would otherwise
    // make its web view or show a preview.
    KRWebView *createWebView() override { return new EmailScreenStubBody(); }
    void presentContentPreviewController(const KRContentPreviewControllerPtr &preview) override { previews << preview; }
};

// Records the end of one document load. finished becomes true on failure too, so a test waits for
// it and then looks at error, which is null after a success. The loader is given a plain pointer
// to this object, which must stay alive until the load has ended.
struct EmailScreenPartEvents : KRDocumentLoaderDelegate
{
    bool finished = false;
    platform::ErrorPtr error;
    void documentLoaderDidFinishLoadingDocument(
        KRDocumentLoader *, const KRDocumentInfoPtr &, const platform::ErrorPtr &failure) override
    {
        finished = true;
        error = failure;
    }
};

// Holds the client, message and screen that the helpers share. Either serverMessage() or
// scriptedMessage() has to run first, as they fill client and message; open() then builds the
// screen from both.
class EmailMessageScreenTest : public EmailClientsScreensTest
{
protected:
    // Drops the fixture's own reference, which would otherwise keep the screen alive after the
    // others let go of it.
    void releaseScreens() override { screen.reset(); }
    void TearDown() override
    {
        // A blocked script still holds an operation of the client. It is released first so that
        // nothing in the rest of the teardown has to wait for it.
        if (script && script->isBlocked())
            script->release();
        EmailClientsScreensTest::TearDown();
        message.reset();
        client.reset();
        box.reset();
        // The installed provider is shared by the tests in this binary, so the scripted one is
        // taken out and the usual one put back for whatever runs next.
        ScriptedEmailClientProvider::install(nullptr);
        KRIPWorksEmailClientProvider::install();
    }

    // The message of the trip fixture, listed by a private server's IMAP client.
    void serverMessage()
    {
        ASSERT_TRUE(testsupport::testMailServer());
        // The server has one user with one message, which is why the waits below look for a single
        // message.
        server = testsupport::DovecotServer::start({ { QStringLiteral("trip"), QStringLiteral("secret-trip"),
            { testsupport::testMailFixture(QStringLiteral("two-attachments.eml")) }, {} } });
        ASSERT_TRUE(server);
        KREmailAccountBasePtr account = mailAccount("trip", "secret-trip", "Trip");
        // The port is known once the server runs, so the account is given it before the client is
        // created from that account.
        account->setPort(server->imapsPort);
        client = KREmailClient::create(account);
        client->fetchEmailBoxes();
        // An idle client alone would not prove that the boxes had arrived, so the wait also asks
        // for a result. The wait for messages below does the same.
        ASSERT_TRUE(serveUntil([this] { return client->isIdle() && !client->emailBoxes().isEmpty(); }));
        for (const KREmailBoxBasePtr &listed : client->emailBoxes())
            if (listed->name() == QLatin1String("INBOX"))
                box = listed;
        ASSERT_TRUE(box);
        client->fetchMessagesFromRange(KREmailMessagesRange { 0, 1 }, box);
        ASSERT_TRUE(serveUntil([this] { return client->isIdle() && box->sortedMessages().size() == 1; }));
        message = box->sortedMessages().constFirst();
        // Listing must leave the body unfetched, because the download by the screen is what the
        // tests look at.
        ASSERT_FALSE(message->didLoadBody());
    }
    // A hand-made message over a scripted engine.
    void scriptedMessage()
    {
        script = std::make_shared<EmailProviderScript>();
        // The provider is switched before the client is created, so that the client works on the
        // scripted engine. The message has headers alone and belongs to no box; box is left unset
        // here.
        ScriptedEmailClientProvider::install(script);
        client = KREmailClient::create(mailAccount("scripted", "secret", "Scripted"));
        message = std::make_shared<KREmailMessageBase>(
            KRMIMEHeaders::MIMEHeadersFromString(QStringLiteral("From: Ann <ann@example.com>\r\nSubject: Tickets\r\n")));
    }
    void open()
    {
        screen = std::make_shared<EmailScreenUnderTest>(message, client);
        show(screen);
    }
    // Writes the rows as file names, with " [x]" after a ticked one, so a single comparison covers
    // names, order and ticks.
    QStringList rowNames()
    {
        QStringList out;
        for (const KRMessageAttachmentPtr &row : screen->attachments())
            out << QStringLiteral("%1%2").arg(row->fileName(), row->isSelected() ? QStringLiteral(" [x]") : QString());
        return out;
    }
    // Names the documents of a preview in order: "part" and the file name for an attachment,
    // "body" for a document of another kind.
    QStringList documentsOf(const KRContentPreviewControllerPtr &preview)
    {
        QStringList out;
        for (const KRDocumentInfoPtr &info : preview->documentInfos())
            out << (std::dynamic_pointer_cast<KREmailBodyPartDocumentInfo>(info)
                        ? QStringLiteral("part ") + std::dynamic_pointer_cast<KREmailBodyPartDocumentInfo>(info)->bodyPart()->fileName()
                        : QStringLiteral("body"));
        return out;
    }

    // Members are destroyed in reverse order, so the server, declared first, goes last and
    // outlives a client that still talks to it.
    std::unique_ptr<testsupport::DovecotServer> server;
    std::shared_ptr<EmailProviderScript> script;
    KREmailClientPtr client;
    KREmailBoxBasePtr box;
    KREmailMessageBasePtr message;
    std::shared_ptr<EmailScreenUnderTest> screen;
};

} // namespace

TEST_F(EmailMessageScreenTest, PhonePrintsTheBodyAndTheTickedAttachmentFetchedFromTheServer)
{
    serverMessage();
    open();
    EXPECT_TRUE(screens().contains(KREmailMessageViewController::AnalyticsScreen));
    // didLoadBody() tells that the message has its body, and isDownloadingContent() that the
    // screen has dealt with it. The rows are read after both hold.
    ASSERT_TRUE(serveUntil([this] { return message->didLoadBody() && !screen->isDownloadingContent(); }));
    settle();
    ASSERT_FALSE(screen->progress.isEmpty());
    EXPECT_EQ(screen->progress.constFirst(), platform::localizedString(QStringLiteral("cDownloading")));
    EXPECT_EQ(screen->title(), QStringLiteral("Trip documents"));
    // On a phone the body row comes first and starts out ticked, and the two attachments follow
    // unticked.
    EXPECT_EQ(rowNames(), QStringList({ platform::localizedString(QStringLiteral("cEmailBody")) + " [x]",
                              QStringLiteral("tickets.txt"), QStringLiteral("itinerary.txt") }));
    ASSERT_TRUE(screen->descriptionView());
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Ann Lee")));

    // The second attachment is ticked by a tap on its row.
    const KRMessageAttachmentPtr second = screen->attachments().at(2);
    // Row 0 is the body, so the second attachment is row 2.
    tapRow(screen->attachmentsController()->attachmentsTableView(), 2);
    EXPECT_TRUE(second->isSelected());
    ASSERT_TRUE(navigation->topViewController()->navigationItem()->rightBarButtonItem());
    // The button counts the ticked rows: the body and itinerary.txt make 2.
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem()->title(),
        platform::localizedString(QStringLiteral("cPrintNumber")).arg(2));
    screen->printAll();
    ASSERT_EQ(screen->previews.size(), 1);
    const KRContentPreviewControllerPtr preview = screen->previews.constFirst();
    EXPECT_EQ(preview->source(), QStringLiteral("Email"));
    // The preview takes the ticked rows in their order, so tickets.txt, left unticked, must not
    // appear.
    EXPECT_EQ(documentsOf(preview), QStringList({ "body", "part itinerary.txt" }));

    // The part comes from the server through the "email" loader.
    const auto part = std::dynamic_pointer_cast<KREmailBodyPartDocumentInfo>(preview->documentInfos().constLast());
    ASSERT_TRUE(part);
    EmailScreenPartEvents events;
    std::shared_ptr<KRDocumentLoader> loader = KRDocumentLoader::documentLoaderForDocument(part);
    ASSERT_TRUE(loader);
    // The delegate is set before loading starts, so the end of the load cannot be missed.
    loader->setDelegate(&events);
    loader->loadDocument(part);
    ASSERT_TRUE(serveUntil([&events] { return events.finished; }));
    EXPECT_FALSE(events.error);
    // The load leaves its file on the body part itself. The text read from it shows that the
    // attachment's content arrived.
    ASSERT_TRUE(part->bodyPart()->file());
    EXPECT_TRUE(testsupport::readFile(part->bodyPart()->file()->path()).contains("Day 1: museum."));
}

TEST_F(EmailMessageScreenTest, TabletTapOnTheBodyRowPrintsTheBodyAlone)
{
    useTablet();
    // The tablet previews are not in this binary: the simple preview stands in for them.
    for (const QString &name : { KRContentPreviewController::iPadClassName, KRContentPreviewController::iPadComplexClassName })
        KRContentPreviewController::registerPreviewClass(name,
            [](const QList<KRDocumentInfoPtr> &documents, int, const GBPrintInfo::Ptr &printInfo) -> KRContentPreviewControllerPtr {
                return documents.isEmpty() ? nullptr : std::make_shared<KRSimpleContentPreviewController>(documents, printInfo);
            });
    // Registered previews are shared state. The guard removes both names even when a failed ASSERT
    // leaves the test early.
    const auto unregister = qScopeGuard([] {
        KRContentPreviewController::unregisterPreviewClass(KRContentPreviewController::iPadClassName);
        KRContentPreviewController::unregisterPreviewClass(KRContentPreviewController::iPadComplexClassName);
    });
    serverMessage();
    open();
    ASSERT_TRUE(serveUntil([this] { return message->didLoadBody() && !screen->isDownloadingContent(); }));
    settle();
    // The rows are kept from before the tap, so the final loop looks at the same row objects.
    const KRMessageAttachmentList rows = screen->attachments();
    ASSERT_EQ(rows.size(), 3);
    // Nothing is ticked at first on a tablet, unlike on a phone. A tap on the body row opens its
    // preview at once and leaves the ticks alone.
    EXPECT_FALSE(rows.constFirst()->isSelected());
    tapRow(screen->attachmentsController()->attachmentsTableView(), 0);
    ASSERT_EQ(screen->previews.size(), 1);
    EXPECT_EQ(documentsOf(screen->previews.constFirst()), QStringList({ "body" }));
    for (const KRMessageAttachmentPtr &row : rows)
        EXPECT_FALSE(row->isSelected());
}

TEST_F(EmailMessageScreenTest, ProgressTextsRoundThePercentage)
{
    // Percentages go to the nearest whole number, with halves rounded up: 0.004 is 0.4 and gives
    // 0, 0.005 is 0.5 and gives 1. So 0.995, at 99.5, already reads 100 before the download is
    // complete.
    const struct
    {
        double progress;
        int percent;
    } cases[] = { { 0.0, 0 }, { 0.004, 0 }, { 0.005, 1 }, { 0.333, 33 }, { 0.995, 100 }, { 1.0, 100 } };
    for (const auto &c : cases)
        EXPECT_EQ(KREmailMessageViewController::progressText(c.progress),
            platform::localizedString(QStringLiteral("cDownloadingPercent")).arg(c.percent))
            << c.progress;
}

TEST_F(EmailMessageScreenTest, FailedDownloadOffersRetryAndCancelGoesBackOnPhones)
{
    scriptedMessage();
    // Opening the screen starts the download, so the failure is set up beforehand.
    script->setBehaviour("fetchEmailMessageBody", EmailProviderScript::Outcome::Fail);
    // A plain controller lies under the message screen, so that going back has a place to land
    // that the test can recognise.
    auto list = std::make_shared<KRViewController>();
    show(list);
    screen = std::make_shared<EmailScreenUnderTest>(message, client);
    navigation->pushViewController(screen, false);
    settle();
    ASSERT_TRUE(serveUntil([this] { return !interface.alerts.empty(); }));
    // This refers into the list of alerts, which Retry adds to, so it is read before that button
    // is tapped.
    const auto &alert = interface.alerts.back();
    EXPECT_EQ(alert.title, platform::localizedString(QStringLiteral("cCouldntDownloadThisFileTitle")));
    EXPECT_EQ(alert.message, platform::localizedString(QStringLiteral("Please try again.")));
    // The order matters for the taps below: Cancel is button 0 and Retry is button 1.
    EXPECT_EQ(alert.buttons, QStringList({ platform::localizedString(QStringLiteral("cCancel")),
                                 platform::localizedString(QStringLiteral("cRetry")) }));
    // Retry downloads again on the next pass, and fails again.
    ASSERT_TRUE(interface.tapAlertButton(1));
    // Earlier alerts stay in the list, so a size of 2 means that the second attempt has shown its
    // own.
    ASSERT_TRUE(serveUntil([this] { return interface.alerts.size() == 2 && client->isIdle(); }));
    EXPECT_EQ(script->operations().count(QStringLiteral("fetchEmailMessageBody")), 2);
    ASSERT_TRUE(interface.tapAlertButton(0));
    settle();
    EXPECT_EQ(navigation->topViewController(), list.get());
}

TEST_F(EmailMessageScreenTest, ASecurityRefusalIsToldWithoutRetryAndDismissGoesBackOnPhones)
{
    // Neither an untrusted certificate nor a secure connection the server offered and did not
    // start can be mended by trying again.
    const QList<std::pair<qint32, QString>> cases {
        { EmailClientError::ServerCertificateNotTrustedError, QStringLiteral("cServerCertificateNotTrusted") },
        { EmailClientError::SecureConnectionNotStartedError, QStringLiteral("cSecureConnectionNotStarted") },
    };
    for (const auto &[code, title] : cases) {
        SCOPED_TRACE(title.toStdString());
        // The alerts outlive a round of the loop. Clearing them makes the count of 1 below belong
        // to this case.
        interface.alerts.clear();
        // A new script, client and message for this round, so the count of operations starts from
        // zero again.
        scriptedMessage();
        // The error code is what sets this apart from the test above, where a failure without a
        // given code leads to the alert with Retry.
        script->setBehaviour("fetchEmailMessageBody", EmailProviderScript::Outcome::Fail, code);
        auto list = std::make_shared<KRViewController>();
        show(list);
        screen = std::make_shared<EmailScreenUnderTest>(message, client);
        navigation->pushViewController(screen, false);
        settle();
        ASSERT_TRUE(serveUntil([this] { return !interface.alerts.empty() && client->isIdle(); }));
        ASSERT_EQ(interface.alerts.size(), 1u);
        const auto &alert = interface.alerts.back();
        EXPECT_EQ(alert.title, platform::localizedString(title));
        EXPECT_EQ(alert.buttons, QStringList { platform::localizedString(QStringLiteral("cDismiss")) });
        ASSERT_TRUE(interface.tapAlertButton(0));
        settle();
        EXPECT_EQ(navigation->topViewController(), list.get());
        // A single fetch in the script shows that the screen did not quietly try again by itself.
        EXPECT_EQ(script->operations().count(QStringLiteral("fetchEmailMessageBody")), 1);
        EXPECT_FALSE(message->didLoadBody());
    }
}

TEST_F(EmailMessageScreenTest, DownloadInterruptedByTheBackgroundResumesOnReturn)
{
    scriptedMessage();
    script->setBehaviour("fetchEmailMessageBody", EmailProviderScript::Outcome::Block);
    open();
    // The fetch has to be under way and held by the script before the background call, otherwise
    // there would be no running download to interrupt.
    ASSERT_TRUE(script->waitUntilBlocked());
    ASSERT_TRUE(serveUntil([this] { return !client->isIdle(); }));
    client->backgroundTaskDidEnterBackground();
    // The screen has to treat the interruption as a pause: it notes that it should resume, and
    // shows no failure alert.
    ASSERT_TRUE(serveUntil([this] { return screen->shouldResumeDownloadInForeground(); }));
    ASSERT_TRUE(serveUntil([this] { return client->isIdle(); }));
    EXPECT_TRUE(interface.alerts.empty());
    // The return to the foreground starts the second fetch, so the script is told to succeed
    // before the signal is sent.
    script->setBehaviour("fetchEmailMessageBody", EmailProviderScript::Outcome::Succeed);
    emit platform::Application::shared()->willEnterForeground();
    // No events are served after the signal, so the mark has to be cleared while the signal is
    // being handled.
    EXPECT_FALSE(screen->shouldResumeDownloadInForeground());
    ASSERT_TRUE(serveUntil([this] { return !screen->isDownloadingContent() && client->isIdle(); }));
    // One fetch was interrupted and one was made on return.
    EXPECT_EQ(script->operations().count(QStringLiteral("fetchEmailMessageBody")), 2);
}

TEST_F(EmailMessageScreenTest, ADeadOrUnverifiedClientClosesBackToTheAccountsList)
{
    // kill makes the client unusable while a screen is open on it, either by invalidating it or by
    // giving it an account with a changed password.
    struct Case
    {
        const char *name;
        std::function<void(KREmailClient &)> kill;
    };
    const QList<Case> cases {
        { "invalid", [](KREmailClient &dead) { dead.invalidate(); } },
        { "verification required",
            [](KREmailClient &dead) {
                KREmailAccountBasePtr changed = dead.emailAccount();
                changed->setPassword(QStringLiteral("changed"));
                dead.setEmailAccount(changed);
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedMessage();
        // With the body marked as loaded the screen has no download to make, so it is the state of
        // the client that closes it.
        message->setDidLoadBody(true);
        auto accounts = std::make_shared<KREmailAccountsHolderController>(
            KREmailClientsManager::create(&sharedAccounts()));
        show(accounts);
        // A controller between the accounts list and the message screen shows that closing goes
        // all the way back to the list and not just one step.
        auto middle = std::make_shared<KRViewController>();
        navigation->pushViewController(middle, false);
        screen = std::make_shared<EmailScreenUnderTest>(message, client);
        navigation->pushViewController(screen, false);
        settle();
        c.kill(*client);
        ASSERT_TRUE(serveUntil([this, &accounts] { return navigation->topViewController() == accounts.get(); }, 5000));
        // The screens go before the client they use, and both are gone before the next round sets
        // up its own.
        closeScreens();
        client.reset();
    }
}
