/*
 * Drives the list of message attachments inside a real window, in its phone and tablet forms. The
 * fixture puts a list into a host view, synthesised taps go through the window to a row, and a
 * recorder set as delegate collects what the list reports. Reports arrive only on a later turn, so
 * tests call advance(0) between a tap and the check of the recorder. The rest covers the height
 * and scrolling of the list, its row texts, and the overlay placed beneath it.
 */
#include "Sources/Controllers/ContentSources/Message/KRMessageAttachmentsViewController.h"
#include "Sources/Controllers/ContentSources/Message/KRMessageAttachmentTableViewCell.h"

#include "MessageScreenTestSupport.h"

#include "ui/InputSynthesis.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

using Idiom = platform::Device::UserInterfaceIdiom;

// Keeps each reported attachment in order, so tests can check how many reports came as well as
// which ones.
class SelectionRecorder : public KRMessageAttachmentsViewControllerDelegate
{
public:
    bool respondsToDidSelectAttachment() const override { return true; }
    void messageAttachmentsViewControllerDidSelectAttachment(
        KRMessageAttachmentsViewController *, const KRMessageAttachmentPtr &attachment) override
    {
        selected.push_back(attachment);
    }
    std::vector<KRMessageAttachmentPtr> selected;
};

KRMessageAttachmentList namedRows(int count)
{
    KRMessageAttachmentList rows;
    for (int i = 0; i < count; ++i)
        rows << messageRow(QStringLiteral("part-%1.pdf").arg(i));
    return rows;
}

// The recorder is a fixture member and the lists are locals of the test bodies, so the delegate
// outlives each list that points to it.
class MessageAttachmentsTest : public KRUITest
{
protected:
    // A host of 400 points in the window, the list in it below topOffset 100.
    std::unique_ptr<KRMessageAttachmentsViewController> listInHost(const KRMessageAttachmentList &rows)
    {
        // The host is a raw pointer that the next call overwrites, so a test that builds several
        // lists deletes the old host first.
        host = new platform::ui::View(QRectF(0, 0, window->frame().width(), 400));
        window->addSubview(host);
        auto list = KRMessageAttachmentsViewController::messageAttachmentsViewControllerWithAttachments(rows);
        list->setDelegate(&recorder);
        list->addToView(host, 100);
        return list;
    }
    void tapRow(KRMessageAttachmentsViewController &list, int row)
    {
        platform::ui::TableView *table = list.attachmentsTableView();
        // The row's rectangle is in table coordinates and has to be converted before its centre
        // can be tapped in the window.
        const QRectF cell = table->rectForRowAtIndexPath(platform::ui::IndexPath::forRow(row, 0));
        testsupport::tap(*window, table->convertRectToView(cell, nullptr).center());
    }

    platform::ui::View *host = nullptr;
    SelectionRecorder recorder;
};

struct FitCase
{
    Idiom idiom;
    int rows;
};

