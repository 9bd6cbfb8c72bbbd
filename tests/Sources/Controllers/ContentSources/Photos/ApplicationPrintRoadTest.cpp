// The whole road a new user takes through the started application: home screen, Photos, one
// picture, preview, printer list, the fake network printer, settings, print, progress and history,
// driven with taps on what the window shows. The printer's captured stream is read back and
// compared with the picture.
#include "Sources/jobs/KRPrintJobHistoryCell.h"
#include "Sources/preview/KRiPadContentPreviewController.h"
#include "Sources/printconfig/KRiPadPrintConfigurationViewController.h"
#include "Sources/shell/KRApplicationMain.h"
#include "Sources/shell/KRWelcomeScreenController.h"
#include "Sources/ui/KRSegmentedControl.h"

#include "GBSNMPService.h"
#include "MPNDXProvider.h"

#include "ApplicationRoad.h"
#include "FakeNetworkPrinter.h"
#include "TestSupport.h"
#include "ui/InputSynthesis.h"

#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Window.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using testsupport::FakeNetworkPrinter;
using platform::ui::View;

class ApplicationPrintRoadTest : public testsupport::ApplicationRoad
{
protected:
    void SetUp() override
    {
        ApplicationRoad::SetUp();
        prefix = QStringLiteral("phone");
        ASSERT_TRUE(pictures.isValid());
        ASSERT_TRUE(QDir(pictures.path()).mkdir(QStringLiteral("Pictures")));
        picturesFolder = pictures.filePath(QStringLiteral("Pictures"));
        // A sunset-like picture: warm top half, blue bottom half.
        QImage picture(1200, 900, QImage::Format_RGB32);
        picture.fill(QColor(220, 120, 40));
        QPainter(&picture).fillRect(0, 450, 1200, 450, QColor(30, 80, 200));
        ASSERT_TRUE(picture.save(picturesFolder + QStringLiteral("/Harbour.jpg"), "JPEG", 92));
        platform::UserDefaults::standard().setObject(picturesFolder, platform::PhotoLibrary::RootFolderKey);
    }

