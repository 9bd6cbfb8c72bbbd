/*
 * Drives the e-mail content source from a new user's first account to its mailboxes, in the phone
 * and the tablet layout. A shared fixture builds the source, records what it asks its delegate to
 * present, and signs in to a test mail server through the same fields and button a user would
 * touch. What the source hands out depends on the device and on whether an account exists, so each
 * test sets those up before asking for a controller. Other tests cover the place in the source
 * list, the text for a missing description, and the reset after dismissal.
 */
#include "EmailClientsScreensFixture.h"

#include "KRAddEmailAccountViewController.h"
#include "KREmailAccountEditSectionElement.h"
#include "KREmailAccountViewController.h"
#include "KREmailAccountsHolderController.h"
#include "KREmailClientsViewController.h"
#include "KREmailContentSource.h"

#include "Sources/shell/KRContentSourcesRegistry.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRCompactSplitViewController.h"
#include "Sources/ui/KRContentSourceTableViewCell.h"
#include "platform/ui/BarButtonItem.h"

#include <gtest/gtest.h>

namespace {

// Holds strong references, so a test can check both how many controllers were handed over and
// which ones, even after the source has let go of them.
struct EmailSourceDelegateRecorder : KRContentSourceDelegate
{
    std::vector<std::shared_ptr<platform::ui::ViewController>> presented;
    void contentSourceWantToPresentViewController(
        KRContentSource *, const std::shared_ptr<platform::ui::ViewController> &controller) override
    {
        presented.push_back(controller);
    }
};

// A stand-in source of a given weight, for the order of the home screen.
template <int Weight> class WeightedStandInSource : public KRContentSourceBase
{
public:
    // The weight is written into the name, so a list of names shows the sort order directly; the
    // "weight" prefix is also what the ordering test filters on.
    QString name() const override { return QStringLiteral("weight %1").arg(Weight); }
    double weight() const override { return Weight; }
};

class EmailContentSourceTest : public EmailClientsScreensTest
{
protected:
    void SetUp() override
    {
        EmailClientsScreensTest::SetUp();
        source = std::make_shared<KREmailContentSource>();
        source->addDelegate(&delegate);
    }
    // Order matters: the screens go first, then the delegate is removed while the source still
    // exists to accept the call, and the source is dropped before the base fixture tears down.
    void TearDown() override
    {
        window->setRootViewController(nullptr);
        host.reset();
        source->removeDelegate(&delegate);
        source.reset();
        EmailClientsScreensTest::TearDown();
    }
    void releaseScreens() override { host.reset(); }

    // Chooses the other-server preset on the add screen and signs in to the test mail server.
    void addAccountThrough(KRAddEmailAccountViewController *add, platform::ui::NavigationController *stack)
    {
        // A failed ASSERT returns from this helper alone, which is why it must return void; the
        // calling test carries on with its next line.
        ASSERT_TRUE(add);
        // Measured relative to the start, because the helper serves two stacks: the phone's main
        // navigation and the tablet's form sheet.
        const auto before = stack->viewControllers().size();
        add->didSelectRowAtIndexPath(add->tableView(), platform::ui::IndexPath::forRow(4, 0));
        settle();
        ASSERT_EQ(stack->viewControllers().size(), before + 1);
        auto settings = std::dynamic_pointer_cast<KREmailAccountViewController>(stack->viewControllers().back());
        ASSERT_TRUE(settings);
        // Serves just as a supply of values to type; the account that gets added is the one the
        // settings screen is editing.
        const KREmailAccountBasePtr filled = mailAccount("kit", "secret-kit", "Test mail");
        // Protocol and SSL are set straight on the edited account, whereas the texts below go
        // through the cells, so the path from field to account is exercised too.
        settings->editedEmailAccount()->setProtocol(KREmailAccountBase::IMAPProtocol);
        settings->editedEmailAccount()->setUsingSSL(true);
        // Typed into the fields, as the user would.
        const QList<std::pair<std::pair<int, int>, QString>> typed { { { 0, 0 }, filled->address() },
            { { 0, 1 }, filled->accountDescription() }, { { 0, 2 }, filled->password() },
            { { 1, 0 }, filled->hostname() }, { { 1, 1 }, QString::number(filled->port()) } };
        // Each entry pairs a section and row with its text: { 1, 1 } is the second element of the
        // second section, which takes the port as decimal digits.
        for (const auto &[where, text] : typed) {
            auto *element = dynamic_cast<KREmailAccountEditSectionElement *>(
                settings->emailSections().at(where.first)->elements().at(where.second).get());
            ASSERT_TRUE(element);
            typeInto(element->editControlCell()->valueTextField(), text);
        }
        platform::ui::BarButtonItem *signIn = settings->signInButton();
        ASSERT_TRUE(signIn && signIn->isEnabled());
        // A button whose view is in a window gets a real tap at its centre, converted to window
        // coordinates. Without such a view there is nothing to hit, so its action is called
        // directly.
        if (platform::ui::View *shown = signIn->shownView(); shown && shown->window())
            testsupport::tap(*window, shown->convertPointToView(shown->bounds().center(), window.get()));
        else
            signIn->action()(signIn);
        // Relies on the shared list being empty beforehand, otherwise the wait would end at once.
        // If sign-in fails, the title of the last alert is printed as the reason.
        ASSERT_TRUE(serveUntil([&] { return !sharedAccounts().emailAccounts().isEmpty(); }))
            << (interface.alerts.empty() ? std::string() : interface.alerts.back().title.toStdString());
        settle();
    }

