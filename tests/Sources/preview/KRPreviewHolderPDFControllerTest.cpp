/*
 * Tests the PDF preview from the print settings down to the pixels. A fixture writes a ten-page
 * PDF with known colours, puts a holder for it in a window and reads back which sheets, badge
 * numbers and zoom result. The later tests drive single sheets and page views. Renderings are made
 * on a background queue and handed over through the interface thread's loop, so tests wait for
 * them before reading pictures, while badge delays and gestures run on a clock that the tests
 * advance by hand. Device idiom, screen and analytics backend are shared by the process, so the
 * fixture sets and restores them around each test.
 */
#include "Sources/preview/KRPreviewHolderPDFController.h"
#include "Sources/preview/KRPreviewHolderSpooledDocumentController.h"

#include "BackgroundQueueHold.h"
#include "PreviewHolderTestSupport.h"
#include "PreviewTestSupport.h"
#include "RecordingAnalytics.h"
#include "TestSupport.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "Sources/preview/KRPaperView.h"
#include "Sources/preview/KRScrollPDFSubviewController.h"
#include "Sources/ui/KRAttributedLabel.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "foundation/KRFile.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Dispatch.h"
#include "platform/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "ui/InputSynthesis.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <poppler-qt6.h>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace {

// Indexed by page % 5, so index 0 is red, 1 dark green and 2 blue, and index 5 is red again. Tests
// recognise a page by these colours, so changing the order breaks their expected bands.
const QColor kPDFTestPageColours[] = { Qt::red, Qt::darkGreen, Qt::blue, Qt::darkYellow, Qt::magenta };

// A PDF of 200 x 300 point pages, each with a coloured band at its top and its number below.
QString writeTestPDF(const QString &folder, int pages, const QString &name = QStringLiteral("pages.pdf"))
{
    // At 72 dots per inch one painter unit is one point, so with zero margins the rectangles below
    // are page coordinates and the band touches the page's edges.
    const QString path = folder + QLatin1Char('/') + name;
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(200, 300), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        // The writer starts with a page open, so a new one is begun only between pages. Calling it
        // for page 0 as well would put a blank page first and shift every index by one.
        if (page > 0)
            writer.newPage();
        painter.fillRect(QRectF(0, 0, 200, 60), kPDFTestPageColours[page % 5]);
        painter.setPen(Qt::black);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 40));
        painter.drawText(QRectF(0, 100, 200, 100), Qt::AlignCenter, QString::number(page + 1));
    }
    // Ending the painter completes the PDF, which has to happen before the path is returned to
    // callers that open the file.
    painter.end();
    return path;
}

// The same file with its first page turned a quarter clockwise by its /Rotate entry.
QString writeRotatedTestPDF(const QString &folder)
{
    // The plain copy gets its own name, so the fixture's pages.pdf in the same folder is left as
    // it is.
    const QString plain = writeTestPDF(folder, 1, QStringLiteral("plain.pdf"));
    const QString turned = folder + QStringLiteral("/turned.pdf");
    // Adds 90 degrees to page 1 without touching its content: the 200 x 300 page then shows as 300
    // x 200, with the band that was at its top on the right. The test needs the qpdf program on
    // the path.
    QProcess::execute(QStringLiteral("qpdf"), { plain, turned, QStringLiteral("--rotate=+90:1") });
    return turned;
}

std::shared_ptr<Poppler::Document> loadPDFTestDocument(const QString &path)
{
    // Takes over the pointer that Poppler returns as a unique one. A file that cannot be loaded
    // gives an empty pointer, which some tests assert against before they use it.
    return std::shared_ptr<Poppler::Document>(Poppler::Document::load(path).release());
}

// The page of the file's own document, rendered from the same file opened for rendering.
KRPDFPageRef pdfTestPage(const QString &path, int index = 0)
{
    // Opens the file twice: one document supplies the page that the interface thread reads, the
    // other supplies the pictures. The index counts from 0, so 2 is the page numbered 3.
    return KRPDFPageRef::pageOf(loadPDFTestDocument(path), index, KRPDFRenderDocument::create(path));
}

KRDocumentInfoPtr pdfTestDocument(const QString &path)
{
    auto document = std::make_shared<KRFileDocumentInfo>();
    document->setFile(KRFile::fileWithPath(path));
    return document;
}

// The view's page once its rendering has arrived.
QImage renderingOf(KRPDFPageView &view)
{
    // Waiting is needed because the view asks for its rendering and gets it later. The image
    // returned may still be null when nothing could be rendered, so callers that read pixels check
    // for that first.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !view.isRenderingPage(); }));
    return view.renderedPageImage();
}

// Looks at every third pixel in both directions, which is enough to meet the band 60 points high.
// A null image has no rows and counts as grey, so callers must rule that out beforehand.
bool isGreyImage(const QImage &image)
{
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
                return false;
        }
    return true;
}

// Holds one window and one holder per test. The manual clock and the immediate animation mode are
// declared first, so they are in force before the other members are made and outlast them when the
// fixture is destroyed.
class KRPreviewHolderPDFControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        // A screen scale of 1 makes one point one pixel, which is why tests can expect a 200 x 300
        // view to give a 200 x 300 image unless they set another scale.
        platform::Device::current().setMainScreen(QSizeF(375, 667), 1);
        KRGATracker::setBackend(analytics);
        KRPrinterStateSaver::defaultPrinterStateSaver().reset();
        GBPrinter::resetData();
        folder = testsupport::freshFolder(QStringLiteral("pdf-holder"));
        tenPages = writeTestPDF(folder, 10);
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The holder is let go before the window its view was added to, and pending animations are
        // finished only once both are gone. The process-wide device settings and analytics backend
        // are then put back for the next test.
        holder.reset();
        window.reset();
        platform::ui::Animation::finishAll();
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        platform::Device::current().setMainScreen(QSizeF(), 0);
        KRGATracker::setBackend(nullptr);
    }

    // The location counts from 0, so (2, 3) means the pages numbered 3 to 5. A length of 0 selects
    // nothing and stands for the whole document. The page count is set first because the print
    // info accepts a range only within it.
    GBPrintInfo::Ptr rangeInfo(quint64 location, quint64 length)
    {
        auto info = previewTestPrintInfo(QSizeF(200, 300), QRectF(0, 0, 200, 300));
        info->setDocumentPageCount(10);
        if (length)
            info->selectPagesInRange(GBRange { location, length });
        return info;
    }

    // Replaces any holder from an earlier call, which lets table tests call it once per case. An
    // empty path means the ten-page file.
    void show(const GBPrintInfo::Ptr &info, const QString &path = QString())
    {
        holder = std::make_shared<KRPreviewHolderPDFController>(
            KRDocumentInfoList { pdfTestDocument(path.isEmpty() ? tenPages : path) }, info);
        // The delegate is set before the view is asked for, so the recorder is in place for the
        // didLoad call that the first test expects.
        holder->setDelegate(&record);
        auto *view = holder->view();
        view->setFrame(QRectF(0, 0, 300, 500));
        window->addSubview(view);
        // Lays the row out at once instead of waiting for a layout pass, so the sheets exist when
        // this returns. Each slot is 300 points wide here, so a content offset of 600 is the third
        // sheet.
        holder->scrollView()->layoutSubviews();
    }

    // Gives the largest quint64 when the controller is null, is not a PDF sheet or has no page.
    // That value cannot be mistaken for index 0, the first page.
    quint64 sheetPage(const std::shared_ptr<platform::ui::ViewController> &controller)
    {
        const auto sheet = std::dynamic_pointer_cast<KRScrollPDFSubviewController>(controller);
        return sheet && sheet->PDFPage() ? quint64(sheet->PDFPage()->index()) : quint64(-1);
    }

    quint64 pageInView() { return sheetPage(holder->scrollView()->currentVisiblePageViewController()); }

    platform::ScopedManualScheduler clock;
    platform::ui::ScopedAnimationMode mode { platform::ui::Animation::Mode::Immediate };
    std::shared_ptr<testsupport::RecordingAnalytics> analytics = std::make_shared<testsupport::RecordingAnalytics>();
    std::unique_ptr<platform::ui::Window> window;
    QString folder;
    QString tenPages;
    RecordingPreviewHolderDelegate record;
    std::shared_ptr<KRPreviewHolderPDFController> holder;
};

} // namespace

