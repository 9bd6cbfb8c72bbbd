// A reference reader of PJL + PCL raster streams for the tests, written from the public meaning of
// the escapes and compression methods and sharing no code with the driver kit.
//
//   pcl-ref-decode [--dump rows.txt] input.pcl [page-prefix]
//
// Writes each page as <page-prefix>-<n>.png (n from 1) when a prefix is given, and with --dump one
// line per decoded plane row: "<page> <row> <plane> <hex bytes>". Exit status 0 on success, 1 on a
// malformed stream (with a message on standard error). Rows are 1-bit planes (simple colour or
// configure raster data) or 24-bit RGB pixels (configure image data, direct by pixel); vertical
// positions place rows once the stream has named its unit of measure.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr long kMaxWidth = 100000; // pixels
constexpr long kMaxRows = 200000; // rows per page
constexpr size_t kMaxRowBytes = 1 << 20;

struct Failure
{
    std::string text;
};

[[noreturn]] void Bad(const std::string &text)
{
    throw Failure { text };
}

struct Component
{
    int levels = 2;
};

struct State
{
    long width = 0; // raster width in pixels
    long resolution = 75; // dpi
    int method = 0;
    int simpleColor = 1; // 1 K, -3 CMY, -4 KCMY, 3 RGB
    std::vector<Component> components;
    std::vector<std::vector<uint8_t>> seeds; // per plane
    std::vector<std::vector<uint8_t>> planes; // planes of the current row
    // page raster: rows of planes
    std::vector<std::vector<std::vector<uint8_t>>> rows;
    bool rasterOn = false;
    int page = 0;
    // Configure-raster-data format 6: one compression method per plane (a 1-bit black plane and
    // 24-bit RGB rows), rows placed by ESC*p#Y in raster rows.
    bool perPlaneFormat = false;
    std::vector<int> planeMethods;
    std::vector<int> planeBits;
    // Configure image data (ESC*v#W) in its short form, direct by pixel with 8 bits per primary:
    // rows are 24-bit RGB pixels.
    bool directRGB = false;
    // Unit of measure (ESC&u#D); 0 until the stream names one, and only then are vertical
    // positions (ESC*p#Y) read as rows.
    long units = 0;
};

uint32_t ReadExtension(const std::vector<uint8_t> &d, size_t &i)
{
    uint32_t sum = 0;
    for (;;) {
        if (i >= d.size())
            Bad("truncated count extension");
        const uint8_t b = d[i++];
        sum += b;
        if (sum > kMaxRowBytes)
            Bad("count extension too large");
        if (b != 255)
            return sum;
    }
}

