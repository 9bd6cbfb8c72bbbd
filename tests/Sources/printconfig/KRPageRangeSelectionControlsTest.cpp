/*
 * Drives the touch and type controls for a page range with simulated touches and typed text, then
 * checks the selection, the reports to the owner and the layout. A range is written as its first
 * value and the distance to its last, so { 1, 9 } allows 1 to 10 and { 3, 0 } is the value 3
 * alone. A touch test sets a selection first and then measures the thumbnail, whose place follows
 * from it. Drags press, move 12 points to start the pan, and go on by multiples of
 * divisionOffset(). valueChanges counts the reports.
 */
#include "PageRangeControlsFixture.h"

#include "Sources/printconfig/KRPageRangeMultipleSelectionTouchControl.h"
#include "Sources/printconfig/KRPageRangeMultipleSelectionTypeControl.h"
#include "Sources/printconfig/KRPageRangeSingleSelectionTouchControl.h"
#include "Sources/printconfig/KRPageRangeSingleSelectionTypeControl.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"

#include <QtWidgets/QLineEdit>

using namespace pagerangetest;
using pagerangetest::typeInto;
using platform::ui::ImageView;
using platform::ui::TextField;

TEST_F(PageRangeControlsTest, TrackShowsTheEndsAndTheDivisionsAtTheirValues)
{
    auto *control = place(new KRPageRangeSingleSelectionTouchControl({ 1, 9 }));
    // The location of the allowed range is its first value and location + length its last: 1 + 9 =
    // 10.
    EXPECT_EQ(control->minimumValueLabel()->text(), "1");
    EXPECT_EQ(control->maximumValueLabel()->text(), "10");
    ASSERT_EQ(control->divisionLabels().size(), 1);
    EXPECT_EQ(control->divisionLabels().first()->text(), "6");
    EXPECT_NEAR(control->divisionLabels().first()->frame().center().x(), control->xForValue(6), 1);

    // The track runs along the top of the content frame, from one edge label's centre to the other's.
    const QRectF content = control->contentFrame();
    EXPECT_EQ(control->trackImageView()->frame().left(), content.left());
    EXPECT_NEAR(control->trackImageView()->frame().center().y(), content.top(), 1);
    EXPECT_NEAR(control->minimumValueLabel()->frame().center().x(), content.left(), 0.5);
    EXPECT_NEAR(control->maximumValueLabel()->frame().center().x(), content.right(), 0.5);
    // Ten values have nine gaps between them, so nine steps fill the track; ten would push the
    // last value past its label.
    EXPECT_NEAR(control->divisionOffset() * 9, content.width(), 1);
    // The thumbnail reaches no further than the control's edges; the height ends under the labels.
    EXPECT_GE(content.left(), control->thumbnailImageView()->sizeThatFits({}).width() / 2);
    EXPECT_EQ(control->frame().height(), control->minimumValueLabel()->frame().bottom());

    // 1 to 100 is marked in steps of 16. 96 would still fit before 100, but it would be the sixth
    // division and the list ends at five.
    auto *many = place(new KRPageRangeMultipleSelectionTouchControl({ 1, 99 }));
    QStringList texts;
    for (const auto *label : many->divisionLabels())
        texts << label->text();
    EXPECT_EQ(texts, QStringList({ "16", "32", "48", "64", "80" }));
    // Subviews bottom to top: the last thumbnail lies over everything.
    EXPECT_EQ(many->subviews().back(), many->maximumThumbnailImageView());
}

