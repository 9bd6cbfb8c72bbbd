/*
 * Builds a PCLm print document in memory, one call at a time. StartJob writes the header,
 * StartPage a page object and its content stream, Encapsulate takes bands of raster rows, and
 * EndJob adds the catalog, page tree and cross-reference table. A band is rotated, turned to gray
 * or padded as the page asks, then compressed by the call itself or on a worker thread, and one
 * queue keeps the strips in order. StartPage hands out object numbers before the strips exist, so
 * that order must hold. File offsets come from m_jobBytes plus the current size of m_out.
 */
#include "genPCLm.h"

#include <libdeflate.h>
#include <zlib.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// This and kPageSlack only size reservations: m_out still grows past them when a call produces
// more.
constexpr size_t kInitialOutputCapacity = 2007040;
constexpr size_t kPageSlack = 1024000;
constexpr double kGeneratorVersion = 0.88;
// Sheets larger than this (in points, 200 inches) are refused before any buffer is sized.
constexpr float kMaxSheetPoints = 14400.0f;

// Stores big-endian, the byte order of ICC profiles. The four bytes at `at` must already exist;
// Append32 makes room first and then calls this.
void Put32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

void Append32(std::vector<uint8_t> &b, uint32_t v)
{
    b.resize(b.size() + 4);
    Put32(b, b.size() - 4, v);
}

// Copies exactly four characters, so the terminating NUL stays out and a shorter signature must be
// padded with spaces, as "XYZ " is.
void AppendSig(std::vector<uint8_t> &b, const char *sig)
{
    b.insert(b.end(), sig, sig + 4);
}

// ICC's signed 16.16 fixed point, rounded to nearest: 1.0 becomes 65536 and 0.9642 becomes 63190.
int32_t Fixed16(double v)
{
    return int32_t(std::lround(v * 65536.0));
}

void AppendXYZ(std::vector<uint8_t> &b, double x, double y, double z)
{
    AppendSig(b, "XYZ ");
    Append32(b, 0);
    Append32(b, uint32_t(Fixed16(x)));
    Append32(b, uint32_t(Fixed16(y)));
    Append32(b, uint32_t(Fixed16(z)));
}

void Align4(std::vector<uint8_t> &b)
{
    while (b.size() % 4)
        b.push_back(0);
}

// A version 2.1 display profile of the wide-gamut RGB space the ticket calls "adobeRGB": its
// published primaries adapted to D50 and a pure gamma of 563/256.
std::vector<uint8_t> MakeWideGamutProfile()
{
    struct Tag
    {
        const char *sig;
        uint32_t offset;
        uint32_t size;
    };
    std::vector<uint8_t> data;
    std::vector<Tag> tags;
    const uint32_t tagCount = 9;
    // Header, tag count and a 12-byte table entry for each tag: 128 + 4 + 108 = 240. Tag offsets
    // are taken from this before the table is built, so tagCount must equal the number of entries
    // pushed below, shared curves included.
    const uint32_t dataStart = 128 + 4 + 12 * tagCount;
    auto begin = [&](const char *sig) { tags.push_back({ sig, uint32_t(dataStart + data.size()), 0 }); };
    // The size is taken before padding, so the table holds the true length while the next tag
    // still starts on a multiple of 4. The description is 122 bytes long, for example, and is
    // padded to 124, which puts the next tag at 240 + 124 = 364.
    auto end = [&] {
        tags.back().size = uint32_t(dataStart + data.size()) - tags.back().offset;
        Align4(data);
    };

    const char description[] = "Wide gamut RGB (1998 primaries)";
    begin("desc");
    AppendSig(data, "desc");
    Append32(data, 0);
    Append32(data, sizeof(description));
    data.insert(data.end(), description, description + sizeof(description));
    Append32(data, 0); // Unicode language
    Append32(data, 0); // Unicode count
    data.push_back(0); // ScriptCode code
    data.push_back(0);
    data.push_back(0); // ScriptCode count
    data.insert(data.end(), 67, 0);
    end();

    const char copyright[] = "No copyright, use freely";
    begin("cprt");
    AppendSig(data, "text");
    Append32(data, 0);
    data.insert(data.end(), copyright, copyright + sizeof(copyright));
    end();

    begin("wtpt");
    AppendXYZ(data, 0.9642, 1.0, 0.8249);
    end();
    begin("rXYZ");
    AppendXYZ(data, 0.60974, 0.31111, 0.01947);
    end();
    begin("gXYZ");
    AppendXYZ(data, 0.20528, 0.62567, 0.06087);
    end();
    begin("bXYZ");
    AppendXYZ(data, 0.14919, 0.06322, 0.74457);
    end();
    // A curve with a single entry is a plain gamma in 8.8 fixed point: 0x0233 is 563, and 563 /
    // 256 is about 2.199.
    begin("rTRC");
    AppendSig(data, "curv");
    Append32(data, 0);
    Append32(data, 1);
    data.push_back(0x02);
    data.push_back(0x33);
    end();
    // Green and blue point at the red curve's bytes, so the curve is stored once. They add table
    // entries but no data, which is why begin and end are not used.
    tags.push_back({ "gTRC", tags.back().offset, tags.back().size });
    tags.push_back({ "bTRC", tags.back().offset, tags.back().size });

    std::vector<uint8_t> p(128, 0);
    Put32(p, 8, 0x02100000);
    std::memcpy(&p[12], "mntr", 4);
    std::memcpy(&p[16], "RGB ", 4);
    std::memcpy(&p[20], "XYZ ", 4);
    Put32(p, 24, (2026u << 16) | 1u);
    Put32(p, 28, (1u << 16) | 0u);
    std::memcpy(&p[36], "acsp", 4);
    Put32(p, 68, uint32_t(Fixed16(0.9642)));
    Put32(p, 72, uint32_t(Fixed16(1.0)));
    Put32(p, 76, uint32_t(Fixed16(0.8249)));
    Append32(p, tagCount);
    for (const Tag &t : tags) {
        AppendSig(p, t.sig);
        Append32(p, t.offset);
        Append32(p, t.size);
    }
    p.insert(p.end(), data.begin(), data.end());
    // The header's first field is the size of the whole profile, known only once the table and the
    // tag data are in place.
    Put32(p, 0, uint32_t(p.size()));
    return p;
}