// Method 10: RGB pixels (3 bytes) against the seed row, which starts white. A command byte names
// a literal or a run, the source of its first pixel (new, west, north-east, cached), a pixel
// offset and a count; a new pixel is either a 15-bit delta from the seed pixel or a 23-bit colour.
std::vector<uint8_t> DecodeMethod10(const State &s, const std::vector<uint8_t> &d, const std::vector<uint8_t> &seedIn)
{
    const size_t rowBytes = size_t(s.width) * 3;
    if (rowBytes == 0 || rowBytes > kMaxRowBytes)
        Bad("method 10 needs a raster width");
    std::vector<uint8_t> seed = seedIn;
    seed.resize(rowBytes, 0xFF);
    std::vector<uint8_t> out = seed;
    const size_t width = size_t(s.width);
    uint8_t cache[3] = { 0xFF, 0xFF, 0xFE };
    size_t at = 0;
    size_t i = 0;
    auto setPixel = [&](size_t x, const uint8_t *px) {
        if (x >= width)
            Bad("method 10 pixel past the row");
        std::memcpy(&out[3 * x], px, 3);
    };
    auto readPixel = [&](size_t x, uint8_t *px) {
        if (x >= width)
            Bad("method 10 pixel past the row");
        if (i >= d.size())
            Bad("method 10 pixel past the data");
        const uint8_t *sp = &seed[3 * x];
        if (d[i] & 0x80) {
            if (i + 2 > d.size())
                Bad("method 10 delta past the data");
            const unsigned word = (unsigned(d[i]) << 8) | d[i + 1];
            i += 2;
            auto sign5 = [](unsigned v) { return int(v & 31) - ((v & 16) ? 32 : 0); };
            px[0] = uint8_t(sp[0] + sign5(word >> 10));
            px[1] = uint8_t(sp[1] + sign5(word >> 5));
            px[2] = uint8_t((sp[2] & 0xFE) + 2 * sign5(word));
        } else {
            if (i + 3 > d.size())
                Bad("method 10 colour past the data");
            const unsigned value = (unsigned(d[i]) << 16) | (unsigned(d[i + 1]) << 8) | d[i + 2];
            i += 3;
            px[0] = uint8_t(value >> 15);
            px[1] = uint8_t(value >> 7);
            px[2] = uint8_t((value & 0x7F) << 1);
        }
    };
    auto firstPixel = [&](int source, uint8_t *px) {
        switch (source) {
        case 0:
            readPixel(at, px);
            std::memcpy(cache, px, 3);
            break;
        case 1:
            if (at == 0 || at > width)
                Bad("method 10 west pixel outside the row");
            std::memcpy(px, &out[3 * (at - 1)], 3);
            break;
        case 2:
            if (at + 1 >= width)
                Bad("method 10 north-east pixel outside the row");
            std::memcpy(px, &seed[3 * (at + 1)], 3);
            break;
        default:
            std::memcpy(px, cache, 3);
        }
    };
    while (i < d.size()) {
        const uint8_t cmd = d[i++];
        const int source = (cmd >> 5) & 3;
        size_t offset = (cmd >> 3) & 3;
        if (offset == 3)
            offset += ReadExtension(d, i);
        at += offset;
        if (at > width)
            Bad("method 10 offset past the row");
        uint8_t px[3];
        if (cmd & 0x80) {
            firstPixel(source, px);
            size_t count = (cmd & 7) + 2;
            if ((cmd & 7) == 7)
                count += ReadExtension(d, i);
            for (size_t k = 0; k < count; ++k)
                setPixel(at++, px);
        } else {
            size_t count = (cmd & 7) + 1;
            // A count of 8 or more carries its extension among the pixels: after the 8th, then
            // after each further 255 while the last extension byte was 255.
            size_t nextExtension = (cmd & 7) == 7 ? 8 : 0;
            for (size_t k = 0; k < count; ++k) {
                if (k == 0)
                    firstPixel(source, px);
                else
                    readPixel(at, px);
                setPixel(at++, px);
                if (k + 1 == nextExtension) {
                    if (i >= d.size())
                        Bad("method 10 count extension past the data");
                    const uint8_t b = d[i++];
                    count += b;
                    if (count > width)
                        Bad("method 10 literal past the row");
                    nextExtension = b == 255 ? nextExtension + 255 : 0;
                }
            }
        }
    }
    // The printer keeps 7 bits of blue, so do the seed and the row.
    for (size_t x = 0; x < width; ++x)
        out[3 * x + 2] &= 0xFE;
    return out;
}

