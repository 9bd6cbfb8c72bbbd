/*
 * Checks which parts the print progress view shows and where it puts them. The status text, its
 * hidden flag, the result message and the image together decide between the progress bar and a
 * result row, with or without a status line. The tests set these values and read the parts and
 * their frames back directly, without asking for a layout pass in between. The placement tests
 * switch the idiom of the shared device, so they hold a guard that puts it back.
 */
#include "KRPrintProgressView.h"

#include "Sources/ui/KRProgressBar.h"

#include "platform/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace {

using Idiom = platform::Device::UserInterfaceIdiom;

// The old idiom is read in the initializer list, before the body overwrites it. The destructor
// puts it back even when a failed ASSERT leaves the test early, so later tests do not inherit the
// tablet. Declare it before the view, so that the view is gone before the idiom changes back.
struct ScopedProgressViewIdiom
{
    explicit ScopedProgressViewIdiom(Idiom idiom)
        : old(platform::Device::current().userInterfaceIdiom())
    {
        platform::Device::current().setUserInterfaceIdiom(idiom);
    }
    ~ScopedProgressViewIdiom() { platform::Device::current().setUserInterfaceIdiom(old); }
    Idiom old;
};

// The size 30 by 30 is what the placement test expects of the image's frame. The fill matters
// because a new QImage has undefined pixels.
QImage progressViewTestImage()
{
    QImage image(30, 30, QImage::Format_ARGB32);
    image.fill(Qt::green);
    return image;
}

// Counts the passes that choose the parts and lay them out.
class CountingProgressView : public KRPrintProgressView
{
public:
    using KRPrintProgressView::KRPrintProgressView;
    int setups = 0;
    // Still calls the base, so the view works as usual while it is counted. A pass run from the
    // base constructor would not be counted, since this override is not active yet.
    void setup() override
    {
        ++setups;
        KRPrintProgressView::setup();
    }
};

} // namespace

