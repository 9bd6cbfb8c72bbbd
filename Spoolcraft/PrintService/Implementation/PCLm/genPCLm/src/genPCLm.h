#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// Turns pages of raster rows into a PCLm document: a PDF 1.7 file whose pages are stacks of
// horizontal image strips. The generator never writes anywhere itself: each call hands back its
// output buffer and the bytes it produced, which the caller sends in full before the next call.

enum PCLmCompression : int32_t { PCLmCompressRLE = 0, PCLmCompressFlate = 1 };
enum PCLmColorSpace : int32_t { PCLmDeviceRGB = 0, PCLmAdobeRGB = 1, PCLmGrayscale = 2 };
enum PCLmResolution : int32_t { PCLm300 = 0, PCLm600 = 1, PCLm1200 = 2 };
enum PCLmDuplex : int32_t { PCLmSimplex = 0, PCLmDuplexLongEdge = 1, PCLmDuplexShortEdge = 2 };

struct PageDescription
{
    std::string mediaName;
    std::string clientLocale;
    float mediaHeight = 0;
    float mediaWidth = 0;
    float sourceHeight = 0;
    float sourceWidth = 0;
    float leftMarginPts = 0;
    float topMarginPts = 0;
    int32_t colorContent = 0;
    int32_t pageOrigin = 0;
    int32_t compTypeRequested = PCLmCompressFlate;
    int32_t sourceColorSpace = PCLmDeviceRGB;
    int32_t destColorSpace = PCLmDeviceRGB;
    int32_t stripHeight = 16;
    int32_t destinationResolution = PCLm600;
    int32_t duplex = PCLmSimplex;
    int32_t scaleFactor = 0;
    uint8_t genExtraPage = 0;
    uint8_t flipBackSide = 0;
};

struct TicketValues
{
    int32_t printQuality = 4;
    int32_t orientationRequested = 3;
    std::string mediaType;
    int32_t copies = 1;
};

class genPCLm
{
public:
    enum JobState { JobRunning = 0, JobIdle = 1, JobFailed = 2 };

    genPCLm();
    ~genPCLm();
    genPCLm(const genPCLm &) = delete;
    genPCLm &operator=(const genPCLm &) = delete;

    int StartJob(const uint8_t **outBuffer, int *outBytes, bool diagnostics = false);
    int StartPage(
        const PageDescription &description, const TicketValues &ticket, const uint8_t **outBuffer, int *outBytes);
    // numLinesThisCall packed rows of the source width, 1 or 3 bytes per pixel. The rows are
    // worked on in place (rotation, gray conversion), so the caller's band changes.
    int Encapsulate(uint8_t *rows, int numLinesThisCall, const uint8_t **outBuffer, int *outBytes);
    int FinishPage(const uint8_t **outBuffer, int *outBytes);
    int EndJob(const uint8_t **outBuffer, int *outBytes);
    void ReleaseBuffer(const uint8_t *buffer);

    // Strips are compressed on this many threads of the generator's own and written in the order
    // they came, a few calls later (0: each strip is compressed and written by its own call).
    // Taken only while no strip waits.
    void SetCompressionThreads(int threads);
    int CompressionThreads() const;

    int State() const { return m_jobState; }
    int PageCount() const { return int(m_kids.size()); }
    // Strips the current page's content stream announced and the ones written so far.
    int AnnouncedStrips() const { return m_numImageStrips; }
    int WrittenStrips() const { return m_stripsWritten; }
    // Pixels per delivered row of the current page, and the rows the page announced for a strip.
    int SourceWidthPixels() const { return m_sourceWidthPx; }
    int RowsOfStrip(int index) const;

private:
    int Fail();
    void Line(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void Raw(const uint8_t *bytes, size_t count);
    void RecordOffset(int object);
    void Hand(const uint8_t **outBuffer, int *outBytes);
    void BeginCall();
    void WriteTicketComments(const TicketValues &ticket);
    void WritePage();
    struct Strip;
    class Workers;
    // Queues a band for compression (allWhite: every byte is 0xFF) and writes the strips ready.
    int WriteStrip(const uint8_t *band, int rows, bool white, bool allWhite);
    // Writes the compressed strips at the head of the queue; all of them, waiting, when `all`.
    int WriteReadyStrips(bool all);
    void WriteStripObjects(const uint8_t *data, size_t length, int rows, bool white);
    void WriteStripObject(int object, const uint8_t *data, size_t length, int rows, bool white);
    void WriteTransformObject(int object);
    void WriteColorProfile();
    void WriteTrailer();
    bool IsBackSide() const;
    int RowBytesWritten() const { return m_sheetWidthPx * m_bytesPerWrittenPixel; }

    std::vector<uint8_t> m_out;
    bool m_haveBuffer = false;
    uint64_t m_jobBytes = 0; // bytes of earlier calls
    bool m_diagnostics = false;
    int m_jobState = JobIdle;

    std::string m_mediaName = "LETTER";
    TicketValues m_ticket;
    int32_t m_stripHeight = 16;
    int32_t m_duplex = PCLmSimplex;
    int32_t m_compression = PCLmCompressFlate;
    int32_t m_resolutionCode = PCLm600;
    int32_t m_dpi = 600;
    float m_scale = 600.0f / 72.0f;
    int32_t m_sheetWidthPts = 612;
    int32_t m_sheetHeightPts = 792;
    int32_t m_sheetWidthPx = 0;
    int32_t m_sheetHeightPx = 0;
    int32_t m_destColorSpace = PCLmDeviceRGB;
    int32_t m_sourceWidthPx = 0;
    int32_t m_sourceHeightPx = 0;
    int32_t m_bytesPerDeliveredPixel = 3;
    int32_t m_bytesPerWrittenPixel = 3;
    int32_t m_numImageStrips = 0;
    int32_t m_stripsWritten = 0;
    int32_t m_topMarginPx = 0;
    int32_t m_leftMarginPx = 0;
    int32_t m_marginStrips = 0;
    int32_t m_marginStripHeight = 0;
    int32_t m_marginRemainder = 0;
    bool m_firstStrip = false;
    bool m_reverseOrder = false;
    bool m_mirror = true;
    bool m_pageOpen = false;
    int m_profileObject = 0; // 0 until written or reserved
    bool m_profileWritten = false;
    int m_pageCounter = 0;
    int m_objectCounter = 3;
    int m_nextStripObject = 0;

    std::vector<uint64_t> m_offsets; // by object number; 0 = not written
    std::vector<int32_t> m_kids;
    std::vector<uint8_t> m_scratch;
    std::vector<uint8_t> m_shifted;
    std::vector<uint8_t> m_white;
    // A white band of one size is compressed once.
    std::vector<uint8_t> m_whitePacked;
    size_t m_whiteRaw = 0;
    int32_t m_whiteCompression = -1;
    std::deque<std::shared_ptr<Strip>> m_pending;
    std::unique_ptr<Workers> m_workers;
};