    // Taps the "+" half of the copies control on show.
    void tapPlus()
    {
        KRSegmentedControl *stepper = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            for (auto *control : window().findChildren<KRSegmentedControl *>())
                if (isTappable(control))
                    stepper = control;
            return stepper != nullptr;
        }));
        tapAt(stepper->mapTo(&window(), QPoint(stepper->width() * 3 / 4, stepper->height() / 2)));
    }

    // The tablet preview's settings tab bar is shown: the printer and the picture are ready. Its
    // hint joins the coach mark, or brings it back when the coach mark was already put away.
    bool tabletSettingsTabBarShown()
    {
        for (QWidget *widget : window().findChildren<QWidget *>()) {
            const auto *view = qobject_cast<View *>(widget);
            const auto *preview = dynamic_cast<const KRiPadContentPreviewController *>(view ? view->viewController() : nullptr);
            if (preview && preview->configurationController() && preview->configurationController()->isTabBarPresented())
                return true;
        }
        return false;
    }

    // Taps the first tile of the photo grid on show.
    void tapFirstTile()
    {
        platform::ui::CollectionView *grid = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            for (auto *view : window().findChildren<platform::ui::CollectionView *>())
                if (isShown(view) && view->numberOfItemsInSection(0) > 0)
                    grid = view;
            return grid != nullptr;
        }));
        const QRectF frame = grid->frameForItemAtIndexPath(platform::ui::IndexPath { 0, 0 });
        tapAt(grid->convertRectToView(frame, nullptr).center().toPoint());
    }

    // The tiles of photo grids that a tap reaches.
    int tappableTiles()
    {
        int tiles = 0;
        for (auto *grid : window().findChildren<platform::ui::CollectionView *>())
            for (auto *cell : grid->visibleCells())
                tiles += isTappable(cell) ? 1 : 0;
        return tiles;
    }

    // The options of a fake printer announced under the name.
    static FakeNetworkPrinter::Options printerNamed(const QString &name)
    {
        FakeNetworkPrinter::Options options;
        options.announceName = name;
        // The management data's full name, longer than the device ID's model.
        options.makeAndModel = QStringLiteral("NQ Tessel T40 All-in-One");
        return options;
    }

    // The application on a phone, walked up to the Print button with the printer chosen.
    void launchPhoneAndWalkToPrint(const QString &printerName, int copies = 2, const QString &paper = QString())
    {
        setDevice(false);
        launch();
        ASSERT_NO_FATAL_FAILURE(walkToPrint(printerName, copies, paper));
    }

    // Print is tapped and the state check before sending stops the job with its alert, with the
    // way to try again; nothing reaches the printer.
    void printAndSeeTheStateAlert(FakeNetworkPrinter &printer, const QString &alert, const QString &alertShot)
    {
        tapText(QStringLiteral("Print"));
        ASSERT_TRUE(waitForText(QStringLiteral("Retry"), 60000)) << qPrintable(shownTexts().join(" | "));
        EXPECT_TRUE(waitForShown(alert)) << qPrintable(shownTexts().join(" | "));
        shot(alertShot);
        EXPECT_EQ(printer.sink().received(), 0);
    }

    // Retry after the printer is ready again: the job prints to its end.
    void retryAndSeePrinted(FakeNetworkPrinter &printer, const QString &printedShot)
    {
        tapText(QStringLiteral("Retry"));
        ASSERT_TRUE(waitForShown(QStringLiteral("Printing complete"), 120000)) << qPrintable(shownTexts().join(" | "));
        ASSERT_NO_FATAL_FAILURE(seePrintingComplete(printer));
        shot(printedShot);
    }

    // The completion screen counts the one photo; Done puts it away.
    void closePrintedScreen(const QString &printedShot)
    {
        EXPECT_TRUE(findText(QStringLiteral("1 photo(s) printed")));
        shot(printedShot);
        tapText(QStringLiteral("Done"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !findText(QStringLiteral("Printing complete")); }));
    }

    // The progress screen dims the whole window, its top included: no light band is left over
    // the screen below.
    void expectWholeWindowDimmed()
    {
        QCoreApplication::processEvents();
        // Drawing the window for the check is the road's work, not the application's.
        const QImage image = [&] {
            const testsupport::StallWatchdog::Pause reading;
            return window().screenshot(1.0);
        }();
        ASSERT_FALSE(image.isNull());
        for (int y : { 1, 10, 19 })
            for (int x : { 2, image.width() / 4, image.width() - 3 })
                EXPECT_LT(qGray(image.pixel(x, y)), 220) << "light at " << x << "," << y;
    }

    // The job history, with the picture's job in it, shown as ended.
    void openHistoryOfThePicture()
    {
        ASSERT_NO_FATAL_FAILURE(openHistory());
        ASSERT_TRUE(waitForText(QStringLiteral("Harbour.jpg"))) << qPrintable(shownTexts().join(" | "));
        expectEndedRow(QStringLiteral("Harbour.jpg"));
    }

    // From the home screen to the preview of the one picture with the printer chosen in the
    // printer list, the copies (two unless said) set on the paper named (the photo's own paper, 4x6,
    // unless said), up to the Print button. Screenshots are named prefix-NN-step.
    void walkToPrint(const QString &printerName, int copies = 2, const QString &paper = QString())
    {
        ASSERT_TRUE(waitForText(printerName, 30000)) << "printer not found; shown: " << qPrintable(shownTexts().join(" | "));
        shot(QStringLiteral("01-home"));
        tapText(QStringLiteral("Photos"));
        ASSERT_TRUE(waitForText(QStringLiteral("Pictures")));
        {
            // The album's row shows its newest picture at its left end, in colour.
            const auto poster = [&] {
                View *album = findText(QStringLiteral("Pictures"));
                const QColor c = window().screenshot(1).pixelColor(
                    20, album ? album->mapTo(&window(), album->rect().center()).y() : 0);
                return std::abs(c.red() - c.blue()) > 80;
            };
            EXPECT_TRUE(testsupport::waitUntil(poster, 20000));
        }
        shot(QStringLiteral("02-albums"));
        tapText(QStringLiteral("Pictures"));
        ASSERT_NO_FATAL_FAILURE(tapFirstTile());
        ASSERT_TRUE(waitForText(QStringLiteral("Print")));
        ASSERT_NO_FATAL_FAILURE(putAwayPreviewHints(QStringLiteral("03-preview-hints")));
        shot(QStringLiteral("04-preview"));

        // The printer list, through the printer under the preview.
        ASSERT_NO_FATAL_FAILURE(choosePrinterFromPreview(
            printerName, QStringLiteral("06-printers"), QStringLiteral("05-printers-hints")));

        // Settings: the copies on the paper.
        ASSERT_NO_FATAL_FAILURE(tapRightBarItem(0));
        ASSERT_TRUE(waitForText(QStringLiteral("1 Copy"))) << (shot(QStringLiteral("failed")), "");
        for (int copy = 2; copy <= copies; ++copy) {
            ASSERT_NO_FATAL_FAILURE(tapPlus());
            ASSERT_TRUE(waitForText(QStringLiteral("%1 Copies").arg(copy)));
        }
        tapText(QStringLiteral("Paper Size"));
        // The list of sizes in place of the settings.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !findText(QStringLiteral("More options")); }));
        if (!paper.isEmpty())
            tapText(paper);
        shot(QStringLiteral("07-paper"));
        ASSERT_NO_FATAL_FAILURE(tapBack());
        ASSERT_TRUE(waitForText(QStringLiteral("More options")));
        if (!paper.isEmpty()) {
            ASSERT_TRUE(waitForText(paper));
        }
        shot(QStringLiteral("08-settings"));
        ASSERT_NO_FATAL_FAILURE(tapBack());
        ASSERT_TRUE(waitForText(QStringLiteral("Print")));
    }

    QTemporaryDir pictures;
    QString picturesFolder;
};

