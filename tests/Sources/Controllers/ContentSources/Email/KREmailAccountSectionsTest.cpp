/*
 * Drives the sections of the e-mail account screen with synthetic taps and key presses, then
 * checks what the fields, headers and table show. Each test builds an account, passes it to
 * showAccount and then finds rows by index: section 0 holds the account details, section 1 the
 * server settings. The helpers all go through the screen member, so showAccount must run before
 * them. Input lands in the screen's edited copy, which is why some tests compare
 * editedEmailAccount() with the account they handed in.
 */
#include "EmailAccountScreenFixture.h"

#include "KREmailAccountDetailsTableViewSection.h"
#include "KREmailAccountDisclosureHeaderView.h"
#include "KREmailAccountEditSectionElement.h"
#include "KREmailAccountServerDetailsTableViewSection.h"
#include "KREmailAccountUIBuilder.h"
#include "KREmailAccountUseSSLSectionElement.h"
#include "KREmailAccountViewController.h"
#include "KRMSExchangeAccountViewController.h"
#include "KRMSExchangeEmailAccount.h"

#include "Sources/ui/KRSegmentedControl.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "ui/InputSynthesis.h"

#include <gtest/gtest.h>

namespace {

class EmailAccountSectionsTest : public EmailAccountScreenTest
{
protected:
    // Gives up the test's own shared reference; the screen cannot be destroyed while it is held.
    void releaseScreens() override { screen.reset(); }
    // A new account on the settings screen, shown.
    std::shared_ptr<KREmailAccountViewController> showAccount(const KREmailAccountBasePtr &account)
    {
        // The factory picks the screen class from the account: an Exchange account yields a
        // KRMSExchangeAccountViewController. Assigning here also drops the test's hold on the
        // former screen, so a loop may call this once per case.
        screen = KREmailAccountViewController::controllerWithEmailAccount(account, manager.get());
        show(screen);
        return screen;
    }
    std::shared_ptr<KREmailAccountTableViewSection> section(int index) { return screen->emailSections().at(index); }
    KREmailAccountEditSectionElement *field(int sectionIndex, int row)
    {
        // The cast gives null for a row that is not an edit field, and the callers dereference the
        // result at once. Pass only rows that hold a text field.
        return dynamic_cast<KREmailAccountEditSectionElement *>(section(sectionIndex)->elements().at(row).get());
    }
    platform::ui::TextField *textField(int sectionIndex, int row)
    {
        return field(sectionIndex, row)->editControlCell()->valueTextField();
    }
    void tapView(platform::ui::View *view, QPointF local = QPointF(-1, -1))
    {
        // A negative x means that no point was given and selects the middle of the view.
        if (local.x() < 0)
            local = view->bounds().center();
        // The tap is delivered to the window, so the point has to be converted from the view's own
        // coordinates first. Settling afterwards lets the screen react before the caller checks
        // anything.
        testsupport::tap(*window, view->convertPointToView(local, window.get()));
        settle();
    }
    platform::ui::TextField *portField() { return textField(1, 1); }

    std::shared_ptr<KREmailAccountViewController> screen;
};

KREmailAccountBasePtr sectionsTestAccount(const QString &protocol, bool ssl, const QString &host)
{
    // No port is set here, so the port field shows the default for the protocol and SSL choice.
    // The host decides how the server section starts: unfolded when it is empty, folded when one
    // is given.
    KREmailAccountBasePtr account = KREmailAccountBase::emailAccount();
    account->setProtocol(protocol);
    // Without this the details section has no header, and so no segmented control to tap.
    account->setSupportsProtocolChange(true);
    account->setUsingSSL(ssl);
    account->setHostname(host);
    return account;
}

} // namespace

