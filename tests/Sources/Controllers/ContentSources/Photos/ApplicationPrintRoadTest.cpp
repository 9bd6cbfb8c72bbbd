// The whole road a new user takes through the started application: home screen, Photos, one
// picture, preview, printer list, the fake network printer, settings, print, progress and history,
// driven with taps on what the window shows. The printer's captured stream is read back and
// compared with the picture.
#include "Sources/jobs/KRPrintJobHistoryCell.h"
#include "Sources/shell/KRApplicationMain.h"
#include "Sources/shell/KRWelcomeScreenController.h"
#include "Sources/ui/KRSegmentedControl.h"

#include "GBSNMPService.h"
#include "MPNDXProvider.h"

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

QString textOf(const View *view)
{
    if (const auto *label = qobject_cast<const platform::ui::Label *>(view))
        return label->text();
    if (const auto *button = qobject_cast<const platform::ui::Button *>(view))
        return button->currentTitle();
    return QString();
}

// True when the view and every view above it are shown.
bool isShown(const View *view)
{
    for (const QWidget *w = view; w; w = w->parentWidget()) {
        if (!w->isVisible())
            return false;
        if (const auto *v = qobject_cast<const View *>(w); v && (v->isHidden() || v->alpha() <= 0.01))
            return false;
    }
    return true;
}

// The longest time the interface thread went without turning its event loop while it ran.
class StallWatchdog
{
public:
    StallWatchdog()
    {
        m_ticker.setInterval(5);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.restart());
        });
        m_since.start();
        m_ticker.start();
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_ticker;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

class ApplicationPrintRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!FakeNetworkPrinter::isAvailable())
            GTEST_SKIP() << "snmpd is not installed";
        ASSERT_TRUE(pictures.isValid());
        ASSERT_TRUE(QDir(pictures.path()).mkdir(QStringLiteral("Pictures")));
        picturesFolder = pictures.filePath(QStringLiteral("Pictures"));
        // A sunset-like picture: warm top half, blue bottom half.
        QImage picture(1200, 900, QImage::Format_RGB32);
        picture.fill(QColor(220, 120, 40));
        QPainter(&picture).fillRect(0, 450, 1200, 450, QColor(30, 80, 200));
        ASSERT_TRUE(picture.save(picturesFolder + QStringLiteral("/Harbour.jpg"), "JPEG", 92));
        auto &defaults = platform::UserDefaults::standard();
        defaults.setObject(picturesFolder, platform::PhotoLibrary::RootFolderKey);
        defaults.setBool(true, QString::fromLatin1(KRWelcomeScreenController::SkipWelcomeScreensKey));
        platform::ui::Animation::setMode(platform::ui::Animation::Mode::Immediate);
        // The test programs live in build/bin: the screenshots go beside, in build/road-screens.
        screensFolder = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../road-screens"));
        screensFolder.mkpath(QStringLiteral("."));
    }

    void TearDown() override
    {
        main.reset();
        GBSNMPService::setDefaultAgentPort(0);
        MPNDXProvider::setDefaultPort(MPNDXProvider::DefaultPort);
        platform::ui::Animation::setMode(platform::ui::Animation::Mode::Clocked);
    }

    void setDevice(bool tablet)
    {
        platform::Device::current().setUserInterfaceIdiom(
            tablet ? platform::Device::UserInterfaceIdiom::Pad : platform::Device::UserInterfaceIdiom::Phone);
        platform::Device::current().setMainScreen(tablet ? QSizeF(1024, 768) : QSizeF(375, 667), 2);
        platform::ui::Application::shared().setDeviceOrientation(tablet ? 3 : 1);
    }

    void launch()
    {
        main = std::make_unique<KRApplicationMain>();
        main->launch();
        ASSERT_NE(main->window(), nullptr);
    }

    platform::ui::Window &window() { return *main->window(); }

    // The shown view whose text is the text and which a tap at its centre reaches.
    View *findText(const QString &text) const
    {
        platform::ui::Window *w = main->window();
        const auto views = w->findChildren<View *>();
        for (auto it = views.rbegin(); it != views.rend(); ++it) {
            View *view = *it;
            if (textOf(view) != text || !isShown(view))
                continue;
            const QPoint centre = view->mapTo(w, view->rect().center());
            if (!w->rect().contains(centre))
                continue;
            QWidget *hit = w->childAt(centre);
            if (hit && (hit == view || view->isAncestorOf(hit) || hit->isAncestorOf(view)))
                return view;
        }
        return nullptr;
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (View *view : main->window()->findChildren<View *>())
            if (!textOf(view).isEmpty() && isShown(view))
                texts << textOf(view);
        return texts;
    }

    bool waitForText(const QString &text, int limitMs = 20000)
    {
        return testsupport::waitUntil([&] { return findText(text) != nullptr; }, limitMs);
    }

    // The text is on show, maybe under an alert.
    bool waitForShown(const QString &text, int limitMs = 20000)
    {
        return testsupport::waitUntil([&] { return shownTexts().contains(text); }, limitMs);
    }

    void tapText(const QString &text)
    {
        ASSERT_TRUE(waitForText(text)) << qPrintable(text) << " not shown; shown: "
                                       << qPrintable(shownTexts().join(QStringLiteral(" | ")));
        tapView(findText(text));
    }

    // True when a tap at the view's centre reaches it.
    bool isTappable(View *view)
    {
        if (!view || !isShown(view))
            return false;
        const QPoint centre = view->mapTo(&window(), view->rect().center());
        QWidget *hit = window().childAt(centre);
        return hit && (hit == view || view->isAncestorOf(hit));
    }
    void tapView(View *view) { tapAt(view->mapTo(&window(), view->rect().center())); }
    // A person's pace: the screen a tap brought has turned its loop for a moment before the next.
    void tapAt(const QPoint &point)
    {
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 400)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        testsupport::tap(window(), point);
    }

    // The navigation bar item a tap reaches: the back button (or the first item on the left), or
    // the item on the right counted from the right.
    View *barItem(bool back, int index = 0)
    {
        for (auto *bar : window().findChildren<platform::ui::NavigationBar *>()) {
            if (!isShown(bar))
                continue;
            View *item = nullptr;
            if (back)
                item = bar->backButtonView() && isShown(bar->backButtonView()) ? bar->backButtonView()
                    : !bar->leftItemViews().empty()                              ? bar->leftItemViews().front()
                                                                                 : nullptr;
            else if (int(bar->rightItemViews().size()) > index)
                item = bar->rightItemViews()[std::size_t(index)];
            if (isTappable(item))
                return item;
        }
        return nullptr;
    }
    void tapBack()
    {
        ASSERT_TRUE(testsupport::waitUntil([&] { return barItem(true) != nullptr; })) << "no back button";
        tapView(barItem(true));
    }
    void tapRightBarItem(int index)
    {
        ASSERT_TRUE(testsupport::waitUntil([&] { return barItem(false, index) != nullptr; })) << "no bar item";
        tapView(barItem(false, index));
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
        const QRectF frame = grid->frameForItemAtIndexPath(platform::ui::IndexPath(0, 0));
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

    void shot(const QString &name)
    {
        QCoreApplication::processEvents();
        const QString file = screensFolder.filePath(prefix + QLatin1Char('-') + name + QStringLiteral(".png"));
        EXPECT_TRUE(window().saveScreenshot(file)) << qPrintable(file);
    }

    // Starts the printer, announced under the name, with the application pointed at its ports.
    void startPrinter(FakeNetworkPrinter &printer)
    {
        ASSERT_TRUE(printer.start()) << qPrintable(printer.snmp().log());
        if (!printer.isAnnounced())
            GTEST_SKIP() << "no DNS-SD announcement: " << qPrintable(printer.announceSkipReason());
        GBSNMPService::setDefaultAgentPort(printer.snmpPort());
        MPNDXProvider::setDefaultPort(printer.ndxPort());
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

    // The first preview explains its buttons; a tap on a hint puts them away. The hints are
    // screenshot under the name when they show.
    void putAwayPreviewHints(const QString &hintsShot)
    {
        if (waitForText(QStringLiteral("Choose another printer near you"), 3000)) {
            shot(hintsShot);
            // The hint's text lies whole inside the window.
            View *hint = findText(QStringLiteral("Choose another printer near you"));
            const QRect shown(hint->mapTo(&window(), QPoint()), hint->size());
            EXPECT_TRUE(window().rect().contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width();
            tapText(QStringLiteral("Choose another printer near you"));
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return !findText(QStringLiteral("Choose another printer near you")); }));
    }

    // After "Printing complete" first shows: the printer has read the whole job, the rating
    // question (the first print asks for one) is put away, screenshot under the name when given,
    // and the completion screen is on top.
    void seePrintingComplete(FakeNetworkPrinter &printer, const QString &rateShot = QString())
    {
        ASSERT_TRUE(testsupport::waitUntil([&] { return printer.sink().peerClosed(); }, 30000));
        if (waitForText(QStringLiteral("No, thanks"), 5000)) {
            if (!rateShot.isEmpty())
                shot(rateShot);
            tapText(QStringLiteral("No, thanks"));
        }
        ASSERT_TRUE(waitForText(QStringLiteral("Printing complete")));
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
        const QImage image = window().screenshot(1.0);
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

    // The history row of the job shows its end (a status icon) and no spinner: the job ended
    // before the history opened.
    void expectEndedRow(const QString &name)
    {
        View *label = findText(name);
        ASSERT_NE(label, nullptr);
        KRPrintJobHistoryCell *cell = nullptr;
        for (QWidget *w = label; w && !cell; w = w->parentWidget())
            cell = qobject_cast<KRPrintJobHistoryCell *>(w);
        ASSERT_NE(cell, nullptr) << "no history cell around " << qPrintable(name);
        EXPECT_EQ(cell->activityView(), nullptr) << "the row still shows its spinner";
        ASSERT_NE(cell->statusImageView(), nullptr);
        EXPECT_TRUE(isShown(cell->statusImageView()));
        EXPECT_FALSE(cell->statusImageView()->image().isNull());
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
        tapText(printerName);
        if (waitForText(QStringLiteral("Swipe left to rename or remove a printer"), 5000)) {
            shot(QStringLiteral("05-printers-hints"));
            tapText(QStringLiteral("Swipe left to rename or remove a printer"));
        }
        ASSERT_TRUE(waitForText(QStringLiteral("Refresh")));
        ASSERT_TRUE(waitForText(printerName));
        shot(QStringLiteral("06-printers"));
        tapText(printerName);
        ASSERT_NO_FATAL_FAILURE(tapBack());
        ASSERT_TRUE(waitForText(QStringLiteral("Preview")));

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
        if (!paper.isEmpty())
            ASSERT_TRUE(waitForText(paper));
        shot(QStringLiteral("08-settings"));
        ASSERT_NO_FATAL_FAILURE(tapBack());
        ASSERT_TRUE(waitForText(QStringLiteral("Print")));
    }

    // Back to the home screen and through its bell to the job history.
    void openHistory()
    {
        for (int i = 0; i < 5 && !findText(QStringLiteral("Orvio")); ++i) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return barItem(true) || findText(QStringLiteral("Orvio")); }));
            if (findText(QStringLiteral("Orvio")))
                break;
            ASSERT_NO_FATAL_FAILURE(tapBack());
            testsupport::waitUntil([&] { return findText(QStringLiteral("Orvio")) != nullptr; }, 1000);
        }
        ASSERT_TRUE(waitForText(QStringLiteral("Orvio"))) << qPrintable(shownTexts().join(" | "));
        ASSERT_NO_FATAL_FAILURE(tapBack());
        ASSERT_TRUE(waitForText(QStringLiteral("History")));
    }

    QTemporaryDir pictures;
    QString picturesFolder;
    QString prefix = QStringLiteral("phone");
    QDir screensFolder;
    std::unique_ptr<KRApplicationMain> main;
};