    // Declared before the source, so it is destroyed after it, and the registered pointer does not
    // outlive its target.
    EmailSourceDelegateRecorder delegate;
    std::shared_ptr<KREmailContentSource> source;
    std::shared_ptr<KRViewController> host;
};

} // namespace

TEST_F(EmailContentSourceTest, IsListedAfterPhotosDefaultAndWebAndBeforeCloud)
{
    EXPECT_TRUE(KRContentSourcesRegistry::registeredContentSources().contains(QStringLiteral("KREmailContentSource")));
    EXPECT_EQ(source->name(), QStringLiteral("Email"));
    EXPECT_EQ(source->title(), QStringLiteral("E-mail"));
    auto *cell = qobject_cast<KRContentSourceTableViewCell *>(source->contentCell());
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), QStringLiteral("kKREmailContentSourceCellIdentifier"));
    EXPECT_EQ(cell->textLabel()->text(), QStringLiteral("E-mail"));
    EXPECT_FALSE(source->homeScreenIcon().isNull());
    EXPECT_FALSE(source->icon().isNull());
    // The neighbours' weights: photos, the default source, web and cloud.
    const QStringList standIns { "StandInPhotos", "StandInDefault", "StandInWeb", "StandInCloud" };
    // Registered from heaviest to lightest, the reverse of the expected result, so the order
    // checked below cannot come from the order of registration.
    KRContentSourcesRegistry::registerContentSource<WeightedStandInSource<4>>(standIns[3]);
    KRContentSourcesRegistry::registerContentSource<WeightedStandInSource<2>>(standIns[2]);
    KRContentSourcesRegistry::registerContentSource<WeightedStandInSource<0>>(standIns[1]);
    KRContentSourcesRegistry::registerContentSource<WeightedStandInSource<-1>>(standIns[0]);
    QStringList order;
    for (const auto &listed : KRContentSourcesRegistry::newContentSources())
        order << listed->name();
    for (const QString &name : standIns)
        KRContentSourcesRegistry::unregisterContentSource(name);
    // Drops whatever other sources are registered. What remains puts Email between weights 2 and
    // 4.
    order = order.filter(QRegularExpression(QStringLiteral("^(weight|Email)")));
    EXPECT_EQ(order, QStringList({ "weight -1", "weight 0", "weight 2", "Email", "weight 4" }));
}

