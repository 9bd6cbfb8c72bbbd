// The print command end to end: a photo or a PDF printed to a TCP listener on loopback, the captured
// PCLm stream read back with pdftoppm.
#include "platform/StandardPaths.h"

#include "TcpSink.h"
#include "TestSupport.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <gtest/gtest.h>

#include <tuple>

#ifdef ORVIO_PRINT

namespace {

// The colour a sample is closest to among the test's colours.
char classify(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (r > 200 && g > 200 && b > 200)
        return 'W';
    if (std::abs(r - g) < 30 && std::abs(g - b) < 30)
        return 'K';
    if (r > 150 && g < 100 && b < 100)
        return 'R';
    if (g > 150 && r < 100 && b < 100)
        return 'G';
    if (b > 150 && r < 100 && g < 100)
        return 'B';
    if (r > 150 && g > 150 && b < 100)
        return 'Y';
    return '?';
}

// The CRC-32 that closes a PNG chunk.
quint32 orvioPrintPngCrc(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

struct OrvioPrintCommandTest : ::testing::Test
{
    QTemporaryDir dir { platform::StandardPaths::temporaryDirectory() + QStringLiteral("/orvio-print-XXXXXX") };

    void SetUp() override
    {
        if (!testsupport::haveProgram("pdftoppm"))
            GTEST_SKIP() << "pdftoppm is missing";
        ASSERT_TRUE(dir.isValid());
    }
    // Pages of one colour each, 200 x 300 points.
    QString pdf(const QList<QColor> &colours)
    {
        const QString path = dir.filePath("pages.pdf");
        QPdfWriter writer(path);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(200, 300), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        for (int i = 0; i < colours.size(); ++i) {
            if (i > 0)
                writer.newPage();
            painter.fillRect(QRectF(0, 0, 200, 300), colours[i]);
        }
        return path;
    }
    // Prints to a sink and returns the pages it received, rendered at a low resolution.
    QList<QImage> print(const QStringList &arguments, testsupport::ProcessResult *result = nullptr)
    {
        testsupport::TcpSink sink(1 << 20);
        const auto run = testsupport::runProcess(ORVIO_PRINT,
            QStringList { "--quiet", "--host", QStringLiteral("127.0.0.1:%1").arg(sink.port()) } + arguments);
        if (result)
            *result = run;
        EXPECT_TRUE(run.ok) << run.err.constData();
        EXPECT_TRUE(testsupport::waitUntil([&] { return sink.peerClosed(); }));
        // A fresh folder for every print.
        const QString folder = dir.filePath(QStringLiteral("run%1").arg(++m_runs));
        QDir().mkpath(folder);
        const QString stream = folder + "/stream.pdf";
        QFile file(stream);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sink.data());
        file.close();
        const auto decoded = testsupport::runProcess("pdftoppm", { "-r", "20", "-png", stream, folder + "/page" });
        EXPECT_TRUE(decoded.ok) << decoded.err.constData();
        QList<QImage> pages;
        const QStringList names = QDir(folder).entryList({ "page-*.png" }, QDir::Files, QDir::Name);
        for (const QString &name : names)
            pages.append(QImage(folder + "/" + name).convertToFormat(QImage::Format_RGB32));
        return pages;
    }
    int m_runs = 0;
    static QString centres(const QList<QImage> &pages)
    {
        QString text;
        for (const QImage &page : pages)
            text += classify(page.pixel(page.width() / 2, page.height() / 2));
        return text;
    }
};

// A portrait photo is fitted as it stands; a landscape one is turned a quarter clockwise onto the
// portrait paper first, as the application prints it, so that it uses the paper's long side.
TEST_F(OrvioPrintCommandTest, APhotoIsFittedToThePaper)
{
    const struct
    {
        const char *what;
        QSize photo;
        const char *paper;
        // The colours at the quarter points (top left, top right, bottom left, bottom right) and near
        // the middle of the top edge.
        const char *seen;
        double share; // at least this much of the page is photo
    } cases[] = {
        { "portrait", { 200, 300 }, "photo-4x6-10x15", "RGBYR", 0.8 },
        // Its top-left red quadrant goes to the top right.
        { "landscape", { 300, 200 }, "photo-4x6-10x15", "BRYGB", 0.8 },
        // A 2:1 scan uses the length of A4, not only its width.
        { "landscape scan", { 600, 300 }, "A4", "BRYGB", 0.6 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Four quadrants.
        const int w = c.photo.width(), h = c.photo.height();
        QImage photo(c.photo, QImage::Format_RGB32);
        QPainter painter(&photo);
        painter.fillRect(0, 0, w / 2, h / 2, Qt::red);
        painter.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
        painter.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
        painter.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::yellow);
        painter.end();
        const QString path = dir.filePath("photo.png");
        ASSERT_TRUE(photo.save(path));

        const QList<QImage> pages = print({ "--family", "PCLm", "--paper", c.paper, path });
        ASSERT_EQ(pages.size(), 1);
        const QImage &page = pages.first();
        const int pw = page.width(), ph = page.height();
        ASSERT_GT(ph, pw);
        QString seen;
        for (const QPoint &p : { QPoint(pw / 4, ph / 4), QPoint(3 * pw / 4, ph / 4), QPoint(pw / 4, 3 * ph / 4),
                 QPoint(3 * pw / 4, 3 * ph / 4), QPoint(pw / 4, ph / 10) })
            seen += classify(page.pixel(p));
        EXPECT_EQ(seen.toStdString(), c.seen);
        qint64 coloured = 0;
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
                coloured += classify(page.pixel(x, y)) != 'W' ? 1 : 0;
        EXPECT_GT(double(coloured) / (qint64(pw) * ph), c.share);
    }
}

// A PDF of pages in four coloured quarters (red, green / blue, yellow as the page is drawn), each
// page of the given media box size and /Rotate key.
QByteArray quarteredPages(const QList<std::tuple<int, int, int>> &pages)
{
    QList<QByteArray> objects { "<< /Type /Catalog /Pages 2 0 R >>", {} };
    QByteArray kids;
    for (const auto &[width, height, rotate] : pages) {
        const QByteArray w = QByteArray::number(width / 2), h = QByteArray::number(height / 2);
        const QByteArray content = "1 0 0 rg 0 " + h + " " + w + " " + h + " re f 0 1 0 rg " + w + " " + h + " " + w
            + " " + h + " re f 0 0 1 rg 0 0 " + w + " " + h + " re f 1 1 0 rg " + w + " 0 " + w + " " + h + " re f";
        kids += QByteArray::number(objects.size() + 1) + " 0 R ";
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(width) + " "
                + QByteArray::number(height) + "] /Rotate " + QByteArray::number(rotate) + " /Contents "
                + QByteArray::number(objects.size() + 2) + " 0 R >>"
                << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>";
    return testsupport::pdfWithObjects(objects);
}

// Documents print each page in its own orientation, as the application does: a wide page (by its
// media box or by its /Rotate key) is turned a quarter counter-clockwise onto the portrait paper,
// its top to the paper's left edge, and fills the paper instead of shrinking to its width; pages
// that stand upright print as they are, in the same document.
TEST_F(OrvioPrintCommandTest, WidePagesOfADocumentAreTurnedOntoThePaper)
{
    const struct
    {
        const char *what;
        std::tuple<int, int, int> page; // media box width, height, /Rotate
        // The colours at the sheet's quarter points (top left, top right, bottom left, bottom right).
        const char *seen;
    } cases[] = {
        { "upright page", { 595, 842, 0 }, "RGBY" },
        // Its red top-left quarter goes to the bottom left.
        { "wide page", { 842, 595, 0 }, "GYRB" },
        // Shown turned a quarter clockwise, it is turned back and prints as it was drawn.
        { "upright page its /Rotate key shows wide", { 595, 842, 90 }, "RGBY" },
        // Shown upright (its top-left quarter at the top right): printed as shown.
        { "wide page its /Rotate key shows upright", { 842, 595, 90 }, "BRYG" },
    };
    QList<std::tuple<int, int, int>> pages;
    for (const auto &c : cases)
        pages << c.page;
    const QString path = dir.filePath("mixed.pdf");
    ASSERT_TRUE(testsupport::writeFile(path, quarteredPages(pages)));

    const QList<QImage> printed = print({ "--family", "PCLm", "--paper", "A4", "--order", "1", path });
    ASSERT_EQ(printed.size(), pages.size());
    for (qsizetype i = 0; i < printed.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const QImage &sheet = printed[i];
        const int w = sheet.width(), h = sheet.height();
        ASSERT_GT(h, w);
        QString seen;
        for (const QPoint &p :
            { QPoint(w / 4, h / 4), QPoint(3 * w / 4, h / 4), QPoint(w / 4, 3 * h / 4), QPoint(3 * w / 4, 3 * h / 4) })
            seen += classify(sheet.pixel(p));
        EXPECT_EQ(seen.toStdString(), cases[i].seen);
        // The page fills the sheet within its margins.
        qint64 coloured = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                coloured += classify(sheet.pixel(x, y)) != 'W' ? 1 : 0;
        EXPECT_GT(double(coloured) / (qint64(w) * h), 0.85);
    }
}

TEST_F(OrvioPrintCommandTest, APhotoThatOnlyDrawsDecoderWarningsPrints)
{
    // A text chunk with a bad checksum after the image data: the decoder warns and skips it, and
    // the picture itself is whole.
    QImage photo(60, 40, QImage::Format_RGB32);
    photo.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && photo.save(&buffer, "PNG"));
    const qsizetype beforeEnd = bytes.size() - 12;
    bytes.insert(beforeEnd, QByteArray("\0\0\0\3tEXtk\0v\0\0\0\0", 15));
    const QString path = dir.filePath("warned.png");
    ASSERT_TRUE(testsupport::writeFile(path, bytes));
    ASSERT_FALSE(QImage(path).isNull());

    const QList<QImage> pages = print({ "--family", "PCLm", "--paper", "photo-4x6-10x15", path });
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(centres(pages), "R");
}

TEST_F(OrvioPrintCommandTest, PageRangesCopiesColourAndTwoSidedBlankBacks)
{
    const QString path = pdf({ Qt::red, Qt::green, Qt::blue });
    struct Case
    {
        QStringList options;
        QString pages;
    };
    const QList<Case> cases {
        { { "--order", "1" }, "RGB" },
        { { "--order", "2" }, "BGR" },
        { { "--order", "1", "--pages", "2-3", "--copies", "2" }, "GBGB" },
        { { "--order", "1", "--pages", "2" }, "G" },
        { { "--order", "1", "--color", "grayscale" }, "KKK" },
        // A blank back between the copies of an odd number of pages.
        { { "--order", "1", "--duplex", "long-edge-binding", "--copies", "2" }, "RGBWRGB" },
        // Last page first: the blank back comes first.
        { { "--order", "2", "--duplex", "long-edge-binding" }, "WBGR" },
    };
    for (const Case &c : cases) {
        const QList<QImage> pages
            = print(QStringList { "--family", "PCLm", "--paper", "iso-a6" } + c.options + QStringList { path });
        EXPECT_EQ(centres(pages), c.pages) << qPrintable(c.options.join(' '));
    }
}

TEST_F(OrvioPrintCommandTest, QualityReachesTheJobTicketAndABorderlessPaperPrintsToTheEdge)
{
    const QString path = pdf({ Qt::red });
    for (const auto &[quality, ticket] :
        QList<QPair<QString, QByteArray>> { { "draft", "print-quality: 3" }, { "best", "print-quality: 5" } }) {
        testsupport::TcpSink sink(1 << 20);
        const auto run = testsupport::runProcess(ORVIO_PRINT,
            { "--quiet", "--family", "PCLm", "--paper", "iso-a6", "--quality", quality, "--host",
                QStringLiteral("127.0.0.1:%1").arg(sink.port()), path });
        ASSERT_TRUE(run.ok) << run.err.constData();
        ASSERT_TRUE(testsupport::waitUntil([&] { return sink.peerClosed(); }));
        EXPECT_TRUE(sink.data().contains(ticket)) << qPrintable(quality);
    }
    // The page filled edge to edge: the corner is white inside the margins, red without them.
    for (const auto &[paper, corner] :
        QList<QPair<QString, char>> { { "iso-a6", 'W' }, { "iso-a6-borderless", 'R' } }) {
        const QList<QImage> pages = print({ "--family", "PCLm", "--fill", "--paper", paper, path });
        ASSERT_EQ(pages.size(), 1) << qPrintable(paper);
        EXPECT_EQ(classify(pages.first().pixel(0, 0)), corner) << qPrintable(paper);
        EXPECT_EQ(classify(pages.first().pixel(pages.first().width() / 2, pages.first().height() / 2)), 'R');
    }
}

TEST_F(OrvioPrintCommandTest, PrintersAreChosenByFamilyModelOrDeviceID)
{
    const QString path = pdf({ Qt::red });
    // A monochrome family with nothing chosen prints in its own colour mode.
    for (const QStringList &printer : { QStringList { "--family", "PCLmMono", "--color", "grayscale" },
             QStringList { "--family", "PCLmMono" }, QStringList { "--device-id", "MFG:Acme;MDL:Jet 1;CMD:PCLM;" } }) {
        const QList<QImage> pages = print(printer + QStringList { "--paper", "iso-a6", path });
        ASSERT_EQ(pages.size(), 1) << qPrintable(printer.join(' '));
    }
}

TEST_F(OrvioPrintCommandTest, BadRequestsFailWithAMessageAndSendNothing)
{
    const QString path = pdf({ Qt::red });
    const QString text = dir.filePath("note.txt");
    QFile note(text);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("not a picture");
    note.close();
    struct Case
    {
        QStringList arguments;
        QString message;
    };
    // A photo cut short, one too large to decode, and a PDF behind a password.
    const QString cut = dir.filePath("cut.jpg");
    {
        QImage photo(400, 300, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y) {
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && photo.save(&buffer, "JPEG", 90));
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(bytes.size() / 2));
    }
    const QString huge = dir.filePath("huge.png");
    {
        // 20000 x 20000 pixels declared; the data is never reached.
        QImage small(1, 1, QImage::Format_RGB32);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && small.save(&buffer, "PNG"));
        // The header chunk's type and data at 12..28, its CRC after them.
        bytes.replace(16, 8, QByteArray::fromHex("00004E2000004E20"));
        const quint32 crc = orvioPrintPngCrc(bytes.mid(12, 17));
        for (int i = 0; i < 4; ++i)
            bytes[29 + i] = char(crc >> (24 - 8 * i));
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QList<Case> cases {
        { { "--family", "PCLm", "--paper", "nope", path }, "no paper named nope; it has:\n  A4" },
        { { "--family", "NoSuchFamily", path }, "there is no printer family NoSuchFamily; the families are: " },
        { { "--family", "PCLm", "--pages", "2-5", path }, "pages must be" },
        { { "--family", "PCLm", "--copies", "0", path }, "copies must be" },
        { { "--family", "PCLmMono", "--color", "color", path },
            "cannot print normal quality, plain-paper media, color; it accepts: --quality normal --media plain-paper "
            "--color black-and-white" },
        { { "--family", "PCLm", text }, "neither a JPEG or PNG photo nor a PDF" },
        { { "--family", "PCLm", dir.filePath("missing.pdf") }, "cannot read " + dir.filePath("missing.pdf") },
        { { "--family", "PCLm", cut }, cut + " is damaged or cut short" },
        { { "--family", "PCLm", huge }, huge + " is too large to print: 20000 x 20000 pixels" },
        { { "--family", "PCLm", "--host", "127.0.0.1:0", path }, "HOST:PORT" },
        { { path }, "one printer choice" },
    };
    if (testsupport::haveProgram("qpdf")) {
        const QString locked = dir.filePath("locked.pdf");
        const auto encrypted
            = testsupport::runProcess("qpdf", { "--encrypt", "user", "owner", "256", "--", path, locked });
        ASSERT_TRUE(encrypted.ok) << encrypted.err.constData();
        cases.append({ { "--family", "PCLm", locked }, locked + " needs a password" });
    }
    for (const Case &c : cases) {
        testsupport::TcpSink sink;
        QStringList arguments = c.arguments;
        if (!arguments.contains("--host"))
            arguments = QStringList { "--host", QStringLiteral("127.0.0.1:%1").arg(sink.port()) } + arguments;
        const auto run = testsupport::runProcess(ORVIO_PRINT, arguments);
        EXPECT_FALSE(run.ok) << qPrintable(c.arguments.join(' '));
        EXPECT_TRUE(run.err.contains(c.message.toUtf8())) << run.err.constData();
        // One line, said once (the paper names follow in a few lines of their own).
        if (!c.message.contains(QLatin1Char('\n'))) {
            EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
        }
        EXPECT_EQ(sink.received(), 0);
    }

