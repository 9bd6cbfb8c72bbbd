/*
 * Checks how an account cell divides its row between name, information and thumbnail, which
 * picture goes with which account, and how the cell shows the state of a client. The layout tests
 * need no client: they fill the cell directly, call layoutSubviews() and compare frames. The
 * client tests install a scripted provider before creating the client, steer the verification,
 * wait for the resulting state and only then update the cell. They end by invalidating the client
 * and taking the provider out, since its installation is shared by the whole process.
 */
#include "KREmailAccountBase.h"
#include "KREmailAccountUIAdditions.h"
#include "KREmailClientTableViewCell.h"
#include "KRMSExchangeEmailAccount.h"

#include "ScriptedEmailClientProvider.h"
#include "TestSupport.h"
#include "tests/Sources/ui/UIFixture.h"

#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::ui::TableViewCell;

namespace {

class EmailAccountCellsTest : public KRUITest
{
protected:
    // A 320-point cell of a table that is not editing.
    KREmailAccountTableViewCell *makeCell()
    {
        // Destroys the previous cell, so pointers taken from it must not be used after another
        // call.
        cell.reset(new KREmailClientTableViewCell);
        cell->setFrame(QRectF(0, 0, 320, 44));
        cell->setEditingStyle(TableViewCell::EditingStyle::None);
        return cell.get();
    }
    // The width the view would like to have: the limit is far too large to constrain the texts
    // used here.
    qreal fitted(platform::ui::View *view) const { return view->sizeThatFits(QSizeF(1e6, 1e6)).width(); }

    std::unique_ptr<KREmailClientTableViewCell> cell;
};

// The host picks the service picture, and the address is what a cell can show as its information.
KREmailAccountBasePtr cellsTestAccount(const QString &description, const QString &host)
{
    KREmailAccountBasePtr account = KREmailAccountBase::emailAccount();
    account->setAccountDescription(description);
    account->setAddress(QStringLiteral("jane@example.org"));
    account->setPassword(QStringLiteral("pw"));
    account->setHostname(host);
    account->setProtocol(KREmailAccountBase::IMAPProtocol);
    return account;
}

} // namespace

TEST_F(EmailAccountCellsTest, NameAndInformationNeverOverlap)
{
    makeCell();
    const QRectF content = cell->contentView()->bounds();
    // Leaves a margin of 8 points on both sides: content 320 points wide gives a row from 8 to
    // 312, with a width of 304.
    const qreal left = content.x() + 8;
    const qreal width = content.width() - 16; // R without a thumbnail
    const qreal right = left + width;
    // Fitted widths come from the texts: measured rather than assumed of a font. Each case is
    // checked to fall under the rule it names.
    enum class Rule { Apart, Halves, NameCut, GapAfterName };
    struct Case
    {
        const char *name;
        int nameLetters;
        int informationLetters;
        Rule rule;
    };
    const QList<Case> cases {
        { "long name, short count", 200, 2, Rule::NameCut },
        { "two long texts", 200, 200, Rule::Halves },
        { "short name, information wider than the row", 2, 200, Rule::GapAfterName },
        { "both short", 2, 2, Rule::Apart },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *information = new platform::ui::Label;
        information->setText(QString(c.informationLetters, QLatin1Char('8')));
        cell->nameLabel()->setText(QString(c.nameLetters, QLatin1Char('W')));
        cell->setThumbnailView(nullptr);
        cell->setInformationViews({ information });
        cell->layoutSubviews();
        const qreal nameFitted = fitted(cell->nameLabel());
        const qreal infoFitted = fitted(information);
        const QRectF name = cell->nameLabel()->frame();
        const QRectF info = information->frame();
        EXPECT_EQ(name.x(), left);
        const qreal middle = left + width / 2;
        // Where the name would end and the information begin if each had the row to itself, capped
        // at the row's width. The information brings its gap along: a text 20 points wide in a row
        // ending at 312 gives 312 - 28 = 284.
        const qreal nameEnd = left + std::min(nameFitted, width);
        const qreal infoLeft = right - std::min(infoFitted + 8, width);
        switch (c.rule) {
        case Rule::Apart:
            // The asserts in each branch check that the measured texts really meet the rule's
            // condition; with another font a case could otherwise pass without testing it.
            ASSERT_LT(nameEnd, infoLeft);
            EXPECT_EQ(name.width(), nameFitted);
            // Right-aligned; the 8-point gap belongs to its left.
            EXPECT_EQ(info.right(), right);
            break;
        case Rule::Halves: {
            ASSERT_TRUE(nameEnd > middle && infoLeft < middle);
            // Both texts cross the middle, so they share what the gap leaves. A width of 304 gives
            // (304 - 8) / 2 = 148 each: the name runs from 8 to 156 and the information from 164
            // to 312.
            const qreal half = std::round(float((width - 8) * 0.5f));
            EXPECT_EQ(name.width(), half);
            EXPECT_EQ(info.width(), half);
            EXPECT_EQ(info.x(), right - half);
            break;
        }
        case Rule::NameCut:
            ASSERT_TRUE(nameEnd > middle && infoLeft >= middle);
            // Only the name crosses the middle, so it alone gives way. It stops at infoLeft, which
            // already includes the gap: with 284 the information's text starts at 292.
            EXPECT_EQ(name.right(), infoLeft);
            break;
        case Rule::GapAfterName:
            ASSERT_TRUE(nameEnd >= infoLeft && nameEnd <= middle && infoLeft < middle);
            // The mirror case: the name fits in its half and stays whole, and the information is
            // cut. A name ending at 40 puts the information between 48 and 312.
            EXPECT_EQ(info.x(), nameEnd + 8);
            EXPECT_EQ(info.right(), right);
            break;
        }
        // Holds under every rule, whichever text had to give way.
        EXPECT_LE(name.right(), info.x()) << "overlap";
        EXPECT_LE(info.right(), right);
    }
}

