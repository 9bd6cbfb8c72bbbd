/*
 * Checks view geometry, layout, subview order and drawing, along with the states and sizes of
 * buttons and labels. The cases build small view trees with fixed numbers, change them and read
 * back frames, hit tests or screenshot pixels. Views that need layout events or pixels live in the
 * fixture's window, while the others are locals without one.
 */
#include "UITestFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <QtGui/QPainter>

#include <QtCore/QCoreApplication>

using namespace platform::ui;

namespace {

class ViewTest : public UITest
{
};

struct Resize
{
    unsigned mask;
    QRectF after;
};

// Counts its layout passes.
class Counting : public View
{
public:
    using View::View;
    int layouts = 0;
    void layoutSubviews() override { ++layouts; }
};

} // namespace

TEST_F(ViewTest, AutoresizingFollowsTheMask)
{
    // A 300x200 parent with a child at (20, 10, 260, 40) grows to 500x300.
    const Resize cases[] = {
        { FlexibleWidth, QRectF(20, 10, 460, 40) },
        { FlexibleLeftMargin, QRectF(220, 10, 260, 40) },
        { FlexibleLeftMargin | FlexibleRightMargin, QRectF(120, 10, 260, 40) },
        { FlexibleWidth | FlexibleHeight, QRectF(20, 10, 460, 140) },
        { FlexibleTopMargin, QRectF(20, 110, 260, 40) },
        { AutoresizingNone, QRectF(20, 10, 260, 40) },
    };
    // The parent grows by 200 x 100 and the flexible parts take up the growth. A flexible width
    // gives 260 + 200 = 460, and a flexible left margin moves x to 20 + 200 = 220. Two flexible
    // margins of 20 share it, so x = 20 + 100 = 120.
    for (const Resize &c : cases) {
        View parent(QRectF(0, 0, 300, 200));
        auto *child = new View(QRectF(20, 10, 260, 40));
        child->setAutoresizingMask(c.mask);
        parent.addSubview(child);
        parent.setFrame(QRectF(0, 0, 500, 300));
        EXPECT_EQ(child->frame(), c.after) << c.mask;
    }
}

TEST_F(ViewTest, LayoutRunsOnceAfterChangesAndSubviewsFollowTheBoundsOrigin)
{
    auto *view = new Counting(QRectF(0, 0, 100, 100));
    window->addSubview(view);
    window->layoutIfNeeded();
    const int before = view->layouts;
    view->setFrame(QRectF(0, 0, 120, 100));
    view->setFrame(QRectF(0, 0, 140, 100));
    // No event loop is running, so the posted layout request is delivered by hand. Both frame
    // changes are answered by one pass.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(view->layouts, before + 1);

    auto *child = new View(QRectF(10, 50, 20, 20));
    view->addSubview(child);
    // Raising the bounds origin to y = 40 scrolls the content up: the child at y 50 shows at 50 -
    // 40 = 10, so a hit at (15, 15) finds it.
    view->setBounds(QRectF(0, 40, 140, 100));
    EXPECT_EQ(child->geometry().topLeft(), QPoint(10, 10));
    EXPECT_EQ(child->convertPointToView(QPointF(0, 0), nullptr), QPointF(10, 10));
    EXPECT_EQ(window->hitTest(QPointF(15, 15)), child);
}

TEST_F(ViewTest, SubviewOrderMovesWithTheCalls)
{
    View parent(QRectF(0, 0, 100, 100));
    auto *a = new View, *b = new View, *c = new View;
    parent.addSubview(a);
    parent.addSubview(b);
    parent.insertSubview(c, 0);
    EXPECT_EQ(parent.subviews(), std::vector<View *>({ c, a, b }));
    // From c, a, b, bringing c to the front gives a, b, c, and sending b to the back gives b, a,
    // c.
    parent.bringSubviewToFront(c);
    parent.sendSubviewToBack(b);
    EXPECT_EQ(parent.subviews(), std::vector<View *>({ b, a, c }));
    c->removeFromSuperview();
    EXPECT_EQ(c->superview(), nullptr);
    EXPECT_EQ(parent.subviews().size(), 2u);
    delete c;
    // A view cannot hold its own ancestor.
    a->addSubview(&parent);
    EXPECT_EQ(parent.superview(), nullptr);
}

