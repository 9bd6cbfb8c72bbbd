/*
 * Presents a search controller in a window, types into the line edit behind its search bar and
 * compares the logged callbacks with the expected order. The recording controller logs its
 * appearance steps, and the recording delegate logs what the user did. Further tests check the
 * search text field itself: first the rectangles it computes from insets and offsets, then the
 * drawn pixels and taps, so that drawing and touch handling are held to the same rectangles.
 */
#include "UIFixture.h"

#include "Sources/ui/KRSearchViewController.h"
#include "Sources/ui/KRTextField.h"

#include "platform/ui/Button.h"

#include <QtCore/QStringList>
#include <QtWidgets/QLineEdit>

namespace {

class RecordingSearch : public KRSearchViewController
{
public:
    void viewWillAppear(bool animated) override
    {
        // The base class runs first, so an entry in the log means its step has already finished.
        KRSearchViewController::viewWillAppear(animated);
        log << QStringLiteral("willAppear");
    }
    void viewDidDisappear(bool animated) override
    {
        KRSearchViewController::viewDidDisappear(animated);
        log << QStringLiteral("didDisappear");
    }
    QStringList log;
};

class RecordingDelegate : public KRSearchViewControllerDelegate
{
public:
    void searchViewControllerDidCancel(KRSearchViewController *) override { log << QStringLiteral("cancel"); }
    void searchViewControllerDidSearch(KRSearchViewController *) override { log << QStringLiteral("search"); }
    void searchViewControllerDidRefresh(KRSearchViewController *) override { log << QStringLiteral("refresh"); }
    void searchViewControllerDidChangeSearchString(KRSearchViewController *, const QString &string) override
    {
        log << QStringLiteral("change '%1'").arg(string);
    }
    QStringList log;
};

class KRSearchViewControllerTest : public KRUITest
{
protected:
    void type(const QString &text)
    {
        QLineEdit *edit = search->searchBar()->textField()->lineEdit();
        // QLineEdit's setText does not emit textEdited, which is kept for changes by the user, so
        // the signal is sent by hand afterwards. Both are needed: one changes the text, the other
        // announces it.
        edit->setText(text);
        emit edit->textEdited(text);
    }

    std::shared_ptr<RecordingSearch> search = std::make_shared<RecordingSearch>();
    RecordingDelegate delegate;
};

} // namespace

TEST_F(KRSearchViewControllerTest, ReportsTypingSearchAndCancelInOrder)
{
    search->setDelegate(&delegate);
    search->presentInView(window.get(), QRectF(0, 64, 375, 603), false);

    type(QStringLiteral("pr"));
    emit search->searchBar()->textField()->lineEdit()->returnPressed();
    type(QString(""));
    emit search->searchBar()->textField()->lineEdit()->returnPressed(); // empty: no search
    type(QStringLiteral("x"));
    // Cancelling first reports an empty string and then the cancel itself.
    search->searchBar()->cancelButton()->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    search->notifyDelegateDidRefresh();
    EXPECT_EQ(delegate.log,
        (QStringList { "change 'pr'", "search", "change ''", "change 'x'", "change ''", "cancel", "refresh" }));
    // The empty string went only to the delegate; the controller still holds the last typed text
    // after a cancel.
    EXPECT_EQ(search->searchString(), QStringLiteral("x"));
}

TEST_F(KRSearchViewControllerTest, PresentsOnceAndDismissesAfterTheFade)
{
    search->setSearchPlaceholder(QStringLiteral("Printer name"));
    search->presentInView(window.get(), QRectF(0, 64, 375, 603), true);
    // The view is already presented, so this call changes neither the frame nor the log.
    search->presentInView(window.get(), QRectF(0, 0, 100, 100), true);
    platform::ui::View *root = search->view();
    EXPECT_EQ(root->frame(), QRectF(0, 64, 375, 603));
    EXPECT_EQ(search->log, QStringList { "willAppear" });
    EXPECT_EQ(search->searchBar()->placeholder(), QStringLiteral("Printer name"));
    EXPECT_TRUE(search->searchBar()->showsCancelButton());
    // The bar starts one point above the view and is 46 high, so it ends at 45, where the content
    // begins with 603 - 45 = 558 points left.
    EXPECT_EQ(search->searchBarFrame(), QRectF(0, -1, 375, 46));
    EXPECT_EQ(search->contentFrame(), QRectF(0, 45, 375, 603 - 45));
    settle();

    search->dismissAnimated(true);
    // The view has to stay attached while it fades, and "didDisappear" is logged only once it is
    // gone.
    EXPECT_TRUE(root->superview());
    advance(100);
    EXPECT_TRUE(root->superview());
    settle();
    EXPECT_FALSE(root->superview());
    EXPECT_EQ(search->log, (QStringList { "willAppear", "didDisappear" }));
    search->dismissAnimated(false); // detached: nothing
    EXPECT_EQ(search->log.size(), 2);
}

