/*
 * Shows the mail screens with made-up accounts and messages, so they can be previewed without a
 * server. Registration ties three lists of screen names to three show functions. Each function
 * turns away names that are not in its list, prepares accounts and an in-memory engine where it
 * needs one, puts a root controller into the window and runs the event loop until the content has
 * arrived. The engine is chosen through a shared provider factory, so a function must set its own
 * before it creates clients.
 */
#include "EmailPreviews.h"
#include "Sources/Controllers/ContentSources/Email/KRAddEmailAccountViewController.h"
#include "Sources/Controllers/ContentSources/Email/KREmailAccountPreset.h"
#include "Sources/Controllers/ContentSources/Email/KREmailAccountViewController.h"
#include "Sources/Controllers/ContentSources/Email/KREmailAccountsHolderController.h"
#include "Sources/Controllers/ContentSources/Email/KREmailBoxesViewController.h"
#include "Sources/Controllers/ContentSources/Email/KREmailClientProviderBase.h"
#include "Sources/Controllers/ContentSources/Email/KREmailMessageViewController.h"
#include "Sources/Controllers/ContentSources/Email/KREmailMessagesViewController.h"
#include "Sources/Controllers/ContentSources/Email/KRIPWorksEmailMessage.h"
#include "Sources/Controllers/ContentSources/Email/KRIPWorksEmailMessageBodyPart.h"
#include "Sources/preview/KRWebView.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRCompactSplitViewController.h"
#include "Sources/ui/KRGroupedTableViewUIBuilder.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRSearchBar.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/ScreenPreviewRegistry.h"
#include "Sources/ui/ScreenPreviewSupport.h"
#include "foundation/KRFile.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/StandardPaths.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

