/*
 * Checks the label classes by what they draw, how they react to touches and how they size
 * themselves. Drawing is judged by painting a label into a white image and looking at pixel
 * colours and positions, so no reference pictures are needed. Touch tests build touches by hand
 * and call the label's handlers directly, in the order a real tap would bring them. Sizing tests
 * compare frames with sums of the labels' own sizes and the insets, which keeps them independent
 * of the font's measurements.
 */
#include "UIFixture.h"

#include "Sources/ui/KRAttributedLabel.h"
#include "Sources/ui/KRLabelWithCopy.h"
#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/KRViewWithLabel.h"
#include "Sources/ui/KRViewWithTextAndLabel.h"

#include "platform/ui/MenuController.h"
#include "ui/RecordingInterface.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>

using platform::ui::Touch;

namespace {

class KRAttributedLabelTest : public KRUITest
{
protected:
    // A touch of the phase at a point of the label, in window coordinates.
    static Touch touchAt(platform::ui::View *view, Touch::Phase phase, QPointF point)
    {
        // The conversion works on rectangles, so the point travels as the corner of an empty one.
        // A null target view stands for the window, and the label's handlers get a location they
        // have to convert back themselves.
        Touch touch;
        touch.phase = phase;
        touch.windowLocation = view->convertRectToView(QRectF(point, QSizeF()), nullptr).topLeft();
        touch.view = view;
        return touch;
    }