// The stream is a PDF one with a page for each copy; its first page as a picture.
void readFirstPage(const QByteArray &stream, QImage &page, int copies)
{
    ASSERT_TRUE(stream.startsWith("%PDF")) << stream.left(16).toHex().constData();
    EXPECT_EQ(testsupport::pdfPageCount(stream), copies);
    page = testsupport::pdfPage(stream);
    ASSERT_FALSE(page.isNull());
}

const QColor Warm(220, 120, 40);
const QColor Blue(30, 80, 200);

// The picture's warm and blue halves; a laser printer's dots, averaged, come out paler.
bool isNear(const QColor &c, const QColor &colour)
{
    return colour == Warm ? c.red() - c.blue() > 80 : c.blue() - c.red() > 80;
}

// The share of the page's pixels near the colour.
double shareOf(const QImage &page, const QColor &colour)
{
    qint64 near = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            near += isNear(page.pixelColor(x, y), colour) ? 1 : 0;
    return double(near) / std::max<qint64>(1, qint64(page.width()) * page.height());
}

// The mean place of the page's pixels near the colour, in parts of the page's width and height.
QPointF centreOf(const QImage &page, const QColor &colour)
{
    double x = 0, y = 0;
    qint64 near = 0;
    for (int row = 0; row < page.height(); ++row)
        for (int column = 0; column < page.width(); ++column)
            if (isNear(page.pixelColor(column, row), colour)) {
                x += column;
                y += row;
                ++near;
            }
    if (near == 0)
        return QPointF(-1, -1);
    return QPointF(x / near / std::max(1, page.width()), y / near / std::max(1, page.height()));
}

// The page shows the picture: its warm half above its blue half (beside it on a turned page), each
// a good part of the page. A picture printed upside down or without one of its halves fails.
void expectThePicture(const QImage &page)
{
    EXPECT_GT(shareOf(page, Warm), 0.15);
    EXPECT_GT(shareOf(page, Blue), 0.15);
    const QPointF warm = centreOf(page, Warm);
    const QPointF blue = centreOf(page, Blue);
    EXPECT_TRUE(blue.y() - warm.y() > 0.1 || std::abs(blue.x() - warm.x()) > 0.1)
        << "warm at " << warm.x() << "," << warm.y() << ", blue at " << blue.x() << "," << blue.y();
}

