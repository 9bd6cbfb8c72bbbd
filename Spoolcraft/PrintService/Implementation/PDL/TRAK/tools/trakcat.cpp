// trakcat: runs a raster picture through the driver kit and writes the printer's byte stream.
//
//   trakcat (--input picture.png|picture.ppm | --pattern)
//           (--family NAME | --model NAME | --device-id ID | --pdl TYPE[,TYPE...])
//           [--paper letter|a4|legal|4x6|a5|a3|INDEX] [--quality 0-2] [--media 0-7] [--color 0-2]
//           [--duplex none|short|long] [--copies N] (--output FILE | --host HOST:PORT)
//   trakcat --list-families
//
// --list-families prints the registered printer families in their registration order, one a
// line: the family name, a tab, the printer type.
// The picture is fitted to the printable area (nearest pixel, aspect kept, top left).
#include "Job.h"
#include "KitStatus.h"
#include "PrintContext.h"
#include "PrinterProxy.h"
#include "ProxyList.h"
#include "SystemServices.h"

#include <fcntl.h>
#include <netdb.h>
#include <png.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both readers refuse a picture with a longer side. The largest one accepted needs 30000 * 30000 *
// 3 = 2,700,000,000 bytes, more than a 32-bit int holds, so buffer sizes and offsets are computed
// in size_t.
constexpr long kMaxPictureSide = 30000;

// Rows run top to bottom without padding, three bytes a pixel in the order red, green, blue. Pixel
// (x, y) starts at (y * width + x) * 3, and Fit and main index the buffer by that rule, so rgb has
// to hold width * height * 3 bytes.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

void Usage(FILE *to = stderr)
{
    std::fprintf(to,
        "usage: trakcat (--input FILE | --pattern) (--family NAME | --model NAME | --device-id ID | --pdl TYPES)\n"
        "               [--paper NAME|INDEX] [--quality 0-2] [--media N] [--color 0-2]\n"
        "               [--duplex none|short|long] [--copies N] (--output FILE | --host HOST:PORT)\n"
        "       trakcat --list-families\n");
}