    // Counts the pixels of the drawn text that are mostly the colour's channel.
    static int pixelsOf(KRAttributedLabel &label, bool (*matches)(const QColor &))
    {
        // One image pixel stands for one point of the label. The background is opaque white, which
        // fails the three colour tests below, so a count of 0 means that colour was not drawn.
        QImage canvas(label.bounds().size().toSize(), QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        label.drawTextInRect(painter, label.bounds());
        painter.end();
        int count = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                count += matches(canvas.pixelColor(x, y));
        return count;
    }
    // The thresholds leave out the pale, blended pixels at glyph edges, where the text colour is
    // mixed with white. That is why the tests use a large bold font: its strokes have pixels of
    // nearly full colour.
    static bool reddish(const QColor &c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; }
    static bool bluish(const QColor &c) { return c.blue() > 150 && c.red() < 100 && c.green() < 100; }
    // The lower limit for green lets the disabled colour (0, 160, 0) pass with room to spare.
    static bool greenish(const QColor &c) { return c.green() > 100 && c.red() < 80 && c.blue() < 80; }
};

} // namespace

TEST_F(KRAttributedLabelTest, LabelColourReplacesTheStringsUnlessAskedToKeepThem)
{
    KRAttributedLabel label(QRectF(0, 0, 200, 30));
    QFont font = label.font();
    font.setPointSizeF(20);
    font.setBold(true);
    label.setFont(font);
    label.setTextColor(QColor(0, 0, 255));
    // The run covers characters 0 to 6, the whole of the word, so no glyph is left to show the
    // label's own colour once the string's colours are applied.
    label.setAttributedString(
        KRAttributedString { QStringLiteral("Printer"), { { 0, 7, std::nullopt, QColor(255, 0, 0), false } } });
    EXPECT_EQ(label.text(), QStringLiteral("Printer"));

    EXPECT_GT(pixelsOf(label, bluish), 0);
    EXPECT_EQ(pixelsOf(label, reddish), 0);
    label.setApplyingAttributedStringColor(true);
    EXPECT_GT(pixelsOf(label, reddish), 0);
    EXPECT_EQ(pixelsOf(label, bluish), 0);

    // Disabled: the disabled colour, else the text colour.
    label.setApplyingAttributedStringColor(false);
    // No disabled colour is set yet, so the text colour has to come back. Once one is set it must
    // replace the blue completely.
    label.setEnabled(false);
    EXPECT_EQ(label.attributes().foregroundColor, QColor(0, 0, 255));
    label.setDisabledStateColor(QColor(0, 160, 0));
    EXPECT_GT(pixelsOf(label, greenish), 0);
    EXPECT_EQ(pixelsOf(label, bluish), 0);
}

// A line too long for the label is cut with an ellipsis where the mode asks: the ellipsis is the
// only ink that stays low on the line (its dots sit on the baseline, the bar of every T is at the cap
// height). The head of the text is red, its tail blue.
TEST_F(KRAttributedLabelTest, TruncatingModesDrawAnEllipsisWhereAsked)
{
    using Mode = platform::ui::LineBreakMode;
    // One column of the picture. A column without ink has both flags false, which keeps the gaps
    // between letters from being taken for ellipsis dots.
    struct Ink
    {
        bool low;
        bool seen = false;
    };
    // Per column: whether anything is drawn there and whether it all stays in the lower half.
    const auto columns = [](const QImage &canvas) {
        int top = canvas.height();
        int bottom = -1;
        // Holds the topmost inked row of each column, or -1 for an empty one. Since rows are
        // scanned downwards, the first hit is the highest and later ones leave it alone.
        QList<int> highest(canvas.width(), -1);
        for (int x = 0; x < canvas.width(); ++x) {
            for (int y = 0; y < canvas.height(); ++y) {
                const QColor c = canvas.pixelColor(x, y);
                // Counts a pixel as background when its mean channel value is 170 or more. Pure
                // red and pure blue both average 85, so both text colours count as ink.
                if ((c.red() + c.green() + c.blue()) / 3 >= 170)
                    continue;
                if (highest[x] < 0)
                    highest[x] = y;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        QList<Ink> ink;
        for (int y : highest)
            ink.append(Ink { y > (top + bottom) / 2, y >= 0 });
        return ink;
    };
    // The position of the low ink tells where the ellipsis is, and the colours tell which end of
    // the text survived. Tail truncation keeps the red head, head truncation the blue tail, and
    // middle truncation some of both.
    const struct
    {
        Mode mode;
        bool lowAtLeft;
        bool lowInside;
        bool lowAtRight;
        bool red;
        bool blue;
    } cases[] = {
        { Mode::TruncateTail, false, false, true, true, false },
        { Mode::TruncateHead, true, false, false, false, true },
        { Mode::TruncateMiddle, false, true, false, true, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.mode));
        KRAttributedLabel label(QRectF(0, 0, 200, 30));
        QFont font = label.font();
        font.setPointSizeF(20);
        font.setBold(true);
        label.setFont(font);
        label.setLineBreakMode(c.mode);
        label.setApplyingAttributedStringColor(true);
        // Forty letters at 20 points bold are far too wide for 200 points, and so is either half
        // alone. Truncating at one end therefore removes the other colour entirely.
        const QString ts = QString(20, QLatin1Char('T'));
        label.setAttributedString(KRAttributedString { ts + ts,
            { { 0, 20, std::nullopt, QColor(255, 0, 0), false },
                { 20, 20, std::nullopt, QColor(0, 0, 255), false } } });
        EXPECT_EQ(pixelsOf(label, reddish) > 0, c.red);
        EXPECT_EQ(pixelsOf(label, bluish) > 0, c.blue);

        QImage canvas(label.bounds().size().toSize(), QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        label.drawTextInRect(painter, label.bounds());
        painter.end();
        QList<Ink> ink = columns(canvas);
        // The blank margins are trimmed so that the first and last entries are the outermost inked
        // columns. The size check that follows guards the calls to first() and last() against an
        // empty list.
        while (!ink.isEmpty() && !ink.first().seen)
            ink.removeFirst();
        while (!ink.isEmpty() && !ink.last().seen)
            ink.removeLast();
        ASSERT_GT(ink.size(), 20);
        EXPECT_EQ(ink.first().low, c.lowAtLeft);
        EXPECT_EQ(ink.last().low, c.lowAtRight);
        // Low ink between the first and the last column that reaches up.
        const auto tall = [](const Ink &i) { return i.seen && !i.low; };
        const auto firstTall = std::find_if(ink.begin(), ink.end(), tall);
        // The base() of a reverse iterator points one past the element found, so the range ends
        // just after the last tall column. If no column is tall, firstTall is the end and lastTall
        // the beginning, and the comparison below keeps any_of from running over a reversed range.
        const auto lastTall = std::find_if(ink.rbegin(), ink.rend(), tall).base();
        const bool lowInside
            = firstTall < lastTall && std::any_of(firstTall, lastTall, [](const Ink &i) { return i.seen && i.low; });
        EXPECT_EQ(lowInside, c.lowInside);
    }
}

TEST_F(KRAttributedLabelTest, LinkTextUnderlineAddsThreePointsAndTogglesInPlace)
{
    KRLinkLabel link;
    link.setUnderLined(false);
    link.setLinkText(QStringLiteral("Learn more"));
    // Measured without the underline first, as the reference for both later sizes. The underline
    // may add 3 to the height but must leave the width alone.
    const QSizeF plain = link.sizeThatFits(QSizeF(300, 100));
    EXPECT_FALSE(link.attributedString()->firstCharacterUnderlined());

    link.setUnderLined(true);
    EXPECT_EQ(link.linkText(), QStringLiteral("Learn more"));
    EXPECT_TRUE(link.attributedString()->firstCharacterUnderlined());
    EXPECT_EQ(link.sizeThatFits(QSizeF(300, 100)), QSizeF(plain.width(), plain.height() + 3));

    link.setUnderLined(false);
    EXPECT_EQ(link.linkText(), QStringLiteral("Learn more"));
    EXPECT_EQ(link.sizeThatFits(QSizeF(300, 100)), plain);
    // Empty text yields no attributed string at all, so callers have to check the optional before
    // using it.
    EXPECT_FALSE(link.linkStringWithText(QString()).has_value());
}

TEST_F(KRAttributedLabelTest, TapsOpenTheLinkRunTheTargetOrDoNothing)
{
    testsupport::RecordingInterface interface;
    KRLinkLabel link(QRectF(10, 10, 120, 30));
    link.setLinkText(QStringLiteral("Help"));
    window->addSubview(&link);
    // Each tap begins inside the label at (5, 5). Only the place of the move and the release
    // varies, so releaseAt alone decides whether the tap counts.
    const auto tap = [&](QPointF releaseAt) {
        link.touchesBegan(touchAt(&link, Touch::Phase::Began, QPointF(5, 5)));
        link.touchesMoved(touchAt(&link, Touch::Phase::Moved, releaseAt));
        link.touchesEnded(touchAt(&link, Touch::Phase::Ended, releaseAt));
    };

    int actions = 0;
    tap(QPointF(20, 10)); // neither URL nor target: nothing
    QObject target;
    link.setTarget(&target);
    link.setAction([&](KRClickableAttributedLabel *) { ++actions; });
    tap(QPointF(20, 10));
    EXPECT_EQ(actions, 1);
    // The label is 120 wide, so x = 300 lies outside it. Neither the action may run nor the
    // highlight stay on.
    tap(QPointF(300, 10)); // released outside
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(link.isHighlighted());

    // Target and action are still set here. The URL takes precedence over them: it is opened and
    // the action count stays at 1.
    link.setLinkURL(QUrl(QStringLiteral("https://example.com/help")));
    tap(QPointF(20, 10));
    EXPECT_EQ(actions, 1);
    ASSERT_EQ(interface.openedUrls.size(), 1u);
    EXPECT_EQ(interface.openedUrls[0], QUrl(QStringLiteral("https://example.com/help")));
    // The label lives on the stack, so it leaves the window before its scope ends.
    link.removeFromSuperview();
}

TEST_F(KRAttributedLabelTest, CopyLabelOffersTheMenuAndASecondTapWithdrawsIt)
{
    KRLabelWithCopy label(QRectF(20, 100, 200, 30));
    label.setText(QStringLiteral("192.168.1.20"));
    window->addSubview(&label);
    // The menu is shared by the whole process, so this test has to end with it closed.
    platform::ui::MenuController &menu = platform::ui::MenuController::shared();

    label.touchesEnded(touchAt(&label, Touch::Phase::Ended, QPointF(5, 5)));
    EXPECT_TRUE(menu.isMenuVisible());
    EXPECT_TRUE(label.isFirstResponder());
    EXPECT_TRUE(label.isHighlighted());
    // Visible menu, first responder and highlight go on and off together; a second tap that left
    // one of them behind would leave the label half selected.
    label.touchesEnded(touchAt(&label, Touch::Phase::Ended, QPointF(5, 5)));
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_FALSE(label.isFirstResponder());
    EXPECT_FALSE(label.isHighlighted());

    label.touchesEnded(touchAt(&label, Touch::Phase::Ended, QPointF(5, 5)));
    // Emptied first, so that the address found afterwards can only have come from this copy. The
    // copy also has to close the menu and give up the first responder, as the second tap did.
    QGuiApplication::clipboard()->clear();
    menu.performCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("192.168.1.20"));
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_FALSE(label.isFirstResponder());
    label.removeFromSuperview();
}

TEST_F(KRAttributedLabelTest, HolderViewsSizeAroundTheirLabels)
{
    KRViewWithTextAndLabel both(QRectF(0, 0, 300, 10));
    // The insets are given as left, top, right, bottom, as the frame sums below show: 8 sits above
    // the text and 5 below the link.
    EXPECT_EQ(both.contentInsets(), platform::ui::EdgeInsets(0, 8, 0, 5));
    both.textLabel()->setText(QStringLiteral("Signed in as someone"));
    both.linkLabel()->setLinkText(QStringLiteral("Sign out"));
    both.sizeToFit();
    const qreal textHeight = both.textLabel()->frame().height();
    const qreal linkHeight = both.linkLabel()->frame().height();
    EXPECT_GT(textHeight, 0);
    // The width of 300 is kept and the height grows from 10 to hold both labels, one under the
    // other. With labels 17 and 20 high it would be 8 + 17 + 20 + 5 = 50.
    EXPECT_EQ(both.frame(), QRectF(0, 0, 300, 8 + textHeight + linkHeight + 5));
    EXPECT_EQ(both.linkLabel()->frame().top(), 8 + textHeight);
    EXPECT_EQ(both.textLabel()->frame().center().x(), 150);

    KRViewWithLabel one(QRectF(7, 9, 300, 100));
    one.setTextInsets(platform::ui::EdgeInsets(15, 6, 4, 2));
    one.textLabel()->setText(QStringLiteral("Section"));
    one.sizeToFit();
    const QSizeF label = one.textLabel()->sizeThatFits(QSizeF());
    // Unlike the view above, this one gives up its width too and shrinks around the label. Its
    // origin stays at (7, 9).
    EXPECT_EQ(one.frame(), QRectF(7, 9, 15 + label.width() + 4, 6 + label.height() + 2));
}