TEST_F(KRPreviewHolderPDFControllerTest, ARangeShowsItsPagesFromItsFirstWithTheBadge)
{
    show(rangeInfo(2, 3));
    EXPECT_EQ(record.calls, QStringList({ "didLoad" }));
    EXPECT_EQ(holder->numberOfPDFPages(), 10u);
    EXPECT_EQ(holder->scrollView()->numberOfPages(), 3u);
    // The sheet in view and the one after it are made, while the third page of the range has no
    // sheet yet.
    const auto sheets = holder->scrollView()->visiblePageViewControllers();
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheetPage(sheets.at(0)), 2u) << "page 3 first";
    EXPECT_EQ(sheetPage(sheets.at(1)), 3u);
    EXPECT_EQ(holder->savedPageRange(), (GBRange { 2, 3 }));
    // The holder reports the index in the document, 2, while the badge counts from the start of
    // the range: 2 - 2 + 1 = 1 of 3.
    EXPECT_EQ(holder->currentPDFPageIndex(), 2u);

    auto *badge = holder->pageNavigator();
    EXPECT_EQ(badge->totalPagesCount(), 3u);
    EXPECT_EQ(badge->currentPageNumber(), 1u);
    EXPECT_EQ(badge->view()->superview(), holder->view());
    EXPECT_EQ(badge->view()->alpha(), 1);
    const QString format = platform::localizedString("cCurrentOfTotalNumber");
    ASSERT_TRUE(format.contains("%d"));
    // The first replacement touches a single placeholder, so the other is still there for the
    // total. A format such as "%d of %d" becomes "1 of %d" and then "1 of 3". The check before it
    // keeps indexOf from giving -1.
    const QString expected = QString(format).replace(format.indexOf("%d"), 2, "1").replace("%d", "3");
    EXPECT_EQ(badge->messageLabel()->text(), expected);
    EXPECT_EQ(badge->view()->frame().height(), KRPageNavigationViewController::Height);

    // The last page of the range.
    holder->scrollView()->setContentOffset(QPointF(600, 0));
    EXPECT_EQ(pageInView(), 4u);
    EXPECT_EQ(badge->currentPageNumber(), 3u);
}

TEST_F(KRPreviewHolderPDFControllerTest, ARangeOutsideTheDocumentShowsTheWholeDocument)
{
    // A range is used only if it ends within the file's real ten pages: 7 + 3 = 10 fits, 8 + 5 =
    // 13 does not. One that does not fit is dropped as a whole, not cut to { 8, 2 }, and pages 0
    // to 9 are shown.
    struct Case
    {
        const char *name;
        quint64 count;
        GBRange selected;
        GBRange shown;
    };
    // The print info keeps a range only within its own page count; the count may be out of date.
    const Case cases[] = {
        { "within", 10, { 7, 3 }, { 7, 3 } },
        { "past the end", 20, { 8, 5 }, { 0, 10 } },
        { "starting past the end", 20, { 12, 1 }, { 0, 10 } },
        { "no pages selected", 0, { 0, 0 }, { 0, 10 } },
    };
    for (const auto &c : cases) {
        auto info = previewTestPrintInfo(QSizeF(200, 300), QRectF(0, 0, 200, 300));
        // A count of 20 lets the print info accept ranges that the ten-page file cannot satisfy,
        // so the holder has to check them against the document itself.
        info->setDocumentPageCount(c.count);
        if (c.selected.length)
            info->selectPagesInRange(c.selected);
        show(info);
        EXPECT_EQ(holder->selectedPageRange(), c.shown) << c.name;
        EXPECT_EQ(holder->scrollView()->numberOfPages(), c.shown.length) << c.name;
    }
}

TEST_F(KRPreviewHolderPDFControllerTest, ANewRangeKeepsThePageInViewWhereItCan)
{
    // The page in view stays if the new range contains it, otherwise the nearest end of the range
    // is shown. From index 3, { 5, 3 } gives its first index 5, and { 0, 2 } gives its last, 0 + 2
    // - 1 = 1.
    struct Case
    {
        const char *name;
        GBRange range;
        quint64 page;
    };
    // Page 4 (index 3) is in view of pages 2 to 6.
    const Case cases[] = {
        { "3-8 keeps page 4", { 2, 6 }, 3 },
        { "3-7, as many pages, keeps page 4", { 2, 5 }, 3 },
        { "6-8 starts after it: its first page", { 5, 3 }, 5 },
        { "1-2 ends before it: its last page", { 0, 2 }, 1 },
        { "the same range", { 1, 5 }, 3 },
    };
    for (const auto &c : cases) {
        show(rangeInfo(1, 5));
        // Two slots of 300 points into a range starting at index 1 is index 3.
        holder->scrollView()->setContentOffset(QPointF(600, 0));
        ASSERT_EQ(pageInView(), 3u);
        // Holding the old sheets keeps them alive, so a newly made sheet cannot reuse an old
        // address and compare equal by chance.
        const auto before = holder->scrollView()->visiblePageViewControllers();
        holder->applyPrintInfo(rangeInfo(c.range.location, c.range.length));
        EXPECT_EQ(pageInView(), c.page) << c.name;
        EXPECT_EQ(holder->currentPDFPageIndex(), c.page) << c.name;
        EXPECT_EQ(holder->savedPageRange(), c.range) << c.name;
        EXPECT_EQ(holder->pageNavigator()->totalPagesCount(), c.range.length) << c.name;
        // The badge number follows the new range: index 3 in { 2, 6 } is 3 - 2 + 1 = 2, though it
        // was number 3 in the range before.
        EXPECT_EQ(holder->pageNavigator()->currentPageNumber(), c.page - c.range.location + 1) << c.name;
        // Every sheet is made again for the new settings.
        for (const auto &sheet : holder->scrollView()->visiblePageViewControllers())
            EXPECT_FALSE(before.contains(sheet)) << c.name;
    }
}