bool ReadPng(const std::string &path, Picture &picture)
{
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    // The null error handlers leave libpng's own in place, and those report a failure by a jump
    // through png_jmpbuf.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    // setjmp gives 0 when first called. A libpng error in a later call jumps back here with a
    // nonzero result, which is how a damaged picture gets its file closed and its libpng
    // structures released.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_read_info(png, info);
    // These settings bring palette, gray, 16-bit and transparent pictures to one layout of 8-bit
    // RGB. Alpha is dropped and not blended, so a transparent pixel shows the colour stored under
    // it. They have to come before png_read_update_info, which makes the row size reported below
    // the converted one.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    picture.width = int(png_get_image_width(png, info));
    picture.height = int(png_get_image_height(png, info));
    // libpng writes whole rows through bare pointers, so a row of any other size would run over
    // its neighbour. A picture 100 pixels wide must report 300 bytes.
    if (png_get_rowbytes(png, info) != size_t(picture.width) * 3)
        png_error(png, "unexpected row layout");
    picture.rgb.resize(size_t(picture.width) * size_t(picture.height) * 3);
    // The row pointers point into rgb, so the buffer must have its final size before they are
    // taken; a later resize could move it and leave them dangling.
    std::vector<png_bytep> rows(size_t(picture.height));
    for (int y = 0; y < picture.height; ++y)
        rows[size_t(y)] = &picture.rgb[size_t(y) * size_t(picture.width) * 3];
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

// Binary PPM (P6) with a maxval of 255.
bool ReadPpm(const std::string &path, Picture &picture)
{
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    long values[3] = {};
    char magic[3] = {};
    // Two bytes are read into three, and the zero left in the last one ends the string for strcmp.
    bool ok = std::fread(magic, 1, 2, file) == 2 && std::strcmp(magic, "P6") == 0;
    // The three numbers are width, height and maxval, in that order.
    for (int i = 0; ok && i < 3; ++i) {
        int c = std::fgetc(file);
        // Skips white space and comments, which run from "#" to the end of the line. At the end of
        // the file c becomes EOF, which ends both loops and leaves no digits, so the header is
        // refused.
        while (c == '#' || std::isspace(c)) {
            if (c == '#')
                while (c != '\n' && c != EOF)
                    c = std::fgetc(file);
            c = std::fgetc(file);
        }
        long v = 0;
        int digits = 0;
        // Nine digits at most keep v within a 32-bit long. A tenth digit is left in c and fails
        // the white space test below.
        while (c >= '0' && c <= '9' && digits < 9) {
            v = v * 10 + (c - '0');
            c = std::fgetc(file);
            ++digits;
        }
        // The character after the number has already been read here. After maxval that is the one
        // white space byte before the pixels, so the fread below starts exactly at the first
        // sample.
        ok = digits > 0 && std::isspace(c);
        values[i] = v;
    }
    // A maxval of 255 means one byte a sample, which is what lets the pixels be read straight into
    // rgb.
    ok = ok && values[0] > 0 && values[1] > 0 && values[0] <= kMaxPictureSide && values[1] <= kMaxPictureSide
        && values[2] == 255;
    if (ok) {
        picture.width = int(values[0]);
        picture.height = int(values[1]);
        picture.rgb.resize(size_t(picture.width) * size_t(picture.height) * 3);
        // A file that ends early is refused; bytes after the last pixel are ignored.
        ok = std::fread(picture.rgb.data(), 1, picture.rgb.size(), file) == picture.rgb.size();
    }
    std::fclose(file);
    return ok;
}

// Draws three bands from top to bottom: eight colour bars, a gray ramp, and a red to blue blend
// with green rising downwards. main asks for exactly the printable size, so Fit works at scale 1
// and the black frame lies on the edges of the printable area.
Picture Pattern(int width, int height)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.rgb.assign(size_t(width) * size_t(height) * 3, 255);
    static const uint8_t bars[][3] = { { 0, 0, 0 }, { 0, 255, 255 }, { 255, 0, 255 }, { 255, 255, 0 }, { 255, 0, 0 },
        { 0, 255, 0 }, { 0, 0, 255 }, { 128, 128, 128 } };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *px = &p.rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            if (y < height / 3) {
                // Maps x to a bar from 0 to 7. With a width of 800, x = 99 gives 792 / 800 = 0 and
                // x = 799 gives 6392 / 800 = 7; x stays below width, so 8 is not reached.
                std::copy_n(bars[size_t(x) * 8 / size_t(width)], 3, px);
            } else if (y < 2 * height / 3) {
                // Runs from 0 at the left edge to 255 at the right one. The max keeps a picture
                // one pixel wide from dividing by zero.
                const uint8_t v = uint8_t(255 * x / std::max(1, width - 1));
                px[0] = px[1] = px[2] = v;
            } else {
                px[0] = uint8_t(255 * x / std::max(1, width - 1));
                px[1] = uint8_t(255 * (y - 2 * height / 3) / std::max(1, height / 3));
                px[2] = uint8_t(255 - px[0]);
            }
            // The frame, four pixels thick, is drawn last so that it covers the bands.
            if (x < 4 || y < 4 || x >= width - 4 || y >= height - 4)
                px[0] = px[1] = px[2] = 0;
        }
    return p;
}