TEST_F(ApplicationPrintRoadTest, PhoneRoadPrintsThePictureAndRecordsTheJob)
{
    FakeNetworkPrinter printer(printerNamed(QStringLiteral("Road Printer")));
    ASSERT_NO_FATAL_FAILURE(startPrinter(printer));
    ASSERT_NO_FATAL_FAILURE(launchPhoneAndWalkToPrint(QStringLiteral("Road Printer")));

    testsupport::StallWatchdog watchdog;
    tapText(QStringLiteral("Print"));
    ASSERT_TRUE(waitForText(QStringLiteral("Print in background"))) << qPrintable(shownTexts().join(" | "));
    // The promotion panel over the picture names its action.
    if (shownTexts().contains(QStringLiteral("Scan your files"))) {
        EXPECT_TRUE(shownTexts().contains(QStringLiteral("Install"))) << qPrintable(shownTexts().join(" | "));
    }
    expectWholeWindowDimmed();
    shot(QStringLiteral("09-progress"));
    ASSERT_TRUE(waitForShown(QStringLiteral("Printing complete"), 120000)) << qPrintable(shownTexts().join(" | "));
    watchdog.report("while printing");
    ASSERT_NO_FATAL_FAILURE(seePrintingComplete(printer, QStringLiteral("10-rate")));
    ASSERT_NO_FATAL_FAILURE(closePrintedScreen(QStringLiteral("11-printed")));
    shot(QStringLiteral("12-home-after"));
    ASSERT_NO_FATAL_FAILURE(openHistoryOfThePicture());
    EXPECT_TRUE(findText(QStringLiteral("Road Printer")));
    shot(QStringLiteral("13-history"));

    // The stream the printer took holds the picture, two copies.
    QImage page;
    ASSERT_NO_FATAL_FAILURE(readFirstPage(printer.sink().data(), page, 2));
    expectThePicture(page);
}

// The photo's own paper, 4x6 photo paper, is loaded in the photo tray of the printer above: it
// prints without a word. A4 chosen with only 4x6 photo paper loaded is met with the mismatch
// warning before anything is sent, and prints when the user says so.
TEST_F(ApplicationPrintRoadTest, A4ChosenWithOnly4x6LoadedWarnsOfThePaper)
{
    prefix = QStringLiteral("phone-mismatch");
    FakeNetworkPrinter::Options options = printerNamed(QStringLiteral("Photo Road Printer"));
    options.trays = { { QStringLiteral("PhotoTray"), QStringLiteral("glossy"), QStringLiteral("na_index-4x6_4x6in") } };
    FakeNetworkPrinter printer(options);
    ASSERT_NO_FATAL_FAILURE(startPrinter(printer));
    ASSERT_NO_FATAL_FAILURE(launchPhoneAndWalkToPrint(QStringLiteral("Photo Road Printer"), 1, QStringLiteral("A4")));
    tapText(QStringLiteral("Print"));
    const QString warning = QStringLiteral("The paper size loaded in the printer does not match the paper size you chose. "
                                           "The printer holds 4x6 in Photo Paper; you chose A4 Photo Paper.");
    ASSERT_TRUE(waitForShown(warning, 60000)) << qPrintable(shownTexts().join(" | "));
    shot(QStringLiteral("09-mismatch"));
    EXPECT_EQ(printer.sink().received(), 0);
    tapText(QStringLiteral("Print anyway"));
    ASSERT_TRUE(waitForShown(QStringLiteral("Printing complete"), 120000)) << qPrintable(shownTexts().join(" | "));
    EXPECT_GT(printer.sink().received(), 0);
}

TEST_F(ApplicationPrintRoadTest, DroppedConnectionEndsInAReadableError)
{
    prefix = QStringLiteral("phone-drop");
    FakeNetworkPrinter printer(printerNamed(QStringLiteral("Drop Road Printer")));
    ASSERT_NO_FATAL_FAILURE(startPrinter(printer));
    printer.sink().closeAfter(64 * 1024);
    ASSERT_NO_FATAL_FAILURE(launchPhoneAndWalkToPrint(QStringLiteral("Drop Road Printer")));
    tapText(QStringLiteral("Print"));
    // An error a person can read, with the way to try again.
    // The job's check of the printer after the drop says offline or, when the printer answers
    // again at once, that the job could not be completed.
    ASSERT_TRUE(waitForText(QStringLiteral("Retry"), 120000)) << qPrintable(shownTexts().join(" | "));
    EXPECT_TRUE(findText(QStringLiteral("The printer is offline. Check that it is turned on and connected to the network."))
        || findText(QStringLiteral("We couldn't complete your print job")))
        << qPrintable(shownTexts().join(" | "));
    EXPECT_TRUE(waitForShown(QStringLiteral("There was a problem during printing")));
    shot(QStringLiteral("09-dropped"));
    // Part of the job had arrived when the printer dropped the connection.
    EXPECT_EQ(printer.sink().received(), 64 * 1024);
    EXPECT_FALSE(printer.sink().data().contains("%%EOF"));
    tapText(QStringLiteral("Cancel"));
    ASSERT_NO_FATAL_FAILURE(openHistoryOfThePicture());
    shot(QStringLiteral("10-history"));
}