TEST_F(KRPreviewHolderPDFControllerTest, ASecondPageChangeRestartsTheBadgesTime)
{
    show(rangeInfo(0, 0));
    auto *badge = holder->pageNavigator();
    ASSERT_EQ(badge->view()->alpha(), 1);
    // The first showing would end at 2.0 s. The page change at 1.5 s moves that to 3.5 s, so the
    // badge is still there at 3.0 s and gone at 3.6 s.
    clock.advance(std::chrono::milliseconds(1500));
    holder->scrollView()->setContentOffset(QPointF(300, 0));
    EXPECT_EQ(badge->currentPageNumber(), 2u);
    clock.advance(std::chrono::milliseconds(1500));
    EXPECT_EQ(badge->view()->alpha(), 1) << "the first 2 s are over, the second not";
    clock.advance(std::chrono::milliseconds(600));
    EXPECT_EQ(badge->view()->alpha(), 0);
    EXPECT_FALSE(badge->isDismissTimerRunning());

    // Shown again after hiding; a number above the total shows the total.
    badge->setCurrentPageNumber(40);
    EXPECT_EQ(badge->currentPageNumber(), 10u);
    badge->showForTime(2.0, false);
    EXPECT_EQ(badge->view()->alpha(), 1);
    // The badge is removed with its two seconds still to run. Its timer has to stop with it,
    // otherwise it would fire for a badge that is no longer on screen.
    badge->removeFromParentView();
    EXPECT_EQ(badge->view()->superview(), nullptr);
    EXPECT_FALSE(badge->isDismissTimerRunning());
}

TEST_F(KRPreviewHolderPDFControllerTest, AOnePageDocumentShowsOneOfOneForItsFirstTwoSeconds)
{
    // Built by hand because rangeInfo() sets a count of ten pages, which would not match this
    // file.
    auto info = previewTestPrintInfo(QSizeF(200, 300), QRectF(0, 0, 200, 300));
    info->setDocumentPageCount(1);
    show(info, writeTestPDF(folder, 1));
    EXPECT_EQ(holder->scrollView()->numberOfPages(), 1u);
    auto *badge = holder->pageNavigator();
    EXPECT_EQ(badge->totalPagesCount(), 1u);
    EXPECT_EQ(badge->currentPageNumber(), 1u);
    const QString format = platform::localizedString("cCurrentOfTotalNumber");
    EXPECT_EQ(badge->messageLabel()->text(), QString(format).replace(format.indexOf("%d"), 2, "1").replace("%d", "1"));
    EXPECT_EQ(badge->view()->alpha(), 1);
    // There is no second page to move to, so nothing restarts the time and 2.6 s is past the two
    // seconds of the first showing.
    clock.advance(std::chrono::milliseconds(2600));
    EXPECT_EQ(badge->view()->alpha(), 0) << "the badge goes as for any document";
}

TEST_F(KRPreviewHolderPDFControllerTest, AFileThatIsNoPDFShowsNoPagesAndNoBadge)
{
    const QString path = folder + "/broken.pdf";
    ASSERT_TRUE(testsupport::writeFile(path, "not a pdf"));
    // The print info still claims ten pages. The number of sheets has to come from the file, so
    // this claim must not produce empty sheets or a badge.
    show(rangeInfo(0, 0), path);
    EXPECT_EQ(holder->scrollView()->numberOfPages(), 0u);
    EXPECT_TRUE(holder->scrollView()->visiblePageViewControllers().isEmpty());
    EXPECT_EQ(holder->pageNavigator()->view()->alpha(), 0);
}

TEST_F(KRPreviewHolderPDFControllerTest, TheFactoryShowsALonePDFPageByPageThroughItsSpool)
{
    using Idiom = platform::Device::UserInterfaceIdiom;
    // The offset is what is left free on both sides of the row in a holder 320 points wide: 320 -
    // 2 * 21 = 278 on a phone and 320 - 2 * 80 = 160 on a tablet.
    struct Case
    {
        const char *name;
        Idiom idiom;
        double distance;
        double offset;
        // Phones take the sheet's border off in full screen; tablets keep their inset.
        double fullScreenOffset;
    } cases[] = {
        { "phone", Idiom::Phone, 1, 21, -6 },
        { "tablet", Idiom::Pad, 4, 80, 80 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The idiom is set before the factory runs, so that the holder is built with the insets of
        // the device under test.
        platform::Device::current().setUserInterfaceIdiom(c.idiom);
        // A PDF with no printer chosen is its own spool: the rendered-document holder shows its pages.
        const auto shown = KRPreviewHolderController::previewHolderControllerWithDocumentInfos(
            { pdfTestDocument(tenPages) }, nullptr);
        const auto spooled = std::dynamic_pointer_cast<KRPreviewHolderSpooledDocumentController>(shown);
        ASSERT_TRUE(spooled) << shown->metaObject()->className();
        EXPECT_EQ(spooled->printInfo()->originatedPresetCategory(), QStringLiteral("everyday"));
        spooled->view()->setFrame(QRectF(0, 0, 320, 480));
        window->addSubview(spooled->view());
        spooled->viewWillAppear(false);
        // Delayed work runs on the manual clock, so it has to be advanced before the wait. Waiting
        // alone would not bring such work due.
        clock.advance(std::chrono::milliseconds(100));
        // The wait also ends on the error view, so a spool that fails is reported by the checks
        // that follow instead of running into the time limit.
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return spooled->isPDFViewInstalled() || spooled->isErrorViewInstalled(); }));
        const auto pages = std::dynamic_pointer_cast<KRPreviewHolderPDFController>(spooled->PDFHolderController());
        ASSERT_TRUE(pages);
        EXPECT_EQ(pages->numberOfPDFPages(), 10u);
        // The print info was left to the factory, yet it ends up with the count of the spooled
        // document.
        EXPECT_EQ(spooled->printInfo()->documentPageCount(), 10u);
        EXPECT_EQ(pages->pageNavigator()->totalPagesCount(), 10u);
        auto *row = pages->scrollView();
        row->layoutSubviews();
        EXPECT_EQ(row->numberOfPages(), 10u);
        EXPECT_EQ(sheetPage(row->currentVisiblePageViewController()), 0u);

        // The holder's insets reach the row of sheets.
        EXPECT_EQ(row->distanceBetweenImages(), c.distance);
        EXPECT_EQ(row->frame().x(), c.offset);
        EXPECT_EQ(row->frame().width(), 320 - 2 * c.offset);
        spooled->goToFullScreenMode(true);
        // The phone's -6 equals the width of the sheet's side border. The row becomes 320 + 12 =
        // 332 points wide and the border falls outside the holder, which leaves the paper itself
        // at the edges.
        EXPECT_EQ(row->frame().x(), c.fullScreenOffset);
        EXPECT_EQ(row->frame().width(), 320 - 2 * c.fullScreenOffset);
        spooled->goToFullScreenMode(false);
        EXPECT_EQ(row->frame().x(), c.offset);
        // Takes this pass's view out of the window before the next pass adds its own.
        spooled->view()->removeFromSuperview();
    }

    // Anything else that is not a photo goes the same way, never straight to the PDF holder.
    const QString text = folder + "/note.txt";
    ASSERT_TRUE(testsupport::writeFile(text, "hello"));
    const auto other
        = KRPreviewHolderController::previewHolderControllerWithDocumentInfos({ pdfTestDocument(text) }, nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<KRPreviewHolderSpooledDocumentController>(other));
}