namespace demo {

using namespace platform::ui;

QStringList emailScreenNames()
{
    return { QStringLiteral("email-add-account"), QStringLiteral("email-account-settings"),
        QStringLiteral("email-account-settings-unfolded") };
}

// The add-account list as its first screen, and the settings of a new account: folded for a
// service preset, unfolded for the other-server one (it has no host name yet).
bool showEmailScreen(platform::ui::Window &window, const QString &name)
{
    // A name from another list is turned away before the window or any shared setting is touched.
    if (!emailScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // A list of its own: the demonstration touches no stored account.
    static KREmailAccountsManager manager;
    std::shared_ptr<platform::ui::ViewController> content;
    // The last branch takes every remaining name in the list, so a new name in emailScreenNames
    // needs a branch of its own or it shows account settings.
    if (name == QLatin1String("email-add-account")) {
        content = KRAddEmailAccountViewController::create(&manager);
    } else {
        const bool unfolded = name == QLatin1String("email-account-settings-unfolded");
        const KREmailAccountPresetPtr preset
            = unfolded ? KREmailAccountPreset::otherServerPreset() : KREmailAccountPreset::GMailServerPreset();
        const KREmailAccountBasePtr account = preset->generateEmailAccount();
        // Just a login name without a domain, filled in before the controller is made from the
        // account.
        account->setAddress(QStringLiteral("jane.doe"));
        content = KREmailAccountViewController::controllerWithEmailAccount(account, &manager);
    }
    showRoot(window, std::make_shared<KRNavigationController>(content));
    window.layoutIfNeeded();
    return true;
}

namespace {

// A mail engine in memory: its account lists Archive, INBOX with Work below it, and Sent.
class DemoEmailClientProvider : public KREmailClientProviderBase
{
public:
    using KREmailClientProviderBase::KREmailClientProviderBase;

    void verifyAccount() override
    {
        // Both notifications are sent from within the call, in the order a real check would have:
        // about to verify, then verified.
        notifyDelegateWillVerify();
        notifyDelegateDidVerify();
    }
    void interrupt() override { }
    void fetchEmailBoxes() override
    {
        notifyDelegateWillFetchEmailBoxes();
        QList<KREmailBoxBasePtr> listed;
        const QList<std::pair<QString, quint64>> boxes { { QStringLiteral("Archive"), 214 },
            { QStringLiteral("INBOX"), 12 }, { QStringLiteral("INBOX.Work"), 5 }, { QStringLiteral("Sent"), 87 } };
        for (const auto &[name, count] : boxes) {
            // The "." is the hierarchy delimiter, which is what lets "INBOX.Work" be read as Work
            // below INBOX. The boxes are created flat and arrangeEmailBoxes builds the tree at the
            // end.
            KREmailBoxBasePtr box = KREmailBoxBase::create(name, QStringLiteral("."));
            box->setCanBeSelected(true);
            box->setNumberOfMessages(count);
            listed << box;
        }
        notifyDelegateDidFetchEmailBoxes(KREmailBoxBase::arrangeEmailBoxes(listed));
    }
    // The requests from here on are left empty and send no notification, so a screen that waits
    // for messages needs DemoMailListProvider instead.
    void fetchNumberOfMessagesInEmailBox(const KREmailBoxBasePtr &) override { }
    void fetchMessagesFromRange(const KREmailMessagesRange &, const KREmailBoxBasePtr &) override { }
    void searchForMessagesWithCriteria(quint32, const QString &, const KREmailBoxBasePtr &) override { }
    void fetchEmailMessageBody(const KREmailMessageBasePtr &) override { }
    void fetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &) override { }
    void fetchEmailMessage(const KREmailMessageBasePtr &, const KREmailMessageBodyPartBasePtr &) override { }
    void markEmailMessageAsSeen(const KREmailMessageBasePtr &) override { }
};

// Fills in a complete IMAP account over SSL. The host and password only complete the settings,
// since neither of the two in-memory engines opens a connection.
KREmailAccountBasePtr demoEmailAccount(const QString &description, const QString &address)
{
    KREmailAccountBasePtr account = KREmailAccountBase::emailAccount();
    account->setAccountDescription(description);
    account->setAddress(address);
    account->setPassword(QStringLiteral("demo"));
    account->setHostname(QStringLiteral("mail.example.org"));
    account->setProtocol(KREmailAccountBase::IMAPProtocol);
    account->setUsingSSL(true);
    account->setPort(993);
    return account;
}

// Serves the loop until every client has its mailboxes (the engine answers at once).
void waitForDemoMailboxes(KREmailClientsManager &clients)
{
    processEventsUntil(
        [&clients] {
            // Both conditions matter: a client can be idle with no mailboxes yet, and it can have
            // mailboxes while still at work. One client that is not ready keeps the loop running.
            for (const KREmailClientPtr &client : clients.emailClients())
                if (!client->isIdle() || client->emailBoxes().isEmpty())
                    return false;
            return true;
        },
        5000);
}

} // namespace

QStringList emailAccountsScreenNames()
{
    return { QStringLiteral("email-accounts"), QStringLiteral("email-mailboxes") };
}

bool showEmailAccountsScreen(platform::ui::Window &window, const QString &name)
{
    if (!emailAccountsScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // The factory is shared by the whole program, and showEmailMessagesScreen puts a different one
    // in its place. It is therefore set on each call, ahead of the clients manager and the fetches
    // below.
    KREmailClientProvider::setProviderFactory(
        [](const KREmailAccountBasePtr &account) { return std::make_shared<DemoEmailClientProvider>(account); });
    // A list of its own: the demonstration touches no stored account.
    static KREmailAccountsManager demoAccounts;
    // The list is static and outlives the call, so without this check a second preview would add
    // Home and Office again.
    if (demoAccounts.emailAccounts().isEmpty()) {
        demoAccounts.addEmailAccount(demoEmailAccount(QStringLiteral("Home"), QStringLiteral("jane.doe@example.org")));
        demoAccounts.addEmailAccount(demoEmailAccount(QStringLiteral("Office"), QStringLiteral("jane@corp.example")));
    }
    // Holds a pointer to demoAccounts. As the later of the two statics it is destroyed first, so
    // the pointer does not outlast the list.
    static std::shared_ptr<KREmailClientsManager> clients = KREmailClientsManager::create(&demoAccounts);
    // Mailboxes are fetched on every call, also when the clients are left from an earlier one; the
    // wait below then covers all of them.
    for (const KREmailClientPtr &client : clients->emailClients())
        client->fetchEmailBoxes();
    waitForDemoMailboxes(*clients);

    const bool tablet = MPUIBuilder::isTablet();
    auto holder = std::make_shared<KREmailAccountsHolderController>(clients);
    // The builder is registered for the holder controller's class alone, with idiom 1 for a tablet
    // and 0 for a phone.
    MPUIManager::sharedManager().setUIBuilder(
        KRUIBuilder::initForDeviceIdiom<KRGroupedTableViewUIBuilder>(tablet ? 1 : 0),
        &KREmailAccountsHolderController::staticMetaObject);
    std::shared_ptr<platform::ui::ViewController> root;
    // Kept beside root with its full type because the tablet branch below pushes onto it. On a
    // phone it stays null, and root is the navigation controller that the static cast further down
    // relies on.
    std::shared_ptr<KRColumnViewController> columns;
    if (tablet) {
        columns = std::make_shared<KRColumnViewController>(std::make_shared<KRColumnHolderViewController>(holder));
        root = columns;
    } else {
        root = std::make_shared<KRNavigationController>(holder);
    }
    showRoot(window, root);
    window.layoutIfNeeded();
    // The mailbox screen is pushed on top of the account list instead of replacing it, so the
    // account list must already be in the window and laid out.
    if (name == QLatin1String("email-mailboxes")) {
        const KREmailClientPtr first = clients->emailClients().constFirst();
        auto boxes = std::make_shared<KREmailBoxesViewController>(first);
        if (tablet) {
            columns->pushViewController(boxes, false);
        } else {
            // A phone has no second column, so the mailbox list becomes the master side of a
            // compact split. It is loaded and pushed, and the window is laid out, before the list
            // is slid out without animation.
            auto split = std::make_shared<KRCompactSplitViewController>(boxes);
            split->reloadData();
            std::static_pointer_cast<KRNavigationController>(root)->pushViewController(split, false);
            window.layoutIfNeeded();
            // The list slid out over its chosen mailbox.
            split->setMasterViewControllerHidden(false, false);
        }
        window.layoutIfNeeded();
        // The automatic choice of the tablet comes on the next turn of the loop.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // Comes after the turns of the loop, so the rows are built again with the mailbox chosen
        // in the meantime.
        boxes->tableView()->reloadData();
    }
    window.layoutIfNeeded();
    return true;
}

namespace {

// One made-up mail, from which demoMailText writes a full message. The strings must not be null,
// because they are turned into byte arrays and the first character of name is read directly.
struct DemoMailEntry
{
    // An empty name makes the sender a bare address without angle brackets.
    const char *name;
    const char *address;
    const char *subject;
    const char *text;
    // The number of small text parts added after the body, named notes-1.txt, notes-2.txt and so
    // on.
    int attachments;
    // Age in the first round of the list; demoMailMessage adds nine days for each further round.
    int hoursAgo;
    bool seen;
};

// The ages rise from entry to entry, which keeps the list in order from newest to oldest.
// demoMailMessage also counts rounds with a literal 8, the number of entries here, so adding or
// removing one means changing that as well.
const DemoMailEntry kDemoMailEntries[] = {
    { "Martha Greenfield", "martha@garden.example", "Saturday planting and the season schedule",
        "Hello everyone, the garden club meets on Saturday at ten. Attached are the season schedule and a photo.", 2, 1,
        false },
    { "Ann Lee", "ann@example.com", "Quarterly report", "Here is the report for the last quarter, with the figures.", 1,
        3, false },
    { "", "billing@power.example", "Your December bill",
        "Your bill for December is ready. The amount is due on the 28th.", 1, 5, true },
    { "Paul Novak", "paul@example.org", "Lunch on Thursday?",
        "Are you free for lunch on Thursday? The new place by the river.", 0, 30, true },
    { "City Library", "news@library.example", "Books you reserved are ready",
        "Two of the books you reserved are ready for pickup at the front desk until Friday.", 0, 52, true },
    { "Jürgen Müller", "juergen@example.org", "Photos from the trip",
        "The photos from our trip to the lake, as promised.", 3, 80, true },
    { "Sofia Rossi", "sofia@example.net", "Recipe", "The lemon cake recipe you asked for, with my notes on the oven.",
        0, 120, true },
    { "Travel Desk", "travel@corp.example", "Itinerary for your trip to Lyon",
        "Your flights and hotel for the conference.", 2, 200, true },
};

// The demonstration's messages as mail texts: a plain body and the attachments asked for.
QByteArray demoMailText(const DemoMailEntry &entry, const QDateTime &date)
{
    QByteArray text = "From: ";
    // Names go into the header as raw UTF-8, "Jürgen Müller" included, and demoMailMessage reads
    // the headers back as UTF-8.
    text += entry.name[0] ? QByteArray(entry.name) + " <" + entry.address + ">" : QByteArray(entry.address);
    // The C locale keeps day and month names English whatever the system language is, and the date
    // is moved to UTC because "+0000" is fixed text in the format. The empty line after the
    // boundary parameter ends the headers, which demoMailMessage depends on.
    text += "\r\nTo: jane.doe@example.org\r\nSubject: " + QByteArray(entry.subject) + "\r\nDate: "
        + QLocale::c().toString(date.toUTC(), QStringLiteral("ddd, d MMM yyyy HH:mm:ss +0000")).toLatin1()
        + "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"demo\"\r\n\r\n--demo\r\n"
          "Content-Type: text/plain; charset=utf-8\r\n\r\n"
        + QByteArray(entry.text) + "\r\n\r\nSee you soon.\r\n";
    // Each part opens with the boundary line "--demo", which must match the boundary parameter
    // above. With no attachments the loop does not run and the body is the only part.
    for (int i = 1; i <= entry.attachments; ++i)
        text += "--demo\r\nContent-Type: text/plain; name=\"notes-" + QByteArray::number(i)
            + ".txt\"\r\nContent-Disposition: attachment; filename=\"notes-" + QByteArray::number(i)
            + ".txt\"\r\n\r\nNotes.\r\n";
    // The two extra hyphens mark the end of the multipart text.
    return text + "--demo--\r\n";
}

// Writes the mail to a file of its own, builds the message from the header text and lets the body
// part parse the file. The index must not be negative, and the same index and folder use the same
// file path again.
KREmailMessageBasePtr demoMailMessage(int index, const QString &folder)
{
    const DemoMailEntry &entry = kDemoMailEntries[index % std::size(kDemoMailEntries)];
    // Index 10 is entry 2 in its second round: 5 + 24 * 1 * 9 = 221 hours ago. Nine days are 216
    // hours, more than the oldest entry's 200, so index 8 at 217 hours still follows index 7. The
    // LL suffix makes the product 64 bits wide.
    const QDateTime date = QDateTime::currentDateTime().addSecs(-3600LL * (entry.hoursAgo + 24 * (index / 8) * 9));
    const QByteArray text = demoMailText(entry, date);
    const QString path = folder + QStringLiteral("/message-%1.eml").arg(index);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    file.close();
    // The cut keeps the line break of the last header line and leaves out the empty line and
    // everything behind it.
    const QByteArray headers = text.left(text.indexOf("\r\n\r\n") + 2);
    auto message = std::make_shared<KRIPWorksEmailMessage>(QString::fromUtf8(headers));
    auto body = std::make_shared<KRIPWorksEmailMessageBodyPart>(QString(), true);
    // The file is attached before parse, which needs it as the source of the parts.
    body->setEncodedFile(KRFile::fileWithPath(path));
    body->parse();
    message->setBody(body);
    // Marks the body as present, so that DemoMailListProvider can answer a body request without
    // any work.
    message->setDidLoadBody(true);
    // Later rounds count as read, so only the first two messages of the whole list are unread.
    message->setSeen(entry.seen || index >= 8);
    return message;
}

// A mail engine in memory with one inbox of 46 messages, bodies known.
class DemoMailListProvider : public KREmailClientProviderBase
{
public:
    using KREmailClientProviderBase::KREmailClientProviderBase;
    // Used for the mailbox's count and as the upper limit in fetchMessagesFromRange, so that the
    // list never expects more messages than the engine delivers.
    static constexpr quint64 Total = 46;

    void verifyAccount() override { notifyDelegateDidVerify(); }
    void interrupt() override { }
    void fetchEmailBoxes() override { }
    // The mailbox's count is set on the main thread before the list opens: the engine runs on the
    // client's worker and leaves the mailbox alone.
    void fetchNumberOfMessagesInEmailBox(const KREmailBoxBasePtr &box) override
    {
        // Only reports completion, because the number is already in the mailbox.
        notifyDelegateDidFetchNumberOfMessagesInEmailBox(box);
    }
    void fetchMessagesFromRange(const KREmailMessagesRange &range, const KREmailBoxBasePtr &box) override
    {
        const QString folder = demoFolder(QStringLiteral("email-demo"));
        QList<KREmailMessageBasePtr> messages;
        // The range is cut at Total: a start of 40 and a length of 20 give the six messages 40 to
        // 45. A start at or past 46 reports an empty list, so the request is still answered.
        for (quint64 i = range.location; i < std::min(Total, range.location + range.length); ++i)
            messages << demoMailMessage(int(i), folder);
        // The client files the messages into the mailbox on the main thread.
        notifyDelegateDidFetchMessages(messages, range, box);
    }
    void searchForMessagesWithCriteria(quint32, const QString &, const KREmailBoxBasePtr &) override { }
    void fetchEmailMessageBody(const KREmailMessageBasePtr &message) override
    {
        // The body was attached when demoMailMessage built the message, so this and the
        // additional-info request only confirm completion.
        notifyDelegateDidFetchEmailMessageBody(message);
    }
    void fetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &message) override
    {
        notifyDelegateDidFetchEmailMessageAdditionalInfo(message);
    }
    void fetchEmailMessage(const KREmailMessageBasePtr &, const KREmailMessageBodyPartBasePtr &) override { }
    void markEmailMessageAsSeen(const KREmailMessageBasePtr &) override { }
    // Server search is reported as supported although the search request above is empty; the
    // results in the search preview come from messages already loaded.
    bool isServerSearchSupported() const override { return true; }
};

} // namespace

QStringList emailMessagesScreenNames()
{
    return { QStringLiteral("email-messages"), QStringLiteral("email-search"), QStringLiteral("email-message"),
        QStringLiteral("email-message-expanded") };
}

bool showEmailMessagesScreen(platform::ui::Window &window, const QString &name)
{
    if (!emailMessagesScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // Takes the place of the engine that showEmailAccountsScreen may have set, and has to be in
    // place before the client is created below.
    KREmailClientProvider::setProviderFactory(
        [](const KREmailAccountBasePtr &account) { return std::make_shared<DemoMailListProvider>(account); });
    // Held by the screens only: they go with the window, while the application still runs. Kept
    // past the application's end, the messages' files would be removed through a thread pool
    // that is gone by then.
    const KREmailClientPtr client
        = KREmailClient::create(demoEmailAccount(QStringLiteral("Home"), QStringLiteral("jane.doe@example.org")));
    const KREmailBoxBasePtr inbox = KREmailBoxBase::create(QStringLiteral("INBOX"));
    // Set before the list controller is made, so it finds a mailbox with a known size.
    inbox->setNumberOfMessages(DemoMailListProvider::Total);
    const bool tablet = MPUIBuilder::isTablet();
    auto list = std::make_shared<KREmailMessagesViewController>(client, inbox);
    std::shared_ptr<platform::ui::ViewController> root;
    std::shared_ptr<KRColumnViewController> columns;
    if (tablet) {
        // The list itself is the first column on a tablet, and a message is pushed beside it
        // later. On a phone columns stays null and root is the navigation controller.
        columns = std::make_shared<KRColumnViewController>(list);
        root = columns;
    } else {
        root = std::make_shared<KRNavigationController>(list);
    }
    showRoot(window, root);
    window.layoutIfNeeded();
    // The first messages are filed into the inbox on the main loop.
    processEventsUntil([&] { return !list->emailMessages().isEmpty(); }, 10000);
    // The table is read again now that the wait has let the first messages arrive.
    list->reloadData();
    if (name == QLatin1String("email-search")) {
        list->showSearchViewController();
        // Asked for after the search screen has been opened by the call above.
        KREmailMessagesSearchViewController *search = list->searchViewController();
        // Puts the text into the bar for display; the handler is then called by hand with the same
        // text to start the filtering.
        search->searchBar()->setText(QStringLiteral("a"));
        // The loaded messages are filtered at once.
        search->searchBarTextDidChange(search->searchBar(), QStringLiteral("a"));
    } else if (name.startsWith(QLatin1String("email-message-")) || name == QLatin1String("email-message")) {
        // The prefix test includes the final hyphen, so "email-messages" does not end up here and
        // keeps showing just the list.
        const QList<KREmailMessageBasePtr> messages = list->emailMessages();
        // The wait can end without messages. The list is then left as it is, and the name still
        // counts as handled.
        if (messages.isEmpty())
            return true;
        auto screen = std::make_shared<KREmailMessageViewController>(messages.constFirst(), client);
        if (tablet)
            columns->pushViewController(screen, false);
        else
            std::static_pointer_cast<KRNavigationController>(root)->pushViewController(screen, false);
        window.layoutIfNeeded();
        // The engine loads and lays out the body on its own threads.
        waitForPage(
            [&] {
                // The web view is tested first because it may not exist yet. Loading can also be
                // over before layout has given the page a height, so a positive height is required
                // as well.
                return screen->webView() && !screen->webView()->isLoading()
                    && screen->webView()->contentSize().height() > 0;
            },
            2000, 8000);
        if (name == QLatin1String("email-message-expanded")) {
            // Opening the rest of the message changes the page's height, so the loop runs for a
            // while before the scroll position is worked out.
            screen->readMoreController()->readMore();
            processEventsFor(300);
            platform::ui::ScrollView *scroll = screen->webScrollView();
            // Scrolls to the bottom: a page of 1500 in a frame of 800 gets an offset of 700. A
            // page shorter than the frame would give a negative number, and the lower limit keeps
            // it at 0.
            scroll->setContentOffset(
                QPointF(0, std::max(0.0, scroll->contentSize().height() - scroll->frame().height())));
        }
    }
    settle(window);
    return true;
}

} // namespace demo

void registerEmailPreviews()
{
    // All three sets go under the same group. Each name list is also what its show function tests
    // against, so a new name is registered and accepted through one edit, while what it shows
    // still needs handling in that function.
    auto &registry = ScreenPreviewRegistry::shared();
    registry.add(QStringLiteral("email"), demo::emailScreenNames(), &demo::showEmailScreen);
    registry.add(QStringLiteral("email"), demo::emailAccountsScreenNames(), &demo::showEmailAccountsScreen);
    registry.add(QStringLiteral("email"), demo::emailMessagesScreenNames(), &demo::showEmailMessagesScreen);
}