TEST_F(PageRangeControlsTest, DraggingMovesInWholeStepsAndCarriesTheRestOver)
{
    auto *control = place(new KRPageRangeSingleSelectionTouchControl({ 1, 9 }));
    control->setSelectedRange({ 3, 0 });
    const qreal step = control->divisionOffset();
    // The moves below are multiples of this width, so the test stops here if the layout has
    // produced no usable step.
    ASSERT_GT(step, 20);
    const QPointF start = centerInWindow(control->thumbnailImageView());

    touchDown(start);
    // The press alone grabs the thumbnail and highlights it, before the pan has begun.
    EXPECT_EQ(control->panThumbnailImageViews(), QList<ImageView *> { control->thumbnailImageView() });
    EXPECT_TRUE(control->thumbnailImageView()->isHighlighted());
    // The pan starts after a few points; its translation counts from there.
    touchMove(start + QPointF(12, 0));
    // These 12 points are used up by starting the pan, so they add no step to the value.
    EXPECT_EQ(control->selectedRange(), (GBRange { 3, 0 }));

    touchMove(start + QPointF(12 + 1.4 * step, 0));
    // 1.4 steps round to 1, which takes 3 to 4. The other 0.4 stays in the pan's translation; if
    // it were dropped, slow drags would fall behind the finger.
    EXPECT_EQ(control->selectedRange(), (GBRange { 4, 0 }));
    EXPECT_NEAR(control->panGestureRecognizer()->translationInView(control).x(), 0.4 * step, 0.01);
    // The thumbnail snaps to the position of value 4, although the finger is 0.4 of a step further
    // on.
    EXPECT_NEAR(centerInWindow(control->thumbnailImageView()).x(),
        control->convertPointToView({ control->xForValue(4), 0 }, nullptr).x(), 1);

    // 0.4 kept + 0.2 more rounds to a whole step.
    touchMove(start + QPointF(12 + 1.6 * step, 0));
    EXPECT_EQ(control->selectedRange(), (GBRange { 5, 0 }));
    // 0.6 rounded up to 1 leaves 0.6 - 1 = -0.4: the thumbnail is now ahead of the finger, and the
    // negative rest makes up for it in the next move.
    EXPECT_NEAR(control->panGestureRecognizer()->translationInView(control).x(), -0.4 * step, 0.01);
    EXPECT_EQ(valueChanges, 2);

    // Far past the end: clamped, and every step still reports.
    touchMove(start + QPointF(12 + 20 * step, 0));
    // The translation is now -0.4 + 18.4 = 18 steps, and 5 + 18 = 23 is cut to 10. The jump over
    // several values arrives as one report, because it came from one move.
    EXPECT_EQ(control->selectedRange(), (GBRange { 10, 0 }));
    EXPECT_EQ(valueChanges, 3);

    touchUp(start + QPointF(12 + 20 * step, 0));
    // Letting go must empty the list of grabbed thumbnails as well as remove the highlight, or a
    // later drag would still find the old one in it.
    EXPECT_TRUE(control->panThumbnailImageViews().isEmpty());
    EXPECT_FALSE(control->thumbnailImageView()->isHighlighted());
}

TEST_F(PageRangeControlsTest, CancelledTouchLetsGoOfTheThumbnail)
{
    auto *control = place(new KRPageRangeSingleSelectionTouchControl({ 1, 9 }));
    control->setSelectedRange({ 3, 0 });
    const qreal step = control->divisionOffset();
    const QPointF start = centerInWindow(control->thumbnailImageView());
    touchDown(start);
    touchMove(start + QPointF(12, 0));
    touchMove(start + QPointF(12 + step, 0));
    advance(16);
    // The cancel goes to the window as a touch phase of its own, in place of the release that ends
    // a normal drag.
    window->sendTouch(platform::ui::Touch::Phase::Cancelled, start + QPointF(12 + step, 0));
    EXPECT_TRUE(control->panThumbnailImageViews().isEmpty());
    EXPECT_FALSE(control->thumbnailImageView()->isHighlighted());
    // A cancel ends the drag but does not undo it: the step from 3 to 4 made before it stays.
    EXPECT_EQ(control->selectedRange(), (GBRange { 4, 0 }));

    // Nothing stays grabbed: the next drag moves the thumbnail again.
    const QPointF next = centerInWindow(control->thumbnailImageView());
    touchDown(next);
    touchMove(next + QPointF(12, 0));
    touchMove(next + QPointF(12 + step, 0));
    touchUp(next + QPointF(12 + step, 0));
    // One more step, counted from the 4 that the cancelled drag left behind.
    EXPECT_EQ(control->selectedRange(), (GBRange { 5, 0 }));
}