TEST_F(MessageAttachmentsTest, ListHugsTheBottomOfItsHostAndScrollsOnlyWhenCut)
{
    // Each idiom gets one list that fits and one that is cut. The space is 400 - 100 = 300 points:
    // two phone rows of 44 need 2 * 44 + 1 = 89, while twelve tablet rows of at least 50 need 601
    // or more.
    const FitCase cases[] = {
        { Idiom::Phone, 2 },
        { Idiom::Phone, 20 },
        { Idiom::Pad, 3 },
        { Idiom::Pad, 12 },
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "idiom " << int(c.idiom) << " rows " << c.rows);
        // Set before the list is made, because the factory picks the phone or tablet controller by
        // the idiom.
        platform::Device::current().setUserInterfaceIdiom(c.idiom);
        auto list = listInHost(namedRows(c.rows));
        // Rows of the builder's heights under the one-point top line.
        qreal required = 1;
        for (int row = 0; row < c.rows; ++row)
            required += list->attachmentsTableView()
                            ->rectForRowAtIndexPath(platform::ui::IndexPath::forRow(row, 0))
                            .height();
        EXPECT_GE(required, c.rows * (c.idiom == Idiom::Phone ? 44 : 50) + 1);
        EXPECT_DOUBLE_EQ(required, list->requiredHeight());
        const QRectF frame = list->view()->frame();
        // Holds for short and cut lists alike: the list grows upward from the bottom edge of the
        // host. QRectF::bottom() is y plus height, so no one-point correction is needed.
        EXPECT_DOUBLE_EQ(400, frame.bottom());
        if (required < 400 - 100) {
            EXPECT_DOUBLE_EQ(required, frame.height());
            EXPECT_FALSE(list->attachmentsTableView()->isScrollEnabled());
        } else {
            EXPECT_DOUBLE_EQ(300, frame.height());
            EXPECT_TRUE(list->attachmentsTableView()->isScrollEnabled());
        }
        // The height offered is a ceiling: a list needing 89 answers 89, and one needing 881
        // answers 250. The width is passed through.
        EXPECT_EQ(QSizeF(320, std::min<qreal>(required, 250)), list->sizeThatFits(QSizeF(320, 250)));
        list->removeFromView();
        EXPECT_EQ(nullptr, list->view()->superview());
        // The list goes before its host here; the overlay test covers the opposite order.
        list.reset();
        delete host;
    }
}