TEST_F(ViewTest, ButtonStatesFallBackToNormalAndInsetsAddToItsSize)
{
    Button button;
    button.setTitle(QStringLiteral("Print"));
    button.setTitle(QStringLiteral("Printing"), Control::Highlighted);
    button.setTitleColor(Qt::red, Control::Disabled);
    // Disabled has a colour but no title of its own, so the title falls back while the colour
    // below does not.
    EXPECT_EQ(button.titleForState(Control::Disabled), QStringLiteral("Print"));
    button.setHighlighted(true);
    EXPECT_EQ(button.currentTitle(), QStringLiteral("Printing"));
    button.setHighlighted(false);
    button.setEnabled(false);
    EXPECT_EQ(button.currentTitleColor(), QColor(Qt::red));
    const QSizeF plain = button.sizeThatFits(QSizeF());
    button.setContentEdgeInsets(EdgeInsets(11, 6, 11, 6));
    // The sides add 11 + 11 = 22 to the width, top and bottom 6 + 6 = 12 to the height.
    EXPECT_EQ(button.sizeThatFits(QSizeF()), plain + QSizeF(22, 12));
}

TEST_F(ViewTest, LabelTruncatesAndSizesToItsText)
{
    Label label(QRectF(0, 0, 60, 20));
    label.setText(QStringLiteral("A rather long printer name"));
    EXPECT_TRUE(label.displayedText(60).endsWith(QChar(0x2026)));
    const QSizeF fit = label.sizeThatFits(QSizeF());
    EXPECT_GT(fit.width(), 60);
    // Zero lines means no line limit, so the text wraps within 60 points and grows in height
    // instead.
    label.setNumberOfLines(0);
    const QSizeF wrapped = label.sizeThatFits(QSizeF(60, 0));
    EXPECT_LE(wrapped.width(), 60);
    EXPECT_GT(wrapped.height(), fit.height());
}

namespace {

// Fills a square that reaches 10 points past its right edge.
class OutsetsPainter : public View
{
public:
    using View::View;
    // The square is in the view's own coordinates, so in a view 40 wide the red runs from x = 10
    // to 50.
    void drawRect(QPainter &painter, const QRectF &) override { painter.fillRect(QRectF(10, 0, 40, 40), Qt::red); }
};

} // namespace

// Views are clipped to their widgets; a view that draws beyond its frame asks for room, and only
// its drawing moves out: its frame, its subviews and touches stay where they were.
TEST_F(ViewTest, DrawingOutsetsLetAViewDrawBeyondItsFrameOnly)
{
    auto *holder = new View(QRectF(0, 0, 200, 100));
    holder->setBackgroundColor(Qt::white);
    window->addSubview(holder);
    auto *painter = new OutsetsPainter(QRectF(50, 20, 40, 40));
    holder->addSubview(painter);
    auto *corner = new View(QRectF(0, 0, 10, 10));
    corner->setBackgroundColor(Qt::blue);
    painter->addSubview(corner);

    // Takes a new screenshot per call, so a colour reflects the changes made just before it.
    const auto colourAt = [&](int x, int y) { return window->screenshot(1).pixelColor(x, y); };
    EXPECT_EQ(colourAt(85, 40), QColor(Qt::red));
    // The view ends at x = 50 + 40 = 90, so the red is cut off before 95.
    EXPECT_EQ(colourAt(95, 40), QColor(Qt::white));

    painter->setDrawingOutsets(QMarginsF(0, 0, 10, 0));
    EXPECT_EQ(colourAt(95, 40), QColor(Qt::red));
    // The outset moves the clip to 90 + 10 = 100, which is also where the red ends.
    EXPECT_EQ(colourAt(102, 40), QColor(Qt::white));
    EXPECT_EQ(colourAt(55, 25), QColor(Qt::blue));
    EXPECT_EQ(colourAt(62, 25), QColor(Qt::red));
    EXPECT_EQ(painter->frame(), QRectF(50, 20, 40, 40));
    EXPECT_EQ(corner->convertRectToView(corner->bounds(), holder), QRectF(50, 20, 10, 10));
    EXPECT_EQ(holder->hitTest(QPointF(85, 40)), painter);
    // x = 95 is red by now but outside the frame, so the touch goes to the holder.
    EXPECT_EQ(holder->hitTest(QPointF(95, 40)), holder);
}