TEST_F(EmailAccountSectionsTest, ProtocolAndSSLChooseThePortShown)
{
    showAccount(sectionsTestAccount(KREmailAccountBase::IMAPProtocol, true, QString()));
    auto *details = dynamic_cast<KREmailAccountDetailsTableViewSection *>(section(0).get());
    // The steps below use the control without another check, so the test has to stop here if it is
    // absent.
    ASSERT_TRUE(details && details->segmentedControl());
    KRSegmentedControl *protocols = details->segmentedControl();
    EXPECT_EQ(protocols->selectedSegmentIndex(), 0);
    EXPECT_EQ(portField()->text(), QStringLiteral("993"));
    auto *ssl = dynamic_cast<KREmailAccountUseSSLSectionElement *>(section(1)->elements().at(2).get());
    ASSERT_TRUE(ssl);

    struct Step
    {
        const char *name;
        std::function<void()> act;
        QString protocol;
        QString port;
    };
    // The steps share one screen and build on each other, so their order matters: from IMAP with
    // SSL (993) to POP3 (995), SSL off (110), back to IMAP (143), SSL on (993). The actions
    // capture locals by reference and must run within this test.
    const QList<Step> steps {
        { "POP", [&] { tapView(protocols, protocols->frameForItemAtIndex(1).center()); }, "POP3", "995" },
        { "SSL off", [&] { tapView(ssl->switchControlCell()->switchControlView()); }, "POP3", "110" },
        { "IMAP", [&] { tapView(protocols, protocols->frameForItemAtIndex(0).center()); }, "IMAP", "143" },
        { "SSL on", [&] { tapView(ssl->switchControlCell()->switchControlView()); }, "IMAP", "993" },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        // The protocol is read from the edited copy and the port from the visible field, so a step
        // has to reach both the account and the view to pass.
        EXPECT_EQ(screen->editedEmailAccount()->protocol(), step.protocol);
        EXPECT_EQ(portField()->text(), step.port);
    }
    // The account as handed in is untouched until it is saved.
    EXPECT_EQ(screen->emailAccount()->protocol(), KREmailAccountBase::IMAPProtocol);
    EXPECT_TRUE(screen->emailAccount()->isUsingSSL());
}

TEST_F(EmailAccountSectionsTest, HeaderOnlyWhereTheProtocolMayChange)
{
    for (const bool mayChange : { true, false }) {
        SCOPED_TRACE(mayChange);
        KREmailAccountBasePtr account = sectionsTestAccount(KREmailAccountBase::POP3Protocol, false, QString());
        account->setSupportsProtocolChange(mayChange);
        showAccount(account);
        auto details = section(0);
        EXPECT_EQ(details->headerView() != nullptr, mayChange);
        // The 60 points are the control's height of 40 with 10 above it, as checked below, which
        // leaves 10 beneath.
        EXPECT_EQ(details->heightForHeaderInTableView(screen->tableView(), 0), mayChange ? 60 : 0);
        if (mayChange) {
            auto *protocols = dynamic_cast<KREmailAccountDetailsTableViewSection *>(details.get())->segmentedControl();
            // Segment 0 is IMAP and segment 1 is POP3, the protocol this account was made with.
            EXPECT_EQ(protocols->selectedSegmentIndex(), 1);
            // The phone's least width, centred in the header as the table sized it.
            EXPECT_EQ(protocols->frame().size(), QSizeF(280, 40));
            EXPECT_EQ(protocols->frame().y(), 10);
            // Half a point of slack allows for an odd leftover width: in a header 375 wide, a
            // control of 280 starting at 47 has its centre at 187 instead of 187.5.
            EXPECT_NEAR(protocols->frame().center().x(), details->headerView()->bounds().center().x(), 0.5);
        }
    }
}

