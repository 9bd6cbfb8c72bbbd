/*
 * Builds synthetic RGB pictures, runs outside PDF programs on a written document and loads the
 * images they produce, so that a test can compare pixels. The expected side comes from
 * TestPicture, Placed and Rotated180. The actual side goes through Run, which lets a program leave
 * image files in the Scratch folder, and then ReadPnm, which loads them. Differences and
 * DifferencesNear count the pixels that disagree. Failures come back as values, an empty list or a
 * 0 x 0 raster, so callers check sizes before they look at pixels.
 */
#include "PdfReaders.h"

#include "TestSupport.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdlib>

namespace pclmtest {

Raster Raster::Rotated180() const
{
    Raster out = *this;
    const size_t n = size_t(width) * size_t(height);
    // Reversing the pixel order turns rows and columns at once: in a 3 x 2 raster pixel 0 at (0,
    // 0) lands at index 5, which is (2, 1). The three bytes of a pixel keep their order.
    for (size_t i = 0; i < n; ++i)
        std::copy_n(&rgb[i * 3], 3, &out.rgb[(n - 1 - i) * 3]);
    return out;
}

Raster Filled(int width, int height, uint8_t value)
{
    Raster r;
    r.width = width;
    r.height = height;
    r.rgb.assign(size_t(width) * size_t(height) * 3, value);
    return r;
}

Raster TestPicture(int width, int height)
{
    Raster r = Filled(width, height);
    static const uint8_t colours[][3] = { { 230, 30, 30 }, { 30, 200, 40 }, { 20, 40, 220 }, { 250, 220, 0 },
        { 0, 180, 200 }, { 200, 0, 180 }, { 0, 0, 0 }, { 128, 128, 128 } };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = r.At(x, y);
            if (y < height / 2) {
                // Blocks of 40 x 40 pixels, shifted by one colour per block row: (100, 50) gives 2
                // + 1 = 3, the yellow entry.
                const auto &c = colours[(x / 40 + y / 40) % 8];
                std::copy_n(c, 3, p);
            } else {
                // At width 900 the ramp runs from 0 at x = 0 to 255 at x = 899. The lower bound of
                // 1 avoids a division by zero for a picture one pixel wide.
                const uint8_t v = uint8_t(255 * x / std::max(1, width - 1));
                p[0] = p[1] = p[2] = v;
            }
            if (x == y || x == width - 1 - y)
                p[0] = p[1] = p[2] = 0;
        }
    return r;
}

Scratch::Scratch()
    : m_dir(std::make_unique<QTemporaryDir>(platform::StandardPaths::temporaryDirectory() + "/pclm-XXXXXX"))
{ }

// Defined here because the header only forward-declares QTemporaryDir, and unique_ptr needs the
// complete type to delete it. The folder goes away with the object.
Scratch::~Scratch() = default;

QString Scratch::Path(const QString &name) const
{
    return m_dir->filePath(name);
}

