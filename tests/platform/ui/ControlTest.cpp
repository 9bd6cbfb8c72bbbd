/*
 * Drives buttons, switches, segmented controls, text fields, toolbars and progress views the way a
 * user would, then compares the events they send with the state they end in. Handlers added with
 * addTarget append to local lists or counters, so both the number and the order of events are
 * checked. Text typing goes through the Qt line edit inside the field, with small delegates that
 * accept or refuse each edit. The spinner runs on the fixture's clock, so its steps come from
 * advancing that clock and not from waiting.
 */
#include "UITestFixture.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <cmath>

using namespace platform::ui;

namespace {

class ControlTest : public UITest
{
protected:
    // A null target view means window coordinates, which is what the touch helpers take.
    QPointF centre(View *view) { return view->convertPointToView(view->bounds().center(), nullptr); }
};

// Refuses digits.
class NoDigits : public TextFieldDelegate
{
public:
    int returns = 0;
    std::optional<bool> textFieldShouldChangeCharacters(TextField *, int, int, const QString &text) override
    {
        // One digit refuses the whole replacement, not just the digit. Empty text, as sent for a
        // deletion, holds no digit and is therefore accepted.
        return !std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    }
    std::optional<bool> textFieldShouldReturn(TextField *) override
    {
        ++returns;
        // The count is the evidence that Return was asked about.
        return false;
    }
};

} // namespace

TEST_F(ControlTest, ButtonSendsTouchUpInsideOnlyWhenReleasedOverIt)
{
    auto *button = new Button(Button::Type::Custom, QRectF(50, 50, 100, 44));
    window->addSubview(button);
    QStringList events;
    button->addTarget([&](Control *) { events << QStringLiteral("down"); }, Control::TouchDown);
    button->addTarget([&](Control *) { events << QStringLiteral("inside"); }, Control::TouchUpInside);
    button->addTarget([&](Control *) { events << QStringLiteral("outside"); }, Control::TouchUpOutside);
    testsupport::tap(*window, QPointF(100, 70));
    // The button spans y 50 to 94, so a finger lifted at y 400 is well outside it and must give
    // the outside event.
    testsupport::drag(*window, QPointF(100, 70), QPointF(100, 400), 3);
    EXPECT_EQ(events, QStringList({ "down", "inside", "down", "outside" }));
    EXPECT_FALSE(button->isHighlighted());
    button->setEnabled(false);
    testsupport::tap(*window, QPointF(100, 70));
    // The disabled button adds nothing, not even a touch down, so the four earlier events stay the
    // whole list.
    EXPECT_EQ(events.size(), 4);
}

TEST_F(ControlTest, ButtonImageSitsInsideTheContentLessItsInsets)
{
    // A 13 x 21 image in a 30 x 30 button; negative insets widen the area it is aligned in.
    struct Case
    {
        Control::HorizontalAlignment alignment;
        EdgeInsets insets;
        qreal x;
    };
    // The area is the 30-point width less the left and right insets, the first and third
    // arguments. Centred with 1 and 9, the free space is 30 - 1 - 9 - 13 = 7, so x is 1 + 3.5 =
    // 4.5, rounded to 5. With -9 and 9 it is -9 + 8.5 = -0.5, which rounds up to 0. Right
    // alignment gives 30 - 9 - 13 = 8.
    const Case cases[] = {
        { Control::HorizontalAlignment::Center, EdgeInsets(), 9 },
        { Control::HorizontalAlignment::Center, EdgeInsets(-9, 0, 9, 0), 0 },
        { Control::HorizontalAlignment::Center, EdgeInsets(1, 0, 9, 0), 5 },
        { Control::HorizontalAlignment::Left, EdgeInsets(4, 0, 9, 0), 4 },
        { Control::HorizontalAlignment::Right, EdgeInsets(4, 0, 9, 0), 8 },
    };
    QImage image(13, 21, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.alignment) << " " << c.insets.left() << "," << c.insets.right());
        Button button(Button::Type::Custom, QRectF(0, 0, 30, 30));
        button.setImage(image, Control::Normal);
        button.setContentHorizontalAlignment(c.alignment);
        button.setImageEdgeInsets(c.insets);
        // The button is in no window, so the layout has to be run by hand before the image frame
        // is read.
        button.layoutIfNeeded();
        // Vertically (30 - 21) / 2 = 4.5 becomes 5 in every case, as the vertical insets are zero.
        EXPECT_EQ(button.imageView()->frame(), QRectF(c.x, 5, 13, 21));
    }
}