TEST(KRTextFieldTest, InsetsAndOffsetsMoveTheRectangles)
{
    KRTextField field(QRectF(0, 0, 200, 30));
    // The first number is the left inset and the third the right one: 200 - 8 - 8 = 184 for text
    // and editing. The placeholder gives up only the left 8 and keeps 192.
    field.setTextInsets(platform::ui::EdgeInsets(8, 0, 8, 0));
    const QRectF bounds = field.bounds();
    EXPECT_EQ(field.textRectForBounds(bounds), QRectF(8, 0, 184, 30));
    EXPECT_EQ(field.editingRectForBounds(bounds), QRectF(8, 0, 184, 30));
    EXPECT_EQ(field.placeholderRectForBounds(bounds), QRectF(8, 0, 192, 30));

    // Measured before the offset is set, so the check depends only on the shift and not on where
    // the button normally sits.
    const QRectF clear = field.clearButtonRectForBounds(bounds);
    field.setClearButtonOffset(QPointF(-3, 1));
    EXPECT_EQ(field.clearButtonRectForBounds(bounds), clear.translated(-3, 1));

    field.setLeftView(new platform::ui::View(QRectF(0, 0, 20, 20)));
    // The left view is set to show always, so its rectangle does not depend on whether the field
    // is being edited.
    field.setLeftViewMode(platform::ui::TextField::ViewMode::Always);
    const QRectF left = field.leftViewRectForBounds(bounds);
    field.setLeftViewOffset(QPointF(4, -2));
    EXPECT_EQ(field.leftViewRectForBounds(bounds), left.translated(4, -2));
}

namespace {

class KRTextFieldDrawingTest : public KRUITest
{
protected:
    // Columns of the field's drawing that hold ink (anything not transparent).
    static std::vector<int> inkedColumns(platform::ui::View *view)
    {
        // At a scale of 1 a pixel column matches a point of the view, so the results can be
        // compared with its rectangles directly.
        const QImage image = view->snapshotImage(1);
        std::vector<int> columns;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qAlpha(image.pixel(x, y)) > 0) {
                    // One inked pixel is enough; leaving the inner loop enters each column once
                    // and keeps the list ascending, so its front and back are the outermost inked
                    // columns.
                    columns.push_back(x);
                    break;
                }
        return columns;
    }
};

} // namespace

TEST_F(KRTextFieldDrawingTest, ClearButtonIsDrawnAndTakesTapsWhereItsOffsetMovesIt)
{
    auto *field = new KRTextField(QRectF(20, 100, 200, 30));
    window->addSubview(field);
    int changes = 0;
    field->addTarget([&](platform::ui::Control *) { ++changes; }, platform::ui::Control::EditingChanged);
    field->setClearButtonMode(platform::ui::TextField::ViewMode::Always);
    field->setText(QStringLiteral("abc"));
    field->setClearButtonOffset(QPointF(-40, 0));
    // Without an offset the button sits 6 points from the right edge, from 175 to 194, and is
    // centred vertically: (30 - 19) / 2 = 5.5. The offset moves it to 135 to 154.
    const QRectF system(200 - 6 - 19, 5.5, 19, 19);
    const QRectF moved = system.translated(-40, 0);
    ASSERT_EQ(field->clearButtonRectForBounds(field->bounds()), moved);

    // Ink where the offset put it; nothing where the button would sit without the offset.
    const std::vector<int> ink = inkedColumns(field);
    // Tells whether ink lies in the half-open range from 'from' up to but not including 'to'.
    auto inked = [&](qreal from, qreal to) {
        return std::any_of(ink.begin(), ink.end(), [&](int x) { return x >= from && x < to; });
    };
    // Two points are left out at each side, so that ink must lie inside the button and not just at
    // its rim.
    EXPECT_TRUE(inked(moved.left() + 2, moved.right() - 2));
    EXPECT_FALSE(inked(moved.right() + 1, 200));

    // A tap where it would sit without the offset leaves the text; a tap on it empties the field.
    window->layoutIfNeeded();
    // With a null target the point is converted to window coordinates, which the tap needs: the
    // centre at 184.5 becomes 204.5 because the field starts at x 20.
    testsupport::tap(*window, field->convertPointToView(system.center(), nullptr));
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    testsupport::tap(*window, field->convertPointToView(moved.center(), nullptr));
    EXPECT_EQ(field->text(), QString());
    // Setting "abc" from code did not count; the one change comes from the clear button.
    EXPECT_EQ(changes, 1);
}

TEST_F(KRTextFieldDrawingTest, PlaceholderReachesTheRightEdgePastTheTextsInset)
{
    auto *field = new KRTextField(QRectF(20, 100, 200, 30));
    window->addSubview(field);
    // The text area ends at 200 - 60 = 140, while the placeholder may run on to 200. Its long
    // wording makes sure that it needs the extra room.
    field->setTextInsets(platform::ui::EdgeInsets(8, 0, 60, 0));
    field->setPlaceholder(QStringLiteral("Search the printers and the documents by their names"));
    ASSERT_EQ(field->textRectForBounds(field->bounds()), QRectF(8, 0, 132, 30));
    ASSERT_EQ(field->placeholderRectForBounds(field->bounds()), QRectF(8, 0, 192, 30));

    std::vector<int> ink = inkedColumns(field);
    // Front and back below may not be called on an empty list, so the test stops here if nothing
    // was drawn.
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.front(), 8);
    EXPECT_GT(ink.back(), 150) << "drawn beyond the text's right inset";
    EXPECT_LT(ink.back(), 200);

    // With text the placeholder goes.
    field->setText(QStringLiteral("a"));
    ink = inkedColumns(field);
    // The single letter stays inside the text area, so ink at 140 or beyond would mean that the
    // placeholder is still drawn.
    EXPECT_TRUE(ink.empty() || ink.back() < 140);
}