TEST_F(MessageAttachmentsTest, PhoneRowIsACheckBoxAndTheDelegateHearsOnTheNextTurn)
{
    auto list = listInHost(namedRows(2));
    ASSERT_TRUE(qobject_cast<KRiPhoneMessageAttachmentsViewController *>(list.get()));
    const KRMessageAttachmentPtr first = list->attachments().at(0);
    tapRow(*list, 0);
    // The check mark changes during the tap itself, while the delegate hears nothing until
    // advance(0).
    EXPECT_TRUE(first->isSelected());
    EXPECT_TRUE(recorder.selected.empty());
    advance(0);
    ASSERT_EQ(1u, recorder.selected.size());
    EXPECT_EQ(first, recorder.selected.front());
    auto *cell = qobject_cast<KRMessageAttachmentTableViewCell *>(
        list->attachmentsTableView()->cellForRowAtIndexPath(platform::ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(QStringLiteral("part-0.pdf"), cell->textLabel()->text());
    EXPECT_FALSE(cell->detailTextLabel()->text().isEmpty());

    // A second tap before the turn replaces the first notification.
    recorder.selected.clear();
    // This tap unchecks row 0 again and its report is then dropped in favour of row 1. Both
    // selection changes still take effect; only the notifications are merged.
    tapRow(*list, 0);
    tapRow(*list, 1);
    advance(0);
    ASSERT_EQ(1u, recorder.selected.size());
    EXPECT_EQ(list->attachments().at(1), recorder.selected.front());
    EXPECT_FALSE(first->isSelected());
}

TEST_F(MessageAttachmentsTest, BodyRowShowsNoSizeOfItsOwn)
{
    // Both rows have size 0, so the difference in their detail text can come only from the kind of
    // row.
    auto body = messageRow(QStringLiteral("Note text"), true, true);
    body->setSize(0);
    auto attached = messageRow(QStringLiteral("empty.txt"));
    attached->setSize(0);
    auto list = listInHost({ body, attached });
    const auto detail = [&](int row) {
        auto *cell = qobject_cast<KRMessageAttachmentTableViewCell *>(
            list->attachmentsTableView()->cellForRowAtIndexPath(platform::ui::IndexPath::forRow(row, 0)));
        // The fallback text makes a missing cell fail the checks, where an empty string would pass
        // for the body row.
        return cell ? cell->detailTextLabel()->text() : QStringLiteral("no cell");
    };
    EXPECT_EQ(QString(), detail(0));
    EXPECT_EQ(QStringLiteral("0 bytes"), detail(1)); // an attached file that is empty says so
}

TEST_F(MessageAttachmentsTest, TabletTapMovesTheHighlightAndTellsOnce)
{
    platform::Device::current().setUserInterfaceIdiom(Idiom::Pad);
    const KRMessageAttachmentList rows = namedRows(3);
    auto list = listInHost(rows);
    // The cast gives access to attachment(), the row currently highlighted, which the tablet
    // controller offers.
    auto *tablet = qobject_cast<KRiPadMessageAttachmentsViewController *>(list.get());
    ASSERT_TRUE(tablet);
    // A row without a cell counts as not highlighted.
    const auto forceSelected = [&](int row) {
        auto *cell = qobject_cast<KRTableViewCell *>(
            list->attachmentsTableView()->cellForRowAtIndexPath(platform::ui::IndexPath::forRow(row, 0)));
        return cell && cell->isForceSelected();
    };

    tapRow(*list, 1);
    advance(0);
    EXPECT_EQ(rows.at(1), tablet->attachment());
    EXPECT_TRUE(forceSelected(1));
    ASSERT_EQ(1u, recorder.selected.size());

    // The highlighted row again: nothing.
    tapRow(*list, 1);
    advance(0);
    EXPECT_EQ(1u, recorder.selected.size());
    EXPECT_TRUE(forceSelected(1));

    tapRow(*list, 2);
    advance(0);
    EXPECT_EQ(rows.at(2), tablet->attachment());
    // Only one row is highlighted at a time, so moving to row 2 must clear row 1.
    EXPECT_FALSE(forceSelected(1));
    EXPECT_TRUE(forceSelected(2));
    ASSERT_EQ(2u, recorder.selected.size());
    EXPECT_EQ(rows.at(2), recorder.selected.back());

    // The same rows again change nothing; new rows clear the highlight.
    list->setAttachments(rows);
    EXPECT_EQ(rows.at(2), tablet->attachment());
    list->setAttachments(namedRows(1));
    // The highlighted attachment is not among the new rows, so the controller must let go of it.
    EXPECT_EQ(nullptr, tablet->attachment());
    EXPECT_EQ(1, list->attachmentsTableView()->numberOfRowsInSection(0));
}

TEST_F(MessageAttachmentsTest, NewRowsRefitTheListInItsHost)
{
    auto list = listInHost(namedRows(1));
    // One phone row of 44 plus the one-point top line.
    EXPECT_DOUBLE_EQ(45, list->view()->frame().height());
    list->setAttachments(namedRows(3));
    // Three rows need 133 points, so with the bottom fixed at 400 the top edge moves up from 355
    // to 267.
    EXPECT_DOUBLE_EQ(3 * 44 + 1, list->view()->frame().height());
    EXPECT_DOUBLE_EQ(400, list->view()->frame().bottom());
}

TEST_F(MessageAttachmentsTest, OverlayLiesUnderTheListAndGoesWithItOrItsHost)
{
    auto list = listInHost(namedRows(2));
    list->showAnimated(false);
    // Fetched while the overlay is in place; the pointer is used again after removal, which
    // detaches the overlay but does not destroy it.
    platform::ui::View *overlay = list->overlayView();
    ASSERT_EQ(host, overlay->superview());
    EXPECT_EQ(host->bounds(), overlay->frame());
    const auto &subviews = host->subviews();
    // The overlay comes directly before the list among the subviews, with nothing between them, so
    // it covers the rest of the host but not the list.
    EXPECT_EQ(std::find(subviews.begin(), subviews.end(), overlay) + 1,
        std::find(subviews.begin(), subviews.end(), list->view()));
    list->removeFromView();
    EXPECT_EQ(nullptr, overlay->superview());

    // A host that goes first takes the overlay with it; the list outlives both.
    list->addToView(host, 100);
    list->show();
    // Lets the animated showing finish before the host is deleted.
    settle();
    delete host;
    // Destroying the list must not touch the host or overlay, which are already gone by now.
    list.reset();
}

} // namespace