TEST_F(ControlTest, SwitchFlipsOnTap)
{
    auto *toggle = new Switch(QRectF(20, 20, 0, 0));
    window->addSubview(toggle);
    // The zero size passed in is replaced by the switch's fixed size; only the origin is kept.
    EXPECT_EQ(toggle->frame().size(), QSizeF(Switch::Width, Switch::Height));
    int changes = 0;
    toggle->addTarget([&](Control *) { ++changes; }, Control::ValueChanged);
    testsupport::tap(*window, centre(toggle));
    EXPECT_TRUE(toggle->isOn());
    // A change made in code sends no ValueChanged, so the count stays at the one from the tap.
    toggle->setOn(false);
    EXPECT_EQ(changes, 1);
}

TEST_F(ControlTest, SegmentedControlSelectsEnabledSegments)
{
    auto *segments = new SegmentedControl({ QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three") });
    // Three segments share 300 points, 100 each: x 50 is segment 0, x 150 segment 1 and x 250
    // segment 2.
    segments->setFrame(QRectF(0, 100, 300, 29));
    segments->setEnabled(false, 2);
    window->addSubview(segments);
    std::vector<int> values;
    segments->addTarget(
        [&](Control *c) { values.push_back(static_cast<SegmentedControl *>(c)->selectedSegmentIndex()); },
        Control::ValueChanged);
    testsupport::tap(*window, QPointF(150, 110));
    // Tapping the segment that is already selected must not report it again, and the next tap
    // falls on the disabled segment 2. That leaves a single value, 1.
    testsupport::tap(*window, QPointF(150, 110));
    testsupport::tap(*window, QPointF(250, 110));
    EXPECT_EQ(values, std::vector<int>({ 1 }));
    // A momentary control still gives the tapped index while the handler runs, here 0, but drops
    // the selection afterwards.
    segments->setMomentary(true);
    testsupport::tap(*window, QPointF(50, 110));
    EXPECT_EQ(values, std::vector<int>({ 1, 0 }));
    EXPECT_EQ(segments->selectedSegmentIndex(), SegmentedControl::NoSegment);
}

TEST_F(ControlTest, TextFieldDelegateMayRefuseAnEdit)
{
    auto *field = new TextField(QRectF(20, 20, 200, 30));
    window->addSubview(field);
    NoDigits delegate;
    field->setDelegate(&delegate);
    QStringList events;
    field->addTarget([&](Control *) { events << QStringLiteral("begin"); }, Control::EditingDidBegin);
    field->addTarget([&](Control *) { events << QStringLiteral("changed"); }, Control::EditingChanged);
    field->addTarget([&](Control *) { events << QStringLiteral("end"); }, Control::EditingDidEnd);
    ASSERT_TRUE(field->becomeFirstResponder());
    // Each key is put to the delegate by itself. The 1 is refused, so two edits get through and
    // EditingChanged is sent twice.
    QTest::keyClicks(field->lineEdit(), QStringLiteral("a1b"));
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(delegate.returns, 1);
    // Text set in code bypasses the delegate and sends no EditingChanged, which is why the
    // expected list has only two "changed" entries.
    field->setText(QStringLiteral("set in code"));
    EXPECT_TRUE(field->resignFirstResponder());
    EXPECT_EQ(events, QStringList({ "begin", "changed", "changed", "end" }));
    EXPECT_EQ(field->text(), QStringLiteral("set in code"));
}

TEST_F(ControlTest, TextFieldAsksAboutDeletionAndPasteWithTheOldTextInPlace)
{
    // Records each question with the text the field shows while asked; refuses "!".
    class Asked : public TextFieldDelegate
    {
    public:
        QStringList log;
        std::optional<bool> textFieldShouldChangeCharacters(TextField *field, int at, int length, const QString &with) override
        {
            // Chained arg calls fill the lowest marker left, so text holding something like %2
            // would garble the entry; the texts used here hold none.
            log << QStringLiteral("%1 %2 %3 '%4'").arg(field->text()).arg(at).arg(length).arg(with);
            return with != QStringLiteral("!");
        }
    };
    auto *field = new TextField(QRectF(20, 20, 200, 30));
    window->addSubview(field);
    Asked delegate;
    field->setDelegate(&delegate);
    ASSERT_TRUE(field->becomeFirstResponder());
    QTest::keyClicks(field->lineEdit(), QStringLiteral("abc"));
    // Backspace at the end of "abc" asks to replace one character at position 2 with nothing.
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
    // Pasted text is put as one question with the whole clipboard text, unlike typed keys, which
    // come one at a time.
    QTest::keyClick(field->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QStringLiteral("!"));
    QTest::keyClick(field->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("abXY"));
    QTest::keyClick(field->lineEdit(), Qt::Key_Home);
    // From the start of "abXY", Delete asks about position 0 and length 1, although the cursor
    // stays where it is.
    QTest::keyClick(field->lineEdit(), Qt::Key_Delete);
    EXPECT_EQ(delegate.log,
        QStringList({ " 0 0 'a'", "a 1 0 'b'", "ab 2 0 'c'", "abc 2 1 ''", "ab 2 0 'XY'", "abXY 4 0 '!'",
            "abXY 0 1 ''" }));
    EXPECT_EQ(field->text(), QStringLiteral("bXY"));
    field->setDelegate(nullptr);
}

TEST_F(ControlTest, TextFieldsClearButtonShowsWithTextAndEmptiesTheFieldUnlessRefused)
{
    class RefusesClear : public TextFieldDelegate
    {
    public:
        // The same delegate first refuses and later accepts, so both answers are tried on one
        // field.
        bool allow = false;
        int asked = 0;
        std::optional<bool> textFieldShouldClear(TextField *) override
        {
            ++asked;
            return allow;
        }
    };
    auto *field = new TextField(QRectF(20, 20, 200, 30));
    window->addSubview(field);
    RefusesClear delegate;
    field->setDelegate(&delegate);
    int changes = 0;
    field->addTarget([&](Control *) { ++changes; }, Control::EditingChanged);
    field->setClearButtonMode(TextField::ViewMode::WhileEditing);
    field->setText(QStringLiteral("abc"));
    EXPECT_FALSE(field->isClearButtonShown()); // not editing
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->isClearButtonShown());
    const QRectF clear = field->clearButtonRectForBounds(field->bounds());
    // The button sits 6 points from the right edge and is centred vertically: 200 - 6 - 19 = 175
    // and (30 - 19) / 2 = 5.5.
    EXPECT_EQ(clear, QRectF(200 - 6 - 19, 5.5, 19, 19));
    // The text stops short of the button.
    EXPECT_EQ(field->textRectForBounds(field->bounds()).right(), clear.left());

    const QPointF onButton = field->convertPointToView(clear.center(), nullptr);
    // The button needs its place before the tap, or the touch would not land on it.
    window->layoutIfNeeded();
    testsupport::tap(*window, onButton);
    EXPECT_EQ(delegate.asked, 1);
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    delegate.allow = true;
    testsupport::tap(*window, onButton);
    EXPECT_EQ(field->text(), QString());
    // Neither the text set in code nor the refused clear counts; only the accepted clear sends
    // EditingChanged.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(field->isClearButtonShown());
    EXPECT_EQ(field->textRectForBounds(field->bounds()), field->bounds());
    // Clearing must not end editing; the button hides because the text is empty, not because the
    // field lost focus.
    EXPECT_TRUE(field->isEditing());
}

TEST_F(ControlTest, ToolbarSharesTheRestAmongFlexibleSpaces)
{
    auto *toolbar = new Toolbar(QRectF(0, 600, 375, Toolbar::Height));
    window->addSubview(toolbar);
    auto left = std::make_shared<BarButtonItem>(new View(QRectF(0, 0, 50, 30)));
    auto right = std::make_shared<BarButtonItem>(new View(QRectF(0, 0, 70, 30)));
    // The space takes what the fixed items leave: 375 - 2 * 12 - 50 - 70 = 231 points, so the
    // right item starts at 12 + 50 + 231 = 293.
    toolbar->setItems({ left, std::make_shared<BarButtonItem>(BarButtonItem::SystemItem::FlexibleSpace), right });
    toolbar->layoutIfNeeded();
    EXPECT_EQ(left->customView()->frame(), QRectF(12, 7, 50, 30));
    EXPECT_EQ(right->customView()->frame(), QRectF(375 - 12 - 70, 7, 70, 30));
}

TEST_F(ControlTest, ProgressAndSpinner)
{
    ProgressView progress(QRectF(0, 0, 100, 2));
    // NaN comes last on purpose: it compares false with everything, so an ordinary clamp would let
    // it through. It must read back as 0, even directly after 7.
    for (float value : { -1.0f, 0.25f, 7.0f, std::nanf("") })
        progress.setProgress(value);
    EXPECT_EQ(progress.progress(), 0.0f);
    progress.setProgress(2);
    EXPECT_EQ(progress.progress(), 1.0f);

    ActivityIndicatorView spinner(ActivityIndicatorView::Style::Gray);
    EXPECT_TRUE(spinner.isHidden());
    spinner.startAnimating();
    EXPECT_FALSE(spinner.isHidden());
    // Three steps of fake time move the phase from 0 to 3 without any real waiting.
    clock.advance(std::chrono::milliseconds(ActivityIndicatorView::StepMilliseconds * 3));
    EXPECT_EQ(spinner.phase(), 3);
    spinner.stopAnimating();
    EXPECT_TRUE(spinner.isHidden());
    // Stopping must also remove the timer; a leftover one would keep firing for a hidden spinner.
    EXPECT_EQ(clock.pendingCount(), 0);
}