// Fits the picture into width x height pixels, aspect kept, nearest pixel.
Picture Fit(const Picture &in, int width, int height)
{
    // Output pixels per input pixel; the smaller ratio makes both sides fit. A 3000 x 2000 picture
    // in 2400 x 3000 gives min(0.8, 1.5) = 0.8 and so a page of 2400 x 1600.
    const double scale = std::min(double(width) / in.width, double(height) / in.height);
    Picture out;
    out.width = width;
    // The result keeps the full width but just as many rows as the picture needs, so callers must
    // loop over its height and not the one they passed in. The lower limit of 1 keeps a very flat
    // picture from vanishing.
    out.height = std::clamp(int(std::floor(in.height * scale)), 1, height);
    const int used = std::clamp(int(std::floor(in.width * scale)), 1, width);
    // The page starts out white, so the columns right of a narrow picture stay unprinted paper.
    out.rgb.assign(size_t(out.width) * size_t(out.height) * 3, 255);
    for (int y = 0; y < out.height; ++y) {
        // Maps an output row back to its source row: at scale 0.8, y = 1599 gives 1998.75 and so
        // row 1998. The min keeps rounding from reaching past the last row.
        const int sy = std::min(in.height - 1, int(y / scale));
        for (int x = 0; x < used; ++x) {
            const int sx = std::min(in.width - 1, int(x / scale));
            std::copy_n(&in.rgb[(size_t(sy) * size_t(in.width) + size_t(sx)) * 3], 3,
                &out.rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]);
        }
    }
    return out;
}

// Services over a file or a TCP connection; no device ID, no status channel.
class ToolServices : public trak::SystemServices
{
public:
    // The descriptor is borrowed: main opens it beforehand and closes it once this object is gone.
    explicit ToolServices(int fd)
        : m_fd(fd)
    { }
    void ShowPrinterStatus(int) override { }
    // No printer to wait for: waits end at once but count as time, so bounded waits still end.
    int WaitMilliseconds(uint32_t milliseconds) override
    {
        m_waited += milliseconds;
        return 0;
    }
    int ReadRawDeviceID(uint8_t *, size_t) override { return trak::StatusNoDeviceID; }
    // malloc may answer a size of 0 with null, which would look like a lack of memory, so one byte
    // is asked for instead.
    void *AllocateBlock(size_t size) override { return std::malloc(size ? size : 1); }
    void ReleaseBlock(void *block) override { std::free(block); }
    bool ReadStatusByte(uint8_t &) override { return false; }
    int ToDevice(const uint8_t *bytes, uint32_t &count) override
    {
        // write may take just a part of the bytes, above all on a socket, so the rest is offered
        // again. If 4096 of 5000 bytes are taken, count falls to 904; on return it holds the
        // number of bytes not written, 0 on success.
        while (count > 0) {
            const ssize_t n = ::write(m_fd, bytes, count);
            if (n <= 0)
                return trak::StatusSystemError;
            bytes += n;
            count -= uint32_t(n);
        }
        return trak::StatusOk;
    }
    int ReadFromPrinter(uint8_t *, uint32_t &count) override
    {
        count = 0;
        return trak::StatusNoDeviceInput;
    }
    // Adds the skipped waits in whole seconds: two waits of 600 ms make 1200 and move the clock on
    // by one second.
    int64_t CurrentSeconds() override { return int64_t(std::time(nullptr)) + int64_t(m_waited / 1000); }
    float RaiseToPower(float base, float exponent) override { return std::pow(base, exponent); }

private:
    int m_fd;
    uint64_t m_waited = 0;
};

// Returns a connected descriptor that the caller must close, or -1 when the text has no host or
// port, the name is not found or no address answers.
int Connect(const std::string &target)
{
    // The last colon separates the port, so a host that itself contains colons stays whole:
    // "::1:9100" gives "::1" and "9100".
    const size_t colon = target.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == target.size())
        return -1;
    const std::string host = target.substr(0, colon);
    const std::string port = target.substr(colon + 1);
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    // Tries the addresses in the order of the lookup until one connects. Setting fd back to -1
    // after a failed connect is what lets the loop go on to the next address.
    for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

int PaperIndex(const std::string &name)
{
    static const std::pair<const char *, int> names[] = { { "letter", 0 }, { "a4", 1 }, { "legal", 2 }, { "4x6", 3 },
        { "a6", 4 }, { "b5", 7 }, { "a3", 11 }, { "a5", 12 }, { "ledger", 13 }, { "executive", 15 }, { "5x7", 24 } };
    // Names are compared exactly, in lower case, and before the text is read as a number. "4x6"
    // depends on that, since strtol would stop at the "x" and the name would be refused.
    for (const auto &[text, index] : names)
        if (name == text)
            return index;
    char *end = nullptr;
    const long index = std::strtol(name.c_str(), &end, 10);
    // The whole text must be a number below the paper count. The index for custom paper is
    // refused, as no option here gives a size for it.
    if (end && *end == 0 && index >= 0 && index < trak::PrintContext::kPaperCount
        && index != trak::PrintContext::kCustomPaper)
        return int(index);
    return -1;
}