// PDF run-length encoding: literal runs of up to 128 bytes, repeats of 2 to 128, then 128 (EOD).
size_t RunLengthEncode(const uint8_t *in, size_t n, uint8_t *out)
{
    size_t o = 0;
    size_t a = 0;
    while (a < n) {
        size_t run = 1;
        while (a + run < n && run < 128 && in[a + run] == in[a])
            ++run;
        if (run >= 2) {
            // A repeat of 2 is stored as 255 and one of 128 as 129, so a length byte cannot
            // collide with the end marker 128.
            out[o++] = uint8_t(257 - run);
            out[o++] = in[a];
            a += run;
            continue;
        }
        size_t lit = 1;
        // A literal run stops in front of the next equal pair, so that the pair can start a repeat
        // of its own. At the last byte there is no neighbour to compare, and it joins the literal.
        while (a + lit < n && lit < 128 && !(a + lit + 1 < n && in[a + lit] == in[a + lit + 1]))
            ++lit;
        out[o++] = uint8_t(lit - 1);
        std::memcpy(out + o, in + a, lit);
        o += lit;
        a += lit;
    }
    out[o++] = 128;
    return o;
}

size_t RunLengthBound(size_t n)
{
    return n + n / 128 + 2;
}

// The deflate level of strips; the generator is not told what the page holds, so one level
// serves all. Measured at 600 dpi: on a 36-page text manual 7 takes about 28 % less of the whole
// job's processor time than 8 for strips about 5 % larger, while 6 saves only 3 % more for
// another 5 %; photos pack the same at 6, 7 and 8 and gain nothing below 10, which takes three
// times as long. On two processors compression was more than half of a text page's work at 8.
constexpr int kStripDeflateLevel = 7;

struct CompressorDeleter
{
    void operator()(libdeflate_compressor *c) const { libdeflate_free_compressor(c); }
};

// One band compressed into `out` (resized to the compressed length); false when it failed.
bool CompressBand(int32_t compression, const uint8_t *band, size_t raw, std::vector<uint8_t> &out)
{
    if (compression == PCLmCompressFlate) {
        // A compressor holds its own work space: one for each thread.
        thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
            libdeflate_alloc_compressor(kStripDeflateLevel));
        if (!compressor)
            return false;
        out.resize(libdeflate_zlib_compress_bound(compressor.get(), raw));
        // libdeflate returns 0 when the result does not fit, which leaves `out` empty and makes
        // the function report failure.
        const size_t length = libdeflate_zlib_compress(compressor.get(), band, raw, out.data(), out.size());
        out.resize(length);
        return length != 0;
    }
    out.resize(RunLengthBound(raw));
    out.resize(RunLengthEncode(band, raw, out.data()));
    return true;
}

} // namespace

// One band on its way to the output. The pending queue and a worker share ownership, so a strip
// dropped by Fail stays alive until its worker is through with it. `raw` is filled only for strips
// given to a worker; the others are compressed straight from the caller's rows.
struct genPCLm::Strip
{
    std::vector<uint8_t> raw;
    std::vector<uint8_t> packed;
    int32_t compression = PCLmCompressFlate;
    int rows = 0;
    bool white = false;
    bool done = false; // guarded by the workers' lock while they exist
    bool ok = false;
};

// Compression threads: bands go in, compressed strips come out; the generator writes them in
// the order it queued them.
class genPCLm::Workers
{
public:
    // As many of the threads as can be had (Count() says how many).
    explicit Workers(int threads)
    {
        // When the system refuses another thread, the constructor swallows the exception and keeps
        // those already started. The reserve comes first so that adding a thread does not have to
        // move the vector.
        try {
            m_threads.reserve(size_t(threads));
            for (int i = 0; i < threads; ++i)
                m_threads.emplace_back([this] { Run(); });
        } catch (const std::exception &) {
        }
    }
    ~Workers()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Set under the lock, so that a worker between testing its condition and going to
            // sleep cannot miss the wake-up. Run leaves only when the task queue is empty, so
            // destruction first waits for every queued strip to be compressed.
            m_stop = true;
        }
        m_work.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }
    int Count() const { return int(m_threads.size()); }
    void Submit(std::shared_ptr<Strip> strip)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_tasks.push_back(std::move(strip));
        }
        m_work.notify_one();
    }
    bool IsDone(const Strip &strip)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return strip.done;
    }
    // Once this returns, the generator may read `packed` and `ok` without the lock, because the
    // worker does not change a strip after setting `done`.
    void WaitFor(const Strip &strip)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [&] { return strip.done; });
    }

