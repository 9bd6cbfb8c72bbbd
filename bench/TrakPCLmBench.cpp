// An A4 photo at 600 dpi to PCLm: the driver kit's PCLm family against Ghostscript's pclm device.
// Both print the same picture: the kit takes its rows, Ghostscript a one-page PDF holding it as
// one image drawn over the same printable area. Counters: output bytes per page.
#include "Job.h"
#include "KitStatus.h"
#include "PrintContext.h"
#include "SystemServices.h"

#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kA4 = 1;
constexpr int kDpi = 600;

// Stands in for the printer: whatever the kit sends is counted and dropped, so the timing holds no
// device wait, and reads report that there is no input or status.
class CountingServices : public trak::SystemServices
{
public:
    void ShowPrinterStatus(int) override { }
    int WaitMilliseconds(uint32_t) override { return 0; }
    int ReadRawDeviceID(uint8_t *, size_t) override { return trak::StatusNoDeviceID; }
    // A request for zero bytes still gets a real block, since malloc(0) may return null, which
    // would look like a failed allocation.
    void *AllocateBlock(size_t size) override { return std::malloc(size ? size : 1); }
    void ReleaseBlock(void *block) override { std::free(block); }
    bool ReadStatusByte(uint8_t &) override { return false; }
    int ToDevice(const uint8_t *, uint32_t &count) override
    {
        // count comes in as the bytes offered and goes out as zero. It has to be added to the
        // total before it is cleared.
        bytes += count;
        count = 0;
        return trak::StatusOk;
    }
    int ReadFromPrinter(uint8_t *, uint32_t &count) override
    {
        count = 0;
        return trak::StatusNoDeviceInput;
    }
    int64_t CurrentSeconds() override { return 0; }
    float RaiseToPower(float base, float exponent) override { return std::pow(base, exponent); }
    // Grows over the object's whole life, so a page's size needs a fresh object for that page.
    uint64_t bytes = 0;
};

struct Photo
{
    int width = 0;
    int height = 0;
    // Page geometry in inches, read from the print context; PhotoPdf turns it into points to place
    // the image on the page.
    float leftInches = 0, topInches = 0, widthInches = 0, heightInches = 0, paperW = 0, paperH = 0;
    // Three bytes per pixel, rows from the top down with no padding between them, so a row starts
    // at y * width * 3.
    std::vector<uint8_t> rgb;
};

// A photo-like picture: smooth light and colour fields with fine texture and a little grain.
const Photo &ThePhoto()
{
    // Built once, on the first call. Both benchmarks fetch it before their timed loop, so drawing
    // the picture is not measured.
    static const Photo photo = [] {
        Photo p;
        CountingServices services;
        // Serves only to ask for the geometry. Its arguments and device match those in
        // BM_TrakPCLm; if they differed, the rows could stop fitting the page.
        trak::PrintContext context(services, 0, 0, kA4, 0, 0, 2, 0);
        context.SelectDevice("PCLm");
        // Rounds to the nearest pixel, so a float product just under a whole number loses none:
        // 4949.9 becomes 4950.4, then 4950.
        p.width = int(std::floor(context.ImageableWidth() * kDpi + 0.5f));
        p.height = int(std::floor(context.ImageableHeight() * kDpi + 0.5f));
        p.leftInches = context.ImageableLeft();
        p.topInches = context.ImageableTop();
        p.widthInches = context.ImageableWidth();
        p.heightInches = context.ImageableHeight();
        p.paperW = context.PaperWidth();
        p.paperH = context.PaperHeight();
        p.rgb.resize(size_t(p.width) * size_t(p.height) * 3);
        uint32_t seed = 12345;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                // The fixed seed and unsigned wrap-around give the same grain on every run, so
                // output sizes can be compared.
                seed = seed * 1664525u + 1013904223u;
                // The top byte modulo 9, less 4, gives -4 to 4: 200 % 9 is 2, so the grain is -2.
                // One value serves all three channels, which shifts brightness rather than hue.
                const int grain = int((seed >> 24) % 9) - 4;
                const double u = double(x) / p.width, v = double(y) / p.height;
                const double light = 0.5 + 0.35 * std::sin(6.0 * u + 2.0 * v) * std::cos(4.0 * v);
                const double texture = 0.08 * std::sin(x * 0.07) * std::sin(y * 0.05);
                uint8_t *px = &p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3];
                const double r = 255 * (light + texture) * (0.7 + 0.3 * u);
                const double g = 255 * (light * 0.9 + texture) * (0.6 + 0.4 * v);
                const double b = 255 * (light * 0.8 - texture + 0.15) * (1.0 - 0.5 * u);
                px[0] = uint8_t(std::clamp(int(r) + grain, 0, 255));
                px[1] = uint8_t(std::clamp(int(g) + grain, 0, 255));
                px[2] = uint8_t(std::clamp(int(b) + grain, 0, 255));
            }
        return p;
    }();
    return photo;
}

