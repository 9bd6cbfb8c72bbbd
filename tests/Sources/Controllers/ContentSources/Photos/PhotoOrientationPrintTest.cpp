// Photos a phone stores turned (EXIF orientation 3, 6 or 8), from the photo library and as handed-over
// files: previewed by the image preview holder and printed the way the application does it (the
// document's placement from the preview, the print spool, the printer's document) to a raster
// printer (its PCLm stream from a raw TCP sink on loopback), a cloud printer (its PDF spool) and a
// print location (its JPEG spool). Every page is read back: the photo stands upright and covers the
// sheet as the photo stored upright does.
#include "Sources/Controllers/ContentSources/Photos/KRAssetsLibrary.h"
#include "Sources/preview/KRPreviewHolderController.h"
#include "Sources/preview/KRPreviewHolderImageController.h"
#include "platform/photos/FolderPhotoLibrary.h"

#include "TRAKIPPrintService.h"
#include "TRAKPrintContext.h"
#include "TRAKPrintJob.h"

#include "GBModelInfo.h"
#include "GBPaperDescriptionManager.h"
#include "GBPaperOption.h"
#include "GBPrintInfo.h"
#include "GBPrinter.h"
#include "KRPrinterStateCheckingManager.h"

#include "TcpSink.h"
#include "TestSupport.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"
#include "tests/Spoolcraft/PrintService/protocols/FakeStatusProvider.h"

#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "documents/DocumentInfos/KRAssetDocumentInfo.h"
#include "documents/Spooling/KRDocumentSpoolGenerator.h"
#include "foundation/KRFile.h"
#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace {

// Upright, the photo is a red band over a blue field, as tall as a 4x6 print.
const QColor OrientationRed(220, 30, 30);
const QColor OrientationBlue(30, 60, 200);

QImage uprightPhoto(int width = 300, int height = 450)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(OrientationBlue);
    QPainter(&image).fillRect(0, 0, width, height / 4, OrientationRed);
    return image;
}

// A JPEG whose stored pixels are the upright photo turned as a camera held that way stores them, with
// an EXIF orientation that turns them back.
QByteArray jpegStoredWithOrientation(const QImage &upright, int exif)
{
    // What the viewer turns clockwise to show the photo upright (6: a quarter, 3: a half, 8: three
    // quarters), the camera stored turned the other way.
    const int viewerTurn = exif == 6 ? 90 : exif == 3 ? 180 : exif == 8 ? 270 : 0;
    const QImage stored = upright.transformed(QTransform().rotate(-viewerTurn));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    stored.save(&buffer, "JPEG", 95);
    if (exif == 1)
        return jpeg;
    // One big-endian IFD entry: 0x0112 (orientation), SHORT, count 1, the value.
    QByteArray app1 = QByteArray::fromHex("ffe10022457869660000"
                                          "4d4d002a00000008"
                                          "0001"
                                          "011200030000000100000000"
                                          "00000000");
    app1[10 + 8 + 2 + 8 + 1] = char(exif);
    jpeg.insert(2, app1);
    return jpeg;
}

bool isRed(QRgb c)
{
    return qRed(c) - qBlue(c) > 80 && qRed(c) - qGreen(c) > 80;
}

bool isBlue(QRgb c)
{
    return qBlue(c) - qRed(c) > 80 && qBlue(c) - qGreen(c) > 60;
}

// Where the photo lies on a page, in parts of the page (0 to 1), and which way up it stands.
struct Reading
{
    QRectF cover; // the photo's bounding box
    double share = 0; // the share of the page's pixels in the photo
    QPointF red, blue; // the centres of the band and of the field
    bool upright() const { return share > 0 && red.y() < blue.y() && std::abs(red.x() - blue.x()) < 0.05; }
};

std::ostream &operator<<(std::ostream &out, const Reading &r)
{
    out << "x " << r.cover.left() << "-" << r.cover.right() << ", y " << r.cover.top() << "-" << r.cover.bottom()
        << ", " << (r.upright() ? "upright" : "NOT upright") << " (band at " << r.red.x() << "," << r.red.y()
        << ", field at " << r.blue.x() << "," << r.blue.y() << ")";
    return out;
}