// Reads a decimal number from low to high, both included, and leaves value untouched when it
// returns false. Text with anything after the digits is refused, and so is a number too big for
// long, because strtol then gives a limit outside the range.
bool Number(const char *text, int low, int high, int &value)
{
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end != 0 || v < low || v > high)
        return false;
    value = int(v);
    return true;
}

// The proxy list holds the newest family first.
void ListFamilies()
{
    std::vector<const trak::PrinterProxy *> proxies;
    const trak::PrinterProxy *cursor = nullptr;
    // The walk starts from a null cursor and ends when NextFamily returns false or leaves the
    // cursor null.
    while (trak::ProxyList::NextFamily(cursor) && cursor)
        proxies.push_back(cursor);
    for (auto it = proxies.rbegin(); it != proxies.rend(); ++it)
        std::printf("%s\t%d\n", (*it)->FamilyName().c_str(), (*it)->PrinterType());
}

} // namespace

// Checks the options, reads the picture, opens the destination, selects printer and print mode,
// then pushes the rows. The exit code is 0 on success, 2 for wrong options and 1 for a failure
// after that.
int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--list-families") == 0) {
        ListFamilies();
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Usage(stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("trakcat %s\n", ORVIO_VERSION);
        return 0;
    }
    std::string input, family, model, deviceID, pdl, output, host;
    bool pattern = false;
    int paper = 0, quality = 0, media = 0, color = 2, duplex = 0, copies = 1;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        // Options that take a value are reached just when another argument follows, so value()
        // cannot step past the end of argv. --pattern takes none and is tested first, which lets
        // it stand last.
        const bool hasValue = a + 1 < argc;
        auto value = [&]() -> const char * { return argv[++a]; };
        bool ok = true;
        if (arg == "--pattern")
            pattern = true;
        else if (!hasValue)
            ok = false;
        else if (arg == "--input")
            input = value();
        else if (arg == "--family")
            family = value();
        else if (arg == "--model")
            model = value();
        else if (arg == "--device-id")
            deviceID = value();
        else if (arg == "--pdl")
            pdl = value();
        else if (arg == "--output")
            output = value();
        else if (arg == "--host")
            host = value();
        else if (arg == "--paper")
            ok = (paper = PaperIndex(value())) >= 0;
        else if (arg == "--quality")
            ok = Number(value(), 0, 6, quality);
        else if (arg == "--media")
            ok = Number(value(), 0, 7, media);
        else if (arg == "--color")
            ok = Number(value(), 0, 2, color);
        else if (arg == "--copies")
            ok = Number(value(), 1, 999, copies);
        else if (arg == "--duplex") {
            const std::string d = value();
            duplex = d == "none" ? 0 : d == "short" ? 1 : d == "long" ? 2 : -1;
            ok = duplex >= 0;
        } else
            ok = false;
        if (!ok) {
            Usage();
            return 2;
        }
    }
    // Adds up the texts that are not empty, so an option given with an empty value counts as not
    // given. Exactly one printer selector must remain.
    const int selectors = !family.empty() + !model.empty() + !deviceID.empty() + !pdl.empty();
    // Each equality holds when both or neither of its two options were given, so exactly one
    // picture source and one destination get through.
    if (selectors != 1 || (input.empty() == !pattern) || (output.empty() == host.empty())) {
        Usage();
        return 2;
    }

    Picture picture;
    if (!input.empty()) {
        // The file type follows from the name alone, in lower case; a name with any other ending
        // is read as PPM.
        const bool png = input.size() > 4 && input.compare(input.size() - 4, 4, ".png") == 0;
        if (!(png ? ReadPng(input, picture) : ReadPpm(input, picture))) {
            std::fprintf(stderr, "trakcat: cannot read the picture %s\n", input.c_str());
            return 1;
        }
    }

    // Opening empties an existing file, so it waits until the options and the picture have proved
    // good.
    const int fd = host.empty() ? ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : Connect(host);
    if (fd < 0) {
        std::fprintf(stderr, "trakcat: cannot open %s\n", host.empty() ? output.c_str() : host.c_str());
        return 1;
    }
    int status = trak::StatusOk;
    {
        // The block ends the services and the context before the descriptor they write to is
        // closed.
        ToolServices services(fd);
        trak::PrintContext context(services, 0, 0, paper, quality, media, color, 0);
        if (!family.empty() || !model.empty())
            status = context.SelectDevice(family.empty() ? model : family);
        else if (!deviceID.empty())
            status = context.SelectDeviceFromDeviceID(deviceID);
        else {
            std::vector<std::string> types;
            // Splits at the commas and keeps empty pieces. The loop also runs with from equal to
            // the size, so "a," gives "a" and an empty type; the min turns "not found" into the
            // end of the text.
            for (size_t from = 0; from <= pdl.size();) {
                const size_t comma = std::min(pdl.find(',', from), pdl.size());
                types.push_back(pdl.substr(from, comma - from));
                from = comma + 1;
            }
            status = context.SelectDeviceFromPDLTypes(types);
        }
        // A negative result of the selection does not stop the job, a positive one does. The
        // results of the print mode, the rows and the page end are treated the same way below.
        if (status == trak::StatusOk || status < 0) {
            const int modeStatus = context.SelectPrintMode(quality, media, color, 0);
            if (modeStatus > 0)
                std::fprintf(stderr, "trakcat: no print mode for these settings (%d)\n", modeStatus);
            status = modeStatus > 0 ? modeStatus : trak::StatusOk;
        }
        if (status == trak::StatusOk && duplex != 0 && context.SetDuplexMode(duplex) != 1) {
            std::fprintf(stderr, "trakcat: the printer does not print two-sided\n");
            status = trak::StatusSystemError;
        }
        if (status == trak::StatusOk) {
            // Inches times dots per inch, rounded to the nearest pixel: 8.25 inches at 300 dots
            // give 2475.
            const int width = int(std::floor(context.ImageableWidth() * float(context.DotsPerInchX()) + 0.5f));
            const int height = int(std::floor(context.ImageableHeight() * float(context.DotsPerInchY()) + 0.5f));
            // Both widths are the full printable width, which is why Fit fills its rows up to it.
            status = width > 0 && height > 0 ? context.SetRowWidths(uint32_t(width), uint32_t(width))
                                             : trak::StatusSystemError;
            if (status == trak::StatusOk) {
                const Picture page = Fit(pattern ? Pattern(width, height) : picture, width, height);
                // The job is built on a context that already has its printer, print mode and row
                // widths. A constructor returns no value, so its result is asked for separately.
                trak::Job job(context);
                status = job.ConstructionStatus() > 0 ? job.ConstructionStatus() : trak::StatusOk;
                // Copies are made here by sending the whole page again: 3 copies of 1600 rows push
                // 4800 rows and close three pages. The first failure ends both loops.
                for (int copy = 0; copy < copies && status == trak::StatusOk; ++copy) {
                    for (int y = 0; y < page.height && status == trak::StatusOk; ++y) {
                        const int pushed = job.PushRasterRow(nullptr, &page.rgb[size_t(y) * size_t(width) * 3]);
                        status = pushed > 0 ? pushed : trak::StatusOk;
                    }
                    if (status == trak::StatusOk) {
                        const int closed = job.ClosePage();
                        status = closed > 0 ? closed : trak::StatusOk;
                    }
                }
            }
        } else if (status > 0) {
            std::fprintf(stderr, "trakcat: no printer family for the selection (%d)\n", status);
        }
    }
    ::close(fd);
    if (status != trak::StatusOk)
        std::fprintf(stderr, "trakcat: the kit stopped with status %d\n", status);
    return status == trak::StatusOk ? 0 : 1;
}