private:
    void Run()
    {
        for (;;) {
            std::shared_ptr<Strip> strip;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_work.wait(lock, [&] { return m_stop || !m_tasks.empty(); });
                // An empty queue after the wait means m_stop is set. Tasks still queued at that
                // moment are taken and finished first.
                if (m_tasks.empty())
                    return;
                strip = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            // Compression runs outside the lock into a local buffer, so other workers can fetch
            // tasks and the generator can queue or ask meanwhile. The lock is taken again only to
            // publish the result.
            std::vector<uint8_t> packed;
            const bool ok = CompressBand(strip->compression, strip->raw.data(), strip->raw.size(), packed);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                strip->packed.swap(packed);
                // Assigning a new vector frees the raw rows at once; the strip itself may wait in
                // the queue for earlier ones, and then holds only its packed bytes.
                strip->raw = std::vector<uint8_t>();
                strip->ok = ok;
                strip->done = true;
            }
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<std::shared_ptr<Strip>> m_tasks;
    std::vector<std::thread> m_threads;
    bool m_stop = false;
};

// Constructor and destructor are defined here because the header only declares Workers and Strip,
// and destroying the members that own them needs the complete types.
genPCLm::genPCLm() = default;
genPCLm::~genPCLm() = default;

void genPCLm::SetCompressionThreads(int threads)
{
    // Strips in the queue may still belong to the current workers, so a change is ignored until
    // they are written. Otherwise the old pool is joined before the new one starts; zero or a
    // negative count leaves none.
    if (!m_pending.empty() || threads == CompressionThreads())
        return;
    m_workers.reset();
    if (threads > 0)
        m_workers = std::make_unique<Workers>(threads);
    // Without a thread the strips are compressed by the calls themselves.
    if (m_workers && m_workers->Count() == 0)
        m_workers.reset();
}

int genPCLm::CompressionThreads() const
{
    return m_workers ? m_workers->Count() : 0;
}

// Ends the job and returns -1, so callers can write `return Fail()`. The output is freed, which
// invalidates the pointer handed out before, and the later page calls keep failing until StartJob
// sets the state to running again.
int genPCLm::Fail()
{
    m_out.clear();
    m_out.shrink_to_fit();
    m_scratch.clear();
    m_scratch.shrink_to_fit();
    m_shifted.clear();
    m_white.clear();
    // Strips still with the workers are theirs until done; none of them is written.
    m_pending.clear();
    m_haveBuffer = false;
    m_jobState = JobFailed;
    return -1;
}

void genPCLm::BeginCall()
{
    // Drops the previous call's bytes but keeps the capacity. Hand has already added their count
    // to m_jobBytes, so offsets stay continuous from call to call.
    m_out.clear();
}

void genPCLm::Hand(const uint8_t **outBuffer, int *outBytes)
{
    if (outBuffer)
        *outBuffer = m_out.data();
    if (outBytes)
        *outBytes = int(m_out.size());
    // Must run once for each successful call, after its last byte: anything appended later would
    // be missing from the count, and all following offsets would be too small.
    m_jobBytes += m_out.size();
}

void genPCLm::Raw(const uint8_t *bytes, size_t count)
{
    m_out.insert(m_out.end(), bytes, bytes + count);
}

// Formats like printf and adds a newline. A percent sign has to be doubled in the format, so
// "%%PDF-1.7" comes out as %PDF-1.7 and the end marker needs four signs to get two.
void genPCLm::Line(const char *format, ...)
{
    // Measure first: a page list of a long job runs to many kilobytes on one line.
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up `args`, so the writing pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        const size_t at = m_out.size();
        // vsnprintf also writes a terminating NUL. The extra byte makes room for it and is cut off
        // again below, since a NUL must not reach the document.
        m_out.resize(at + size_t(n) + 1);
        std::vsnprintf(reinterpret_cast<char *>(m_out.data() + at), size_t(n) + 1, format, again);
        m_out.resize(at + size_t(n));
    }
    va_end(again);
    m_out.push_back('\n');
}

// Call it directly before the line "N 0 obj": the position recorded is where the next byte goes.
// The table grows in steps of 100 spare entries, and the new ones are zero, which the trailer
// reads as not written.
void genPCLm::RecordOffset(int object)
{
    if (size_t(object) >= m_offsets.size())
        m_offsets.resize(size_t(object) + 100, 0);
    m_offsets[size_t(object)] = m_jobBytes + m_out.size();
}

int genPCLm::StartJob(const uint8_t **outBuffer, int *outBytes, bool diagnostics)
{
    m_diagnostics = diagnostics;
    if (m_diagnostics)
        std::printf("genPCLm::StartJob\n");
    m_out.reserve(kInitialOutputCapacity);
    m_haveBuffer = true;
    m_offsets.assign(100, 0);
    m_kids.clear();
    m_kids.reserve(20);
    BeginCall();
    Line("%%PDF-1.7");
    Line("%%PCLm 1.0");
    m_jobState = JobRunning;
    Hand(outBuffer, outBytes);
    return 0;
}

// The last strip takes what is left: 100 rows at a strip height of 16 make 7 strips, six of 16
// rows and one of 4. An index outside the page gives 0.
int genPCLm::RowsOfStrip(int index) const
{
    if (index < 0 || index >= m_numImageStrips)
        return 0;
    return index + 1 < m_numImageStrips ? m_stripHeight : m_sourceHeightPx - m_stripHeight * (m_numImageStrips - 1);
}