TEST_F(PageRangeControlsTest, PressAwayFromTheThumbnailGrabsNothing)
{
    auto *control = place(new KRPageRangeSingleSelectionTouchControl({ 1, 9 }));
    control->setSelectedRange({ 3, 0 });
    // Taken in window coordinates, because the touches are given in them. It is measured once for
    // both passes, with the thumbnail at value 3.
    const QRectF thumbnail
        = control->thumbnailImageView()->convertRectToView(control->thumbnailImageView()->bounds(), nullptr);
    // 9 points off the thumbnail's edge still grabs it; further off does not.
    for (const auto &[dx, grabbed] : { std::pair { 9.0, true }, std::pair { 14.0, false } }) {
        // Just right of the thumbnail, at the middle of its height, so that only the horizontal
        // distance decides whether it is grabbed.
        const QPointF point(thumbnail.right() + dx, thumbnail.center().y());
        touchDown(point);
        EXPECT_EQ(!control->panThumbnailImageViews().isEmpty(), grabbed) << dx;
        touchMove(point + QPointF(12, 0));
        touchMove(point + QPointF(12 + 2 * control->divisionOffset(), 0));
        touchUp(point + QPointF(12 + 2 * control->divisionOffset(), 0));
        // The same drag of two steps follows in both passes: 3 + 2 = 5 with the thumbnail grabbed,
        // still 3 without.
        EXPECT_EQ(control->selectedRange(), (GBRange { grabbed ? 5u : 3u, 0 })) << dx;
        // Puts the thumbnail back to where the rectangle above was measured; otherwise the second
        // distance would be taken from the wrong place.
        control->setSelectedRange({ 3, 0 });
    }
}

