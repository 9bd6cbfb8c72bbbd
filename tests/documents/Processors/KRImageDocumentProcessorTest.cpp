/*
 * Checks how a photo becomes something a printer can take: which converter is chosen for a printer
 * kind and wanted MIME type, where the picture lands on the page, and what the image, JPEG and PDF
 * spools contain. Most tests get a processor from the factory through a small helper, run it with
 * a Listener as delegate, then inspect the output's transform, path, pixels or error. Decoding and
 * drawing happen on a background queue and spool files are removed there too, so checks on files
 * and thread counts come after the work has ended or the global queue has been waited for. A photo
 * with a gate in its loader lets a test hold the decode open and count which thread read it.
 */
#include "ProcessorTestSupport.h"

#include "documents/DocumentInfos/KRMemoryDocumentInfo.h"
#include "documents/Processors/KRImageToImageDocumentProcessor.h"
#include "documents/Processors/KRImageToJPEGDocumentProcessor.h"
#include "documents/Processors/KRImageToPDFDocumentProcessor.h"

#include "MainQueue.h"

#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/RunLoop.h"
#include "platform/StandardPaths.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace processortests;

namespace {

// Top half red, bottom half blue: shows which way the picture was turned.
QImage twoTone(int width, int height)
{
    // The image starts with undefined pixels, so the two rectangles have to cover it fully. The
    // second takes height - height / 2 for odd heights: a height of 5 gives 2 red rows and 3 blue
    // ones.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width, height / 2, Qt::red);
    painter.fillRect(0, height / 2, width, height - height / 2, Qt::blue);
    return image;
}

std::shared_ptr<KRImageDocumentInfo> photo(const QImage &image)
{
    auto info = std::make_shared<KRImageDocumentInfo>();
    info->setUIImage(image);
    return info;
}

// Goes through the general factory rather than naming a class, so the selection rules are part of
// what is tested. The result is null both when no processor fits and when the one found is not an
// image processor; callers check it before use.
std::shared_ptr<KRImageDocumentProcessor> imageProcessor(
    const KRDocumentInfoPtr &input, const std::shared_ptr<GBPrintInfo> &info, const QString &MIMEType)
{
    return std::dynamic_pointer_cast<KRImageDocumentProcessor>(
        KRDocumentProcessor::documentProcessorForInputDocumentInfo(input, wanted(MIMEType), context(info)));
}

// A photo whose full image is slow to make: its loader notes the thread it ran on and waits
// until it is let through; a read of the image on the main thread is counted too.
struct PhotoReads
{
    std::atomic<int> loaderOnMainThread { 0 };
    std::atomic<int> loaderOffMainThread { 0 };
    std::atomic<int> imageOnMainThread { 0 };
    std::mutex mutex;
    std::condition_variable opened;
    // Guarded by the mutex. It starts true, so a test that never calls close() runs the loader
    // without waiting.
    bool open = true;
    void close()
    {
        std::lock_guard lock(mutex);
        open = false;
    }
    // Sets the flag under the lock, so a loader that is between testing it and going to sleep
    // cannot miss the wake-up. The lock is released before notifying so that woken threads can
    // take it at once.
    void letThrough()
    {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

class SlowPhoto : public KRImageDocumentInfo
{
public:
    explicit SlowPhoto(const QImage &image)
        : reads(std::make_shared<PhotoReads>())
    {
        setUIImage(image);
    }
    // Counts only reads that arrive through the virtual call. The class's own uses name the base
    // method explicitly and so leave the counter alone.
    QImage UIImage() const override
    {
        if (platform::isMainThread())
            ++reads->imageOnMainThread;
        return KRImageDocumentInfo::UIImage();
    }
    // Its size is known without reading the image, as a file's header or a photo's metadata tell it.
    QSizeF imageSize() const override { return QSizeF(KRImageDocumentInfo::UIImage().size()); }
    std::function<QImage()> imageContentLoader() const override
    {
        // The image is fetched here through the base class, when the loader is made, so making it
        // on the main thread does not count as a read. The loader holds its own reference to the
        // counters and the gate, so it can still run after the photo itself is gone.
        return [reads = reads, image = KRImageDocumentInfo::UIImage()] {
            // Counted before the wait, so a loader held at the gate has already been noted.
            ++(platform::isMainThread() ? reads->loaderOnMainThread : reads->loaderOffMainThread);
            std::unique_lock lock(reads->mutex);
            // The predicate lets the loader straight through if the gate is already open and sends
            // it back to sleep after a spurious wake-up.
            reads->opened.wait(lock, [&] { return reads->open; });
            return image;
        };
    }
    const std::shared_ptr<PhotoReads> reads;

protected:
    // The copy shares the same PhotoReads, so reads made through a copy still show up in the
    // counters of the photo the test holds.
    KRDocumentInfoPtr makeCopy() const override { return KRDocumentInfoPtr(new SlowPhoto(*this)); }
};

// Returns the path by value, so a test can keep it and look for the file after the processor is
// released. An output without a file gives a null string.
QString outputPath(const KRDocumentProcessorPtr &processor)
{
    const auto file = processor->outputDocumentInfo()->file();
    return file ? file->path() : QString();
}

} // namespace

// The first half asks the factory and compares class names, a null name meaning that no image
// processor was found. The second half calls the static rules directly, including with a context
// that has no print info: the PDF rule accepts a photo there, while the image-to-image rule needs
// a suitable printer.
TEST(KRImageDocumentProcessorTest, ClassRulesFollowThePrinterKind)
{
    const auto image = photo(twoTone(4, 4));
    const auto rule = [&](const QString &serviceType, const QString &MIMEType) {
        const auto processor = imageProcessor(image, printInfo(serviceType), MIMEType);
        return processor ? processor->processorClass()->name() : QString();
    };
    EXPECT_EQ(rule(GBPrintService::MSRPrintServiceType, "image/jpeg"), "KRImageToJPEGDocumentProcessor");
    EXPECT_EQ(rule(GBPrintService::TRAKPrintServiceType, "image/jpeg"), QString());
    EXPECT_EQ(rule(QString(), "image/jpeg"), QString());
    EXPECT_EQ(rule(QString(), "application/pdf"), "KRImageToPDFDocumentProcessor");
    KRProcessorsContext plain;
    EXPECT_TRUE(KRImageToImageDocumentProcessor::outputDocumentWithInputDocument(
        image, *context(printInfo(GBPrintService::TRAKPrintServiceType))));
    EXPECT_FALSE(KRImageToImageDocumentProcessor::outputDocumentWithInputDocument(
        image, *context(printInfo(GBPrintService::GBCPPrintServiceType))));
    EXPECT_FALSE(KRImageToImageDocumentProcessor::outputDocumentWithInputDocument(image, plain));
    EXPECT_TRUE(KRImageToPDFDocumentProcessor::outputDocumentWithInputDocument(image, plain));
    // A document of another type, standing alone as the input, must be turned down by the PDF
    // rule.
    EXPECT_FALSE(KRImageToPDFDocumentProcessor::outputDocumentWithInputDocument(wanted("text/plain"), plain));
}

// Fitting takes the smaller of the two scales. For 300 x 400 these are 576 / 300 = 1.92 and 747 /
// 400 = 1.8675, so the picture becomes 560.25 x 747 and is centred with 7.875 left on each side. A
// 288 x 432 box gives 0.96 instead, so 288 x 384, placed at 144 and 181.5.
TEST(KRImageDocumentProcessorTest, PlacementFitsFillsAndTurnsLandscapeImages)
{
    // The page rect of Letter is 576 x 747; placements are relative to its top-left corner.
    struct Case
    {
        QSize image;
        quint64 contentMode;
        QRectF placed;
        bool turned;
        QSizeF content = {};
    };
    const Case cases[] = {
        { { 300, 400 }, 1, { 7.875, 0, 560.25, 747 }, false },
        // Landscape: fitted onto the page turned a quarter.
        { { 400, 300 }, 1, { 7.875, 0, 560.25, 747 }, true },
        // Square counts as portrait.
        { { 300, 300 }, 1, { 0, 85.5, 576, 576 }, false },
        // A fixed 4 x 6 in content size: fitted into a box of that size in the middle of the page.
        { { 300, 400 }, 1, { 144, 181.5, 288, 384 }, false, { 288, 432 } },
        { { 400, 300 }, 1, { 144, 181.5, 288, 384 }, true, { 288, 432 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.width() << "x" << c.image.height());
        auto info = printInfo();
        info->setContentMode(c.contentMode);
        // A case without a content size keeps the default QSizeF, which counts as empty, so the
        // key is then left unset and the whole page rect is used.
        if (!c.content.isEmpty())
            info->setValue(QVariant::fromValue(GBContentComposition("photo-4x6", 0, c.content)),
                GBPrintInfo::ContentCompositionKey);
        const auto processor
            = imageProcessor(photo(twoTone(c.image.width(), c.image.height())), info, "application/pdf");
        ASSERT_TRUE(processor);
        const QTransform transform = processor->transform();
        // mapRect gives the bounding rectangle of the mapped picture, so turned and upright cases
        // can be compared with the same kind of expected values.
        const QRectF placed = transform.mapRect(QRectF(QPointF(0, 0), QSizeF(c.image)));
        EXPECT_NEAR(placed.x(), c.placed.x(), 0.01);
        EXPECT_NEAR(placed.y(), c.placed.y(), 0.01);
        EXPECT_NEAR(placed.width(), c.placed.width(), 0.01);
        EXPECT_NEAR(placed.height(), c.placed.height(), 0.01);
        // A quarter turn leaves no horizontal share of x in the matrix, so m11 is exactly zero; an
        // upright placement has the scale there.
        EXPECT_EQ(transform.m11() == 0, c.turned);
        if (c.turned) {
            // Clockwise: the image's top-left corner lands at the top right.
            EXPECT_NEAR(transform.map(QPointF(0, 0)).x(), placed.right(), 0.01);
            EXPECT_NEAR(transform.map(QPointF(0, 0)).y(), placed.top(), 0.01);
        }
    }

    // Content mode 0 fills the page rect, cutting the image evenly on both sides.
    auto fill = printInfo();
    fill->setContentMode(0);
    const QRectF filled = imageProcessor(photo(twoTone(300, 400)), fill, "application/pdf")
                              ->transform()
                              .mapRect(QRectF(0, 0, 300, 400));
    EXPECT_NEAR(filled.left(), 0.0, 0.01);
    EXPECT_NEAR(filled.right(), 576.0, 0.01);
    EXPECT_NEAR(filled.center().y(), 747.0 / 2, 0.01);
    // Filling takes the larger scale, 1.92, so the height becomes 768. That is 21 more than the
    // page rect, 10.5 cut off at the top and at the bottom, which is why the bound of 20 holds.
    EXPECT_GT(filled.height(), 747.0 + 20);
}

// Runs the same input twice with the same print info, first without a transform of the user's and
// then with one.
TEST(KRImageDocumentProcessorTest, ImageSpoolKeepsTheUsersPlacementOrTakesTheComputedOne)
{
    const auto wifi = printInfo(GBPrintService::TRAKPrintServiceType);
    wifi->setContentMode(1);
    const auto input = photo(twoTone(300, 400));
    // The photo's own MIME type is asked for here. Asking for image/jpeg on this kind of printer
    // yields no processor, as the class rules test shows.
    auto processor = imageProcessor(input, wifi, input->MIMEType());
    ASSERT_TRUE(processor);
    const QTransform computed = processor->transform();
    Listener run;
    ASSERT_TRUE(runToEnd(processor, run));
    EXPECT_FALSE(run.error);
    EXPECT_NE(processor->outputDocumentInfo(), input);
    EXPECT_EQ(processor->outputDocumentInfo()->imageTransform(), computed);
    // The computed placement is written to the input as well as to the separate output document.
    // The second run therefore starts with an input that already carries a transform, and the
    // print info's own must still win.
    EXPECT_EQ(input->imageTransform(), computed);

    // Scales first and then shifts: the point (10, 10) lands at (10, 12).
    const QTransform own = QTransform::fromTranslate(5, 7).scale(0.5, 0.5);
    wifi->setTransform(own);
    auto placed = imageProcessor(input, wifi, input->MIMEType());
    Listener second;
    ASSERT_TRUE(runToEnd(placed, second));
    EXPECT_EQ(placed->outputDocumentInfo()->imageTransform(), own);
    EXPECT_EQ(placed->printInfo()->transform(), own);
}

// The bitmap has the paper's proportions and is scaled by the larger of the two image-to-paper
// ratios, but never below one pixel per point. For 2448 x 3264 on 612 x 792 the ratios are 4 and
// about 4.121, giving 2522 x 3264; for 3264 x 2448 the width decides with 5.333, giving 3264 x
// 4224. An empty paper gives an empty size.
TEST(KRImageDocumentProcessorTest, JPEGSpoolIsTheSheetAtTheImagesResolution)
{
    EXPECT_EQ(
        KRImageToJPEGDocumentProcessor::bitmapSizeForImageSize(QSizeF(100, 100), QSizeF(612, 792)), QSize(612, 792));
    EXPECT_EQ(KRImageToJPEGDocumentProcessor::bitmapSizeForImageSize(QSizeF(2448, 3264), QSizeF(612, 792)),
        QSize(2522, 3264));
    EXPECT_EQ(KRImageToJPEGDocumentProcessor::bitmapSizeForImageSize(QSizeF(3264, 2448), QSizeF(612, 792)),
        QSize(3264, 4224));
    EXPECT_TRUE(KRImageToJPEGDocumentProcessor::bitmapSizeForImageSize(QSizeF(10, 10), QSizeF(0, 0)).isEmpty());

    // Two conversions side by side take two names; the first in a folder without spools is Image.jpg.
    platform::Dispatch::waitForGlobalQueue();
    const QString folder = platform::StandardPaths::temporaryDirectory();
    // Files left in the shared temporary folder would shift the numbering. The exact names are
    // therefore checked only if both were free at the start; that the two names differ is checked
    // regardless.
    const bool fresh = !QFileInfo::exists(folder + "/Image.jpg") && !QFileInfo::exists(folder + "/Image_1.jpg");
    const auto msv = printInfo(GBPrintService::MSRPrintServiceType);
    msv->setContentMode(1);
    auto big = imageProcessor(photo(twoTone(2448, 3264)), msv, "image/jpeg");
    auto small = imageProcessor(photo(twoTone(100, 100)), msv, "image/jpeg");
    auto titled = photo(twoTone(100, 100));
    titled->setTitle("Holiday");
    auto third = imageProcessor(titled, msv, "image/jpeg");
    Listener a, b, c;
    big->setDelegate(&a);
    small->setDelegate(&b);
    third->setDelegate(&c);
    // All three are started before any is waited for, so their spools exist side by side and
    // cannot share a name.
    big->startDocumentProcessing();
    small->startDocumentProcessing();
    third->startDocumentProcessing();
    ASSERT_TRUE(testsupport::waitUntil([&] { return a.finished && b.finished && c.finished; }, 60000));
    EXPECT_FALSE(a.error);
    EXPECT_FALSE(b.error);
    const QString first = outputPath(big);
    const QString second = outputPath(small);
    EXPECT_NE(first, second);
    if (fresh) {
        EXPECT_EQ(first, folder + "/Image.jpg");
        EXPECT_EQ(second, folder + "/Image_1.jpg");
    }
    EXPECT_EQ(QImageReader(first).size(), QSize(2522, 3264));
    EXPECT_EQ(QImageReader(second).size(), QSize(612, 792));
    // An untitled photo gets the localized default title, while a title set on the input is
    // carried over to the output.
    EXPECT_EQ(big->outputDocumentInfo()->title(), platform::localizedString("cImage"));
    EXPECT_EQ(third->outputDocumentInfo()->title(), "Holiday");

    // The sheet: margins white, the picture upright in the page rect.
    const QImage sheet(second);
    EXPECT_TRUE(near(sheet.pixelColor(5, 5), Qt::white));
    EXPECT_TRUE(near(sheet.pixelColor(306, 300), Qt::red));
    EXPECT_TRUE(near(sheet.pixelColor(306, 500), Qt::blue));
    EXPECT_TRUE(near(sheet.pixelColor(306, 780), Qt::white));

    // The spool goes with the last owner of its output.
    big.reset();
    small.reset();
    third.reset();
    // The file is deleted on the background queue, so its absence can be checked only after that
    // queue has run.
    platform::Dispatch::waitForGlobalQueue();
    EXPECT_FALSE(QFileInfo::exists(first));
}

// Each PDF is judged by outside tools: pdfinfo for the page count and paper size, qpdf for its
// structure, and a rendering at one pixel per point for the colours. Sample points are therefore
// paper coordinates in points, counted from the top left.
TEST(KRImageDocumentProcessorTest, PDFSpoolIsOnePageOfThePaperWithTheImageUpright)
{
    if (!testsupport::haveProgram("pdftoppm") || !testsupport::haveProgram("pdfinfo")
        || !testsupport::haveProgram("qpdf"))
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    QTemporaryDir folder(platform::StandardPaths::temporaryDirectory() + "/imgpdf-XXXXXX");
    ASSERT_TRUE(folder.isValid());

    // A photo stored sideways (left half red, right half blue) whose EXIF orientation 6 shows it
    // upright: red above blue.
    const QString jpeg = folder.filePath("photo.jpg");
    {
        QImage stored(40, 20, QImage::Format_RGB32);
        QPainter painter(&stored);
        painter.fillRect(0, 0, 20, 20, Qt::red);
        painter.fillRect(20, 0, 20, 20, Qt::blue);
        // Painting has to be finished before the image is encoded.
        painter.end();
        ASSERT_TRUE(stored.save(jpeg, "jpeg", 100));
        QFile file(jpeg);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        // A JPEG begins with a two-byte start marker, so the orientation segment goes in right
        // behind it, ahead of what the encoder wrote.
        bytes.insert(2,
            QByteArray::fromHex("ffe10022457869660000"
                                "4d4d002a00000008"
                                "0001"
                                "011200030000000100060000"
                                "00000000"));
        // Opening for writing only empties the file first. The enclosing block then closes it, so
        // the full content is on disk before the document info below is pointed at it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    auto sideways = std::make_shared<KRFileDocumentInfo>();
    sideways->setFile(KRFile::fileWithPath(jpeg));

    struct Case
    {
        const char *what;
        KRDocumentInfoPtr input;
        QList<QPair<QPoint, QColor>> samples;
        quint64 numberOfImages = 1;
    };
    const Case cases[] = {
        { "EXIF-turned portrait photo", sideways,
            { { { 306, 200 }, Qt::red }, { { 306, 600 }, Qt::blue }, { { 60, 400 }, Qt::white } } },
        // A landscape picture is turned clockwise onto the portrait sheet: its top to the right.
        { "landscape picture", photo(twoTone(400, 300)),
            { { { 450, 396 }, Qt::red }, { { 150, 396 }, Qt::blue }, { { 9, 396 }, Qt::white } } },
        // Two copies on one sheet, one above the other, with a gap between them.
        { "two copies", photo(twoTone(300, 200)),
            { { { 306, 100 }, Qt::red }, { { 306, 300 }, Qt::blue }, { { 306, 480 }, Qt::red },
                { { 306, 680 }, Qt::blue }, { { 15, 300 }, Qt::white } },
            2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto info = printInfo();
        info->setContentMode(1);
        info->setNumberOfImages(c.numberOfImages);
        const auto processor = imageProcessor(c.input, info, "application/pdf");
        ASSERT_TRUE(processor);
        Listener run;
        ASSERT_TRUE(runToEnd(processor, run));
        ASSERT_FALSE(run.error);
        const QString pdf = outputPath(processor);
        EXPECT_TRUE(pdf.endsWith(".pdf"));
        const auto pdfinfo = testsupport::runProcess("pdfinfo", { "-box", pdf });
        ASSERT_TRUE(pdfinfo.ok);
        const QString text = QString::fromUtf8(pdfinfo.out);
        // The newline in the pattern keeps a count such as 10 from matching.
        EXPECT_TRUE(text.contains(QRegularExpression("Pages:\\s+1\\n"))) << pdfinfo.out.constData();
        EXPECT_TRUE(text.contains(QRegularExpression("MediaBox:\\s+0\\.00\\s+0\\.00\\s+612\\.00\\s+792\\.00")))
            << pdfinfo.out.constData();
        EXPECT_TRUE(testsupport::runProcess("qpdf", { "--check", pdf }).ok);
        const QImage page = renderFirstPage(pdf, folder.path());
        ASSERT_EQ(page.size(), QSize(612, 792));
        for (const auto &[point, colour] : c.samples)
            EXPECT_TRUE(near(page.pixelColor(point), colour))
                << point.x() << "," << point.y() << " is " << page.pixelColor(point).name().toStdString();
    }
}

// The bad content does not prevent a processor from being made; it shows only when the processing
// runs. runToEnd still returns true, since it reports that the run ended and not that it
// succeeded.
TEST(KRImageDocumentProcessorTest, UnreadableImageEndsWithAnErrorAndLeavesNoFile)
{
    QTemporaryDir folder(platform::StandardPaths::temporaryDirectory() + "/imgbad-XXXXXX");
    ASSERT_TRUE(folder.isValid());
    QFile bad(folder.filePath("bad.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    auto input = std::make_shared<KRFileDocumentInfo>();
    input->setFile(KRFile::fileWithPath(bad.fileName()));
    for (const char *type : { "application/pdf", "image/jpeg" }) {
        SCOPED_TRACE(type);
        const auto processor = imageProcessor(input, printInfo(GBPrintService::MSRPrintServiceType), type);
        ASSERT_TRUE(processor);
        Listener run;
        ASSERT_TRUE(runToEnd(processor, run));
        ASSERT_TRUE(run.error);
        EXPECT_EQ(run.error->domain(), "NSUnknownDomain");
        EXPECT_EQ(run.error->code(), 0);
        EXPECT_FALSE(QFileInfo::exists(outputPath(processor)));
    }
}

// The spool of a photo slow to make (a JPEG for a print location, a PDF otherwise) decodes it on
// the background queue with the drawing: the main thread never reads it.
TEST(KRImageDocumentProcessorTest, SpoolsDecodeTheirPhotoOffTheMainThread)
{
    for (const auto &[serviceType, type] : { std::pair { GBPrintService::MSRPrintServiceType, "image/jpeg" },
             std::pair { QString(), "application/pdf" } }) {
        SCOPED_TRACE(type);
        const auto input = std::make_shared<SlowPhoto>(twoTone(300, 200));
        const auto processor = imageProcessor(input, printInfo(serviceType), type);
        ASSERT_TRUE(processor);
        Listener run;
        ASSERT_TRUE(runToEnd(processor, run));
        EXPECT_FALSE(run.error);
        EXPECT_TRUE(QFileInfo(outputPath(processor)).size() > 0);
        // Exactly one, so the spool must not decode the photo a second time, for instance once to
        // measure it and again to draw it.
        EXPECT_EQ(input->reads->loaderOffMainThread, 1);
        EXPECT_EQ(input->reads->loaderOnMainThread, 0);
        EXPECT_EQ(input->reads->imageOnMainThread, 0);
    }
}

// Leaving the screen cancels the processing while the photo is decoded: nothing is reported
// afterwards, the spool is not kept, and the processor may be let go at once.
TEST(KRImageDocumentProcessorTest, ACancelWhileThePhotoIsDecodedReportsNothing)
{
    const auto input = std::make_shared<SlowPhoto>(twoTone(300, 200));
    // The gate must be shut before the processing starts, or the decode could be over before the
    // cancel.
    input->reads->close();
    auto processor = imageProcessor(input, printInfo(GBPrintService::MSRPrintServiceType), "image/jpeg");
    ASSERT_TRUE(processor);
    Listener run;
    processor->setDelegate(&run);
    processor->startDocumentProcessing();
    // The path is known as soon as processing has started, and has to be taken now because the
    // processor is released before the file is looked for.
    const QString path = outputPath(processor);
    processor->cancelDocumentProcessing();
    EXPECT_FALSE(run.finished);
    processor.reset();
    // Must come before the wait below: with the gate still shut the loader would never return and
    // the global queue would never drain.
    input->reads->letThrough();
    platform::Dispatch::waitForGlobalQueue();
    // Anything the background work posted to the main queue is delivered here, so a late report to
    // the delegate would show in the next check. The Listener must outlive this point.
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_FALSE(run.finished);
    // The cancel does not take back the decode: it still runs once, off the main thread, and only
    // its result is dropped.
    EXPECT_EQ(input->reads->loaderOffMainThread, 1);
    EXPECT_EQ(input->reads->imageOnMainThread, 0);
    // The spool went with the processor's output.
    platform::Dispatch::waitForGlobalQueue();
    EXPECT_FALSE(QFileInfo::exists(path));
}