QString Scratch::Write(const QString &name, const QByteArray &bytes) const
{
    // The path is returned even when the file could not be opened, so such a failure shows in the
    // program that reads it.
    QFile file(Path(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return file.fileName();
}

Raster Placed(const Raster &picture, int sheetWidth, int sheetHeight, int left, int top, bool gray)
{
    Raster page = Filled(sheetWidth, sheetHeight);
    // A negative offset skips the cut part of the picture: with top = -10 the loop starts at
    // picture row 10, which lands on sheet row 0.
    for (int y = std::max(0, -top); y < picture.height && top + y < sheetHeight; ++y)
        for (int x = std::max(0, -left); x < picture.width && left + x < sheetWidth; ++x) {
            const uint8_t *s = picture.At(x, y);
            uint8_t *d = page.At(left + x, top + y);
            if (gray)
                d[0] = d[1] = d[2] = uint8_t(0.299 * s[0] + 0.587 * s[1] + 0.114 * s[2]);
            else
                std::copy_n(s, 3, d);
        }
    return page;
}

bool HaveReaders()
{
    // mutool is not required here; tests that can use it ask for it themselves.
    return testsupport::haveProgram("qpdf") && testsupport::haveProgram("pdftoppm")
        && testsupport::haveProgram("pdfimages");
}

ToolRun Run(const QString &program, const QStringList &arguments)
{
    const auto result = testsupport::runProcess(program, arguments);
    // Both streams are joined, so a search for a warning finds it wherever the program printed it.
    return { result.ok, QString::fromUtf8(result.out + result.err) };
}

Raster ReadPnm(const QString &path)
{
    Raster r;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return r;
    const QByteArray data = file.readAll();
    // P6 / P5 with a maxval of 255: four whitespace-separated header fields.
    int field = 0;
    int values[4] = {};
    qsizetype at = 0;
    // Each pass skips whitespace, then either drops a comment up to its line end without counting
    // a field, or reads one token.
    while (field < 4 && at < data.size()) {
        while (at < data.size() && QChar(data[at]).isSpace())
            ++at;
        if (at < data.size() && data[at] == '#') {
            while (at < data.size() && data[at] != '\n')
                ++at;
            continue;
        }
        const qsizetype start = at;
        while (at < data.size() && !QChar(data[at]).isSpace())
            ++at;
        const QByteArray token = data.mid(start, at - start);
        values[field] = field == 0 ? (token == "P6" ? 6 : token == "P5" ? 5 : 0) : token.toInt();
        ++field;
    }
    // Exactly one whitespace byte separates the header from the pixels; skipping more could eat
    // pixel bytes that look like whitespace. In "P6\n2 1\n255\n" the pixels start at byte 11.
    ++at;
    if (values[0] == 0 || values[3] != 255)
        return r;
    r = Filled(values[1], values[2]);
    const size_t pixels = size_t(r.width) * size_t(r.height);
    const size_t channels = values[0] == 6 ? 3 : 1;
    if (size_t(data.size() - at) < pixels * channels)
        return {};
    // A P5 gray byte is repeated in all three channels, so gray and colour images compare the same
    // way.
    for (size_t i = 0; i < pixels; ++i)
        for (size_t c = 0; c < 3; ++c)
            r.rgb[i * 3 + c] = uint8_t(data[at + qsizetype(i * channels + (channels == 3 ? c : 0))]);
    return r;
}

std::vector<Raster> Render(const Scratch &scratch, const QString &pdf, int dpi, bool mutool)
{
    std::vector<Raster> pages;
    if (mutool) {
        const QString pattern = scratch.Path("mu-%d.ppm");
        if (!Run("mutool", { "draw", "-q", "-r", QString::number(dpi), "-o", pattern, pdf }).ok)
            return pages;
        // Pages are numbered from 1, and the first missing number ends the list.
        for (int n = 1; QFile::exists(scratch.Path(QString("mu-%1.ppm").arg(n))); ++n)
            pages.push_back(ReadPnm(scratch.Path(QString("mu-%1.ppm").arg(n))));
        return pages;
    }
    const QString prefix = scratch.Path("page");
    if (!Run("pdftoppm", { "-r", QString::number(dpi), pdf, prefix }).ok)
        return pages;
    QDir dir(QFileInfo(prefix).path());
    QStringList names = dir.entryList({ "page-*.ppm" }, QDir::Files, QDir::Name);
    // Sorted by number, since by name "page-10.ppm" would come before "page-2.ppm".
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.section('-', -1).section('.', 0, 0).toInt() < b.section('-', -1).section('.', 0, 0).toInt();
    });
    for (const QString &name : names)
        pages.push_back(ReadPnm(dir.filePath(name)));
    return pages;
}

size_t Differences(const Raster &a, const Raster &b, int tolerance)
{
    // The largest size_t stands for a size mismatch, so a test expecting 0 differences fails
    // instead of reading out of range.
    if (a.width != b.width || a.height != b.height)
        return size_t(-1);
    size_t count = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        int worst = 0;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(a.rgb[i + size_t(c)]) - int(b.rgb[i + size_t(c)])));
        if (worst > tolerance)
            ++count;
    }
    return count;
}

size_t DifferencesNear(const Raster &rendered, const Raster &expected, int tolerance)
{
    if (rendered.width != expected.width || rendered.height != expected.height)
        return size_t(-1);
    size_t count = 0;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            bool bad = false;
            for (int c = 0; c < 3 && !bad; ++c) {
                int low = 255, high = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // At the border the nearest edge pixel is repeated, so corners have a full
                        // neighbourhood too.
                        const int nx = std::clamp(x + dx, 0, expected.width - 1);
                        const int ny = std::clamp(y + dy, 0, expected.height - 1);
                        const int v = expected.At(nx, ny)[c];
                        low = std::min(low, v);
                        high = std::max(high, v);
                    }
                const int v = rendered.At(x, y)[c];
                // A flat area of 128 with tolerance 8 accepts 120 to 136, while next to an edge
                // between 0 and 255 any value passes.
                bad = v < low - tolerance || v > high + tolerance;
            }
            if (bad)
                ++count;
        }
    return count;
}

std::vector<Raster> ExtractImages(const Scratch &scratch, const QString &pdf)
{
    std::vector<Raster> images;
    const QString prefix = scratch.Path("strip");
    if (!Run("pdfimages", { pdf, prefix }).ok)
        return images;
    QDir dir(QFileInfo(prefix).path());
    // Name order is file order as long as the zero-padded image numbers have the same length.
    const QStringList names = dir.entryList({ "strip-*" }, QDir::Files, QDir::Name);
    for (const QString &name : names)
        images.push_back(ReadPnm(dir.filePath(name)));
    return images;
}

std::vector<ImageEntry> ListImages(const QString &pdf)
{
    std::vector<ImageEntry> entries;
    const ToolRun run = Run("pdfimages", { "-list", pdf });
    if (!run.ok)
        return entries;
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList f = line.simplified().split(' ');
        bool number = false;
        const int page = f.value(0).toInt(&number);
        // The heading and the ruler below it don't start with a number and are dropped. Fields 3,
        // 4, 5 and 8 are width, height, colour and encoding.
        if (!number || f.size() < 9)
            continue;
        entries.push_back({ page, f[3].toInt(), f[4].toInt(), f[5], f[8] });
    }
    return entries;
}

} // namespace pclmtest