std::vector<uint8_t> Decode(State &s, const std::vector<uint8_t> &d, size_t plane)
{
    if (s.seeds.size() <= plane)
        s.seeds.resize(plane + 1);
    std::vector<uint8_t> &seed = s.seeds[plane];
    std::vector<uint8_t> out;
    const int method = s.perPlaneFormat ? (plane < s.planeMethods.size() ? s.planeMethods[plane] : -1) : s.method;
    auto put = [&](size_t at, uint8_t b) {
        if (at >= kMaxRowBytes)
            Bad("row too long");
        if (out.size() <= at)
            out.resize(at + 1, 0);
        out[at] = b;
    };
    switch (method) {
    case 0:
        out = d;
        break;
    case 1:
        for (size_t i = 0; i + 1 < d.size(); i += 2)
            for (int k = 0; k <= d[i]; ++k)
                put(out.size(), d[i + 1]);
        break;
    case 2:
        for (size_t i = 0; i < d.size();) {
            const int c = int8_t(d[i++]);
            if (c >= 0) {
                if (i + size_t(c) + 1 > d.size())
                    Bad("method 2 literal past the data");
                for (int k = 0; k <= c; ++k)
                    put(out.size(), d[i++]);
            } else if (c != -128) {
                if (i >= d.size())
                    Bad("method 2 repeat without its byte");
                for (int k = 0; k < 1 - c; ++k)
                    put(out.size(), d[i]);
                ++i;
            }
        }
        break;
    case 3: {
        out = seed;
        size_t at = 0;
        for (size_t i = 0; i < d.size();) {
            const uint8_t cmd = d[i++];
            const size_t count = (cmd >> 5) + 1;
            size_t offset = cmd & 31;
            if (offset == 31) {
                for (;;) {
                    if (i >= d.size())
                        Bad("method 3 offset past the data");
                    const uint8_t b = d[i++];
                    offset += b;
                    if (b != 255)
                        break;
                }
            }
            at += offset;
            if (i + count > d.size())
                Bad("method 3 bytes past the data");
            for (size_t k = 0; k < count; ++k)
                put(at++, d[i++]);
        }
        break;
    }
    case 9: {
        out = seed;
        size_t at = 0;
        for (size_t i = 0; i < d.size();) {
            const uint8_t cmd = d[i++];
            if (cmd & 0x80) {
                size_t offset = (cmd >> 5) & 3;
                size_t count = (cmd & 31) + 2;
                if (offset == 3)
                    offset += ReadExtension(d, i);
                if ((cmd & 31) == 31)
                    count += ReadExtension(d, i);
                if (i >= d.size())
                    Bad("method 9 run without its byte");
                at += offset;
                for (size_t k = 0; k < count; ++k)
                    put(at++, d[i]);
                ++i;
            } else {
                size_t offset = (cmd >> 3) & 15;
                size_t count = (cmd & 7) + 1;
                if (offset == 15)
                    offset += ReadExtension(d, i);
                if ((cmd & 7) == 7)
                    count += ReadExtension(d, i);
                at += offset;
                if (i + count > d.size())
                    Bad("method 9 bytes past the data");
                for (size_t k = 0; k < count; ++k)
                    put(at++, d[i++]);
            }
        }
        break;
    }
    case 10:
        out = DecodeMethod10(s, d, seed);
        break;
    default:
        Bad("compression method " + std::to_string(method) + " is not read");
    }
    // Direct RGB rows are whole pixels of the raster width: bytes past the coded ones are the
    // seed's (zero at the start of raster graphics).
    if (s.directRGB && s.width > 0 && out.size() < size_t(s.width) * 3)
        out.resize(size_t(s.width) * 3, 0);
    if (method == 3 || method == 9 || method == 10)
        seed = out;
    return out;
}

int BitsOf(int levels)
{
    int bits = 0;
    while ((1 << bits) < levels)
        ++bits;
    return std::max(bits, 1);
}

// Per-plane format: RGB planes (24 bits) give the colour, 1-bit planes put black dots over it.
std::vector<uint8_t> PerPlaneImage(const State &s)
{
    const size_t w = size_t(s.width);
    std::vector<uint8_t> rgb(w * s.rows.size() * 3, 255);
    for (size_t y = 0; y < s.rows.size(); ++y) {
        const auto &row = s.rows[y];
        uint8_t *line = &rgb[y * w * 3];
        for (size_t p = 0; p < row.size() && p < s.planeBits.size(); ++p) {
            if (s.planeBits[p] == 24)
                std::memcpy(line, row[p].data(), std::min(row[p].size(), w * 3));
        }
        for (size_t p = 0; p < row.size() && p < s.planeBits.size(); ++p) {
            if (s.planeBits[p] != 1)
                continue;
            for (size_t x = 0; x < w && x / 8 < row[p].size(); ++x)
                if (row[p][x / 8] & (0x80 >> (x % 8)))
                    std::memset(&line[x * 3], 0, 3);
        }
    }
    return rgb;
}

// The raster width; without one given, the widest row decides (one bit, or three bytes, a pixel).
long PageWidth(const State &s)
{
    if (s.width > 0)
        return s.width;
    size_t widest = 0;
    for (const auto &r : s.rows)
        for (const auto &plane : r)
            widest = std::max(widest, plane.size());
    return long(s.directRGB ? widest / 3 : widest * 8);
}