// The first page of a PCLm (PDF) stream as a picture, through pdftoppm.
QImage firstPageOf(const QByteArray &stream)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("job.pdf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(stream) != stream.size())
        return QImage();
    file.close();
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-f"),
        QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), file.fileName(),
        folder.filePath(QStringLiteral("page")) });
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0)
        return QImage();
    const QStringList pages = QDir(folder.path()).entryList({ QStringLiteral("page*.png") });
    return pages.isEmpty() ? QImage() : QImage(folder.filePath(pages.first()));
}

// The number of pages of a PCLm (PDF) stream, through pdfinfo; 0 when it cannot be read.
int pageCountOf(const QByteArray &stream)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("job.pdf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(stream) != stream.size())
        return 0;
    file.close();
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), { file.fileName() });
    if (!pdfinfo.waitForFinished(60000) || pdfinfo.exitCode() != 0)
        return 0;
    for (const QByteArray &line : pdfinfo.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return 0;
}

// The stream is a PDF one with a page for each copy; its first page as a picture.
void readFirstPage(const QByteArray &stream, QImage &page, int copies)
{
    ASSERT_TRUE(stream.startsWith("%PDF")) << stream.left(16).toHex().constData();
    EXPECT_EQ(pageCountOf(stream), copies);
    page = firstPageOf(stream);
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
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(launchPhoneAndWalkToPrint(QStringLiteral("Road Printer")));

    StallWatchdog watchdog;
    tapText(QStringLiteral("Print"));
    ASSERT_TRUE(waitForText(QStringLiteral("Print in background"))) << qPrintable(shownTexts().join(" | "));
    // The promotion panel over the picture names its action.
    if (shownTexts().contains(QStringLiteral("Scan your files"))) {
        EXPECT_TRUE(shownTexts().contains(QStringLiteral("Install"))) << qPrintable(shownTexts().join(" | "));
    }
    expectWholeWindowDimmed();
    shot(QStringLiteral("09-progress"));
    ASSERT_TRUE(waitForShown(QStringLiteral("Printing complete"), 120000)) << qPrintable(shownTexts().join(" | "));
    std::printf("[ stall    ] longest interface-thread stall while printing: %lld ms\n", watchdog.longestMs());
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
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(launchPhoneAndWalkToPrint(QStringLiteral("Photo Road Printer"), 1, QStringLiteral("A4")));
    tapText(QStringLiteral("Print"));
    const QString warning = QStringLiteral("The paper size loaded in the printer does not match the paper size you chose.");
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
    if (IsSkipped())
        return;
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
    if (IsSkipped())
        return;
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
    if (IsSkipped())
        return;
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
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(launchPhoneAndWalkToPrint(QStringLiteral("Large Road Printer"), 1));
    StallWatchdog watchdog;
    tapText(QStringLiteral("Print"));
    ASSERT_TRUE(waitForShown(QStringLiteral("Printing complete"), 120000)) << qPrintable(shownTexts().join(" | "));
    std::printf(
        "[ stall    ] longest interface-thread stall while printing 48 megapixels: %lld ms\n", watchdog.longestMs());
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
    if (IsSkipped())
        return;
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
    if (IsSkipped())
        return;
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