TEST_F(EmailAccountCellsTest, DeletingHidesTheCountAndTheNameTakesTheWidth)
{
    makeCell();
    auto *count = new platform::ui::Label;
    count->setText(QStringLiteral("1234"));
    // Long enough to fill any width on offer, so the frame shows the limit and not the length of
    // the text.
    cell->nameLabel()->setText(QString(200, QLatin1Char('W')));
    cell->setInformationViews({ count });
    // A deletable row of a table that is not editing keeps its count.
    cell->setEditingStyle(TableViewCell::EditingStyle::Delete);
    cell->layoutSubviews();
    EXPECT_FALSE(count->isHidden());
    // The delete style alone left the count visible; it disappears once the cell is editing as
    // well.
    cell->setEditing(true);
    cell->layoutSubviews();
    EXPECT_TRUE(count->isHidden());
    const QRectF content = cell->contentView()->bounds();
    // Only the two 8-point margins are taken off, so no room stays reserved for the hidden count.
    EXPECT_EQ(cell->nameLabel()->frame().width(), content.width() - 16);

    // A thumbnail moves the name 37 points in; the thumbnail is 29 points square, centred.
    cell->setEditing(false);
    cell->setEditingStyle(TableViewCell::EditingStyle::None);
    cell->setThumbnailView(new platform::ui::View);
    cell->layoutSubviews();
    EXPECT_FALSE(count->isHidden());
    EXPECT_EQ(cell->thumbnailView()->frame().size(), QSizeF(29, 29));
    EXPECT_EQ(cell->thumbnailView()->frame().x(), content.x() + 8);
    // The picture covers 8 to 37, so the name starts at 45, after a gap of 8.
    EXPECT_EQ(cell->nameLabel()->frame().x(), content.x() + 8 + 37);
}

TEST_F(EmailAccountCellsTest, ThumbnailsByServiceName)
{
    struct Case
    {
        QString host;
        bool exchange;
        QString active;
        QString inactive;
    };
    // The last two cases share a host: the plain account gets the default picture, while the
    // Exchange account gets its own because its type decides.
    const QList<Case> cases {
        { "imap.gmail.com", false, "gmail_active", "gmail_inactive" },
        { "mail.unknown.example", false, "email_default_thumbnail_active", "email_default_thumbnail_inactive" },
        { "mail.unknown.example", true, "exchange_active", "exchange_inactive" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.active.toStdString());
        KREmailAccountBasePtr account
            = c.exchange ? KRMSExchangeEmailAccount::emailAccount() : cellsTestAccount("A", c.host);
        // The Exchange account does not pass through the helper, so its host is set here.
        account->setHostname(c.host);
        EXPECT_EQ(EmailAccountUIAdditions::thumbnailNameForEmailAccount(*account, true), c.active);
        EXPECT_EQ(EmailAccountUIAdditions::thumbnailNameForEmailAccount(*account, false), c.inactive);
        // The names alone would not reveal a missing image, so both pictures are loaded too.
        EXPECT_FALSE(EmailAccountUIAdditions::thumbnailForUIControlState(*account, 0, true).isNull());
        EXPECT_FALSE(EmailAccountUIAdditions::thumbnailForUIControlState(*account, 0, false).isNull());
    }
    KREmailAccountPreset other;
    other.setPresetDescription(QStringLiteral("Nothing drawn"));
    // A preset without a picture yields a null image, with no default in its place.
    EXPECT_TRUE(EmailAccountUIAdditions::imageForUIControlState(other, 0).isNull());
    EXPECT_FALSE(
        EmailAccountUIAdditions::imageForUIControlState(*KREmailAccountPreset::GMailServerPreset(), 0).isNull());
}