TEST_F(EmailAccountSectionsTest, LettersInThePortStoreZeroAndTheDefaultShowsAgain)
{
    showAccount(sectionsTestAccount(KREmailAccountBase::IMAPProtocol, true, QString()));
    struct Case
    {
        QString typed;
        quint32 stored;
        QString shownAfter;
    };
    // Digits at the start count and the rest is dropped, so "25x" gives 25, while "-25" and "abc"
    // give 0. 65535 is the highest port kept; 65536 and above also store 0. A stored 0 means that
    // no port was chosen, so the field falls back to 993, the default for IMAP with SSL.
    const QList<Case> cases {
        { "abc", 0, "993" },
        { "1143", 1143, "1143" },
        { "99999", 0, "993" },
        { "25x", 25, "25" },
        { "0000995", 995, "995" },
        { "65535", 65535, "65535" },
        { "65536", 0, "993" },
        { "-25", 0, "993" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        typeInto(portField(), c.typed);
        // Compares the stored number, because the field alone cannot tell a stored 0 from a typed
        // 993. The static_cast is unchecked and relies on the copy being a KREmailAccountBase.
        auto *base = static_cast<KREmailAccountBase *>(screen->editedEmailAccount().get());
        EXPECT_EQ(base->storedPort(), c.stored);
        // The shown text is compared only once editing has ended, when "99999" has given way to
        // 993 and "0000995" to 995.
        portField()->resignFirstResponder();
        EXPECT_EQ(portField()->text(), c.shownAfter);
    }
}

TEST_F(EmailAccountSectionsTest, ReturnMovesWithinTheSectionFirst)
{
    showAccount(sectionsTestAccount(KREmailAccountBase::IMAPProtocol, true, QString()));
    // Address, description, password; then host name, port (the switch takes no focus).
    const QList<std::pair<int, int>> chain { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 0 }, { 1, 1 } };
    textField(0, 0)->becomeFirstResponder();
    // Stops one short of the end because each pass also looks at the next field: five fields make
    // four moves.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        SCOPED_TRACE(i);
        QTest::keyClick(textField(chain[i].first, chain[i].second)->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(textField(chain[i + 1].first, chain[i + 1].second)->isFirstResponder());
        EXPECT_FALSE(textField(chain[i].first, chain[i].second)->isFirstResponder());
    }
    // After the last field the keyboard stays where it is.
    QTest::keyClick(portField()->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(portField()->isFirstResponder());

    // Folded server rows are not on screen: the focus never goes to a hidden field.
    showAccount(sectionsTestAccount(KREmailAccountBase::IMAPProtocol, true, QStringLiteral("imap.example.org")));
    // The given host starts the section folded. If its rows were visible, moving on to the host
    // name would be right and the checks below would be wrong.
    ASSERT_EQ(screen->tableView()->numberOfRowsInSection(1), 0);
    textField(0, 2)->becomeFirstResponder();
    QTest::keyClick(textField(0, 2)->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(textField(0, 2)->isFirstResponder());
    EXPECT_FALSE(textField(1, 0)->isFirstResponder());
}

TEST_F(EmailAccountSectionsTest, AdvancedOptionsFoldAndUnfold)
{
    struct Case
    {
        const char *name;
        QString host;
        bool disclosed;
    };
    for (const Case &c : { Case { "service preset", "imap.example.org", false }, Case { "other server", "", true } }) {
        SCOPED_TRACE(c.name);
        showAccount(sectionsTestAccount(KREmailAccountBase::IMAPProtocol, true, c.host));
        auto *server = dynamic_cast<KREmailAccountServerDetailsTableViewSection *>(section(1).get());
        ASSERT_TRUE(server);
        KREmailAccountDisclosureHeaderView *header = server->disclosureView();
        EXPECT_EQ(header->isDisclosed(), c.disclosed);
        EXPECT_EQ(header->textLabel()->text(), QStringLiteral("Advanced options"));
        const int rows = c.disclosed ? 3 : 0;
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), rows);
        tapView(header);
        // Taking the rows from 3 swaps the two states: 0 becomes 3 and 3 becomes 0.
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 3 - rows);
        // The accessory is untransformed while the section is folded. After one tap a section that
        // began open is folded, so the expected value equals the starting state, not its opposite.
        EXPECT_EQ(header->accessoryView()->transform().isIdentity(), c.disclosed);
        tapView(header);
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), rows);
        EXPECT_EQ(header->isDisclosed(), c.disclosed);
        // The header keeps its height whether folded or not, since it has to stay there to be
        // tapped again.
        EXPECT_EQ(server->heightForHeaderInTableView(screen->tableView(), 1), 28);
    }
}