TEST(KRPrintProgressViewTest, VisiblePartsFollowTheTextsAndImage)
{
    struct Case
    {
        const char *name;
        QString status;
        bool statusHidden;
        QString message;
        bool image;
        bool showsStatus, showsMessage, showsImage, showsBar;
    };
    // The message decides between the two forms: the bar shows exactly when the message is empty,
    // and an image shows only beside a message. The status line is independent of both and needs a
    // text and a cleared hidden flag.
    const Case cases[] = {
        { "nothing", {}, false, {}, false, false, false, false, true },
        { "printing", "Printing 1 of 2", false, {}, false, true, false, false, true },
        { "image without message keeps the bar", "Printing", false, {}, true, true, false, false, true },
        { "result", "1 printed", false, "Done", true, true, true, true, false },
        { "result without image", "1 printed", false, "Done", false, true, true, false, false },
        { "result, status hidden", "1 printed", true, "Done", true, false, true, true, false },
        { "hidden status while printing", "Printing", true, {}, false, false, false, false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KRPrintProgressView view(QRectF(0, 0, 300, 80));
        view.setStatusMessage(c.status);
        view.setStatusLabelHidden(c.statusHidden);
        view.setProgressMessage(c.message);
        if (c.image)
            view.setProgressImage(progressViewTestImage());
        EXPECT_EQ(view.showsStatus(), c.showsStatus);
        EXPECT_EQ(view.showsResultMessage(), c.showsMessage);
        EXPECT_EQ(view.showsResultImage(), c.showsImage);
        EXPECT_EQ(view.showsProgressBar(), c.showsBar);
        if (c.showsStatus) {
            EXPECT_EQ(view.statusLabel()->text(), c.status);
        }
    }
}

TEST(KRPrintProgressViewTest, ClearingTheMessageBringsTheBarBackAtTheLastProgress)
{
    KRPrintProgressView view(QRectF(0, 0, 300, 80));
    view.setStatusMessage(QStringLiteral("Printing"));
    view.setProgress(0.4f);
    view.setProgressMessage(QStringLiteral("Printed"));
    view.setProgressImage(progressViewTestImage());
    EXPECT_FALSE(view.showsProgressBar());
    // Set while the result hides the bar, this value must still be kept: the bar comes back at
    // 0.7, not at the 0.4 it last showed.
    view.setProgress(0.7f);
    // Only the message is cleared. The image stays set, yet it has to disappear with the message.
    view.setProgressMessage(QString());
    ASSERT_TRUE(view.showsProgressBar());
    EXPECT_FALSE(view.showsResultImage());
    EXPECT_FLOAT_EQ(view.progressBar()->progress(), 0.7f);
}

TEST(KRPrintProgressViewTest, SettingTheSameValueAgainDoesNoWork)
{
    CountingProgressView view(QRectF(0, 0, 300, 80));
    const QImage image = progressViewTestImage();
    view.setStatusMessage(QStringLiteral("Printing"));
    view.setProgressMessage(QStringLiteral("Done"));
    view.setProgressImage(image);
    view.setProgress(0.5f);
    // Taken after the first round, so the test does not depend on how many passes the first
    // settings need.
    const int before = view.setups;
    view.setStatusMessage(QStringLiteral("Printing"));
    view.setProgressMessage(QStringLiteral("Done"));
    view.setProgressImage(image);
    view.setProgress(0.5f);
    EXPECT_EQ(view.setups, before);
    // The hidden flag always lays out again.
    view.setStatusLabelHidden(false);
    EXPECT_EQ(view.setups, before + 1);
}

TEST(KRPrintProgressViewTest, TabletResultRowPlacement)
{
    ScopedProgressViewIdiom tablet(Idiom::Pad);
    struct Case
    {
        const char *name;
        bool center;
        bool status;
    };
    const Case cases[] = { { "left, with status", false, true }, { "centred, with status", true, true },
        { "left, without status", false, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KRPrintProgressView view(QRectF(0, 0, 400, 100));
        // Insets of 20 on both sides of a 400 wide view leave the 360 used for the centred row.
        view.setContentInsets(QMarginsF(20, 5, 20, 5));
        view.setShouldCenterContent(c.center);
        if (c.status)
            view.setStatusMessage(QStringLiteral("1 printed"));
        view.setProgressMessage(QStringLiteral("Done"));
        view.setProgressImage(progressViewTestImage());
        const QRectF image = view.progressImageView()->frame();
        const QRectF message = view.progressLabel()->frame();
        EXPECT_EQ(image.size(), QSizeF(30, 30));
        if (c.center) {
            // The row is image + message + imageXOffset wide, centred in the content.
            EXPECT_DOUBLE_EQ(image.left(), 20 + (360 - (30 + message.width())) / 2);
        } else {
            EXPECT_DOUBLE_EQ(image.left(), 0); // the view's edge, not the inset
        }
        // The 8 between image and message is not in the centred width. A message 50 wide would put
        // the image at 20 + (360 - 80) / 2 = 160, its right edge at 190 and the message at 198.
        EXPECT_DOUBLE_EQ(message.left(), image.right() + 8);
        // With a status the two texts meet at the image's vertical middle, message above and
        // status below; a message alone is centred on it.
        if (c.status) {
            EXPECT_DOUBLE_EQ(message.bottom(), image.center().y());
            EXPECT_DOUBLE_EQ(view.statusLabel()->frame().left(), message.left());
            EXPECT_DOUBLE_EQ(view.statusLabel()->frame().top(), message.bottom());
        } else {
            EXPECT_DOUBLE_EQ(message.center().y(), image.center().y());
        }
    }
}

TEST(KRPrintProgressViewTest, SizeToFitHoldsThePartsAndTheInsets)
{
    ScopedProgressViewIdiom tablet(Idiom::Pad);
    KRPrintProgressView view(QRectF(10, 20, 200, 500));
    view.setContentInsets(QMarginsF(3, 4, 5, 6));
    view.setStatusMessage(QStringLiteral("Printing"));
    view.setProgressBarWidth(100);
    view.sizeToFit();
    EXPECT_EQ(view.frame().topLeft(), QPointF(10, 20));
    const QRectF bar = view.progressBar()->frame();
    EXPECT_DOUBLE_EQ(bar.width(), 100);
    EXPECT_DOUBLE_EQ(bar.top(), view.statusLabel()->frame().bottom() + 6);
    // The bar's bottom is measured from the view's top, so everything above the bar is already in
    // the sum. QMarginsF takes left, top, right, bottom, which makes the last 6 the bottom inset.
    EXPECT_DOUBLE_EQ(view.frame().height(), bar.bottom() + 4 + 6);
}