Reading read(const QImage &page, const QRectF &within = QRectF())
{
    const QImage image = page.convertToFormat(QImage::Format_RGB32);
    const QRect area = within.isEmpty() ? image.rect() : within.toAlignedRect().intersected(image.rect());
    int left = area.right() + 1, top = area.bottom() + 1, right = -1, bottom = -1;
    double rx = 0, ry = 0, bx = 0, by = 0;
    qint64 reds = 0, blues = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const bool red = isRed(line[x]), blue = isBlue(line[x]);
            if (!red && !blue)
                continue;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            (red ? rx : bx) += x;
            (red ? ry : by) += y;
            ++(red ? reds : blues);
        }
    }
    Reading r;
    if (right < 0 || reds == 0 || blues == 0)
        return r;
    const double w = area.width(), h = area.height();
    r.cover = QRectF((left - area.left()) / w, (top - area.top()) / h, (right - left + 1) / w, (bottom - top + 1) / h);
    r.share = double(reds + blues) / (w * h);
    r.red = QPointF((rx / reds - area.left()) / w, (ry / reds - area.top()) / h);
    r.blue = QPointF((bx / blues - area.left()) / w, (by / blues - area.top()) / h);
    return r;
}

// Tells when a spool is made.
struct SpoolEnd : KRDocumentSpoolGeneratorDelegate
{
    bool ended = false;
    platform::ErrorPtr error;
    void spoolGeneratorDidCompleteWithError(KRDocumentSpoolGenerator *, const platform::ErrorPtr &e) override
    {
        ended = true;
        error = e;
    }
};

struct HolderLoad : KRPreviewHolderControllerDelegate
{
    bool loaded = false, failed = false;
    void previewHolderControllerDidLoadContent(KRPreviewHolderController *) override { loaded = true; }
    void previewHolderControllerDidFailLoadContent(KRPreviewHolderController *, const platform::ErrorPtr &) override
    {
        failed = true;
    }
};

struct PrintEnd : GBPrintJobDelegate
{
    int completed = 0;
    void jobDidComplete(GBPrintJob *) override { ++completed; }
};

enum class Road { Raster, Cloud, PrintLocation };

const char *roadName(Road road)
{
    return road == Road::Raster ? "raster printer" : road == Road::Cloud ? "cloud printer" : "print location";
}

class PhotoOrientationPrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!testsupport::haveProgram(QStringLiteral("pdftoppm")))
            GTEST_SKIP() << "pdftoppm reads the pages back";
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        platform::Device::current().setMainScreen(QSizeF(375, 667), 2);
        KRPrinterStateSaver::defaultPrinterStateSaver().reset();
        GBPrinter::resetData();
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        KRPrinterStateCheckingManager::setStatusProviderFactory(
            [this](const GBPrinter &, const QString &key) { return providers.value(key); });
        for (const QString &key :
            { GBStatusProviderKey::PrinterStatus, GBStatusProviderKey::SuppliesState, GBStatusProviderKey::TrayState })
            providers.insert(key, std::make_shared<FakeStatusProvider>());
        std::static_pointer_cast<FakeStatusProvider>(providers.value(GBStatusProviderKey::PrinterStatus))->value
            = qint64(GBPrinterStatusReady);
    }
    void TearDown() override
    {
        KRPrinterStateCheckingManager::setStatusProviderFactory(nullptr);
        window.reset();
        platform::ui::Animation::finishAll();
        platform::Device::current().setMainScreen(QSizeF(), 0);
    }

    // The photo library over a folder of the fixtures, and its photo of the name.
    KRDocumentInfoPtr libraryPhoto(const QString &name)
    {
        if (!library) {
            library = std::make_unique<KRAssetsLibrary>(std::make_shared<platform::FolderPhotoLibrary>(pictures));
            // The folder's albums and photos are read in turns on the clock, to their ends: a
            // machine busy with other tests takes more turns than an idle one.
            library->enumerate();
            while (library->isEnumerating())
                clock.advance(std::chrono::milliseconds(0));
            for (const auto &album : library->groups()) {
                album->enumerate();
                while (album->isEnumerating())
                    clock.advance(std::chrono::milliseconds(0));
            }
        }
        for (const auto &album : library->groups())
            for (const KRAssetPtr &asset : album->assets() ? *album->assets() : QList<KRAssetPtr>())
                if (asset->filename() == name) {
                    auto info = std::make_shared<KRAssetDocumentInfo>();
                    info->setAsset(asset);
                    return info;
                }
        return nullptr;
    }

    // 4x6 photo paper, filled, on a printer of the road's kind.
    GBPrintInfo::Ptr printInfoFor(Road road)
    {
        auto info = GBPrintInfo::defaultPhotoProfilePrintInfo();
        const QString type = road == Road::Raster ? GBPrintService::TRAKPrintServiceType
            : road == Road::Cloud                 ? GBPrintService::GBCPPrintServiceType
                                                  : GBPrintService::MSRPrintServiceType;
        info->setPrinter(GBPrinter::printerWithPrintService(std::make_shared<FakePrintService>(type, "O1")));
        info->setPaper(
            GBPaperDescriptionManager::defaultManager().genericPaperNamed(QStringLiteral("photo-4x6-10x15")), false);
        info->setContentMode(0);
        info->setColorMode(QStringLiteral("color"));
        info->setMediaType(QStringLiteral("photographic-glossy"));
        info->setQuality(QStringLiteral("draft"));
        return info;
    }

    // The preview holder shows the photo as the preview screen does; its snapshot, and the sheet's
    // printable area in the snapshot's pixels.
    bool preview(const KRDocumentInfoPtr &document, const GBPrintInfo::Ptr &info, QImage &shot, QRectF &page)
    {
        auto holder = std::make_shared<KRPreviewHolderImageController>(KRDocumentInfoList { document }, info);
        HolderLoad load;
        holder->setDelegate(&load);
        holder->view()->setFrame(QRectF(0, 0, 300, 500));
        window->addSubview(holder->view());
        const bool loaded = testsupport::waitUntil([&] {
            clock.advance(std::chrono::milliseconds(100));
            return load.loaded || load.failed;
        });
        bool ok = loaded && load.loaded && holder->previewView();
        if (ok) {
            auto *view = holder->previewView();
            view->setAnimationEnabled(false);
            shot = view->snapshotImage();
            const double pixels = shot.width() / view->bounds().width();
            const QRectF r = view->paperView().pageRect();
            page = QRectF(r.topLeft() * pixels, r.size() * pixels);
        }
        holder->setDelegate(nullptr);
        holder->view()->removeFromSuperview();
        return ok;
    }

    // What the print request makes of the previewed document: its print spool for the printer.
    KRDocumentInfoPtr spool(const KRDocumentInfoPtr &document, const GBPrintInfo::Ptr &settings)
    {
        // The print settings of the loaded document, as the document manager makes them.
        auto info = settings->copyPrintInfo();
        info->setSelectedPhotoArea(document->imageSelectedArea());
        info->setTransform(document->imageTransform());
        if (document->isEdited())
            info->setContentMode(2);
        const auto generator = KRDocumentSpoolGenerator::spoolGeneratorWithDocumentInfo(document);
        SpoolEnd end;
        generator->addDelegate(&end);
        generator->startPrintSpoolGeneration(info);
        const bool ended = testsupport::waitUntil([&] { return end.ended; }, 60000);
        generator->removeDelegate(&end);
        return ended && !end.error ? generator->outputDocumentInfo() : nullptr;
    }

    // The raster printer's page: the spool printed as the job processor hands it over, the PCLm
    // stream read back by a PDF reader.
    QImage rasterPage(const KRDocumentInfoPtr &spooled, const GBPrintInfo::Ptr &settings)
    {
        testsupport::TcpSink sink(1 << 22);
        const auto service
            = TRAKIPPrintService::create({ KRIPAddress::addressWithString("127.0.0.1", sink.port()) }, true);
        const GBModelInfoImpl model({ { "MakeAndModelName", "PCLm" }, { "TRAKFamilyName", "PCLm" } });
        service->setPrintContext(TRAKPrintContext::printContextForModelInfo(&model, {}));
        auto info = settings->copyPrintInfo();
        info->setTransform(spooled->imageTransform());
        info->setDocumentPageCount(1);
        const auto job = std::dynamic_pointer_cast<TRAKPrintJob>(service->submitJobWithPrintableContent(spooled, info));
        if (!job)
            return {};
        PrintEnd end;
        job->addDelegate(&end);
        service->startJob(job);
        const bool done = testsupport::waitUntil([&] { return end.completed > 0 && sink.peerClosed(); }, 60000);
        job->removeDelegate(&end);
        if (!done || !job->isCompletedSuccessfully())
            return {};
        return pdfPage(sink.data());
    }

    QImage pdfPage(const QByteArray &pdf)
    {
        const QString path = folder + QStringLiteral("/page.pdf");
        if (!testsupport::writeFile(path, pdf))
            return {};
        QFile::remove(folder + QStringLiteral("/page.png"));
        const auto result = testsupport::runProcess(QStringLiteral("pdftoppm"),
            { QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), QStringLiteral("-singlefile"), path,
                folder + QStringLiteral("/page") });
        return result.ok ? QImage(folder + QStringLiteral("/page.png")) : QImage();
    }

    // The page each road sends.
    QImage printedPage(Road road, const KRDocumentInfoPtr &spooled, const GBPrintInfo::Ptr &settings)
    {
        if (!spooled)
            return {};
        if (road == Road::Raster)
            return rasterPage(spooled, settings);
        const auto file = spooled->file();
        if (!file)
            return {};
        if (road == Road::PrintLocation)
            return QImage(file->path());
        QFile pdf(file->path());
        return pdf.open(QIODevice::ReadOnly) ? pdfPage(pdf.readAll()) : QImage();
    }

    platform::ScopedManualScheduler clock;
    platform::ui::ScopedAnimationMode animations { platform::ui::Animation::Mode::Immediate };
    std::unique_ptr<platform::ui::Window> window;
    QMap<QString, std::shared_ptr<GBStatusProvider>> providers;
    QString folder = testsupport::freshFolder(QStringLiteral("orientation-print"));
    QString pictures = testsupport::freshFolder(QStringLiteral("orientation-pictures"));
    std::unique_ptr<KRAssetsLibrary> library;
};

} // namespace

