/*
 * Checks how a text field reports edits and where its input accessory view sits. One test types
 * through the field's Qt line edit, lets a delegate refuse characters and counts the notifications
 * that reach an observer. The other gives two fields one bar and follows its frame and superview
 * as focus and keyboard height change. Notification centre and keyboard are process-wide, so the
 * fixture resets both after a test.
 */
#include "UITestFixture.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

using namespace platform::ui;

namespace {

// Refuses the whole replacement if one character of it is not a digit. Empty text passes, since
// the loop finds nothing to refuse.
class AccessoryDigitsOnly : public TextFieldDelegate
{
public:
    std::optional<bool> textFieldShouldChangeCharacters(TextField *, int, int, const QString &text) override
    {
        for (const QChar c : text)
            if (!c.isDigit())
                return false;
        return true;
    }
};

class TextFieldAccessoryTest : public UITest
{
protected:
    void TearDown() override
    {
        // The test's callback writes to a local vector by reference, so it is removed before the
        // window and its fields are torn down.
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        Keyboard::hide();
        UITest::TearDown();
    }
};

} // namespace

TEST_F(TextFieldAccessoryTest, TextDidChangeIsPostedForTheUsersAcceptedEditsOnly)
{
    auto *field = new TextField(QRectF(20, 20, 200, 30));
    window->addSubview(field);
    AccessoryDigitsOnly digits;
    field->setDelegate(&digits);
    field->setKeyboardType(TextField::KeyboardType::NumberPad);
    std::vector<const void *> senders;
    platform::NotificationCenter::defaultCenter().addObserver(this, TextFieldTextDidChangeNotification,
        [&](const platform::Notification &n) { senders.push_back(n.object); });
    ASSERT_TRUE(field->becomeFirstResponder());
    // The delegate is asked per key: 1 and 2 pass and a is refused, so three keys give two posts.
    QTest::keyClicks(field->lineEdit(), QStringLiteral("1a2"));
    EXPECT_EQ(field->text(), QStringLiteral("12"));
    EXPECT_EQ(senders.size(), 2u) << "the refused letter posts nothing";
    field->setText(QStringLiteral("7"));
    EXPECT_EQ(senders.size(), 2u) << "text set in code posts nothing";
    EXPECT_TRUE(std::all_of(senders.begin(), senders.end(), [&](const void *s) { return s == field; }));
}

TEST_F(TextFieldAccessoryTest, SharedBarRidesOnTheKeyboardWhileEitherFieldIsEdited)
{
    auto *first = new TextField(QRectF(20, 20, 100, 30));
    auto *second = new TextField(QRectF(140, 20, 100, 30));
    window->addSubview(first);
    window->addSubview(second);
    auto *bar = new View(QRectF(0, 0, 375, 45));
    first->setInputAccessoryView(bar);
    second->setInputAccessoryView(bar);
    EXPECT_TRUE(bar->isHidden());

    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_TRUE(first->isInputAccessoryViewShown());
    EXPECT_EQ(bar->superview(), window.get());
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->frame(), QRectF(0, 667 - 45, 375, 45)) << "no keyboard: along the bottom";
    Keyboard::show(216);
    // The keyboard pushes the bar up by its height: 667 - 216 - 45 puts the top at 406.
    EXPECT_EQ(bar->frame(), QRectF(0, 667 - 216 - 45, 375, 45));

    // Moving to the other field keeps the bar on screen.
    first->resignFirstResponder();
    ASSERT_TRUE(second->becomeFirstResponder());
    EXPECT_TRUE(second->isInputAccessoryViewShown());
    EXPECT_FALSE(first->isInputAccessoryViewShown());
    EXPECT_EQ(bar->frame().top(), 667 - 216 - 45);
    Keyboard::hide();
    EXPECT_EQ(bar->frame().top(), 667 - 45);

    second->resignFirstResponder();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_NE(bar->superview(), window.get());
    // The bar goes with the fields, not left behind in the window.
    QPointer<View> guard(bar);
    // Editing starts again so that the bar is back in the window when the fields are deleted.
    ASSERT_TRUE(first->becomeFirstResponder());
    delete first;
    delete second;
    EXPECT_TRUE(guard.isNull());
}
