#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

class QTemporaryDir;

namespace pclmtest {

// An RGB raster, 3 bytes per pixel.
struct Raster
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    uint8_t *At(int x, int y) { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
    const uint8_t *At(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
    Raster Rotated180() const;
};

// A blank raster of the colour.
Raster Filled(int width, int height, uint8_t value = 0xFF);
// A deterministic test picture: colour blocks, a gray ramp and a few black lines.
Raster TestPicture(int width, int height);
// A white sheet with the picture at (left, top), in gray when asked; what falls off the sheet is cut.
Raster Placed(const Raster &picture, int sheetWidth, int sheetHeight, int left, int top, bool gray = false);

// A private folder for the files of one test (inside the application's temporary directory).
class Scratch
{
public:
    Scratch();
    ~Scratch();
    QString Write(const QString &name, const QByteArray &bytes) const;
    QString Path(const QString &name) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

bool HaveReaders();
// Tests that read documents back with the PDF readers (skipped where they are missing).
class WithPdfReaders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HaveReaders())
            GTEST_SKIP() << "qpdf, pdftoppm or pdfimages is missing";
    }
    Scratch scratch;
};

// Output of a reader run; ok false when the program failed.
struct ToolRun
{
    bool ok = false;
    QString out;
};
ToolRun Run(const QString &program, const QStringList &arguments);
// Pages rendered at the resolution by pdftoppm (or mutool draw when mutool is true).
std::vector<Raster> Render(const Scratch &scratch, const QString &pdf, int dpi, bool mutool = false);
Raster ReadPnm(const QString &path);
// Pixels whose largest channel difference exceeds the tolerance.
size_t Differences(const Raster &a, const Raster &b, int tolerance = 24);
// Pixels of the rendering outside the range of the expected 3 x 3 neighbourhood (plus the
// tolerance): smoothing at colour edges passes, a picture moved by two pixels does not.
size_t DifferencesNear(const Raster &rendered, const Raster &expected, int tolerance = 8);
// Every image of the file as pdfimages writes it, in file order.
std::vector<Raster> ExtractImages(const Scratch &scratch, const QString &pdf);

// One row of `pdfimages -list`.
struct ImageEntry
{
    int page = 0;
    int width = 0;
    int height = 0;
    QString color;
    QString encoding;
};
std::vector<ImageEntry> ListImages(const QString &pdf);

} // namespace pclmtest