// The sheets

TEST_F(KRPreviewHolderPDFControllerTest, TheSheetIsFittedInsideItsBorderWithThePageOnIt)
{
    struct Case
    {
        const char *name;
        bool tablet;
        quint64 orientation;
        // The paper is scaled to fit the slot less its border and then centred. On a phone 300 - 2
        // * 6 = 288 and 288 / 600 = 0.48, so the height is 800 * 0.48 = 384 and the top (500 -
        // 384) / 2 = 58. On a tablet the border of 18 leaves 264 x 352 at 74.
        QRectF sheet;
    };
    // A 600 x 800 paper in a 300 x 500 slot.
    const Case cases[] = {
        { "phone portrait", false, 0, QRectF(6, 58, 288, 384) },
        { "phone landscape", false, 1, QRectF(6, 142, 288, 216) },
        { "tablet portrait", true, 0, QRectF(18, 74, 264, 352) },
    };
    for (const auto &c : cases) {
        // Set before the sheet is made, as the border and the shadow depend on the idiom.
        platform::Device::current().setUserInterfaceIdiom(
            c.tablet ? platform::Device::UserInterfaceIdiom::Pad : platform::Device::UserInterfaceIdiom::Phone);
        auto info = previewTestPrintInfo(QSizeF(600, 800), QRectF(0, 0, 600, 800));
        info->setPrintOrientation(c.orientation);
        auto sheet = std::make_shared<KRScrollPDFSubviewController>(pdfTestPage(tenPages));
        sheet->setPrintInfo(info);
        sheet->view()->setFrame(QRectF(0, 0, 300, 500));
        auto *paper = sheet->paperView();
        ASSERT_NE(paper, nullptr);
        paper->layoutIfNeeded();
        EXPECT_EQ(paper->pageView()->frame(), c.sheet) << c.name;
        EXPECT_EQ(paper->isShowingShadow(), c.tablet) << c.name;
        EXPECT_EQ(paper->borderDepth(), c.tablet ? QSizeF(18, 18) : QSizeF(6, 10)) << c.name;
        EXPECT_EQ(sheet->scrollView()->contentSize(), QSizeF(300, 500)) << c.name;

        // Phones draw a grey outline around the sheet, tablets a shadow.
        QImage drawn(300, 500, QImage::Format_RGB32);
        // Starting from black means that the light outline and the white sheet can only come from
        // the paper's own drawing.
        drawn.fill(Qt::black);
        QPainter painter(&drawn);
        paper->drawRect(painter, paper->bounds());
        painter.end();
        // One pixel above the middle of the sheet's top edge, for the portrait phone at (150, 57).
        // That is outside the sheet, where the outline or shadow lies.
        const QPoint edge(int(c.sheet.center().x()), int(c.sheet.top()) - 1);
        if (c.tablet)
            EXPECT_EQ(QColor(drawn.pixel(edge)).red(), QColor(drawn.pixel(edge)).green()) << c.name;
        else
            EXPECT_NEAR(QColor(drawn.pixel(edge)).red(), 189, 2) << c.name;
        EXPECT_EQ(QColor(drawn.pixel(c.sheet.center().toPoint())), QColor(Qt::white)) << c.name;
    }
}

TEST_F(KRPreviewHolderPDFControllerTest, ColourShowsOnlyForAColourPrintOnAColourPrinter)
{
    struct Case
    {
        const char *name;
        QString colorMode;
        bool printer;
        bool monochrome;
        bool grey;
    };
    // Either side can take the colour away: a monochrome job or a monochrome printer gives grey.
    // Having no printer chosen does not, so the second case stays in colour.
    const Case cases[] = {
        { "colour, colour printer", "color", true, false, false },
        { "colour, no printer", "color", false, false, false },
        { "colour, monochrome printer", "color", true, true, true },
        { "grey, colour printer", "monochrome", true, false, true },
    };
    // The first page has the red band, so its picture is grey only if it was rendered in grey. A
    // page in black and white alone would pass in each case.
    const auto page = pdfTestPage(tenPages);
    for (const auto &c : cases) {
        auto info = previewTestPrintInfo(QSizeF(200, 300), QRectF(0, 0, 200, 300));
        if (c.printer) {
            auto service = rasterService(QStringLiteral("MONO"));
            // Set before the printer is made from the service, so it holds no matter when the
            // printer reads it.
            service->monochrome = c.monochrome;
            info->setPrinter(GBPrinter::printerWithPrintService(service));
        }
        info->setColorMode(c.colorMode);
        KRPaperView paper(QRectF(0, 0, 200, 300));
        paper.setPDFPage(page);
        paper.setPrintInfo(info);
        EXPECT_EQ(paper.pageView()->drawInGrayscale(), c.grey) << c.name;
        const QImage rendered = renderingOf(*paper.pageView());
        // Without this a failed rendering would pass the grey cases, because isGreyImage() is true
        // for a null image.
        ASSERT_FALSE(rendered.isNull()) << c.name;
        EXPECT_EQ(isGreyImage(rendered), c.grey) << c.name;
    }
}