void WritePng(const State &s, const std::string &path)
{
    // Kept in memory: it is read after the png library's longjmp.
    const volatile long w = PageWidth(s);
    const long h = long(s.rows.size());
    if (w <= 0 || h <= 0 || w > kMaxWidth)
        return;
    // Components and the bits each contributes, in plane order.
    std::vector<int> bits;
    if (!s.components.empty())
        for (const Component &c : s.components)
            bits.push_back(BitsOf(c.levels));
    size_t planesPerRow = 0;
    for (const auto &r : s.rows)
        planesPerRow = std::max(planesPerRow, r.size());
    if (bits.empty())
        bits.assign(planesPerRow, 1);
    const size_t nComp = bits.size();
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3, 255);
    if (s.perPlaneFormat)
        rgb = PerPlaneImage(s);
    for (long y = 0; y < h && !s.perPlaneFormat; ++y) {
        const auto &row = s.rows[size_t(y)];
        for (long x = 0; x < w; ++x) {
            size_t p = 0;
            int ink[4] = { 0, 0, 0, 0 }; // K C M Y amounts 0..255
            for (size_t c = 0; c < nComp; ++c) {
                int value = 0;
                for (int b = 0; b < bits[c]; ++b, ++p) {
                    if (p < row.size() && size_t(x / 8) < row[p].size() && (row[p][size_t(x / 8)] & (0x80 >> (x % 8))))
                        value |= 1 << b;
                }
                const int amount = value * 255 / ((1 << bits[c]) - 1);
                // 1 component: K; 3: C M Y; 4: K C M Y; 6: K C M Y c m (light inks at half).
                size_t slot = nComp == 3 ? c + 1 : c;
                if (slot < 4)
                    ink[slot] = std::max(ink[slot], amount);
                else if (slot < 6)
                    ink[slot - 3] = std::max(ink[slot - 3], amount / 2);
            }
            uint8_t *px = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            if (s.directRGB) {
                for (int k = 0; k < 3; ++k) {
                    const size_t at = size_t(x) * 3 + size_t(k);
                    px[k] = !row.empty() && at < row[0].size() ? row[0][at] : 255;
                }
                continue;
            }
            if (s.simpleColor == 3 && s.components.empty() && nComp == 3) {
                for (int k = 0; k < 3; ++k)
                    px[k] = ink[k + 1] ? 255 : 0;
                continue;
            }
            for (int k = 0; k < 3; ++k)
                px[k] = uint8_t(std::max(0, 255 - ink[0] - ink[k + 1]));
        }
    }
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        Bad("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        Bad("png write failed");
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (long y = 0; y < h; ++y)
        png_write_row(png, &rgb[size_t(y) * size_t(w) * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

struct Reader
{
    State s;
    FILE *dump = nullptr;
    std::string prefix;

    void EndRow()
    {
        if (s.rows.size() >= size_t(kMaxRows))
            Bad("too many rows");
        if (dump)
            for (size_t p = 0; p < s.planes.size(); ++p) {
                std::fprintf(dump, "%d %zu %zu ", s.page + 1, s.rows.size(), p);
                for (uint8_t b : s.planes[p])
                    std::fprintf(dump, "%02x", b);
                std::fprintf(dump, "\n");
            }
        s.rows.push_back(std::move(s.planes));
        s.planes.clear();
    }

    void SkipRows(long n)
    {
        if (n < 0 || s.rows.size() + size_t(n) > size_t(kMaxRows))
            Bad("bad row skip");
        for (long i = 0; i < n; ++i)
            s.rows.emplace_back();
        s.seeds.clear();
    }

    void EndPage()
    {
        if (!s.planes.empty())
            EndRow();
        if (!prefix.empty() && !s.rows.empty())
            WritePng(s, prefix + "-" + std::to_string(s.page + 1) + ".png");
        if (!s.rows.empty())
            ++s.page;
        s.rows.clear();
        s.seeds.clear();
    }

    // Format 6: format, a flag byte, 0, the component count, then 8 bytes a component: X and Y
    // resolution (16-bit), compression method, a flag, bits per pixel (1 or 32 for RGB), 1.
    void ConfigurePerPlane(const std::vector<uint8_t> &d)
    {
        const size_t n = d.size() >= 4 ? d[3] : 0;
        if (n == 0 || n > 8 || d.size() < 4 + 8 * n)
            Bad("configure raster data: bad component list");
        s.perPlaneFormat = true;
        s.planeMethods.clear();
        s.planeBits.clear();
        s.components.clear();
        for (size_t c = 0; c < n; ++c) {
            const uint8_t *e = &d[4 + 8 * c];
            if (e[6] != 1 && e[6] != 32)
                Bad("configure raster data: bad bits per pixel");
            s.planeMethods.push_back(e[4]);
            s.planeBits.push_back(e[6] == 32 ? 24 : 1);
        }
    }

    void ConfigureRaster(const std::vector<uint8_t> &d)
    {
        if (d.size() >= 1 && d[0] == 6)
            return ConfigurePerPlane(d);
        if (d.size() < 2 || d[0] != 2)
            Bad("configure raster data: unknown format");
        const size_t n = d[1];
        if (d.size() < 2 + 6 * n || n == 0 || n > 8)
            Bad("configure raster data: bad component list");
        s.components.clear();
        for (size_t c = 0; c < n; ++c) {
            const uint8_t *e = &d[2 + 6 * c];
            const int levels = (e[4] << 8) | e[5];
            if (levels < 2 || levels > 256)
                Bad("configure raster data: bad level count");
            s.components.push_back({ levels });
        }
    }

    void Run(const std::vector<uint8_t> &d)
    {
        size_t i = 0;
        while (i < d.size()) {
            const uint8_t c = d[i];
            if (c == 0x0C) {
                EndPage();
                ++i;
                continue;
            }
            if (c != 0x1B) {
                ++i; // stray byte outside any command
                continue;
            }
            if (i + 1 >= d.size())
                Bad("escape at the end");
            // Universal exit language: ESC%-12345X, then PJL lines up to the next ESC.
            if (d.size() - i >= 9 && std::memcmp(&d[i], "\033%-12345X", 9) == 0) {
                i += 9;
                while (i < d.size() && d[i] != 0x1B)
                    ++i;
                continue;
            }
            const uint8_t second = d[i + 1];
            if (second == 'E') { // reset
                EndPage();
                s.directRGB = false;
                s.units = 0;
                i += 2;
                continue;
            }
            if (second < 0x21 || second > 0x2F) {
                i += 2; // two-character escape we do not need
                continue;
            }
            if (i + 2 >= d.size())
                Bad("parameterised escape cut short");
            const uint8_t group = d[i + 2];
            i += 3;
            // One or more parameters: value then a letter (lower case: more follow).
            for (;;) {
                size_t start = i;
                bool negative = false;
                if (i < d.size() && (d[i] == '+' || d[i] == '-'))
                    negative = d[i++] == '-';
                long value = 0;
                while (i < d.size() && d[i] >= '0' && d[i] <= '9') {
                    value = value * 10 + (d[i++] - '0');
                    if (value > 100000000)
                        Bad("parameter value too large");
                }
                if (i < d.size() && d[i] == '.')
                    for (++i; i < d.size() && d[i] >= '0' && d[i] <= '9'; ++i) { }
                if (i >= d.size())
                    Bad("escape without its terminator");
                (void)start;
                const uint8_t letter = d[i++];
                if (negative)
                    value = -value;
                const bool last = letter >= 0x40 && letter <= 0x5E;
                const char term = char(last ? letter : letter - 32);
                if (!(last || (letter >= 0x60 && letter <= 0x7E)))
                    Bad("bad escape terminator");
                Command(second, group, term, value, d, i);
                if (last)
                    break;
            }
        }
        EndPage();
    }

    std::vector<uint8_t> Data(const std::vector<uint8_t> &d, size_t &i, long n)
    {
        if (n < 0 || size_t(n) > d.size() - i || size_t(n) > kMaxRowBytes)
            Bad("data length past the stream");
        std::vector<uint8_t> out(d.begin() + long(i), d.begin() + long(i) + n);
        i += size_t(n);
        return out;
    }

    void Command(uint8_t second, uint8_t group, char term, long v, const std::vector<uint8_t> &d, size_t &i)
    {
        if (second == '*' && group == 'r') {
            if (term == 'S') {
                if (v <= 0 || v > kMaxWidth)
                    Bad("bad raster width");
                s.width = v;
            } else if (term == 'U') {
                s.directRGB = false;
                s.simpleColor = int(v);
                s.components.clear();
                const int n = v < 0 ? int(-v) : int(v);
                if (n == 3 || n == 4)
                    for (int k = 0; k < n; ++k)
                        s.components.push_back({ 2 });
                if (v == 3)
                    s.components.clear();
            } else if (term == 'A') {
                s.rasterOn = true;
            } else if (term == 'B' || term == 'C') {
                if (!s.planes.empty())
                    EndRow();
                s.rasterOn = false;
                s.seeds.clear();
            }
        } else if (second == '*' && group == 't' && term == 'R') {
            s.resolution = v;
        } else if (second == '*' && group == 'g' && term == 'W') {
            s.directRGB = false;
            ConfigureRaster(Data(d, i, v));
        } else if (second == '*' && group == 'v' && term == 'W') {
            const std::vector<uint8_t> data = Data(d, i, v);
            if (data.size() < 6)
                Bad("configure image data: too short");
            if (data[1] != 3 || data[3] != 8 || data[4] != 8 || data[5] != 8)
                Bad("configure image data: only direct 24-bit pixels are read");
            s.directRGB = true;
        } else if (second == '*' && group == 'o' && term == 'W') {
            Data(d, i, v); // driver configuration: nothing to draw
        } else if (second == '&' && group == 'u' && term == 'D') {
            if (v <= 0 || v > 100000)
                Bad("bad unit of measure");
            s.units = v;
        } else if (second == '*' && group == 'p' && term == 'Y' && s.units > 0 && !s.perPlaneFormat) {
            if (!s.planes.empty())
                EndRow();
            if (v < 0)
                Bad("negative vertical position");
            const long row = long((long long)v * s.resolution / s.units);
            // A position at or above the rows already read moves nothing (inkjet streams name
            // each row's own position in other units); only a gap below them is blank rows.
            if (row > long(s.rows.size()))
                SkipRows(row - long(s.rows.size()));
        } else if (second == '*' && group == 'b') {
            if (term == 'M') {
                s.method = int(v);
            } else if (term == 'Y') {
                if (!s.planes.empty())
                    EndRow();
                SkipRows(v);
            } else if (term == 'V' || term == 'W') {
                const std::vector<uint8_t> data = Data(d, i, v);
                s.planes.push_back(Decode(s, data, s.planes.size()));
                if (term == 'W')
                    EndRow();
            }
        } else if (second == '*' && group == 'p' && term == 'Y' && s.perPlaneFormat) {
            // Rows placed by position: the rows not sent are blank.
            if (!s.planes.empty())
                EndRow();
            if (v < 0 || v > kMaxRows)
                Bad("bad row position");
            if (size_t(v) > s.rows.size()) {
                SkipRows(long(size_t(v) - s.rows.size()));
            }
        } else if (second == '&' && group == 'l' && term == 'X') {
            // copies: nothing to draw
        } else if (term == 'W') {
            // Any other W command carries binary data: read past it.
            Data(d, i, v);
        }
        // Any other parameterised escape is read past.
    }
};

} // namespace

int main(int argc, char **argv)
{
    Reader reader;
    std::string input;
    std::string dumpPath;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--dump" && a + 1 < argc)
            dumpPath = argv[++a];
        else if (input.empty())
            input = arg;
        else
            reader.prefix = arg;
    }
    if (input.empty()) {
        std::fprintf(stderr, "usage: pcl-ref-decode [--dump rows.txt] input.pcl [page-prefix]\n");
        return 2;
    }
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", input.c_str());
        return 2;
    }
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!dumpPath.empty()) {
        reader.dump = std::fopen(dumpPath.c_str(), "w");
        if (!reader.dump) {
            std::fprintf(stderr, "cannot write %s\n", dumpPath.c_str());
            return 2;
        }
    }
    int status = 0;
    try {
        reader.Run(data);
    } catch (const Failure &failure) {
        std::fprintf(stderr, "pcl-ref-decode: %s\n", failure.text.c_str());
        status = 1;
    }
    if (reader.dump)
        std::fclose(reader.dump);
    return status;
}
