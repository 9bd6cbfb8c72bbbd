/*
 * Checks the table cells and the background view they can use, mostly by giving a cell a frame and
 * content, forcing layout and comparing subview frames with sums of margins. Other tests follow
 * state over time: forced selection, the change between spinner and bar, and the passage through
 * the editing states. Device idiom and system version are shared by the whole process, so they are
 * set before the cells that depend on them are made.
 */
#include "UIFixture.h"

#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/ui/KRCellBackgroundView.h"
#include "Sources/ui/KRContentSourceTableViewCell.h"
#include "Sources/ui/KRProgressBar.h"
#include "Sources/ui/KRProgressCell.h"
#include "Sources/ui/KRResizableTableViewCell.h"
#include "Sources/ui/KRTableViewCell.h"
#include "Sources/ui/KRTextSizableTableViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QtGui/QPainter>

using platform::ui::TableViewCell;
using Idiom = platform::Device::UserInterfaceIdiom;

namespace {

using KRTableViewCellTest = KRUITest;

} // namespace

TEST_F(KRTableViewCellTest, ForcedSelectionHoldsAndReleasesWithTheStyleAskedForMeanwhile)
{
    std::unique_ptr<KRTableViewCell> cell(KRTableViewCell::tableViewCell<KRTableViewCell>());
    EXPECT_EQ(cell->reuseIdentifier(), QStringLiteral("KRTableViewCell"));
    EXPECT_TRUE(cell->isExclusiveTouch());

    cell->setForceSelected(true);
    EXPECT_TRUE(cell->isSelected());
    EXPECT_TRUE(cell->isHighlighted());
    // An ordinary deselection has no effect while the selection is forced.
    cell->setSelected(false, true);
    EXPECT_TRUE(cell->isSelected());
    // The request for None is not applied yet, only remembered in shouldRemoveSelectionStyle;
    // releasing the forced selection below carries it out and clears the flag.
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    EXPECT_NE(cell->selectionStyle(), TableViewCell::SelectionStyle::None);
    EXPECT_TRUE(cell->shouldRemoveSelectionStyle());

    cell->setForceSelected(false);
    EXPECT_FALSE(cell->isSelected());
    EXPECT_FALSE(cell->isHighlighted());
    EXPECT_EQ(cell->selectionStyle(), TableViewCell::SelectionStyle::None);
    EXPECT_FALSE(cell->shouldRemoveSelectionStyle());
}

TEST_F(KRTableViewCellTest, AdjustedFrameIsInsetByTheIdiomsOffset)
{
    // The offset comes off both sides: 9 turns a width of 320 into 302, and 30 turns it into 260.
    // An unspecified idiom counts as a phone.
    for (auto [idiom, frame] :
        { std::pair { Idiom::Phone, QRectF(9, 0, 302, 44) }, std::pair { Idiom::Unspecified, QRectF(9, 0, 302, 44) },
            std::pair { Idiom::Pad, QRectF(30, 0, 260, 44) } }) {
        platform::Device::current().setUserInterfaceIdiom(idiom);
        KRTableViewCell cell;
        cell.setFrame(QRectF(0, 0, 320, 44));
        EXPECT_EQ(cell.frame(), QRectF(0, 0, 320, 44));
        cell.setShouldAdjustOffset(true);
        // The same outer frame is passed again, now with the adjustment on; the caller gives the
        // full width and the cell takes the inset from it.
        cell.setFrame(QRectF(0, 0, 320, 44));
        EXPECT_EQ(cell.frame(), frame);
    }
    // Content-source rows keep the phone offset everywhere.
    KRContentSourceTableViewCell row;
    // The idiom is still Pad from the loop's last pass, which is what gives this check its
    // meaning.
    EXPECT_EQ(row.cellOffset(), 9);
    EXPECT_EQ(KRContentSourceTableViewCell::height(), 75);
}