TEST_F(KRPreviewHolderPDFControllerTest, APageTurnedByItsRotateEntryIsDrawnUpright)
{
    const auto page = pdfTestPage(writeRotatedTestPDF(folder));
    ASSERT_NE(page, nullptr);
    // The view has exactly the size of the turned page, so the page transform maps the box onto
    // itself and one pixel is one point.
    KRPDFPageView view(QRectF(0, 0, 300, 200));
    view.setPDFPage(page);
    EXPECT_EQ(view.rotationAngle(), 90);
    EXPECT_EQ(view.mediaBox(), QRectF(0, 0, 300, 200));
    EXPECT_EQ(view.sizeThatFits(QSizeF()), QSizeF(300, 200));
    EXPECT_EQ(view.pageTransform().mapRect(view.mediaBox()), QRectF(0, 0, 300, 200));
    // The red band at the page's top is on the right once turned a quarter clockwise.
    const QImage rendered = renderingOf(view);
    ASSERT_EQ(rendered.size(), QSize(300, 200));
    // The band is 60 points deep, so after the turn it covers x from 240 to 300. The pixel at 280
    // lies in it, while the one at 20 lies at what was the foot of the page.
    EXPECT_EQ(QColor(rendered.pixel(280, 100)), QColor(Qt::red));
    EXPECT_NE(QColor(rendered.pixel(20, 100)), QColor(Qt::red));

    // The print info turns the sheet of a landscape page by itself.
    auto info = previewTestPrintInfo(QSizeF(200, 300), QRectF(0, 0, 200, 300));
    // This turn comes from the print settings and not from the file: the 200 x 300 paper becomes
    // 300 x 200.
    info->setPrintOrientation(2);
    KRPaperView paper(QRectF(0, 0, 300, 500));
    paper.setPDFPage(page);
    paper.setPrintInfo(info);
    EXPECT_EQ(paper.paperSize(), QSizeF(300, 200));
}

TEST_F(KRPreviewHolderPDFControllerTest, ASheetMatchesTheRenderingOfTheCommandLineTool)
{
    const QString prefix = folder + "/reference";
    // The tool counts pages from 1, so its page 3 is index 2 below. With -singlefile no page
    // number is added to the name, which makes the result prefix + ".png".
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                  { "-r", "144", "-f", "3", "-l", "3", "-png", "-singlefile", tenPages, prefix }),
        0);
    const QImage reference = QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(reference.isNull());

    const KRPDFPageRef page = pdfTestPage(tenPages, 2);
    // A 200 x 300 view at a screen scale of 2 renders at 144 dots per inch.
    KRPDFPageView view(QRectF(0, 0, 200, 300));
    view.setContentScaleFactor(2);
    view.setPDFPage(page);
    const QImage rendered = renderingOf(view).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(rendered.size(), reference.size());
    // Adds up the differences of the three channels and then takes the mean per channel, on a
    // scale of 0 to 255. A limit of 2 leaves room for small differences at edges, but not for a
    // shifted or wrongly scaled page.
    qint64 difference = 0;
    for (int y = 0; y < rendered.height(); ++y)
        for (int x = 0; x < rendered.width(); ++x) {
            const QRgb a = rendered.pixel(x, y), b = reference.pixel(x, y);
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    EXPECT_LT(double(difference) / (rendered.width() * rendered.height() * 3), 2.0);
    // At twice the size the band is 120 pixels deep, so (200, 40) is inside it. This ties the
    // picture to the right page, which a mean over mostly white paper shows less clearly.
    EXPECT_EQ(QColor(rendered.pixel(200, 40)), QColor(Qt::blue)) << "page 3's band";
}

// Rendering off the interface thread

TEST_F(KRPreviewHolderPDFControllerTest, ThePaperShowsAtOnceAndThePageOnceItsRenderingArrives)
{
    const auto page = pdfTestPage(tenPages);
    KRPDFPageView view(QRectF(0, 0, 200, 300));
    {
        // The background queue is held: a rendering on the interface thread would show the band.
        testsupport::BackgroundQueueHold hold;
        view.setPDFPage(page);
        // Runs the interface thread's loop so that the view asks for its rendering. The request
        // stays in the held queue, and the view counts as rendering with no image yet.
        QCoreApplication::processEvents();
        EXPECT_TRUE(view.isRenderingPage());
        EXPECT_TRUE(view.renderedPageImage().isNull());
        // The point (100, 30) is in the middle of the red band, so white here shows that the page
        // itself has not been drawn.
        EXPECT_EQ(view.snapshotImage().pixelColor(100, 30), QColor(Qt::white)) << "white paper meanwhile";
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view.isRenderingPage(); }));
    EXPECT_EQ(view.renderedPageImage().size(), QSize(200, 300));
    EXPECT_EQ(view.snapshotImage().pixelColor(100, 30), QColor(Qt::red)) << "the page once it came";

    // A view too large to render at once settles on white paper instead of asking again.
    KRPDFPageView huge(QRectF(0, 0, 4000, 6000));
    // At a scale of 3 this would be 12000 x 18000 pixels, about 864 MB at four bytes a pixel. The
    // view must stop counting as rendering and keep a null image, or the wait below would not end.
    huge.setContentScaleFactor(3);
    huge.setPDFPage(page);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !huge.isRenderingPage(); }));
    EXPECT_TRUE(huge.renderedPageImage().isNull());
}