TEST_F(EmailAccountSectionsTest, FieldsShowTheirLabelsAndThePasswordIsMasked)
{
    KREmailAccountBasePtr account = sectionsTestAccount(KREmailAccountBase::IMAPProtocol, true, QString());
    // The expected placeholders below contain this domain twice, in the address example and in the
    // host name.
    account->setDefaultDomain(QStringLiteral("example.org"));
    account->setPassword(QStringLiteral("hunter2"));
    showAccount(account);
    struct Case
    {
        int section;
        int row;
        QString label;
        QString placeholder;
    };
    const QList<Case> cases {
        { 0, 0, "E-mail", "email@example.org" },
        { 0, 1, "Description", "My e-mail account" },
        { 0, 2, "Password", "Required" },
        { 1, 0, "Host name", "example.org" },
        { 1, 1, "Port", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        MPEditControlCell *cell = field(c.section, c.row)->editControlCell();
        EXPECT_EQ(cell->labelText(), c.label);
        EXPECT_EQ(cell->valueTextFieldPlaceholder(), c.placeholder);
        // The comparison is true for the password row alone, so this line also checks that the
        // other four fields are not masked.
        EXPECT_EQ(cell->valueTextField()->isSecureTextEntry(), c.label == QLatin1String("Password"));
    }
    // Masking affects only what is drawn; text() still returns the real password.
    EXPECT_EQ(textField(0, 2)->lineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(textField(0, 2)->text(), QStringLiteral("hunter2"));
}

TEST_F(EmailAccountSectionsTest, ExchangeScreenHasTheDomainRow)
{
    const KREmailAccountBasePtr account = KREmailAccountPreset::MSExchangePreset()->generateEmailAccount();
    showAccount(account);
    ASSERT_TRUE(std::dynamic_pointer_cast<KRMSExchangeAccountViewController>(screen));
    // The domain sits between the address and the description, which moves the password from row 2
    // to row 3.
    ASSERT_EQ(section(0)->elements().size(), 4);
    MPEditControlCell *domain = field(0, 1)->editControlCell();
    EXPECT_EQ(domain->labelText(), QStringLiteral("Domain"));
    EXPECT_EQ(domain->valueTextFieldPlaceholder(), QStringLiteral("Optional"));
    typeInto(domain->valueTextField(), QStringLiteral("corp"));
    EXPECT_EQ(std::static_pointer_cast<KRMSExchangeEmailAccount>(screen->editedEmailAccount())->exchangeDomain(),
        QStringLiteral("corp"));
    // Only the copy changed: leaving without saving keeps the account as it was.
    EXPECT_TRUE(std::static_pointer_cast<KRMSExchangeEmailAccount>(account)->exchangeDomain().isEmpty());
}

TEST_F(EmailAccountSectionsTest, TabletBuilderKeepsTheSizesOfTheLabels)
{
    showAccount(sectionsTestAccount(KREmailAccountBase::IMAPProtocol, true, QString()));
    // The idiom changes only after the cell was built, so the size measured below is the one the
    // cell had before the tablet builder touched it.
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    KREmailAccountUIBuilder builder;
    MPEditControlCell *cell = field(0, 0)->editControlCell();
    const qreal size = platform::ui::Font::pointSize(cell->textLabel()->font());
    // Makes sure that a real size was read; otherwise two meaningless values could compare equal
    // below.
    ASSERT_GT(size, 1);
    builder.setupCell(cell, screen->tableView(), platform::ui::IndexPath::forRow(0, 0));
    EXPECT_EQ(platform::ui::Font::pointSize(cell->textLabel()->font()), size);
    EXPECT_TRUE(cell->textLabel()->font().bold());
    EXPECT_EQ(platform::ui::Font::pointSize(builder.barButtonItemFont()), 14);
}