TEST_F(KRTableViewCellTest, BackgroundBandsLieOnTheInsetRectangle)
{
    KRCellBackgroundView view(QRectF(0, 0, 100, 40));
    view.setColor(Qt::white);
    view.setBorderColor(Qt::red);
    EXPECT_TRUE(view.borderBands().isEmpty());
    EXPECT_EQ(view.fillRect(), QRectF(0, 0, 100, 40));

    // Insets run left, top, right, bottom, so the bands lie on a rectangle at (5, 2), 90 wide and
    // 35 high, ending at y 37.
    view.setBorderInsets(platform::ui::EdgeInsets(5, 2, 5, 3));
    view.setBorderWidth(platform::ui::EdgeInsets(0, 0, 0, 1)); // bottom only
    // A bottom band 1 high therefore starts at 36. The fill covers y 2 to 36 and ignores the side
    // insets, keeping the full width of 100.
    EXPECT_EQ(view.borderBands(), QList<QRectF> { QRectF(5, 36, 90, 1) });
    EXPECT_EQ(view.fillRect(), QRectF(0, 2, 100, 34));

    // Bands come in the order top, bottom, left, right. The side bands span the full 35 and so
    // share the corners with the other two; the right one starts at 95 - 3 = 92.
    view.setBorderWidth(platform::ui::EdgeInsets(2, 1, 3, 1));
    EXPECT_EQ(view.borderBands(),
        (QList<QRectF> { QRectF(5, 2, 90, 1), QRectF(5, 36, 90, 1), QRectF(5, 2, 2, 35), QRectF(92, 2, 3, 35) }));

    // Drawn: the bottom band in the border colour, the middle in the fill.
    view.setBorderWidth(platform::ui::EdgeInsets(0, 0, 0, 1));
    QImage canvas(100, 40, QImage::Format_ARGB32);
    // Starting transparent lets a pixel that nothing painted be told from the white fill by its
    // alpha.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    view.drawRect(painter, view.bounds());
    painter.end();
    EXPECT_EQ(canvas.pixelColor(50, 36), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(50, 20), QColor(Qt::white));
    // The fill stops above the band's row, also outside the band's inset.
    EXPECT_EQ(canvas.pixelColor(2, 35), QColor(Qt::white));
    // Column 2 lies left of the band, which begins at 5, and row 36 lies below the fill, so
    // neither paints here.
    EXPECT_EQ(canvas.pixelColor(2, 36).alpha(), 0);
}

TEST_F(KRTableViewCellTest, ResizableCellMeasuresImageAndWrappedText)
{
    KRResizableTableViewCell cell;
    EXPECT_EQ(cell.sizeThatFits(QSizeF(320, 0)), QSizeF(0, 0));

    cell.textLabel()->setText(QStringLiteral("One line"));
    // The 36 is a margin of 18 on both sides; the huge height leaves wrapping limited by width
    // alone.
    const QSizeF line = cell.textLabel()->sizeThatFits(QSizeF(320 - 36, 1e30));
    EXPECT_EQ(cell.sizeThatFits(QSizeF(320, 0)), QSizeF(line.width() + 36, 2 * line.height()));

    QImage image(40, 60, QImage::Format_ARGB32);
    image.fill(Qt::green);
    cell.imageView()->setImage(image);
    const QSizeF size = cell.sizeThatFits(QSizeF(320, 0));
    // Across: 18 margin and 8 gap (the 26) around the image, then the text and 18 again. Down: the
    // taller of image and text plus 8, so the 60 high image gives 68.
    EXPECT_EQ(size, QSizeF(40 + 26 + line.width() + 18, std::max(68.0, line.height() + 8)));

    cell.setFrame(QRectF(0, 0, 320, 80));
    cell.layoutIfNeeded();
    // Centred in the 80 high row: (80 - 60) / 2 = 10.
    EXPECT_EQ(cell.imageView()->frame(), QRectF(18, 10, 40, 60));
    EXPECT_EQ(cell.textLabel()->frame().left(), 18 + 40 + 8);
}

TEST_F(KRTableViewCellTest, TextSizableCellKeepsTheDetailWhole)
{
    KRTextSizableTableViewCell cell;
    cell.setFrame(QRectF(0, 0, 200, 44));
    cell.textLabel()->setText(QStringLiteral("A rather long account name that will not fit"));
    cell.detailTextLabel()->setText(QStringLiteral("Signed in"));
    cell.layoutIfNeeded();
    const QRectF text = cell.textLabel()->frame(), detail = cell.detailTextLabel()->frame();
    const qreal width = cell.contentView()->bounds().width();
    // The detail is placed first, at its full measured width and 10 from the right edge; the long
    // text gets what is left, ending 10 before it.
    EXPECT_EQ(detail.right(), width - 10);
    EXPECT_EQ(detail.width(), cell.detailTextLabel()->sizeThatFits(QSizeF()).width());
    EXPECT_EQ(text.right(), detail.left() - 10);
}