TEST_F(PageRangeControlsTest, OverlappingThumbnailsSplitByDirection)
{
    const struct
    {
        const char *name;
        // Where the finger ends, in steps from the start of the pan. 0 stands for one step right
        // and back again, which takes an extra move below.
        qreal steps;
        GBRange after;
    } cases[] = {
        { "right moves the last", 1.4, { 4, 1 } },
        { "left moves the first", -1.4, { 3, 1 } },
        { "right and back left", 0, { 4, 0 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *control = place(new KRPageRangeMultipleSelectionTouchControl({ 1, 9 }));
        // First and last value are both 4, so the two thumbnails lie on top of each other.
        control->setSelectedRange({ 4, 0 });
        const qreal step = control->divisionOffset();
        const QPointF start = centerInWindow(control->maximumThumbnailImageView());
        touchDown(start);
        // Both are grabbed, since a press does not yet tell which one is meant. The direction of
        // the first step decides, and the other is let go.
        EXPECT_EQ(control->panThumbnailImageViews().size(), 2);
        touchMove(start + QPointF(12, 0));
        if (c.steps == 0) {
            // Once a direction picked the last thumbnail, going back moves it back.
            touchMove(start + QPointF(12 + step, 0));
            // One step right moved the last value from 4 to 5 and left the first at 4.
            EXPECT_EQ(control->selectedRange(), (GBRange { 4, 1 }));
            touchMove(start + QPointF(12, 0));
        } else {
            // 1.4 steps round to one whole step. To the right the last value becomes 5, giving {
            // 4, 1 }; to the left the first becomes 3, giving { 3, 1 }.
            touchMove(start + QPointF(12 + c.steps * step, 0));
        }
        EXPECT_EQ(control->panThumbnailImageViews().size(), 1);
        // The release comes back at the start point, yet the selection stays as the last move left
        // it: lifting the finger adds no steps.
        touchUp(start);
        EXPECT_EQ(control->selectedRange(), c.after);
        // The selected part of the track spans the selection.
        const QRectF span = control->locationForRange(control->selectedRange());
        EXPECT_EQ(control->selectedTrackImageView()->frame().left(), span.left());
        EXPECT_EQ(control->selectedTrackImageView()->frame().width(), span.width());
        // Removed before the next case places its own, so that the touches of one case meet one
        // control.
        delete control;
    }
}

TEST_F(PageRangeControlsTest, DoubleTapsStretchTheSelectionToAnEnd)
{
    const struct
    {
        const char *name;
        GBRange selected;
        // Which thumbnail gets the double tap: true for the last value's, false for the first
        // value's.
        bool maximum;
        // The tapped end goes to its limit and the other stays: 2 to 5 becomes 2 to 10, { 2, 8 },
        // and 5 to 7 becomes 1 to 7, { 1, 6 }. With the last value already at 10, the first goes
        // to 1 instead.
        GBRange after;
    } cases[] = {
        { "last thumbnail at the last value selects all", { 10, 0 }, true, { 1, 9 } },
        { "last thumbnail elsewhere reaches the end", { 2, 3 }, true, { 2, 8 } },
        { "first thumbnail reaches back to the start", { 5, 2 }, false, { 1, 6 } },
        { "all selected stays all", { 1, 9 }, true, { 1, 9 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *control = place(new KRPageRangeMultipleSelectionTouchControl({ 1, 9 }));
        control->setSelectedRange(c.selected);
        // Counts from here, so that the number below belongs to the double tap alone.
        valueChanges = 0;
        doubleTap(
            centerInWindow(c.maximum ? control->maximumThumbnailImageView() : control->minimumThumbnailImageView()));
        EXPECT_EQ(control->selectedRange(), c.after);
        // One report for the whole double tap, even in the case where everything was already
        // selected and nothing changes.
        EXPECT_EQ(valueChanges, 1);
        // Each of the two taps also presses a thumbnail, so the grab has to be gone again
        // afterwards.
        EXPECT_TRUE(control->panThumbnailImageViews().isEmpty());
        delete control;
    }
}

TEST_F(PageRangeControlsTest, OwnerSettingsAreCheckedAndEndADragOnlyWhenTheyChangeSomething)
{
    auto *control = place(new KRPageRangeSingleSelectionTouchControl({ 1, 9 }));
    control->setSelectedRange({ 3, 0 });
    const QPointF start = centerInWindow(control->thumbnailImageView());
    touchDown(start);
    ASSERT_FALSE(control->panThumbnailImageViews().isEmpty());

    // The current selection again, or one outside the allowed range: nothing happens, the drag goes on.
    for (const GBRange range : { GBRange { 3, 0 }, GBRange { 0, 0 }, GBRange { 11, 0 }, GBRange { 5, 9 } }) {
        // Apart from the current { 3, 0 }, these break the range 1 to 10: 0 lies before it, 11
        // after it, and { 5, 9 } would end at 14.
        control->setSelectedRange(range);
        EXPECT_EQ(control->selectedRange(), (GBRange { 3, 0 }));
        EXPECT_FALSE(control->panThumbnailImageViews().isEmpty());
    }
    // Another selection is shown and ends the drag; the owner hears nothing back.
    control->setSelectedRange({ 7, 0 });
    EXPECT_EQ(control->selectedRange(), (GBRange { 7, 0 }));
    EXPECT_TRUE(control->panThumbnailImageViews().isEmpty());
    EXPECT_NEAR(control->thumbnailImageView()->frame().center().x(), control->xForValue(7), 1);
    touchMove(start + QPointF(12, 0));
    // The finger is still down from the press at the top. Had the drag survived the new selection,
    // these three steps would take 7 to 10.
    touchMove(start + QPointF(12 + 3 * control->divisionOffset(), 0));
    touchUp(start);
    EXPECT_EQ(control->selectedRange(), (GBRange { 7, 0 }));
    // Neither the refused settings, the accepted one nor the ended drag has reported anything;
    // reports are for changes made by the user.
    EXPECT_EQ(valueChanges, 0);
}

TEST_F(PageRangeControlsTest, RecognizersOfOtherViewsDoNotBeginOnTheControl)
{
    auto *control = place(new KRPageRangeMultipleSelectionTouchControl({ 1, 9 }));
    EXPECT_EQ(control->gestureRecognizerShouldBegin(control->panGestureRecognizer()), true);
    EXPECT_EQ(control->gestureRecognizerShouldBegin(control->longPressGestureRecognizer()), true);

    // A pan on the host's view, standing for something like a scroll view around the control that
    // would otherwise take its drags.
    auto *other = new platform::ui::PanGestureRecognizer();
    host->view()->addGestureRecognizer(other);
    const QRectF inWindow = control->convertRectToView(control->bounds(), nullptr);
    const auto touchAt = [](const QPointF &point) {
        platform::ui::Touch touch;
        touch.windowLocation = point;
        return touch;
    };
    // The recognizer is handed its touch directly, so that it has a location to be judged by:
    // first inside the control's bounds, then 5 points outside them.
    other->touchesBegan(touchAt(inWindow.center()));
    EXPECT_EQ(control->gestureRecognizerShouldBegin(other), false);
    other->touchesBegan(touchAt(inWindow.bottomRight() + QPointF(5, 5)));
    EXPECT_EQ(control->gestureRecognizerShouldBegin(other), true);

    // Together with the control's own recognizers and those of its thumbnails, not with the host's.
    platform::ui::GestureRecognizer *thumbnailTap = control->minimumThumbnailImageView()->gestureRecognizers().front();
    EXPECT_EQ(control->gestureRecognizerShouldRecognizeSimultaneously(
                  control->panGestureRecognizer(), control->longPressGestureRecognizer()),
        true);
    EXPECT_EQ(
        control->gestureRecognizerShouldRecognizeSimultaneously(control->panGestureRecognizer(), thumbnailTap), true);
    // Running both at once would let a single drag move a thumbnail and the host's content
    // together.
    EXPECT_EQ(control->gestureRecognizerShouldRecognizeSimultaneously(control->panGestureRecognizer(), other), false);
}

TEST_F(PageRangeControlsTest, TypedNumbersAreClampedWhenEditingEnds)
{
    const struct
    {
        const char *name;
        bool minimumField;
        const char *text;
        // Starting from 5 alone, a first value of 7 pulls the last along to { 7, 0 }, and a last
        // value of 3 pulls the first down to { 3, 0 }. 8 as the last gives 5 to 8, { 5, 3 }.
        GBRange after;
    } cases[] = {
        { "first past the last", true, "7", { 7, 0 } },
        { "last below the first", false, "3", { 3, 0 } },
        { "last inside", false, "8", { 5, 3 } },
        { "twenty digits select the last value", false, "12345678901234567890", { 5, 5 } },
        { "twenty digits as the first value", true, "12345678901234567890", { 10, 0 } },
        { "empty is the first value", true, "", { 1, 4 } },
        { "zero is the first value", true, "0", { 1, 4 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *control = place(new KRPageRangeMultipleSelectionTypeControl({ 1, 9 }));
        control->setSelectedRange({ 5, 0 });
        valueChanges = 0;
        typeInto(
            c.minimumField ? control->minimumTextField() : control->maximumTextField(), QString::fromLatin1(c.text));
        EXPECT_EQ(control->selectedRange(), c.after);
        EXPECT_EQ(valueChanges, 1);
        // Both fields are written anew from the result, not just the edited one: 3 typed as the
        // last value also turns the first field into 3.
        EXPECT_EQ(control->minimumTextField()->text(), QString::number(c.after.location));
        EXPECT_EQ(control->maximumTextField()->text(), QString::number(c.after.location + c.after.length));
        delete control;
    }

    auto *single = place(new KRPageRangeSingleSelectionTypeControl({ 1, 9 }));
    typeInto(single->textField(), "99999999999999999999");
    EXPECT_EQ(single->selectedRange(), (GBRange { 10, 0 }));
    EXPECT_EQ(single->textField()->text(), "10");
    // The same value again still reports.
    valueChanges = 0;
    typeInto(single->textField(), "10");
    // Unlike a selection set by the owner, finished typing reports even when the selection stays
    // the same.
    EXPECT_EQ(valueChanges, 1);
}

TEST_F(PageRangeControlsTest, OnlyDigitsGoIntoTheFields)
{
    auto *control = place(new KRPageRangeMultipleSelectionTypeControl({ 1, 9 }));
    control->setSelectedRange({ 2, 3 });
    TextField *field = control->maximumTextField();
    field->becomeFirstResponder();
    // Puts the cursor behind the 5, so that insertions are added at the end: 5 and 12 make 512.
    field->lineEdit()->end(false);
    // The steps build on each other in one field. A refused insertion is dropped as a whole, so
    // pasting 1a does not leave the 1 behind.
    const struct
    {
        const char *typed;
        const char *text;
    } steps[] = {
        { "a", "5" }, // a letter typed
        { "1a", "5" }, // digits pasted with a letter
        { "-", "5" }, { "12", "512" }, // digits pasted
    };
    for (const auto &step : steps) {
        field->lineEdit()->insert(QString::fromLatin1(step.typed));
        EXPECT_EQ(field->text(), step.text) << step.typed;
    }
    field->lineEdit()->backspace();
    EXPECT_EQ(field->text(), "51");
    // The text reads 51 by now, but the selection is still 2 to 5: typing takes effect when the
    // editing ends.
    EXPECT_EQ(control->selectedRange(), (GBRange { 2, 3 }));
    field->resignFirstResponder();
    // 51 is cut to the last allowed value 10, and 2 to 10 is { 2, 8 }.
    EXPECT_EQ(control->selectedRange(), (GBRange { 2, 8 }));
}

TEST_F(PageRangeControlsTest, ReturnMovesFromTheFirstFieldToTheLastAndThenEnds)
{
    auto *control = place(new KRPageRangeMultipleSelectionTypeControl({ 1, 9 }));
    control->setSelectedRange({ 2, 3 });
    // With false the field stays in editing after the text is entered, so that the return key
    // below is what ends it.
    typeInto(control->minimumTextField(), "4", false);
    Q_EMIT control->minimumTextField()->lineEdit()->returnPressed();
    // Return applies the field before the focus moves on: 4 as the first value turns 2 to 5 into 4
    // to 5.
    EXPECT_EQ(control->selectedRange(), (GBRange { 4, 1 }));
    EXPECT_FALSE(control->minimumTextField()->isEditing());
    EXPECT_TRUE(control->maximumTextField()->isEditing());
    typeInto(control->maximumTextField(), "9", false);
    Q_EMIT control->maximumTextField()->lineEdit()->returnPressed();
    EXPECT_FALSE(control->maximumTextField()->isEditing());
    EXPECT_EQ(control->selectedRange(), (GBRange { 4, 5 }));

    auto *single = place(new KRPageRangeSingleSelectionTypeControl({ 1, 9 }));
    typeInto(single->textField(), "6", false);
    Q_EMIT single->textField()->lineEdit()->returnPressed();
    // With a single field there is nowhere to move on to, so return just ends the editing.
    EXPECT_FALSE(single->textField()->isEditing());
    EXPECT_EQ(single->selectedRange(), (GBRange { 6, 0 }));
}

TEST_F(PageRangeControlsTest, OwnerSettingOfTheCurrentSelectionLeavesEditingAlone)
{
    auto *control = place(new KRPageRangeMultipleSelectionTypeControl({ 1, 9 }));
    control->setSelectedRange({ 2, 3 });
    typeInto(control->minimumTextField(), "4", false);
    // The typed 4 is not applied yet, so the control's selection is still { 2, 3 } and this sets
    // nothing new. An owner that repeats its state must not wipe out half-typed text.
    control->setSelectedRange({ 2, 3 });
    EXPECT_TRUE(control->minimumTextField()->isEditing());
    EXPECT_EQ(control->minimumTextField()->text(), "4");
    EXPECT_EQ(valueChanges, 0);

    // A new selection replaces the typed text and ends the editing on it.
    control->setSelectedRange({ 6, 1 });
    EXPECT_FALSE(control->minimumTextField()->isEditing());
    EXPECT_EQ(control->minimumTextField()->text(), "6");
    // Ending the editing must not apply the old text on top: a 4 taken as the first value would
    // turn 6 to 7 into { 4, 3 }.
    EXPECT_EQ(control->selectedRange(), (GBRange { 6, 1 }));
}

TEST_F(PageRangeControlsTest, TypeRowIsCentredAndKeepsItsFieldsSize)
{
    auto *control = place(new KRPageRangeMultipleSelectionTypeControl({ 1, 9 }));
    control->setContentInsets(platform::ui::EdgeInsets(0, 0, 0, 20));
    control->sizeToFit();
    control->layoutIfNeeded();
    // In their order from left to right, which the gap check below relies on.
    const QList<platform::ui::View *> row { control->fromLabel(), control->minimumTextField(), control->toLabel(),
        control->maximumTextField() };
    EXPECT_EQ(control->minimumTextField()->frame().size(), QSizeF(36, 31));
    EXPECT_EQ(control->maximumTextField()->frame().size(), QSizeF(36, 31));
    for (int i = 1; i < row.size(); ++i)
        EXPECT_EQ(row[i]->frame().left() - row[i - 1]->frame().right(), 12) << i;
    const qreal left = row.front()->frame().left();
    const qreal right = control->bounds().width() - row.back()->frame().right();
    // The row starts at a whole point, so an odd rest splits unevenly, such as 130 on the left and
    // 129 on the right.
    EXPECT_LE(std::abs(left - right), 1);
    // The height is that of the fields, the tallest items, plus the inset of 20.
    EXPECT_EQ(control->frame().height(), 31 + 20);
}