// True for even pages of a long-edge duplex job while m_mirror is set. StartPage raises the
// counter before the page is written, so a new generator's first page is number 1, a front side.
bool genPCLm::IsBackSide() const
{
    return m_duplex == PCLmDuplexLongEdge && m_pageCounter % 2 == 0 && m_mirror;
}

int genPCLm::StartPage(const PageDescription &d, const TicketValues &ticket, const uint8_t **outBuffer, int *outBytes)
{
    if (outBytes)
        *outBytes = 0;
    if (!m_haveBuffer || m_jobState != JobRunning)
        return Fail();
    // These comparisons rely on the enums being numbered without gaps. Later code uses the duplex
    // and colour values as array indexes, so nothing outside the ranges may get through.
    if (d.destinationResolution < PCLm300 || d.destinationResolution > PCLm1200 || d.compTypeRequested < PCLmCompressRLE
        || d.compTypeRequested > PCLmCompressFlate || d.duplex < PCLmSimplex || d.duplex > PCLmDuplexShortEdge
        || d.destColorSpace < PCLmDeviceRGB || d.destColorSpace > PCLmGrayscale || d.stripHeight < 0)
        return Fail();
    const float sizes[]
        = { d.mediaHeight, d.mediaWidth, d.sourceHeight, d.sourceWidth, d.leftMarginPts, d.topMarginPts };
    // The test is written as a negation so that NaN, for which both comparisons are false, is
    // refused as well.
    for (float v : sizes)
        if (!(v >= 0.0f && v <= kMaxSheetPoints))
            return Fail();

    m_ticket = ticket;
    if (m_ticket.copies == 0)
        m_ticket.copies = 1;
    m_ticket.mediaType = m_ticket.mediaType.substr(0, 255);

    m_resolutionCode = d.destinationResolution;
    m_dpi = m_resolutionCode == PCLm300 ? 300 : m_resolutionCode == PCLm1200 ? 1200 : 600;
    m_scale = float(m_dpi) / 72.0f;
    // Points to pixels, rounded to nearest: 612 points at 600 dpi give 5100 pixels, and 595.28
    // points give 4961.
    auto px = [&](float pts) { return int32_t(double(pts) / 72.0 * m_dpi + 0.5); };
    m_sourceWidthPx = px(d.sourceWidth);
    m_sourceHeightPx = px(d.sourceHeight);
    m_sheetWidthPx = px(d.mediaWidth);
    m_sheetHeightPx = px(d.mediaHeight);
    m_topMarginPx = px(d.topMarginPts);
    m_leftMarginPx = px(d.leftMarginPts);
    m_sheetWidthPts = int32_t(d.mediaWidth + 0.5f);
    m_sheetHeightPts = int32_t(d.mediaHeight + 0.5f);
    m_compression = d.compTypeRequested;
    m_duplex = d.duplex;
    m_destColorSpace = d.destColorSpace;
    // An empty name keeps the one from the page before, or the initial "LETTER".
    if (!d.mediaName.empty())
        m_mediaName = d.mediaName.substr(0, 255);
    // Besides empty pages this refuses rows that do not fit beside the left margin. Encapsulate
    // copies each row into a sheet-wide one at that margin, or at its mirror image, and would
    // write outside the row without this check.
    if (m_sourceWidthPx <= 0 || m_sourceHeightPx <= 0 || m_sourceWidthPx + m_leftMarginPx > m_sheetWidthPx)
        return Fail();

    // A strip height of 0 means the whole page in one strip. A height above the page's is cut down
    // to it, which also gives one strip.
    if (d.stripHeight == 0) {
        m_stripHeight = m_sourceHeightPx;
        m_numImageStrips = 1;
    } else {
        m_stripHeight = std::min(d.stripHeight, m_sourceHeightPx);
        m_numImageStrips = int32_t(std::ceil(float(m_sourceHeightPx) / float(m_stripHeight)));
    }
    m_bytesPerDeliveredPixel = d.sourceColorSpace == PCLmGrayscale ? 1 : 3;
    m_bytesPerWrittenPixel = m_destColorSpace == PCLmGrayscale ? 1 : 3;

    BeginCall();
    const size_t needed = size_t(m_stripHeight) * size_t(m_sheetWidthPx) * size_t(m_bytesPerWrittenPixel) + kPageSlack;
    m_out.reserve(needed);

    ++m_pageCounter;
    m_reverseOrder = m_duplex == PCLmDuplexLongEdge && m_pageCounter % 2 == 0 && m_mirror;

    m_marginStrips = 0;
    m_marginStripHeight = 0;
    m_marginRemainder = 0;
    if (m_topMarginPx != 0) {
        // The top margin becomes white strips no taller than an image strip. With a strip height
        // of 16, a margin of 100 pixels gives 6 strips of 16 and a remainder of 4, while a margin
        // of 10 gives a single strip of 10.
        if (m_topMarginPx > m_stripHeight) {
            m_marginStrips = m_topMarginPx / m_stripHeight;
            m_marginStripHeight = m_stripHeight;
            m_marginRemainder = m_topMarginPx % m_stripHeight;
        } else {
            m_marginStrips = 1;
            m_marginStripHeight = m_topMarginPx;
        }
    }

    WriteTicketComments(m_ticket);
    WritePage();

    m_mirror = d.flipBackSide != 0;
    // The margin strips are only announced here; the first Encapsulate call writes them ahead of
    // its own band.
    m_firstStrip = true;
    m_pageOpen = true;
    m_stripsWritten = 0;
    Hand(outBuffer, outBytes);
    return 0;
}