// A change while the page renders (before its rendering starts, or once it is done but not yet
// taken) shows only the rendering for the view as it is now.
TEST_F(KRPreviewHolderPDFControllerTest, AChangeWhileThePageRendersShowsOnlyTheLatest)
{
    const auto document = loadPDFTestDocument(tenPages);
    ASSERT_TRUE(document);
    // Both pages share one render document, so the change to another page replaces the page alone.
    const auto rendering = KRPDFRenderDocument::create(tenPages);
    const KRPDFPageRef first = KRPDFPageRef::pageOf(document, 0, rendering);
    const KRPDFPageRef second = KRPDFPageRef::pageOf(document, 1, rendering);
    // The band at the top of the page as the latest rendering shows it.
    const auto colour = [](const QColor &expected) { return [expected](const QColor &c) { return c == expected; }; };
    // The limit on the value keeps white paper from passing as a band in grey tones.
    const auto grey = [](const QColor &c) { return c.red() == c.green() && c.green() == c.blue() && c.value() < 200; };
    struct Case
    {
        const char *name;
        std::function<void(KRPDFPageView &)> change;
        QSize size;
        std::function<bool(const QColor &)> latestBand;
    };
    const Case cases[] = {
        { "another page", [&](KRPDFPageView &v) { v.setPDFPage(second); }, QSize(200, 300), colour(Qt::darkGreen) },
        { "another size", [](KRPDFPageView &v) { v.setFrame(QRectF(0, 0, 100, 150)); }, QSize(100, 150),
            colour(Qt::red) },
        { "another scale", [](KRPDFPageView &v) { v.setContentScaleFactor(2); }, QSize(400, 600), colour(Qt::red) },
        { "grey tones", [](KRPDFPageView &v) { v.setDrawInGrayscale(true); }, QSize(200, 300), grey },
    };
    // A tenth of the height is inside the band at each size used, since the band takes the top
    // fifth: 30 of 60 pixels at 300 high, 15 of 30 at 150 and 60 of 120 at 600.
    const auto bandOf = [](const QImage &image) { return image.pixelColor(image.width() / 2, image.height() / 10); };
    for (const bool renderingDone : { false, true })
        for (const auto &c : cases) {
            const std::string name = std::string(c.name) + (renderingDone ? ", rendering done" : ", rendering queued");
            KRPDFPageView view(QRectF(0, 0, 200, 300));
            {
                testsupport::BackgroundQueueHold hold;
                view.setPDFPage(first);
                QCoreApplication::processEvents();
                ASSERT_TRUE(view.isRenderingPage()) << name;
                if (renderingDone) {
                    // Lets the first rendering run to its end. Waiting for the queue does not run
                    // the interface loop, so the finished picture is still undelivered when the
                    // change below is made. Running the loop here would deliver it and miss the
                    // case.
                    hold.release();
                    // The first rendering is finished and waits for the loop to hand it over.
                    platform::Dispatch::waitForGlobalQueue();
                }
                c.change(view);
            }
            // Neither taken nor drawn meanwhile: the first page, its size or its colours.
            bool onlyLatest = true;
            // The check runs at every poll, so a stale picture that shows only briefly is caught
            // too. White is accepted for the drawn band because blank paper may show until the
            // latest rendering arrives, whereas an image that was taken must already have the new
            // size and band.
            ASSERT_TRUE(testsupport::waitUntil([&] {
                const QImage taken = view.renderedPageImage();
                if (!taken.isNull() && (taken.size() != c.size || !c.latestBand(bandOf(taken))))
                    onlyLatest = false;
                const QColor drawn = bandOf(view.snapshotImage());
                if (drawn != QColor(Qt::white) && !c.latestBand(drawn))
                    onlyLatest = false;
                return !view.isRenderingPage();
            })) << name;
            EXPECT_TRUE(onlyLatest) << name;
            const QImage taken = view.renderedPageImage();
            ASSERT_EQ(taken.size(), c.size) << name;
            EXPECT_TRUE(c.latestBand(bandOf(taken))) << name;
        }
}

// A view that goes while its page renders is never reached, and its page and document are let go
// on the interface thread.
TEST_F(KRPreviewHolderPDFControllerTest, AViewThatGoesWhileItsPageRendersIsLeftAlone)
{
    // Queued holds the queue until the view is gone, Rendering lets the work start and drops the
    // view straight away, and Done finishes the work but drops the view before the loop hands the
    // result over.
    enum class Moment { Queued, Rendering, Done };
    for (const Moment moment : { Moment::Queued, Moment::Rendering, Moment::Done }) {
        // Declared outside the inner block because the page's deleter writes to them, possibly
        // after that block has ended. The wait below comes before they go out of scope.
        std::atomic<bool> released = false;
        std::atomic<Qt::HANDLE> releasedOn = nullptr;
        {
            const auto document = loadPDFTestDocument(tenPages);
            ASSERT_TRUE(document);
            // The deleter holds the document as well, since a Poppler page must not outlive its
            // document. It stores the thread before it sets the flag, so once the flag is seen the
            // thread can be read.
            KRPDFPageRef page(std::shared_ptr<Poppler::Page>(document->page(2).release(),
                                  [document, &released, &releasedOn](Poppler::Page *p) {
                                      delete p;
                                      releasedOn = QThread::currentThreadId();
                                      released = true;
                                  }),
                KRPDFRenderDocument::create(tenPages));
            auto view = std::make_unique<KRPDFPageView>(QRectF(0, 0, 600, 900));
            view->setPDFPage(page);
            // Drops the test's own hold, which leaves the view and any rendering under way as the
            // page's holders. Otherwise the test itself would be the last to release it.
            page = nullptr;
            // Declared after the view but still alive when the view is reset explicitly below. In
            // the Queued case the work can therefore start only after the view has gone.
            std::optional<testsupport::BackgroundQueueHold> hold;
            if (moment == Moment::Queued)
                hold.emplace();
            QCoreApplication::processEvents();
            if (moment == Moment::Done)
                platform::Dispatch::waitForGlobalQueue();
            view.reset();
        }
        // The wait runs the interface loop, which the last release may need in order to come back
        // to this thread.
        ASSERT_TRUE(testsupport::waitUntil([&] { return released.load(); })) << int(moment);
        EXPECT_EQ(releasedOn.load(), QThread::currentThreadId()) << int(moment);
    }
}

// The interface thread reads the holder's document while the sheets render: their renderings are
// made from the same file opened a second time, one such document per holder, let go with it.
TEST_F(KRPreviewHolderPDFControllerTest, TheSheetsRenderFromADocumentOfTheirOwn)
{
    show(rangeInfo(2, 3));
    std::shared_ptr<KRPDFRenderDocument> rendering;
    auto sheets = holder->scrollView()->visiblePageViewControllers();
    ASSERT_EQ(sheets.size(), 2);
    for (const auto &controller : sheets) {
        const auto sheet = std::dynamic_pointer_cast<KRScrollPDFSubviewController>(controller);
        ASSERT_TRUE(sheet && sheet->PDFPage());
        const auto renderDocument = sheet->PDFPage().renderDocument();
        ASSERT_TRUE(renderDocument);
        EXPECT_EQ(renderDocument->path(), tenPages);
        if (!rendering)
            rendering = renderDocument;
        EXPECT_EQ(renderDocument, rendering) << "one render document for the holder's sheets";
        // The picture is the one the interface thread's own page gives.
        KRPDFPageView &view = *sheet->paperView()->pageView();
        const QImage shown = renderingOf(view);
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown,
            KRPDFPageView::renderPage(
                *sheet->PDFPage(), view.pageTransform().m11() * view.contentScaleFactor(), view.drawInGrayscale()))
            << sheetPage(controller);
    }

    std::atomic<bool> reached = false;
    std::atomic<Poppler::Document *> renderedFrom = nullptr;
    // The function is run later with the document used for rendering, so the pointer is stored
    // before the flag that the wait looks at.
    rendering->perform([&](Poppler::Document *document) {
        renderedFrom = document;
        reached = true;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return reached.load(); }));
    ASSERT_NE(renderedFrom.load(), nullptr);
    EXPECT_NE(renderedFrom.load(), holder->PDFDocument());

    // A weak pointer watches the render document without keeping it. The test's own pointer and
    // the list of sheets have to go first, as either would keep it alive after the holder.
    const std::weak_ptr<KRPDFRenderDocument> released = rendering;
    rendering.reset();
    sheets.clear();
    holder.reset();
    // The rendering line lets go of its last hold on its own time.
    EXPECT_TRUE(testsupport::waitUntil([&] { return released.expired(); })) << "gone with the holder and its sheets";
}