TEST_F(PhotoOrientationPrintTest, TurnedPhotosPreviewAndPrintUprightOnEveryRoad)
{
    const QImage upright = uprightPhoto();
    ASSERT_EQ(printInfoFor(Road::Raster)->paper()->name(), QStringLiteral("photo-4x6-10x15"));
    for (int exif : { 1, 3, 6, 8 }) {
        const QByteArray jpeg = jpegStoredWithOrientation(upright, exif);
        ASSERT_TRUE(testsupport::writeFile(pictures + QStringLiteral("/o%1.jpg").arg(exif), jpeg));
        ASSERT_TRUE(testsupport::writeFile(folder + QStringLiteral("/handed-over-%1.jpg").arg(exif), jpeg));
        // The fixture is what a photo viewer shows upright.
        QImageReader viewer(pictures + QStringLiteral("/o%1.jpg").arg(exif));
        viewer.setAutoTransform(true);
        ASSERT_TRUE(read(viewer.read()).upright()) << exif;
    }
    const QString shots = testsupport::freshFolder(QStringLiteral("orientation-previews"));

    for (Road road : { Road::Raster, Road::Cloud, Road::PrintLocation }) {
        for (const bool fromLibrary : { true, false }) {
            Reading reference, referencePreview;
            for (int exif : { 1, 3, 6, 8 }) {
                const QString what = QStringLiteral("%1, %2, EXIF %3")
                                         .arg(QString::fromLatin1(roadName(road)),
                                             fromLibrary ? QStringLiteral("library") : QStringLiteral("handed over"))
                                         .arg(exif);
                SCOPED_TRACE(what.toStdString());
                const KRDocumentInfoPtr document = fromLibrary
                    ? libraryPhoto(QStringLiteral("o%1.jpg").arg(exif))
                    : KRDocumentInfo::documentInfoWithFile(
                        KRFile::fileWithPath(folder + QStringLiteral("/handed-over-%1.jpg").arg(exif)));
                ASSERT_TRUE(document);
                EXPECT_EQ(document->imageOrientation(), 0);
                EXPECT_EQ(document->imageSize(), QSizeF(upright.size()));

                const GBPrintInfo::Ptr settings = printInfoFor(road);
                QImage shot;
                QRectF sheet;
                ASSERT_TRUE(preview(document, settings, shot, sheet));
                shot.save(shots
                    + QStringLiteral("/%1-%2-%3.png")
                          .arg(int(road))
                          .arg(fromLibrary ? QStringLiteral("library") : QStringLiteral("file"))
                          .arg(exif));
                // The sheet stays upright for an upright photo.
                EXPECT_GT(sheet.height(), sheet.width());
                const Reading previewed = read(shot, sheet);
                const QImage page = printedPage(road, spool(document, settings), settings);
                ASSERT_FALSE(page.isNull());
                const Reading printed = read(page);
                std::cout << qPrintable(what) << ": preview " << previewed << "; print " << printed << std::endl;

                EXPECT_TRUE(previewed.upright()) << previewed;
                EXPECT_TRUE(printed.upright()) << printed;
                if (exif == 1) {
                    reference = printed;
                    referencePreview = previewed;
                    // Filled: the photo covers the printable area of the sheet.
                    EXPECT_GT(printed.cover.width() * printed.cover.height(), 0.8) << printed;
                    continue;
                }
                // Where the photo stored upright lies.
                for (const auto &[got, want] :
                    { std::pair { printed, reference }, std::pair { previewed, referencePreview } }) {
                    EXPECT_NEAR(got.cover.left(), want.cover.left(), 0.02) << got;
                    EXPECT_NEAR(got.cover.top(), want.cover.top(), 0.02) << got;
                    EXPECT_NEAR(got.cover.right(), want.cover.right(), 0.02) << got;
                    EXPECT_NEAR(got.cover.bottom(), want.cover.bottom(), 0.02) << got;
                }
            }
        }
    }
}