TEST_F(ApplicationPrintRoadTest, CancelFromTheProgressScreenStopsTheData)
{
    prefix = QStringLiteral("phone-cancel");
    FakeNetworkPrinter::Options options = printerNamed(QStringLiteral("Cancel Road Printer"));
    options.receiveBufferSize = 16 * 1024;
    FakeNetworkPrinter printer(options);
    ASSERT_NO_FATAL_FAILURE(startPrinter(printer));
    printer.sink().pauseAfter(64 * 1024);
    // The most copies (pages of about 250 KB each): far more than the connection's buffers hold, so
    // the end of the job is not on its way when the stop comes, however fast the application renders.
    ASSERT_NO_FATAL_FAILURE(launchPhoneAndWalkToPrint(QStringLiteral("Cancel Road Printer"), 10));
    tapText(QStringLiteral("Print"));
    ASSERT_TRUE(waitForText(QStringLiteral("Print in background")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return printer.sink().received() >= 64 * 1024; }, 60000));
    // The stop button: the untitled button in the bar at the bottom.
    platform::ui::Button *stop = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (auto *button : window().findChildren<platform::ui::Button *>())
            if (button->currentTitle().isEmpty() && isTappable(button)
                && button->mapTo(&window(), button->rect().center()).y() > window().height() * 2 / 3)
                stop = button;
        return stop != nullptr;
    }));
    shot(QStringLiteral("09-progress"));
    tapView(stop);
    ASSERT_TRUE(waitForText(QStringLiteral("Are you sure you want to stop printing?")));
    shot(QStringLiteral("10-stop"));
    tapText(QStringLiteral("Yes"));
    // The printer reads what was already on its way and then sees the application end the
    // connection: nothing more comes.
    printer.sink().pauseAfter(-1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return printer.sink().peerClosed(); }, 60000))
        << printer.sink().received() << " bytes, connected " << printer.sink().hasConnection() << "; shown: "
        << qPrintable(shownTexts().join(" | "));
    // The job was cut short: fewer of its ten pages reached the printer. (The end of the job is
    // sent even for a cancelled job, so that the printer is left ready for the next.)
    const qsizetype pages = printer.sink().data().count("/Type /Page\n");
    EXPECT_LT(pages, 10) << printer.sink().received() << " bytes";
    ASSERT_TRUE(waitForShown(QStringLiteral("Print job cancelled"))) << qPrintable(shownTexts().join(" | "));
    shot(QStringLiteral("11-cancelled"));
    ASSERT_NO_FATAL_FAILURE(openHistoryOfThePicture());
    shot(QStringLiteral("12-history"));
    tapText(QStringLiteral("Harbour.jpg"));
    ASSERT_TRUE(waitForText(QStringLiteral("Current state: Cancelled"))) << qPrintable(shownTexts().join(" | "));
    shot(QStringLiteral("13-job"));
}

TEST_F(ApplicationPrintRoadTest, OutOfPaperWarnsBeforeSendingAndRetryPrints)
{
    prefix = QStringLiteral("phone-paper");
    FakeNetworkPrinter printer(printerNamed(QStringLiteral("Paper Road Printer")));
    ASSERT_NO_FATAL_FAILURE(startPrinter(printer));
    ASSERT_NO_FATAL_FAILURE(launchPhoneAndWalkToPrint(QStringLiteral("Paper Road Printer")));
    // The tray runs empty while the user sets up the job.
    printer.setStatus(QStringLiteral("trayEmptyOrOpen"));
    // The state check before sending finds the empty tray: nothing is sent.
    ASSERT_NO_FATAL_FAILURE(printAndSeeTheStateAlert(printer, QStringLiteral("The printer is out of paper. Load paper to go on printing."), QStringLiteral("09-out-of-paper")));

    // Paper back in, and the same job goes on.
    printer.setStatus(QStringLiteral("ready"));
    ASSERT_NO_FATAL_FAILURE(retryAndSeePrinted(printer, QStringLiteral("10-printed")));
    const QByteArray stream = printer.sink().data();
    QImage page;
    ASSERT_NO_FATAL_FAILURE(readFirstPage(stream, page, 2));
    EXPECT_TRUE(stream.contains("%%EOF"));
    expectThePicture(page);
}