// On a phone the holder itself is the content controller and is pushed, so browsing is allowed in
// it and the mailboxes open on the same stack.
TEST_F(EmailContentSourceTest, PhoneNewUserAddsAnAccountAndLandsInItsMailboxes)
{
    ASSERT_TRUE(testsupport::testMailServer());
    EXPECT_FALSE(source->isContentViewControllerModal());
    auto holder = std::dynamic_pointer_cast<KREmailAccountsHolderController>(source->contentViewController());
    ASSERT_TRUE(holder);
    EXPECT_TRUE(holder->allowBrowsing());
    show(holder);
    ASSERT_TRUE(holder->addEmailAccountViewController());
    addAccountThrough(holder->addEmailAccountViewController(), navigation.get());
    EXPECT_FALSE(source->isContentViewControllerModal());
    ASSERT_TRUE(holder->emailClientsViewController());
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("The account \"Test mail\" was added.")));
    // The new account opens at once.
    EXPECT_TRUE(std::dynamic_pointer_cast<KRCompactSplitViewController>(navigation->viewControllers().back()));
    // The settings screen pushed during sign-in has left the stack: the split controller is now
    // the second and last entry.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    // The overlay goes after two seconds.
    advance(2500);
    EXPECT_FALSE(shownTexts().contains(QStringLiteral("The account \"Test mail\" was added.")));
}

TEST_F(EmailContentSourceTest, TabletNewUserAddsAnAccountInAFormSheet)
{
    ASSERT_TRUE(testsupport::testMailServer());
    useTablet();
    // A plain root controller, needed because the sheet must be presented from something already
    // in the window.
    host = std::make_shared<KRViewController>();
    window->setRootViewController(host);
    window->layoutIfNeeded();
    EXPECT_TRUE(source->isContentViewControllerModal());
    auto sheet = std::dynamic_pointer_cast<KRNavigationController>(source->contentViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->modalPresentationStyle(), platform::ui::ViewController::ModalPresentationStyle::FormSheet);
    auto *holder = qobject_cast<KREmailAccountsHolderController *>(sheet->viewControllers().front().get());
    ASSERT_TRUE(holder);
    // The opposite of the phone case: the sheet serves to add an account and then close, and
    // browsing happens in the column navigation instead.
    EXPECT_FALSE(holder->allowBrowsing());
    EXPECT_TRUE(holder->shouldCloseOnEmailClientAdding());
    host->presentViewController(sheet, false);
    settle();
    addAccountThrough(holder->addEmailAccountViewController(), sheet.get());
    // Adding the account closes the sheet, and the source then passes its column navigation to the
    // delegate, exactly once.
    EXPECT_FALSE(host->presentedViewController());
    ASSERT_EQ(delegate.presented.size(), 1u);
    EXPECT_EQ(delegate.presented.front(), source->navigationController());
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("The account \"Test mail\" was added.")));
    // With an account the column navigation opens, pushed rather than presented.
    EXPECT_FALSE(source->isContentViewControllerModal());
    EXPECT_EQ(source->contentViewController(), source->navigationController());
}

TEST_F(EmailContentSourceTest, AnAccountWithoutDescriptionGivesAnEmptyName)
{
    // Fetched before the account is added and held to the end, so the manager is there when the
    // account arrives.
    auto clients = source->emailClientsManager();
    KREmailAccountBasePtr account = mailAccount("kit", "secret-kit", QString());
    sharedAccounts().addEmailAccount(account);
    settle();
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("The account \"\" was added.")));
}

// The account stays in the shared list throughout, so both rounds start with one client and a
// non-modal source; what dismissal must replace is the client built for it.
TEST_F(EmailContentSourceTest, DismissalStartsAfreshNextTime)
{
    sharedAccounts().addEmailAccount(mailAccount("kit", "wrong", "Kept"));
    for (const bool tablet : { false, true }) {
        SCOPED_TRACE(tablet);
        if (tablet)
            useTablet();
        source->contentViewController();
        const std::weak_ptr<KREmailClientsManager> first = source->emailClientsManager();
        // Kept as a strong pointer on purpose: while the old client is alive its address cannot be
        // reused, so a differing pointer later proves a new object. An empty list would give null
        // here and stop the test.
        const KREmailClientPtr firstClient = first.lock()->emailClients().value(0);
        ASSERT_TRUE(firstClient);
        source->contentSourceDidDismiss();
        source->contentViewController();
        EXPECT_NE(source->emailClientsManager()->emailClients().value(0), firstClient);
        EXPECT_FALSE(source->isContentViewControllerModal());
        source->contentSourceDidDismiss();
    }
}