// The view renders from its page's render document alone, never from the page the interface
// thread reads.
TEST_F(KRPreviewHolderPDFControllerTest, APageIsRenderedFromItsRenderDocumentAlone)
{
    const auto document = loadPDFTestDocument(tenPages);
    ASSERT_TRUE(document);
    const QString noPDF = folder + QStringLiteral("/no.pdf");
    {
        // The inner block closes the file, which writes the text out before anything tries to open
        // it as a PDF.
        QFile file(noPDF);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain text\n");
    }
    struct Case
    {
        const char *name;
        QString renderedFile;
        QColor band;
    };
    // Both cases use the same readable page with a blue band. If the view fell back on that page
    // when its render document fails, the second case would show blue instead of white.
    const Case cases[] = {
        { "the same file", tenPages, Qt::blue },
        { "a render document that cannot be opened", noPDF, Qt::white },
    };
    for (const auto &c : cases) {
        KRPDFPageView view(QRectF(0, 0, 200, 300));
        view.setPDFPage(KRPDFPageRef::pageOf(document, 2, KRPDFRenderDocument::create(c.renderedFile)));
        const QImage shown = renderingOf(view);
        EXPECT_EQ(shown.isNull(), c.band == Qt::white) << c.name;
        EXPECT_EQ(view.snapshotImage().pixelColor(100, 30), c.band) << c.name;
    }
}