// A 48-megapixel photo (more than Qt decodes by default) is chosen, previewed and printed.
TEST_F(ApplicationPrintRoadTest, VeryLargePicturePrints)
{
    prefix = QStringLiteral("phone-large");
    {
        QImage picture(8000, 6000, QImage::Format_RGB32);
        picture.fill(QColor(220, 120, 40));
        QPainter(&picture).fillRect(0, 3000, 8000, 3000, QColor(30, 80, 200));
        const QString path = picturesFolder + QStringLiteral("/Panorama.jpg");
        ASSERT_TRUE(picture.save(path, "JPEG", 85));
        // The newest photo: the first tile.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    FakeNetworkPrinter printer(printerNamed(QStringLiteral("Large Road Printer")));
    ASSERT_NO_FATAL_FAILURE(startPrinter(printer));
    ASSERT_NO_FATAL_FAILURE(launchPhoneAndWalkToPrint(QStringLiteral("Large Road Printer"), 1));
    testsupport::StallWatchdog watchdog;
    tapText(QStringLiteral("Print"));
    ASSERT_TRUE(waitForShown(QStringLiteral("Printing complete"), 120000)) << qPrintable(shownTexts().join(" | "));
    watchdog.report("while printing 48 megapixels");
    ASSERT_NO_FATAL_FAILURE(seePrintingComplete(printer));
    shot(QStringLiteral("09-printed"));
    QImage page;
    ASSERT_NO_FATAL_FAILURE(readFirstPage(printer.sink().data(), page, 1));
    expectThePicture(page);
}

// The tablet road: the home screen finds the printer, the Photos content page opens the album's
// grid beside the list, the photo its preview; printed through the printers sheet, then history.
TEST_F(ApplicationPrintRoadTest, TabletRoadPrintsThePictureAndRecordsTheJob)
{
    prefix = QStringLiteral("tablet");
    FakeNetworkPrinter printer(printerNamed(QStringLiteral("Tablet Road Printer")));
    ASSERT_NO_FATAL_FAILURE(startPrinter(printer));
    setDevice(true);
    launch();
    ASSERT_TRUE(waitForText(QStringLiteral("Tablet Road Printer"), 30000)) << qPrintable(shownTexts().join(" | "));
    shot(QStringLiteral("01-home"));
    // The home's printer button shows the printer's name and model whole.
    for (const QString &text :
        { QStringLiteral("Tablet Road Printer"), QStringLiteral("NQ Tessel T40 All-in-One") }) {
        const auto *label = qobject_cast<platform::ui::Label *>(findText(text));
        ASSERT_NE(label, nullptr) << qPrintable(text);
        EXPECT_LE(label->sizeThatFits(QSizeF()).width(), label->width()) << qPrintable(text);
    }
    tapText(QStringLiteral("Photos"));
    // The content page's album list reads the library as it appears.
    ASSERT_TRUE(waitForText(QStringLiteral("Pictures"))) << qPrintable(shownTexts().join(" | "));
    // The page has slid in: the list stands beside the source bar.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        View *album = findText(QStringLiteral("Pictures"));
        return album && album->mapTo(&window(), QPoint()).x() <= 124;
    }));
    shot(QStringLiteral("02-photos"));

    // The album opens its grid in the next column; the photo opens the tablet preview.
    tapText(QStringLiteral("Pictures"));
    ASSERT_NO_FATAL_FAILURE(tapFirstTile()) << qPrintable(shownTexts().join(" | "));
    shot(QStringLiteral("03-grid"));
    ASSERT_TRUE(waitForShown(QStringLiteral("Print"))) << qPrintable(shownTexts().join(" | "));
    // Put the coach mark away only once all its hints are due, or it comes back over the printer.
    ASSERT_TRUE(testsupport::waitUntil([&] { return tabletSettingsTabBarShown(); })) << qPrintable(shownTexts().join(" | "));
    ASSERT_NO_FATAL_FAILURE(putAwayPreviewHints(QStringLiteral("04-preview-hints")));
    ASSERT_TRUE(waitForText(QStringLiteral("Print")));
    shot(QStringLiteral("05-preview"));
    // The grid beside the preview still shows the album's photo.
    EXPECT_EQ(tappableTiles(), 1);

    // The printers sheet over the preview.
    tapText(QStringLiteral("Tablet Road Printer"));
    ASSERT_TRUE(waitForText(QStringLiteral("Refresh")));
    shot(QStringLiteral("06-printers"));
    {
        // Left of the sheet the preview's warm top half shows, dimmed.
        const QColor dimmed = window().screenshot(1).pixelColor(400, 200);
        EXPECT_TRUE(dimmed.red() > 60 && dimmed.red() < 160 && dimmed.red() > dimmed.blue() + 40)
            << qPrintable(dimmed.name());
    }
    tapText(QStringLiteral("Tablet Road Printer"));
    // The printer was already the chosen one: a tap beside the sheet puts it away.
    tapAt(QPoint(100, 100));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !findText(QStringLiteral("Refresh")); }));

    tapText(QStringLiteral("Print"));
    ASSERT_TRUE(waitForText(QStringLiteral("You are printing"))) << qPrintable(shownTexts().join(" | "));
    shot(QStringLiteral("07-progress"));
    ASSERT_TRUE(waitForShown(QStringLiteral("Printing complete"), 120000)) << qPrintable(shownTexts().join(" | "));
    ASSERT_NO_FATAL_FAILURE(seePrintingComplete(printer));
    ASSERT_NO_FATAL_FAILURE(closePrintedScreen(QStringLiteral("08-printed")));

    // The job history behind the bell, the upper of the two buttons at the foot of the source bar.
    platform::ui::Button *bell = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (auto *button : window().findChildren<platform::ui::Button *>()) {
            const QPoint centre = button->mapTo(&window(), button->rect().center());
            if (isTappable(button) && centre.x() < 64 && centre.y() > window().height() / 2
                && (!bell || centre.y() < bell->mapTo(&window(), bell->rect().center()).y()))
                bell = button;
        }
        return bell != nullptr;
    }));
    tapView(bell);
    ASSERT_TRUE(waitForText(QStringLiteral("Harbour.jpg"))) << (shot(QStringLiteral("failed")), qPrintable(shownTexts().join(" | ")));
    expectEndedRow(QStringLiteral("Harbour.jpg"));
    shot(QStringLiteral("09-history"));

    QImage page;
    ASSERT_NO_FATAL_FAILURE(readFirstPage(printer.sink().data(), page, 1));
    expectThePicture(page);
}