TEST_F(KRTableViewCellTest, ProgressCellSwitchesBetweenSpinnerAndBar)
{
    KRProgressCell cell;
    cell.setFrame(QRectF(0, 0, 320, 60));
    window->addSubview(&cell);
    // No value means the progress is unknown, which calls for the spinner.
    cell.updateWithProgressMessage(QStringLiteral("Preparing"), std::nullopt);
    ASSERT_TRUE(cell.activityIndicator());
    EXPECT_TRUE(cell.activityIndicator()->isAnimating());
    EXPECT_FALSE(cell.progressView());

    cell.updateWithProgressMessage(QStringLiteral("Printing"), 50.0);
    EXPECT_FALSE(cell.activityIndicator());
    ASSERT_TRUE(cell.progressView());
    // Progress arrives as a percentage and the bar takes a fraction, so 50 becomes 0.5.
    EXPECT_FLOAT_EQ(cell.progressView()->progress(), 0.5f);
    EXPECT_EQ(cell.textLabel()->text(), QStringLiteral("Printing"));
    cell.layoutIfNeeded();
    // The bar hangs from the label: 8 below it, 10 high, with the label's left margin repeated on
    // the right.
    const QRectF label = cell.textLabel()->frame();
    EXPECT_EQ(label.top(), 8);
    EXPECT_EQ(cell.progressView()->frame(),
        QRectF(label.left(), label.bottom() + 8, cell.contentView()->bounds().width() - 2 * label.left(), 10));
    cell.sizeToFit();
    EXPECT_EQ(cell.contentView()->frame().height(), label.height() + 10 + 8);

    cell.updateWithProgressMessage(QStringLiteral("Waiting"), std::nullopt);
    ASSERT_TRUE(cell.activityIndicator());
    EXPECT_TRUE(cell.activityIndicator()->isAnimating());
    EXPECT_FALSE(cell.progressView());
    // The cell is a local, so it has to leave the window before the scope ends.
    cell.removeFromSuperview();
}

namespace {

// A cell class of its own set-up, recording the states it passes into.
class ProbeCell : public KRTableViewCell
{
public:
    explicit ProbeCell(Style style = Style::Default, const QString &reuseIdentifier = QString())
        : KRTableViewCell(style, reuseIdentifier)
    {
        // While the base constructor runs, virtual calls do not reach this override, so the class
        // starts its own set-up once its base is built.
        ProbeCell::setup();
    }
    void setup() override
    {
        KRTableViewCell::setup();
        ++setups;
    }
    void didTransitionToState(int state) override
    {
        // Recorded before the base reacts, so the list keeps the order in which states arrived.
        states << state;
        KRTableViewCell::didTransitionToState(state);
    }
    int setups = 0;
    QList<int> states;
};

} // namespace

TEST_F(KRTableViewCellTest, SetUpOnceHoweverTheCellIsMade)
{
    std::unique_ptr<ProbeCell> made(KRTableViewCell::tableViewCell<ProbeCell>());
    ProbeCell direct;
    for (const ProbeCell *cell : { made.get(), &direct }) {
        // The constructor has already done the set-up, so the factory must not run it a second
        // time; that would make this 2.
        EXPECT_EQ(cell->setups, 1);
        EXPECT_TRUE(cell->isExclusiveTouch());
    }
}

// Editing control and delete confirmation are states the cell passes through; back in the default
// state it lays itself out at once on newer systems, not only at the next layout pass.
TEST_F(KRTableViewCellTest, BackInTheDefaultStateTheCellLaysItselfOutAgain)
{
    // The version belongs to the shared device; it is put back at the end for the tests that
    // follow.
    const QString savedVersion = platform::Device::current().systemVersion();
    for (const auto &[version, backgroundX] : { std::pair { "17.0", 0.0 }, std::pair { "6.1", 20.0 } }) {
        SCOPED_TRACE(version);
        platform::Device::current().setSystemVersion(QLatin1String(version));
        ProbeCell cell;
        cell.setFrame(QRectF(0, 0, 320, 44));
        auto *background = new platform::ui::View;
        cell.setBackgroundView(background);
        // Settles any layout still pending, so that a later move of the background can only come
        // from the state change.
        cell.layoutIfNeeded();

        cell.setEditing(true);
        cell.setShowingDeleteConfirmation(true);
        // Nothing asks for a layout after this. If the return to the default state lays the cell
        // out, x goes back to 0; if not, the 20 remains, as expected for 6.1.
        background->setFrame(QRectF(20, 0, 300, 44)); // where the controls pushed it
        cell.setEditing(false);
        // Ending the editing drops both bits in one step: there is no state in between with only
        // one of them.
        EXPECT_EQ(cell.states,
            QList<int>({ TableViewCell::StateShowingEditControlMask,
                TableViewCell::StateShowingEditControlMask | TableViewCell::StateShowingDeleteConfirmationMask, 0 }));
        EXPECT_EQ(cell.state(), 0);
        EXPECT_EQ(background->frame().x(), backgroundX);
    }
    platform::Device::current().setSystemVersion(savedVersion);
}