void genPCLm::WriteTicketComments(const TicketValues &t)
{
    // Indexed by the PCLmDuplex and PCLmColorSpace values, so the order of the names must follow
    // the enums.
    static const char *const sides[] = { "one-sided", "two-sided-long-edge", "two-sided-short-edge" };
    static const char *const modes[] = { "deviceRGB", "adobeRGB", "gray" };
    Line("%%  genPCLm (Ver: %f)", kGeneratorVersion);
    Line("%%============= Job Ticket =============");
    Line("%%  PCLmS-Job-Ticket");
    Line("%%      job-ticket-version: 0.1");
    Line("%%      epcl-version: 1.01");
    Line("%%    JobSection");
    Line("%%      job-id: xxx");
    Line("%%    MediaHandlingSection");
    Line("%%      media-size-name: %s", m_mediaName.c_str());
    Line("%%      media-type: %s", t.mediaType.c_str());
    Line("%%      media-source: %s", "alternate");
    Line("%%      sides: %s", sides[m_duplex]);
    Line("%%      finishings: xxx");
    Line("%%      output-bin: %s", "top_output");
    Line("%%    RenderingSection");
    Line(m_compression == PCLmCompressFlate ? "%%      pclm-compression-method: FLATE"
                                            : "%%      pclm-compression-method: RLE");
    Line("%%      strip-height: %d", m_stripHeight);
    Line("%%      print-color-mode: %s", modes[m_destColorSpace]);
    Line("%%      print-quality: %d", t.printQuality);
    Line("%%      printer-resolution: %d", m_dpi);
    Line("%%      print-content-optimized: xxx");
    Line("%%      orientation-requested: %d", t.orientationRequested);
    Line("%%      copies: %d", t.copies);
    Line("%%      pclm-raster-back-side: Normal");
    Line("%%      margins-pre-applied: TRUE");
    Line("%%  PCLmS-Job-Ticket-End");
}

void genPCLm::WritePage()
{
    // Numbers are given out in a fixed pattern: the page is P, its content stream P + 1, and then
    // each strip takes two, image and transformation. A first page without a profile is object 3,
    // its content 4, and its images are 5, 7, 9 and so on.
    const int P = m_objectCounter;
    Line("%%============= PCLm: FileBody: Object 3 - page object");
    RecordOffset(P);
    Line("%d 0 obj", P);
    m_kids.push_back(P);
    m_objectCounter = P + 1;

    // A wide-gamut page that first needs the profile keeps the two numbers after its content
    // stream for it, so every object number follows the order of writing.
    int first = P + 2;
    if (m_destColorSpace == PCLmAdobeRGB && !m_profileWritten) {
        m_profileObject = P + 2;
        first = P + 4;
    }
    m_nextStripObject = first;

    // Strip heights from the top of the sheet down: whole margin strips, the margin's remainder,
    // then the image. Encapsulate must queue strips in this same order, because /Image0, /Image1
    // and the rest are tied to object numbers here.
    std::vector<int32_t> heights;
    for (int i = 0; i < m_marginStrips; ++i)
        heights.push_back(m_marginStripHeight);
    if (m_marginRemainder)
        heights.push_back(m_marginRemainder);
    const size_t firstContent = heights.size();
    for (int i = 0; i < m_numImageStrips; ++i)
        heights.push_back(
            i + 1 < m_numImageStrips ? m_stripHeight : m_sourceHeightPx - m_stripHeight * (m_numImageStrips - 1));

    Line("<<");
    Line("/Type /Page");
    Line("/Parent %d 0 R", 2);
    Line("/Resources <<");
    Line("/XObject <<");
    for (size_t i = 0; i < heights.size(); ++i)
        Line("/Image%zu %d 0 R", i, first + 2 * int(i));
    Line(">>");
    Line(">>");
    Line("/MediaBox [ 0 0 %d %d ]", m_sheetWidthPts, m_sheetHeightPts);
    Line("/Contents [ %d 0 R ]", P + 1);
    Line(">>");
    Line("endobj");
    Line("%%Image Transformation Matrix: width, skewX, skewY, height, xAnchor, yAnchor");

    std::string content;
    char text[256];
    // Scales the page so that one unit is one pixel, 0.12 points at 600 dpi. All positions below
    // can then be whole pixels.
    std::snprintf(text, sizeof(text), "%f 0 0 %f 0 0 cm\n", 72.0 / m_dpi, 72.0 / m_dpi);
    content += text;
    // PDF counts y from the bottom edge, so strips normally start at the sheet's height and move
    // down. Adding 0.99 rounds a partial pixel up: 842 points at 600 dpi are 7016.67 pixels and
    // give 7017.
    int32_t y = m_reverseOrder ? 0 : int32_t(float(m_sheetHeightPts) * m_scale + 0.99f);
    for (size_t i = 0; i < heights.size(); ++i) {
        int32_t h = heights[i];
        int32_t at;
        if (m_reverseOrder) {
            // Turned sides grow from the bottom: each image sits on the one before.
            at = y;
            y += h;
        } else {
            y -= h;
            // An image strip that crosses the bottom edge is drawn shorter, down to zero: from y =
            // 10, a strip of 16 gives -6, so it is drawn 10 high at 0. Margin strips and the last
            // strip are left out of this and keep their full height.
            if (y < 0 && i >= firstContent && i + 1 < heights.size()) {
                h += y;
                y = 0;
            }
            at = y;
        }
        // An image fills the unit square, so the matrix stretches it to the sheet's width and the
        // strip's height. The full sheet width is right even for narrow sources, because
        // Encapsulate pads the rows to it.
        std::snprintf(text, sizeof(text),
            "/P <</MCID 0>> BDC q\n%%Image Transformation Matrix: width, skewX, skewY, height, xAnchor, "
            "yAnchor\n%d 0 0 %d 0 %d cm\n/Image%zu Do Q\nEMC\n",
            m_sheetWidthPx, h, at, i);
        content += text;
    }
    Line("%%============= PCLm: FileBody: Page Content Stream object");
    RecordOffset(P + 1);
    Line("%d 0 obj", P + 1);
    Line("<<");
    Line("/Length %zu", content.size());
    Line(">>");
    Line("stream");
    Raw(reinterpret_cast<const uint8_t *>(content.data()), content.size());
    Line("endstream");
    Line("endobj");
    m_objectCounter = P + 2;
}