#ifdef PCL_REF_DECODE
// A colour laser printer busy with another job: the state check's alert before anything is sent,
// "Retry" once it is free, and the PCL stream it takes read back through the reference reader.
TEST_F(ApplicationPrintRoadTest, BusyLaserPrinterWarnsAndPrintsWhenFree)
{
    prefix = QStringLiteral("phone-laser");
    FakeNetworkPrinter::Options options = FakeNetworkPrinter::colorLaser();
    options.announceName = QStringLiteral("Laser Road Printer");
    FakeNetworkPrinter printer(options);
    ASSERT_NO_FATAL_FAILURE(startPrinter(printer));
    ASSERT_NO_FATAL_FAILURE(launchPhoneAndWalkToPrint(QStringLiteral("Laser Road Printer"), 1));
    ASSERT_TRUE(printer.setCurrentJob(4711));
    ASSERT_NO_FATAL_FAILURE(printAndSeeTheStateAlert(
        printer, QStringLiteral("This printer is busy with another job."), QStringLiteral("09-busy")));

    ASSERT_TRUE(printer.setCurrentJob(-1));
    ASSERT_NO_FATAL_FAILURE(retryAndSeePrinted(printer, QStringLiteral("10-printed")));

    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("job.pcl")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(printer.sink().data()), printer.sink().data().size());
    file.close();
    const auto decoded = testsupport::runProcess(
        QStringLiteral(PCL_REF_DECODE), { file.fileName(), folder.filePath(QStringLiteral("page")) });
    ASSERT_TRUE(decoded.ok) << decoded.err.constData();
    // One page, the picture on it.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("page-2.png"))));
    const QImage page = QImage(folder.filePath(QStringLiteral("page-1.png")));
    ASSERT_FALSE(page.isNull());
    expectThePicture(page.scaledToWidth(200, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32));
}
#endif

} // namespace