TEST_F(EmailAccountCellsTest, ClientStateShowsOnlyWithBrowsing)
{
    auto script = std::make_shared<testsupport::EmailProviderScript>();
    // Has to happen before the client is created, so that the scripted provider is the one it
    // meets.
    testsupport::ScriptedEmailClientProvider::install(script);
    const KREmailClientPtr client = KREmailClient::create(cellsTestAccount(QStringLiteral("Work"), "imap.gmail.com"));
    // Holds the verification open, which keeps the client busy while both cells are checked.
    script->setBehaviour(QStringLiteral("verifyAccount"), testsupport::EmailProviderScript::Outcome::Block);
    client->verifyAccount();
    ASSERT_TRUE(script->waitUntilBlocked());
    // A blocked provider does not yet prove that the client reports itself busy, so that is
    // awaited separately.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !client->isIdle(); }));

    for (const bool browsing : { false, true }) {
        SCOPED_TRACE(browsing);
        makeCell();
        auto *clientCell = static_cast<KREmailClientTableViewCell *>(cell.get());
        // Set before the update, so that the update fills the cell according to it.
        clientCell->setAllowBrowsing(browsing);
        clientCell->updateWithEmailClient(*client);
        EXPECT_EQ(cell->nameLabel()->text(), QStringLiteral("Work"));
        const bool spinner = qobject_cast<KRActivityIndicatorView *>(cell->thumbnailView()) != nullptr;
        // The spinner stands in for the service picture only where browsing is allowed.
        EXPECT_EQ(spinner, browsing);
        // While busy and browsing, no address; without browsing, the address.
        EXPECT_EQ(cell->informationViews().size(), browsing ? 0 : 1);
    }
    // The blocked call has to finish before the client can become idle and be invalidated.
    script->release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return client->isIdle(); }));
    client->invalidate();
    // Otherwise the next test would still meet this script.
    testsupport::ScriptedEmailClientProvider::install(nullptr);
}

TEST_F(EmailAccountCellsTest, AFailedClientIsDimAndCannotBeOpened)
{
    auto script = std::make_shared<testsupport::EmailProviderScript>();
    testsupport::ScriptedEmailClientProvider::install(script);
    const KREmailClientPtr client = KREmailClient::create(cellsTestAccount(QStringLiteral("Work"), "imap.gmail.com"));
    script->setBehaviour(QStringLiteral("verifyAccount"), testsupport::EmailProviderScript::Outcome::Fail);
    client->verifyAccount();
    // Waits for both conditions: the error alone could be seen while the client is still busy, and
    // a busy client shows a spinner in place of the picture.
    ASSERT_TRUE(testsupport::waitUntil([&] { return client->lastError() && client->isIdle(); }));

    makeCell();
    cell->setAllowBrowsing(true);
    cell->updateWithEmailClient(*client);
    const auto builder = UIBuilderOrPlain(cell.get());
    // The colour is taken from the cell's own builder, so the check follows the theme in use.
    EXPECT_EQ(cell->nameLabel()->textColor(), builder->lightGreyTextColor());
    EXPECT_EQ(cell->accessoryType(), TableViewCell::AccessoryType::None);
    EXPECT_EQ(cell->selectionStyle(), TableViewCell::SelectionStyle::None);
    // A failed client shows no address even with browsing allowed.
    EXPECT_TRUE(cell->informationViews().isEmpty());
    // The service's dim picture.
    auto *thumbnail = qobject_cast<platform::ui::ImageView *>(cell->thumbnailView());
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->image().image,
        EmailAccountUIAdditions::thumbnailForUIControlState(*client->emailAccount(), 0, false));
    client->invalidate();
    testsupport::ScriptedEmailClientProvider::install(nullptr);
}