    // A printer that refuses the connection fails the print instead of leaving it waiting.
    quint16 port;
    {
        testsupport::TcpSink closed;
        port = closed.port();
    }
    const auto run = testsupport::runProcess(
        ORVIO_PRINT, { "--quiet", "--family", "PCLm", "--host", QStringLiteral("127.0.0.1:%1").arg(port), path });
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(run.err.startsWith("orvio-print: ")) << run.err.constData();
}

#ifdef PCL_REF_DECODE
TEST_F(OrvioPrintCommandTest, APhotoForAColourLaserReadsBackThroughAPclReader)
{
    QImage photo(300, 200, QImage::Format_RGB32);
    QPainter painter(&photo);
    painter.fillRect(0, 0, 150, 200, Qt::red);
    painter.fillRect(150, 0, 150, 200, Qt::blue);
    painter.end();
    const QString path = dir.filePath("laser.png");
    ASSERT_TRUE(photo.save(path));
    const QString stream = dir.filePath("laser.pcl");
    const auto run
        = testsupport::runProcess(ORVIO_PRINT, { "--quiet", "--family", "ColorLaser", "--output", stream, path });
    ASSERT_TRUE(run.ok) << run.err.constData();

    const auto decoded = testsupport::runProcess(PCL_REF_DECODE, { stream, dir.filePath("laser") });
    ASSERT_TRUE(decoded.ok) << decoded.err.constData();
    const QImage page = QImage(dir.filePath("laser-1.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    EXPECT_FALSE(QFile::exists(dir.filePath("laser-2.png")));
    // The photo is turned a quarter clockwise onto the portrait page and spans its length: red (its
    // left half) above, blue below.
    const int w = page.width(), h = page.height();
    QString seen;
    for (const QPoint &p : { QPoint(w / 2, h / 4), QPoint(w / 2, 3 * h / 4) })
        seen += classify(page.pixel(p));
    EXPECT_EQ(seen, "RB");
}
#endif

} // namespace

#endif