TEST_F(KRPreviewHolderPDFControllerTest, ADoubleTapZoomsToThreeTimesAndBackRenderingThePageAnew)
{
    auto sheet = std::make_shared<KRScrollPDFSubviewController>(pdfTestPage(tenPages));
    sheet->setPrintInfo(previewTestPrintInfo(QSizeF(200, 300), QRectF(0, 0, 200, 300)));
    sheet->view()->setFrame(QRectF(0, 0, 300, 500));
    auto *paper = sheet->paperView();
    paper->layoutIfNeeded();
    // In the 300 x 500 slot the border leaves 288 x 480, so the 200 x 300 page is 288 wide. At
    // three times the slot it is 900 - 12 = 888 wide, or 3.08 times as much, which is between the
    // limits of 3 and 3.1 below.
    const QSize before = renderingOf(*paper->pageView()).size();

    sheet->doubleTap();
    EXPECT_EQ(sheet->zoomScale(), 3.0);
    EXPECT_EQ(paper->frame().size(), QSizeF(900, 1500));
    EXPECT_EQ(sheet->scrollView()->contentSize(), QSizeF(900, 1500));
    const QSize zoomed = renderingOf(*paper->pageView()).size();
    // The border keeps its width, so the sheet grows a little more than three times.
    EXPECT_GE(zoomed.width(), 3 * before.width()) << "rendered at the zoom, not magnified";
    EXPECT_LT(zoomed.width(), 3.1 * before.width());
    EXPECT_EQ(analytics->lines().count("screen /preview/zoom"), 1);

    sheet->doubleTap();
    EXPECT_EQ(sheet->zoomScale(), 1.0);
    EXPECT_EQ(paper->frame(), QRectF(0, 0, 300, 500));
    EXPECT_EQ(analytics->lines().count("screen /preview/zoom"), 2);

    // The sheet follows its slot's size.
    sheet->view()->setFrame(QRectF(0, 0, 320, 480));
    EXPECT_EQ(paper->frame(), QRectF(0, 0, 320, 480));
    EXPECT_EQ(
        KRScrollPDFSubviewController::findAllViewsToScale(paper), (QList<platform::ui::View *> { paper->pageView() }));

    // Two taps of a finger on the sheet zoom it.
    window->addSubview(sheet->view());
    // The taps fall in the middle of the 320 x 480 sheet, 50 ms apart on the manual clock. The
    // view had to be added to the window first, as touches are sent through it.
    for (int tap = 0; tap < 2; ++tap) {
        window->sendTouch(platform::ui::Touch::Phase::Began, QPointF(160, 240));
        window->sendTouch(platform::ui::Touch::Phase::Ended, QPointF(160, 240));
        clock.advance(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(sheet->zoomScale(), 3.0);
}

TEST_F(KRPreviewHolderPDFControllerTest, TwoFingersZoomThePageInViewAndTheWheelWithCtrlToo)
{
    show(rangeInfo(0, 10));
    const auto sheet = std::dynamic_pointer_cast<KRScrollPDFSubviewController>(
        holder->scrollView()->currentVisiblePageViewController());
    ASSERT_TRUE(sheet);
    auto *paper = sheet->paperView();
    // Touches and screenshots use window coordinates, so the slot is converted once, before
    // zooming changes the scroll view's bounds.
    const QRectF slot = sheet->scrollView()->convertRectToView(sheet->scrollView()->bounds(), window.get());
    const QPointF centre = slot.center();
    // Ink of the page in the middle half of the slot (the page number; the badge is below).
    const auto ink = [&] {
        // Called for its wait alone. A screenshot taken before the rendering arrives would show
        // blank paper and count no ink.
        renderingOf(*paper->pageView());
        const QImage shot = window->screenshot().convertToFormat(QImage::Format_RGB32);
        int dark = 0;
        // The rows counted are 125 to 374 of the slot's 500, which hold the number. The red band
        // has a grey value of 87, above the limit of 80, so it would not count as ink even if it
        // reached into them.
        for (int y = int(slot.top() + slot.height() / 4); y < int(slot.bottom() - slot.height() / 4); ++y)
            for (int x = int(slot.left()); x < int(slot.right()); ++x)
                dark += qGray(shot.pixel(x, y)) < 80 ? 1 : 0;
        return dark;
    };
    const int unzoomedInk = ink();
    ASSERT_GT(unzoomedInk, 0);

    // Fingers 60 points apart spread to 120 around the middle of the sheet.
    testsupport::touchPress(*window, 1, centre - QPointF(30, 0));
    testsupport::touchPress(*window, 2, centre + QPointF(30, 0));
    for (int step = 1; step <= 6; ++step) {
        clock.advance(std::chrono::milliseconds(16));
        // Half the distance grows from 30 to 60 in six steps. Both fingers move together, so the
        // middle stays put and the scale ends at 120 / 60 = 2.
        const qreal half = 30 + 5 * step;
        testsupport::touchMoveTwo(*window, 1, centre - QPointF(half, 0), 2, centre + QPointF(half, 0));
    }
    testsupport::touchRelease(*window, 2, centre + QPointF(60, 0));
    testsupport::touchRelease(*window, 1, centre - QPointF(60, 0));
    // Gives whatever follows the release time to finish on the manual clock before the zoom and
    // offset are read.
    clock.advance(std::chrono::milliseconds(1000));

    EXPECT_DOUBLE_EQ(sheet->zoomScale(), 2);
    EXPECT_EQ(paper->frame().size(), QSizeF(600, 1000));
    EXPECT_EQ(sheet->scrollView()->contentSize(), QSizeF(600, 1000));
    // The middle of the sheet stays in the middle, and the row of pages did not move on.
    EXPECT_EQ(sheet->scrollView()->contentOffset(), QPointF(150, 250));
    EXPECT_EQ(pageInView(), 0u);
    EXPECT_EQ(analytics->lines().count("screen /preview/zoom"), 1);
    // The page is drawn twice as large, not its frame alone: four times the ink.
    const int zoomedInk = ink();
    EXPECT_GT(zoomedInk, 3 * unzoomedInk);
    EXPECT_LT(zoomedInk, 5 * unzoomedInk);

    // For the record, the zoomed page as it shows, beside the test programs.
    const QDir screens(QCoreApplication::applicationDirPath() + QStringLiteral("/../zoom-screens"));
    QDir().mkpath(screens.path());
    window->saveScreenshot(screens.filePath(QStringLiteral("pdf-page-zoomed.png")), 2);

    // Ctrl with the wheel zooms further, up to three times, and the end of it is reported once.
    testsupport::wheel(*window, centre, 240, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(sheet->zoomScale(), 2 * 1.2 * 1.2);
    testsupport::wheel(*window, centre, 240, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(sheet->zoomScale(), 3);
    // The end of wheel zooming is reported once this delay has passed after the last step, so the
    // two calls add one report to that of the fingers.
    clock.advance(std::chrono::milliseconds(platform::ui::ScrollView::ZoomStepsEndDelayMs));
    EXPECT_EQ(analytics->lines().count("screen /preview/zoom"), 2);
    // A double tap at three times goes back to the sheet's own size.
    sheet->doubleTap();
    EXPECT_DOUBLE_EQ(sheet->zoomScale(), 1);
    EXPECT_EQ(paper->frame(), QRectF(0, 0, 300, 500));
}

// A zoomed page fills the holder's width: it reaches over the row's margins, and scrolling takes
// it from its left edge to its right edge.
TEST_F(KRPreviewHolderPDFControllerTest, AZoomedPageFillsTheHolderAndScrollsFromEdgeToEdge)
{
    show(rangeInfo(0, 10));
    holder->view()->setBackgroundColor(Qt::darkGray);
    // Offset and distance together leave 20 + 2 = 22 points on each side, so the slot starts at 22
    // and is 300 - 44 = 256 wide.
    holder->setImagesOffset(20);
    holder->setDistanceBetweenImages(2);
    holder->scrollView()->layoutSubviews();
    const auto sheet = std::dynamic_pointer_cast<KRScrollPDFSubviewController>(
        holder->scrollView()->currentVisiblePageViewController());
    ASSERT_TRUE(sheet);
    auto *scroll = sheet->scrollView();
    auto *paper = sheet->paperView();
    auto *holderView = holder->view();
    const QRectF area = holderView->bounds();
    const QRectF slot = scroll->convertRectToView(scroll->bounds(), holderView);
    ASSERT_EQ(slot, QRectF(22, 0, 256, 500));
    const QRectF unzoomedPage = paper->pageView()->frame();
    // Takes a new screenshot at one pixel per point for each probe, so it sees the state at that
    // moment. It does not wait for a rendering, and the probes after scrolling ask only that the
    // holder's dark grey is covered.
    const auto colourAt = [&](qreal x, qreal y) {
        const QPointF p = holderView->convertPointToView(QPointF(x, y), window.get());
        return window->screenshot(1).pixelColor(p.toPoint());
    };
    // Unzoomed, the margins beside the row show the holder.
    EXPECT_EQ(colourAt(10, 250), QColor(Qt::darkGray));
    EXPECT_EQ(colourAt(area.right() - 10, 250), QColor(Qt::darkGray));

    sheet->doubleTap();
    ASSERT_EQ(sheet->zoomScale(), 3.0);
    // The sheet at three times its slot, from the content's origin, all of it within the content.
    EXPECT_EQ(paper->frame(), QRectF(0, 0, 768, 1500));
    EXPECT_EQ(scroll->contentSize(), QSizeF(768, 1500));
    const QRectF page = paper->pageView()->frame();
    // The border stays 6 points wide instead of growing with the zoom, so the page is 768 - 12 =
    // 756 wide and not 3 * 244 = 732. The difference of 24 is within the tolerance of 3 * 2 * 6 =
    // 36.
    EXPECT_NEAR(
        page.width(), 3 * unzoomedPage.width(), 3 * 2 * KRScrollPDFSubviewController::paperBorderDepth().width());
    EXPECT_TRUE(QRectF(QPointF(), scroll->contentSize()).contains(paper->frame()));
    // Centred on the middle of the sheet, the page covers the margins on both sides.
    EXPECT_EQ(colourAt(10, 250), QColor(Qt::white));
    EXPECT_EQ(colourAt(area.right() - 10, 250), QColor(Qt::white));

    // Scrolled fully left, the page's left edge lies at the holder's left edge, past its border.
    scroll->setContentOffset(scroll->minimumContentOffset());
    // The paper reaches the holder's edge, not just the slot's at 22, so the page starts after the
    // 6 point border. The probe at 10 then lies 4 points inside the page.
    QRectF shown = paper->pageView()->convertRectToView(paper->pageView()->bounds(), holderView);
    EXPECT_NEAR(shown.left(), area.left() + 6, 1);
    EXPECT_NE(colourAt(area.left() + 10, 250), QColor(Qt::darkGray)) << "the page's band";
    // Scrolled fully right, its right edge lies at the holder's right edge.
    scroll->setContentOffset(scroll->maximumContentOffset());
    shown = paper->pageView()->convertRectToView(paper->pageView()->bounds(), holderView);
    EXPECT_NEAR(shown.right(), area.right() - 6, 1);
    EXPECT_NE(colourAt(area.right() - 10, 250), QColor(Qt::darkGray)) << "the page's band";
    EXPECT_EQ(holder->scrollView()->contentOffset().x(), 0) << "the row stays on its page";

    // Back at its own size the page keeps to its slot again.
    sheet->doubleTap();
    ASSERT_EQ(sheet->zoomScale(), 1.0);
    // The offset has to return to the origin along with the scale. One left over from the scrolled
    // page would keep the sheet shifted in its slot.
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(colourAt(10, 250), QColor(Qt::darkGray));
    EXPECT_EQ(colourAt(area.right() - 10, 250), QColor(Qt::darkGray));
}