void BM_TrakPCLm(benchmark::State &state)
{
    const Photo &photo = ThePhoto();
    uint64_t bytes = 0;
    for (auto _ : state) {
        CountingServices services;
        trak::PrintContext context(services, 0, 0, kA4, 0, 0, 2, 0);
        context.SelectDevice("PCLm");
        context.SetRowWidths(uint32_t(photo.width), uint32_t(photo.width));
        {
            // The inner block destroys the job before the total is read, so anything its
            // destructor still sends is counted.
            trak::Job job(context);
            for (int y = 0; y < photo.height; ++y)
                job.PushRasterRow(nullptr, &photo.rgb[size_t(y) * size_t(photo.width) * 3]);
            job.ClosePage();
        }
        bytes = services.bytes;
    }
    state.counters["output_bytes"] = double(bytes);
}

// The same picture as a one-page PDF: one Flate image drawn over the printable area.
std::string PhotoPdf(const Photo &p)
{
    // compressBound gives the worst-case size for the buffer; compress2 then overwrites packedSize
    // with the real length. The vector keeps its larger size, so later code must go by packedSize.
    uLongf packedSize = compressBound(uLong(p.rgb.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, p.rgb.data(), uLong(p.rgb.size()), 6);
    char content[256];
    // The matrix stretches the unit square of the image to the printable area in points. PDF
    // measures from the bottom edge, so the lower margin is derived: paper 11.7, top 0.125 and
    // height 11.45 leave 0.125 inch, or 9 points.
    std::snprintf(content, sizeof(content), "q %.3f 0 0 %.3f %.3f %.3f cm /Im Do Q\n", p.widthInches * 72,
        p.heightInches * 72, p.leftInches * 72, (p.paperH - p.topInches - p.heightInches) * 72);
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    // Notes the offset before appending, then numbers the object by how many are noted, starting
    // at 1. The bodies below refer to each other by fixed numbers, so the order of these calls
    // must not change.
    auto object = [&](const std::string &body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    char media[128];
    std::snprintf(media, sizeof(media), "[0 0 %.3f %.3f]", p.paperW * 72, p.paperH * 72);
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object(std::string("<< /Type /Page /Parent 2 0 R /MediaBox ") + media
        + " /Resources << /XObject << /Im 5 0 R >> >> /Contents 4 0 R >>");
    object("<< /Length " + std::to_string(std::strlen(content)) + " >>\nstream\n" + content + "endstream");
    // The compressed data may contain zero bytes, so the string is built with an explicit length.
    // The newline before endstream is not part of /Length.
    object("<< /Type /XObject /Subtype /Image /Width " + std::to_string(p.width) + " /Height "
        + std::to_string(p.height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length "
        + std::to_string(packedSize) + " >>\nstream\n"
        + std::string(reinterpret_cast<const char *>(packed.data()), packedSize) + "\nendstream");
    // Taken before the table is appended, because startxref must give the offset of the xref
    // keyword itself.
    const size_t xref = pdf.size();
    // One more than the objects written, for the free entry numbered 0: five objects make six
    // entries.
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t o : offsets) {
        char entry[32];
        // Each entry must be exactly 20 bytes, hence the space before the newline. The first
        // object follows the 9-byte header, giving "0000000009 00000 n ".
        std::snprintf(entry, sizeof(entry), "%010zu 00000 n \n", o);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// Runs Ghostscript's pclm device on the PDF held in memory; the output size, or -1.
long long GhostscriptPCLm(int inputFd)
{
    // Created without the close-on-exec flag, so the descriptor survives execlp and the child can
    // open it through /dev/fd.
    const int outputFd = memfd_create("gs-pclm-out", 0);
    if (outputFd < 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        const std::string in = "/dev/fd/" + std::to_string(inputFd);
        const std::string out = "-sOutputFile=/dev/fd/" + std::to_string(outputFd);
        // The resolution is spelled out here and has to stay equal to kDpi.
        execlp("gs", "gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=pclm", "-r600", out.c_str(), in.c_str(),
            static_cast<char *>(nullptr));
        // Reached only if execlp fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and the non-zero status becomes -1 below.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    struct stat info
    {
    };
    // The size is read after the child has ended and before the close, which frees the in-memory
    // file.
    fstat(outputFd, &info);
    close(outputFd);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? (long long)info.st_size : -1;
}

void BM_GhostscriptPCLm(benchmark::State &state)
{
    const std::string pdf = PhotoPdf(ThePhoto());
    const int inputFd = memfd_create("gs-pclm-in", 0);
    // A partial write counts as a failure too, since a cut-off PDF would not be the same job.
    if (inputFd < 0 || write(inputFd, pdf.data(), pdf.size()) != ssize_t(pdf.size())) {
        state.SkipWithError("cannot hold the PDF in memory");
        return;
    }
    long long bytes = 0;
    for (auto _ : state) {
        // The write above left the offset at the end of the PDF.
        lseek(inputFd, 0, SEEK_SET);
        bytes = GhostscriptPCLm(inputFd);
        if (bytes < 0) {
            state.SkipWithError("gs with the pclm device is not available");
            // SkipWithError does not leave the loop by itself.
            break;
        }
    }
    close(inputFd);
    state.counters["output_bytes"] = double(bytes);
    state.counters["input_pdf_bytes"] = double(pdf.size());
}

} // namespace

// Wall-clock time is what makes the two comparable: Ghostscript works in a child process, whose
// CPU time would not show in this one's.
BENCHMARK(BM_TrakPCLm)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_GhostscriptPCLm)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