// A landscape scan on portrait A4, fitted: each road turns it onto the page, as the preview turns
// the sheet, so that it covers the page's width along its long side.
TEST_F(PhotoOrientationPrintTest, ALandscapePhotoIsTurnedOntoAPortraitPageOnEveryRoad)
{
    const QString path = folder + QStringLiteral("/scan.jpg");
    ASSERT_TRUE(testsupport::writeFile(path, jpegStoredWithOrientation(uprightPhoto(600, 300), 1)));
    for (Road road : { Road::Raster, Road::Cloud, Road::PrintLocation }) {
        SCOPED_TRACE(roadName(road));
        const KRDocumentInfoPtr document = KRDocumentInfo::documentInfoWithFile(KRFile::fileWithPath(path));
        GBPrintInfo::Ptr settings = printInfoFor(road);
        settings->setPaper(
            GBPaperDescriptionManager::defaultManager().genericPaperNamed(QStringLiteral("iso-a4")), false);
        ASSERT_TRUE(settings->paper() && settings->paper()->name() == QLatin1String("iso-a4"));
        settings->setContentMode(1);
        QImage shot;
        QRectF sheet;
        ASSERT_TRUE(preview(document, settings, shot, sheet));
        // The preview turns the sheet instead, and shows the scan upright on it.
        EXPECT_GT(sheet.width(), sheet.height());
        EXPECT_TRUE(read(shot, sheet).upright()) << read(shot, sheet);
        const QImage page = printedPage(road, spool(document, settings), settings);
        ASSERT_FALSE(page.isNull());
        const Reading printed = read(page);
        // Turned a quarter clockwise: the band runs down the right side.
        const bool turned = printed.red.x() > printed.blue.x() && std::abs(printed.red.y() - printed.blue.y()) < 0.05;
        std::cout << roadName(road) << ": landscape scan on A4, x " << printed.cover.left() << "-"
                  << printed.cover.right() << ", y " << printed.cover.top() << "-" << printed.cover.bottom() << ", "
                  << printed.share * 100 << " % of the page, " << (turned ? "turned clockwise" : "NOT turned")
                  << std::endl;
        EXPECT_GT(page.height(), page.width());
        EXPECT_TRUE(turned) << printed;
        // It spans the page's length, not only its width.
        EXPECT_GT(printed.share, 0.6) << printed;
        EXPECT_GT(printed.cover.height(), 0.9) << printed;
    }
}