int genPCLm::Encapsulate(uint8_t *rows, int n, const uint8_t **outBuffer, int *outBytes)
{
    if (outBytes)
        *outBytes = 0;
    if (!m_haveBuffer || m_jobState != JobRunning)
        return Fail();
    // A bad argument or a surplus band is refused with -1 but does not end the job: the output
    // buffer is untouched and the caller can go on.
    if (!m_pageOpen || !rows || n < 1 || n > m_stripHeight || m_stripsWritten >= m_numImageStrips)
        return -1;
    BeginCall();
    const bool back = IsBackSide();
    const size_t pixels = size_t(n) * size_t(m_sourceWidthPx);
    const int bpp = m_bytesPerDeliveredPixel;
    if (back) {
        // Turns the band by 180 degrees by swapping pixels from both ends, keeping the bytes
        // within a pixel in order. In a band of 2 rows of 3 pixels, pixel 0 changes places with 5,
        // 1 with 4 and 2 with 3.
        for (size_t i = 0, j = pixels - 1; i < j; ++i, --j)
            for (int k = 0; k < bpp; ++k)
                std::swap(rows[i * bpp + k], rows[j * bpp + k]);
    }
    const size_t delivered = pixels * size_t(bpp);
    int writtenBpp = bpp;
    if (m_destColorSpace == PCLmGrayscale && bpp == 3) {
        // Works in place from the front: pixel i is written at byte i after its source at byte 3 *
        // i has been read, so no unread pixel is overwritten. The weighted sum is cut down to a
        // whole number.
        for (size_t i = 0; i < pixels; ++i) {
            const uint8_t *p = rows + i * 3;
            rows[i] = uint8_t(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
        }
        writtenBpp = 1;
    }
    if (writtenBpp != m_bytesPerWrittenPixel)
        return Fail(); // gray rows cannot be written as colour
    const size_t examined = pixels * size_t(writtenBpp);
    // Tested before padding, which is enough: the padding added below is 0xFF too, so a white band
    // is still white at full sheet width. This is why the result can also serve as the allWhite
    // argument.
    bool white = std::all_of(rows, rows + examined, [](uint8_t b) { return b == 0xFF; });
    (void)delivered;

    const uint8_t *band = rows;
    const size_t rowOut = size_t(RowBytesWritten());
    if (m_leftMarginPx != 0 || m_sourceWidthPx != m_sheetWidthPx) {
        m_shifted.assign(rowOut * size_t(n), 0xFF);
        // On a turned side the margin moves to the other edge. With a sheet of 5100 pixels, a
        // source of 4900 and a left margin of 50, the rows start at 150.
        const int32_t left = back ? m_sheetWidthPx - m_sourceWidthPx - m_leftMarginPx : m_leftMarginPx;
        const size_t rowIn = size_t(m_sourceWidthPx) * size_t(writtenBpp);
        for (int r = 0; r < n; ++r)
            std::memcpy(
                &m_shifted[size_t(r) * rowOut + size_t(left) * size_t(writtenBpp)], rows + size_t(r) * rowIn, rowIn);
        band = m_shifted.data();
    }

    if (m_firstStrip) {
        // Each margin strip reuses m_white. That works because WriteStrip compresses white bands
        // before it returns and does not hold on to the pointer.
        auto margin = [&](int32_t h) {
            m_white.assign(rowOut * size_t(h), 0xFF);
            return WriteStrip(m_white.data(), h, true, true);
        };
        for (int i = 0; i < m_marginStrips; ++i)
            if (margin(m_marginStripHeight) != 0)
                return -1;
        if (m_marginRemainder && margin(m_marginRemainder) != 0)
            return -1;
        m_white.clear();
        m_white.shrink_to_fit();
        m_firstStrip = false;
    }
    if (WriteStrip(band, n, white, white) != 0)
        return -1;
    // Counts bands accepted. With workers, a band's bytes may come out only in a later call.
    ++m_stripsWritten;
    Hand(outBuffer, outBytes);
    return 0;
}

int genPCLm::WriteStrip(const uint8_t *band, int rows, bool white, bool allWhite)
{
    const size_t raw = size_t(RowBytesWritten()) * size_t(rows);
    auto strip = std::make_shared<Strip>();
    strip->compression = m_compression;
    strip->rows = rows;
    strip->white = white;
    // Packed white data depends only on its length and the compression, so those two are the key.
    // There is one entry: a margin remainder of another size replaces it, and the next full white
    // strip is compressed anew.
    if (allWhite && m_whiteRaw == raw && m_whiteCompression == m_compression) {
        strip->packed = m_whitePacked;
        strip->done = strip->ok = true;
    } else if (!m_workers || allWhite) {
        if (!CompressBand(m_compression, band, raw, strip->packed))
            return Fail();
        // No lock is needed, as no worker has seen this strip.
        strip->done = strip->ok = true;
        if (allWhite) {
            m_whitePacked = strip->packed;
            m_whiteRaw = raw;
            m_whiteCompression = m_compression;
        }
    } else {
        // The worker needs its own copy: the caller may reuse its rows after the call, and
        // m_shifted is overwritten by the next band.
        strip->raw.assign(band, band + raw);
        m_pending.push_back(strip);
        m_workers->Submit(std::move(strip));
        return WriteReadyStrips(false);
    }
    // Finished strips join the queue as well, so they cannot overtake earlier ones that are still
    // being compressed.
    m_pending.push_back(std::move(strip));
    return WriteReadyStrips(false);
}

int genPCLm::WriteReadyStrips(bool all)
{
    // One strip a worker in flight and one waiting: enough to keep them busy (two a worker were
    // no faster on eight processors), and each strip held is a band's raw rows.
    const size_t inFlight = m_workers ? size_t(m_workers->Count()) + 1 : 0;
    while (!m_pending.empty()) {
        // This copy of the pointer keeps the strip alive after pop_front, while its packed bytes
        // are written.
        const std::shared_ptr<Strip> strip = m_pending.front();
        if (m_workers) {
            // With 4 workers up to 5 strips may wait, and a sixth makes the call block until the
            // oldest is done. This bounds the memory held in raw rows. Without workers every
            // queued strip is already done, and the loop empties the queue.
            if (all || m_pending.size() > inFlight)
                m_workers->WaitFor(*strip);
            else if (!m_workers->IsDone(*strip))
                break;
        }
        if (!strip->ok)
            return Fail();
        m_pending.pop_front();
        WriteStripObjects(strip->packed.data(), strip->packed.size(), strip->rows, strip->white);
    }
    return 0;
}

void genPCLm::WriteStripObjects(const uint8_t *data, size_t length, int rows, bool white)
{
    // The profile goes out just before the first strip that needs it. The counter then stands at
    // the two numbers WritePage kept free, so the images that follow get the numbers the page
    // announced.
    if (m_destColorSpace == PCLmAdobeRGB && !m_profileWritten)
        WriteColorProfile();
    const int m = m_objectCounter;
    // Only the order in the file changes for a back side. The image is still m and the
    // transformation m + 1, and each records its own offset, so the page's references stay valid.
    if (IsBackSide()) {
        WriteTransformObject(m + 1);
        WriteStripObject(m, data, length, rows, white);
    } else {
        WriteStripObject(m, data, length, rows, white);
        WriteTransformObject(m + 1);
    }
    m_objectCounter = m + 2;
}

void genPCLm::WriteColorProfile()
{
    const std::vector<uint8_t> profile = MakeWideGamutProfile();
    std::vector<uint8_t> packed(compressBound(uLong(profile.size())));
    uLongf length = uLongf(packed.size());
    if (compress(packed.data(), &length, profile.data(), uLong(profile.size())) != Z_OK)
        return;
    // Two objects: a colour space array that images refer to, and the profile stream behind it.
    // Later pages use the same pair, since m_profileWritten stays set.
    const int q = m_objectCounter;
    m_profileObject = q;
    Line("%%============= PCLm: ICC Profile");
    RecordOffset(q);
    Line("%d 0 obj", q);
    Line("[/ICCBased %d 0 R]", q + 1);
    Line("endobj");
    RecordOffset(q + 1);
    Line("%d 0 obj", q + 1);
    Line("<<");
    Line("/N 3");
    Line("/Alternate /DeviceRGB");
    // One more than the packed size, because the newline written after the data is counted as part
    // of the stream.
    Line("/Length %lu", static_cast<unsigned long>(length + 1));
    Line("/Filter /FlateDecode");
    Line(">>");
    Line("stream");
    Raw(packed.data(), length);
    Line("%s", "");
    Line("endstream");
    Line("endobj");
    m_objectCounter = q + 2;
    m_profileWritten = true;
}

void genPCLm::WriteStripObject(int object, const uint8_t *data, size_t length, int rows, bool white)
{
    Line(m_compression == PCLmCompressFlate ? "%%============= PCLm: FileBody: Strip Stream: zlib Image "
                                            : "%%============= PCLm: FileBody: Strip Stream: RLE Image ");
    RecordOffset(object);
    Line("%d 0 obj", object);
    Line("<<");
    Line("/Width %d", m_sheetWidthPx);
    if (m_destColorSpace == PCLmDeviceRGB)
        Line("/ColorSpace /DeviceRGB");
    else if (m_destColorSpace == PCLmAdobeRGB)
        Line("/ColorSpace %d 0 R", m_profileObject);
    else
        Line("/ColorSpace /DeviceGray");
    Line("/Height %d", rows);
    Line(m_compression == PCLmCompressFlate ? "/Filter /FlateDecode" : "/Filter /RunLengthDecode");
    Line("/Subtype /Image");
    // Here the newline after the data is not counted; it only separates the binary bytes from
    // "endstream".
    Line("/Length %zu", length);
    Line("/Type /XObject");
    Line("/BitsPerComponent 8");
    Line(white ? "/Name /WhiteStrip" : "/Name /ColorStrip");
    Line(">>");
    Line("stream");
    Raw(data, length);
    Line("%s", "");
    Line("endstream");
    Line("endobj");
}

void genPCLm::WriteTransformObject(int object)
{
    Line("%%============= PCLm: Object - Image Transformation ");
    RecordOffset(object);
    Line("%d 0 obj", object);
    Line("<<");
    // The 13 characters of the line below plus its newline.
    Line("/Length %d", 14);
    Line(">>");
    Line("stream");
    Line("q /image Do Q");
    Line("endstream");
    Line("endobj");
}

int genPCLm::FinishPage(const uint8_t **outBuffer, int *outBytes)
{
    if (outBytes)
        *outBytes = 0;
    if (!m_haveBuffer || m_jobState != JobRunning)
        return Fail();
    BeginCall();
    // The strips still being compressed come first.
    if (WriteReadyStrips(true) != 0)
        return -1;
    m_scratch.clear();
    m_scratch.shrink_to_fit();
    m_shifted.clear();
    m_shifted.shrink_to_fit();
    m_pageOpen = false;
    Hand(outBuffer, outBytes);
    return 0;
}

// Objects 1 and 2 come last because the page tree needs the finished list of pages. Their numbers
// are fixed, so each page could name object 2 as its parent earlier, and m_objectCounter starts at
// 3.
void genPCLm::WriteTrailer()
{
    Line("%%============= PCLm: FileBody: Object 1 - Catalog");
    RecordOffset(1);
    Line("%d 0 obj", 1);
    Line("<<");
    Line("/Type /Catalog");
    Line("/Pages %d 0 R", 2);
    Line(">>");
    Line("endobj");
    Line("%%============= PCLm: FileBody: Object 2 - page tree ");
    RecordOffset(2);
    Line("%d 0 obj", 2);
    Line("<<");
    Line("/Count %zu", m_kids.size());
    std::string kids = "/Kids [ ";
    for (int32_t k : m_kids)
        kids += std::to_string(k) + " 0 R ";
    kids += "]";
    Line("%s", kids.c_str());
    Line("/Type /Pages");
    Line(">>");
    Line("endobj");
    Line("%%============= PCLm: cross-reference section: object 0, 6 entries");
    // Taken right before the "xref" line, since startxref must give the position of that very
    // word.
    const uint64_t xref = m_jobBytes + m_out.size();
    Line("xref");
    Line("0 1");
    // Every entry is 20 bytes: ten digits, five digits, the type and a space-newline end.
    Line("0000000000 65535 f ");
    // Objects 3 up to the counter. One page of two strips without margin or profile uses 3 to 8
    // and leaves the counter at 9, so K is 6 and /Size is 9, one above the highest number.
    const int K = m_objectCounter - 3;
    Line("%d %d", 3, K);
    auto entry = [&](int object) {
        // An offset of 0 can stand for "not written", because the file begins with its header and
        // no object starts there. Such a number is listed as free.
        const uint64_t at = size_t(object) < m_offsets.size() ? m_offsets[size_t(object)] : 0;
        if (at == 0)
            Line("0000000000 65535 f ");
        else
            Line("%010llu %05d n ", static_cast<unsigned long long>(at), 0);
    };
    for (int i = 0; i < K; ++i)
        entry(3 + i);
    Line("%d 2", 1);
    entry(1);
    entry(2);
    Line("%%============= PCLm: File Trailer");
    Line("trailer");
    Line("<<");
    Line("/Size %d", K + 3);
    Line("/Root %d 0 R", 1);
    Line(">>");
    Line("startxref");
    Line("%llu", static_cast<unsigned long long>(xref));
    Line("%%%%EOF");
}

int genPCLm::EndJob(const uint8_t **outBuffer, int *outBytes)
{
    if (outBytes)
        *outBytes = 0;
    if (!m_haveBuffer || m_jobState != JobRunning)
        return Fail();
    BeginCall();
    if (WriteReadyStrips(true) != 0)
        return -1;
    WriteTrailer();
    m_jobState = JobIdle;
    Hand(outBuffer, outBytes);
    // WriteTrailer has used the offsets and page list by now. PageCount reads m_kids, so it gives
    // 0 from here on. The output itself stays until ReleaseBuffer or the next StartJob.
    m_offsets.clear();
    m_offsets.shrink_to_fit();
    m_kids.clear();
    return 0;
}

void genPCLm::ReleaseBuffer(const uint8_t *)
{
    // Does nothing during a job, when the buffer is still needed, or after a failure, when Fail
    // has already freed it. After a release, StartJob must run before pages are accepted again.
    // The pointer passed in is not looked at.
    if (m_jobState != JobIdle)
        return;
    m_out.clear();
    m_out.shrink_to_fit();
    m_haveBuffer = false;
}
