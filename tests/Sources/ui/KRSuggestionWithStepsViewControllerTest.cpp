/*
 * Shows a suggestion controller in a plain host view and reads back the column it lays out:
 * insets, header, text and step rows. The controller tests set the texts first, call showInView
 * and then compare frames directly, so layout has to be finished when that call returns. A
 * recording analytics object, where one is used, exists before the controllers so that it catches
 * what they report. The last test measures a step row by itself, without a controller or host.
 */
#include "UIFixture.h"

#include "Sources/ui/KRSuggestionWithStepsViewController.h"
#include "Sources/ui/KRViewWithImageAndText.h"

#include "tests/support/RecordingAnalytics.h"

#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;
using Idiom = platform::Device::UserInterfaceIdiom;

namespace {

class KRSuggestionWithStepsViewControllerTest : public KRUITest
{
protected:
    // Belongs to the fixture so that it outlives the controllers, which are locals of the test
    // bodies.
    std::unique_ptr<View> host = std::make_unique<View>(QRectF(0, 0, 768, 1024));
};

TEST_F(KRSuggestionWithStepsViewControllerTest, ContactsStepsOnATablet)
{
    platform::Device::current().setUserInterfaceIdiom(Idiom::Pad);
    testsupport::ScopedRecordingAnalytics analytics;
    KRSuggestionWithStepsViewController controller(KRStepsSetContacts);
    controller.setHeader("No access to your contacts");
    controller.setText("You can allow access in the device settings:");
    controller.setContentAlignment(KRSuggestionAlignmentTop);
    controller.showInView(host.get());

    // Left inset 64 and top inset 183; the content view takes what remains of the host, 704 by
    // 841.
    EXPECT_EQ(controller.contentInsets(), QMarginsF(64, 183, 0, 0));
    ASSERT_EQ(controller.currentSteps().size(), 4u);
    EXPECT_EQ(controller.currentSteps()[2]->image(), platform::NamedImageCache::imageNamed("ContactsIconIOS7"));
    EXPECT_EQ(controller.currentSteps()[2]->text(), "Tap Contacts");
    EXPECT_EQ(controller.currentSteps()[3]->contentCapInsets(), QSizeF(9, 10));
    EXPECT_EQ(controller.currentSteps()[0]->contentCapInsets(), QSizeF(21, 10));
    EXPECT_TRUE(analytics.lines().isEmpty()); // only the photo steps report a screen

    // Column: header, text, then the rows sharing one width, in order.
    EXPECT_EQ(controller.contentView()->frame(), QRectF(64, 183, 768 - 64, 1024 - 183));
    const qreal textBottom = controller.textLabel()->frame().bottom();
    // Frames from here on are in the content view's coordinates, so the 183 no longer appears.
    EXPECT_EQ(controller.textLabel()->frame().y(), std::round(controller.headerLabel()->frame().height() + 12));
    qreal y = std::round(textBottom + 30);
    const qreal width = controller.currentSteps()[0]->frame().width();
    for (auto *step : controller.currentSteps()) {
        EXPECT_EQ(step->superview(), controller.contentView());
        EXPECT_EQ(step->frame().width(), width);
        EXPECT_EQ(step->frame().y(), y);
        // Neighbouring rows overlap by 5: a row at 100 with height 40 puts the next at 135.
        // Rounding is repeated row by row, since rounding only the final sum could give another
        // result.
        y = std::round(y + step->frame().height() - 5);
    }
}

TEST_F(KRSuggestionWithStepsViewControllerTest, UnknownSetShowsNoRowsAndPhotoSetReports)
{
    testsupport::ScopedRecordingAnalytics analytics;
    KRSuggestionWithStepsViewController other(7);
    other.setHeader("H");
    other.showInView(host.get());
    EXPECT_TRUE(other.currentSteps().empty());
    EXPECT_EQ(other.contentInsets(), QMarginsF(0, 60, 0, 0));
    EXPECT_TRUE(analytics.lines().isEmpty());
    // Both controllers use the one host, so the first leaves it before the second is shown.
    other.dismiss();

    // Without a set in the constructor the controller shows the photo steps.
    KRSuggestionWithStepsViewController photos;
    photos.showInView(host.get());
    EXPECT_EQ(photos.currentSteps().size(), 4u);
    EXPECT_EQ(photos.currentSteps()[3]->contentCapInsets(), QSizeF(12, 10));
    EXPECT_TRUE(analytics.lines().contains("screen /photos/error-photo-access"));
}

TEST_F(KRSuggestionWithStepsViewControllerTest, OverflowingStepsLiftTheColumnAndRowsAreClipped)
{
    // Small enough that the column cannot fit in the 200 points left below the top inset of 60.
    host->setFrame(QRectF(0, 0, 200, 260));
    KRSuggestionWithStepsViewController controller;
    controller.setHeader("No access to your photos");
    controller.setText("You can allow access in the device settings:");
    controller.showInView(host.get());
    const QRectF content = controller.contentView()->frame();
    const qreal lowest = controller.currentSteps().back()->frame().bottom();
    ASSERT_GT(lowest, 260 - 60);
    // The column rises by exactly its overflow. With the lowest row ending at 230 the overflow is
    // 30, so the content starts at 30 and ends at 260, the host's bottom edge.
    EXPECT_EQ(content.y(), 60 - (lowest - (260 - 60)));
    EXPECT_EQ(content.height(), lowest);
    for (auto *step : controller.currentSteps())
        EXPECT_LE(step->frame().width(), 200);
}

TEST_F(KRSuggestionWithStepsViewControllerTest, StepRowFitsTwoLinesAndCentresThem)
{
    KRViewWithImageAndText row(QRectF(0, 0, 180, 10));
    QImage image(QSize(20, 12), QImage::Format_ARGB32);
    image.fill(Qt::blue);
    row.setImage(image);
    row.setText("A long instruction that surely needs two lines here");
    row.label()->setFont(QFont(row.label()->font().family(), 14));
    const QSizeF fit = row.sizeThatFits(QSizeF(180, 1000));
    const qreal lineHeight = QFontMetricsF(row.label()->font()).height();
    EXPECT_GT(fit.height(), lineHeight * 1.5); // two lines, taller than image + 20
    EXPECT_LE(fit.width(), 180 + 1);
    row.sizeToFit();
    row.layoutSubviews();
    EXPECT_EQ(row.imageView()->frame(), QRectF(10, 10, 20, 12));
    // Image margin 10, image width 20 and a gap of 10 make 40.
    EXPECT_EQ(row.label()->frame().x(), 40);
    EXPECT_EQ(row.label()->frame().y(), std::round((row.frame().height() - row.label()->frame().height()) / 2));

    row.setText("Short");
    // One line is lower than the image, so the image decides: 12 plus 10 above and below.
    EXPECT_EQ(row.sizeThatFits(QSizeF()).height(), 12 + 20);
}

} // namespace
