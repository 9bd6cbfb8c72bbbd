/*
 * Sends job data to the printer, watches the printer's status on the way, and supplies plain
 * answers to printer-specific questions. Except for the service command, output here goes through
 * Send, which hands bytes to the services, counts the rounds that make little progress and turns
 * to EvaluateStatus when the device stalls; Flush and SendRasterRow build on it. m_jobCancelled is
 * the shared stop switch: once it is set, Send refuses further data. m_stallCount and m_busyTime
 * outlive a single Send, so a slow printer is judged across calls.
 */
#include "Printer.h"

#include "DeviceRegistry.h"
#include "Header.h"
#include "KitStatus.h"
#include "Processor.h"
#include "StageFactory.h"
#include "SystemServices.h"
#include "TextSearch.h"

#include <algorithm>
#include <cstring>

namespace trak {

namespace {

// Bytes sent between two looks at the device ID for a cancel made at the printer.
constexpr uint64_t kCancelPollInterval = 150000;
constexpr uint32_t kFlushBlock = 1000;

} // namespace

Printer::Printer(SystemServices &services)
    : m_ioDeviceID(services.HasDeviceID())
    , m_ioStatusByte(services.HasStatus())
    , m_services(services)
    , m_bufferSize(services.OutputBufferSize())
{
    // The limit does double duty: Send compares its stall count with it, and EvaluateStatus adds
    // it to m_busyTime on each call.
    if (m_ioDeviceID)
        m_stallLimit = 3;
    // Such printers answer each complete write with their PJL status.
    const std::string &deviceID = services.DeviceID();
    // PJL counts only when it stands after the CMD: label, so a match earlier in the ID does not
    // switch the PJL handling on.
    const size_t commands = deviceID.find("CMD:");
    m_pjlStatus = Contains(deviceID, "Corin") && commands != std::string::npos
            && Contains(std::string_view(deviceID).substr(commands + 4), "PJL")
        ? 1
        : 0;
}

// Only the first map of mode 0 is released, and only if that mode has three inks. A family with
// such a mode must therefore take the map from the services' allocator; a static table there would
// be handed to ReleaseBlock.
Printer::~Printer()
{
    // A family that made its own CMY map allocated it through the services.
    if (m_modes[0] && m_modes[0]->m_inkCount == 3 && m_modes[0]->m_colorMaps[0])
        m_services.ReleaseBlock(const_cast<uint32_t *>(m_modes[0]->m_colorMaps[0]));
}

int Printer::PrintModeCount() const
{
    return m_modeCount;
}

// Null for an index outside the list, and also for a slot that holds no mode, so callers check the
// result.
PrintMode *Printer::PrintModeAt(int index) const
{
    if (index < 0 || index >= m_modeCount || index >= kMaxModes)
        return nullptr;
    return m_modes[index].get();
}

// The length comes from strlen, so data that may contain zero bytes has to use the other overload.
int Printer::Send(const char *text)
{
    TRAK_ASSERT(text, "pWriteBuff");
    return Send(reinterpret_cast<const uint8_t *>(text), uint32_t(std::strlen(text)));
}

bool Printer::CancelledAtPrinter(std::string_view deviceID) const
{
    if (Contains(deviceID, "CNCL"))
        return true;
    const int32_t level = m_services.StatusFormatLevel();
    const size_t field = deviceID.find(";S:");
    if (level > 5 || field == std::string_view::npos)
        return false;
    // Offsets count from the semicolon of ";S:" and grow with the format level. At level 3, with
    // the field at 40, characters 59 and 60 must read '0' and '5'.
    const size_t offset = level <= 2 ? 17 : level <= 4 ? 19 : 23;
    return CharAt(deviceID, field + offset) == '0' && CharAt(deviceID, field + offset + 1) == '5';
}

int Printer::GiveUpOnPrinter()
{
    // Nobody cancelled: the printer did not come back in time.
    m_jobCancelled = 1;
    m_services.ShowPrinterStatus(DisplayNotResponding);
    return StatusNoDeviceInput;
}

// For a PJL printer the status being waited on is passed back in place of a status byte. Otherwise
// a fresh byte is read, and it stays 0 if the printer has none.
int Printer::EvaluateAgain(int waitedOn)
{
    if (m_pjlStatus)
        return EvaluateStatus(uint8_t(waitedOn));
    uint8_t byte = 0;
    if (m_ioStatusByte)
        m_services.ReadStatusByte(byte);
    return EvaluateStatus(byte);
}

// Returns StatusOk only once the whole buffer has been handed over and nobody has cancelled. An
// empty buffer is a no-op until m_jobEnded is set; after that it still runs the cancel checks and
// the final status display.
int Printer::Send(const uint8_t *buffer, uint32_t length)
{
    TRAK_ASSERT(buffer, "pWriteBuff");
    if (m_jobCancelled)
        return StatusCancelled;
    if (length == 0 && !m_jobEnded)
        return StatusOk;

    // The count grows only when a Send succeeds, so the poll falls between buffers and never
    // inside one. Fifteen sends of 10000 bytes reach 150000, and the sixteenth polls before it
    // writes.
    if (m_pollForCancel && m_bytesSincePoll >= kCancelPollInterval) {
        m_bytesSincePoll = 0;
        if (const int status = m_services.RefreshDeviceID())
            return status;
        if (CancelledAtPrinter(m_services.DeviceID())) {
            m_jobCancelled = 1;
            m_services.ShowPrinterStatus(DisplayCancelled);
            return StatusCancelled;
        }
    }

    bool gaveUp = false;
    const uint8_t *next = buffer;
    uint32_t remaining = length;
    while (remaining > 0) {
        // One deadline for every wait of this round (a pen wait inside the status evaluation,
        // then the error shown after it).
        BoundedWait round(m_services);
        const uint32_t attempted = remaining;
        uint32_t left = remaining;
        // left goes in as the number of bytes offered and comes back as the number not taken.
        if (const int status = m_services.ToDevice(next, left))
            return status;
        // Keeps the unsigned subtraction below from wrapping if more is reported left than was
        // offered.
        left = std::min(left, remaining);
        const uint32_t written = remaining - left;
        next += written;
        remaining = left;

        int pending = 0;
        if (remaining == 0) {
            // A nonzero result keeps this round going although all bytes are out, so that the
            // switch below can act on it.
            if (m_pjlStatus && m_ioStatusByte)
                pending = EvaluateStatus(0);
            if (m_stallCount != 0 && attempted >= 3) {
                m_stallCount = 0;
                m_busyTime = 0;
            }
            if (pending == 0)
                break;
        }

        bool ask = false;
        // With a limit of 3 and a count of 0, four short writes raise the count to 4 and the fifth
        // round asks for the status. The count restarts at 1, so the next question comes sooner.
        if (m_stallCount > m_stallLimit) {
            // After a user cancel the rest of the buffer is still offered to the printer; only a
            // printer that keeps stalling ends the attempt here.
            if (gaveUp) {
                m_jobCancelled = 1;
                return StatusCancelled;
            }
            m_stallCount = 1;
            ask = true;
        }
        // Two bytes or fewer count as no progress. A wait that returns 1 means the user cancelled.
        if (written <= 2) {
            ++m_stallCount;
            if (m_services.WaitMilliseconds(200) == 1) {
                m_services.ShowPrinterStatus(DisplayCancelled);
                gaveUp = true;
            }
        } else {
            m_stallCount = 0;
            m_busyTime = 0;
        }

        if (ask || pending != 0) {
            int status = 0;
            if (m_pjlStatus) {
                status = pending;
            } else {
                uint8_t byte = 0;
                if (m_ioStatusByte)
                    m_services.ReadStatusByte(byte);
                status = EvaluateStatus(byte);
            }
            switch (status) {
            case DisplayCancelled:
                m_jobCancelled = 1;
                m_services.ShowPrinterStatus(DisplayCancelled);
                return StatusCancelled;
            // Busy does not end the job: after five seconds the loop offers the remaining bytes
            // again.
            case DisplayBusy:
                if (m_services.WaitMilliseconds(5000) == 1) {
                    m_jobCancelled = 1;
                    return StatusCancelled;
                }
                m_services.ShowPrinterStatus(DisplayBusy);
                break;
            case DisplayHeld:
            // Polls twice a second until the status differs from the one it began with, so a
            // change from one held status to the other also ends the wait. The new status is not
            // acted on here; a later round has to find it.
            case DisplayHeldOther: {
                m_services.ShowPrinterStatus(status);
                BoundedWait wait(m_services);
                int now = status;
                do {
                    if (wait.Wait(500) == 1) {
                        m_jobCancelled = 1;
                        return StatusCancelled;
                    }
                    if (wait.Spent())
                        return GiveUpOnPrinter();
                    now = EvaluateAgain(status);
                } while (now == status);
                m_services.ShowPrinterStatus(DisplayPrinting);
                break;
            }
            case DisplayCoverOpen: {
                m_services.ShowPrinterStatus(DisplayCoverOpen);
                BoundedWait wait(m_services);
                int now = status;
                do {
                    if (wait.Wait(500) == 1) {
                        m_jobCancelled = 1;
                        return StatusCancelled;
                    }
                    if (wait.Spent())
                        return GiveUpOnPrinter();
                    now = EvaluateAgain(status);
                } while (now == DisplayCoverOpen);
                m_services.ShowPrinterStatus(DisplayPrinting);
                // Gives the printer a second after the cover closes. A cancel during it sets
                // gaveUp and does not return at once, unlike one during the polling above.
                if (m_services.WaitMilliseconds(1000) == 1) {
                    m_services.ShowPrinterStatus(DisplayCancelled);
                    gaveUp = true;
                }
                break;
            }
            case DisplayError:
            case DisplayNotResponding:
            {
                m_jobCancelled = 1;
                m_services.ShowPrinterStatus(status);
                // The error stays shown until the user gives up, or the wait runs out.
                BoundedWait wait(m_services);
                while (wait.Wait(500) != 1 && !wait.Spent()) { }
                return StatusNoDeviceInput;
            }
            default:
                m_services.ShowPrinterStatus(status);
                break;
            }
        }

        if (m_services.WaitMilliseconds(100) == 1) {
            m_services.ShowPrinterStatus(DisplayCancelled);
            gaveUp = true;
        }
    }

    // A zero wait only asks whether the user has cancelled. This return and the next leave
    // m_jobCancelled untouched, so they do not by themselves make later calls refuse data.
    if (m_services.WaitMilliseconds(0) == 1) {
        m_services.ShowPrinterStatus(DisplayCancelled);
        m_services.ShowPrinterStatus(DisplayCancelled);
        return StatusCancelled;
    }
    if (gaveUp) {
        m_services.ShowPrinterStatus(DisplayCancelled);
        return StatusCancelled;
    }
    m_services.ShowPrinterStatus(DisplayPrinting);
    if (m_pollForCancel)
        m_bytesSincePoll += length;
    return StatusOk;
}

// Sends size zero bytes in blocks: 2500 goes out as 1000, 1000 and 500. The first failing Send
// stops the loop, and the block is released either way.
int Printer::Flush(uint32_t size)
{
    TRAK_ASSERT(size > 0, "FlushSize > 0");
    TRAK_ASSERT(size <= kMaxFlushSize, "FlushSize <= 10000");
    uint32_t blockSize = kFlushBlock;
    void *block = m_services.AllocateBlock(blockSize);
    // Halves the request while memory is short, from 1000 through 500, 250, 125, 62, 31 and 15
    // down to 7, and then gives up.
    while (!block && blockSize >= 11) {
        blockSize /= 2;
        block = m_services.AllocateBlock(blockSize);
    }
    if (!block)
        return StatusOutOfMemory;
    std::memset(block, 0, blockSize);
    int status = StatusOk;
    for (uint32_t left = size; left > 0 && status == StatusOk;) {
        const uint32_t count = std::min(blockSize, left);
        status = Send(static_cast<const uint8_t *>(block), count);
        left -= count;
    }
    m_services.ReleaseBlock(block);
    return status;
}

std::unique_ptr<Processor> Printer::MakeCompressor(uint32_t rowBytes)
{
    return StageFactory::MakeMode9(m_services, rowBytes, 0);
}

// Builds the same stage as MakeCompressor, but passes on the caller's noDelta where that one fixes
// it at 0.
std::unique_ptr<Processor> Printer::MakeBlackPlaneCompressor(uint32_t rowBytes, int noDelta)
{
    return StageFactory::MakeMode9(m_services, rowBytes, noDelta);
}

// The order decides which condition is reported when several hold: an unreadable device ID first,
// then the status byte, the cover, the pens, readiness and last the busy time.
int Printer::EvaluateStatus(uint8_t statusByte)
{
    if (m_ioDeviceID && m_services.RefreshDeviceID() != StatusOk)
        return DisplayNotResponding;
    if (m_ioStatusByte) {
        // Only two bits matter: 0x38 masks to 0x28 and reads as held, while 0x18 masks to 0x08 and
        // passes on to the later checks.
        const uint8_t bits = statusByte & 0x28;
        if (bits == 0)
            return DisplayError;
        if (bits == 0x28)
            return DisplayHeld;
        if (bits == 0x20)
            return DisplayStatusByteCondition;
    }
    if (m_ioDeviceID) {
        if (CoverOpen(statusByte))
            return DisplayCoverOpen;
        VerifyPens();
    }
    if (m_services.QueryPrinterReady() == 0)
        return DisplayNotResponding;
    // Counts evaluations, not seconds. With a device ID and a step of 3, the fortieth call reaches
    // 120 and reports busy; Send resets the sum once a write makes progress.
    m_busyTime += m_stallLimit;
    if ((m_busyTime > 59 && !m_ioDeviceID) || (m_busyTime > 119 && m_ioDeviceID))
        return DisplayBusy;
    return DisplayPrinting;
}

// Goes straight to the device, so m_jobCancelled does not block it and Send's stall and poll
// counters do not see it.
int Printer::SendServiceCommand()
{
    static constexpr uint8_t kCommand[24] = { 0x1B, 0x45, 0x1B, 0x26, 0x62, 0x31, 0x36, 0x57, 0x54, 0x56, 0x52, 0x20,
        0x04, 0x00, 0x06, 0x01, 0x04, 0x01, 0x05, 0x01, 0x01, 0x04, 0x01, 0x64 };
    uint32_t count = sizeof kCommand;
    return m_services.ToDevice(kCommand, count);
}

int Printer::GetExtendedStatus()
{
    return StatusNotImplemented;
}

int Printer::FlushPendingImage()
{
    return StatusOk;
}

int Printer::FinishCompress()
{
    return 1;
}

int Printer::GetRasterHeigh()
{
    return 0;
}

int Printer::UseDuplexTopOffset(const PrintMode *)
{
    return 0;
}

int Printer::CapabilityQueryA()
{
    return 1;
}

int Printer::StatusBitQueryA()
{
    return 0;
}

int Printer::StatusBitQueryB(int)
{
    return 0;
}

int Printer::PhotoTrayEngaged(int)
{
    return 0;
}

int Printer::SecondTrayQuery(int)
{
    return 0;
}

int Printer::LongEdgeAutorotation()
{
    return 0;
}

// -1 lies outside the paper table, so it cannot be taken for a paper.
int Printer::LoadedPaperSize()
{
    return -1;
}

int Printer::PageOrder()
{
    return 1;
}

// Succeeds with kUnknownPen, so a caller has to look at penType and not just at the status.
int Printer::ReadInstalledPens(int32_t &penType, int)
{
    penType = kUnknownPen;
    return StatusOk;
}

int Printer::CheckPrintMode(const PrintMode *)
{
    return 1;
}

int Printer::InkCheckStatus()
{
    return StatusOk;
}

// Pen 2 is also what a new PrintMode accepts, so the two defaults fit together.
int32_t Printer::DefaultPenSet()
{
    return 2;
}

int Printer::SetPens(int32_t penType)
{
    TRAK_ASSERT(penType >= 0 && penType <= kMaxPenType, "eNewPen <= MAX_PEN_TYPE");
    m_penType = penType;
    return StatusOk;
}

int Printer::SkipRows(int)
{
    return StatusOk;
}

// In PCL, V sends one plane and keeps the row open, while W sends the last plane and ends the row.
// With three colour planes and m_blackPlane set, the calls produce colour V, colour V, black V and
// colour W; black data passed before the last call is ignored.
int Printer::SendRasterRow(const RowPlanes &row, bool lastPlane)
{
    const uint8_t *color = row.row[RowPlanes::kColor];
    const uint8_t *black = row.row[RowPlanes::kBlack];
    // A size without data would announce bytes that never follow.
    const uint32_t colorSize = color ? row.size[RowPlanes::kColor] : 0;
    const uint32_t blackSize = black ? row.size[RowPlanes::kBlack] : 0;
    // The escape goes out even for size 0, so an empty plane keeps its place in the row.
    auto sendBlock = [this](uint32_t size, char terminator, const uint8_t *data) {
        const std::string escape = BuildEscape("*b", size, terminator);
        if (const int status = Send(reinterpret_cast<const uint8_t *>(escape.data()), uint32_t(escape.size())))
            return status;
        return size > 0 ? Send(data, size) : int(StatusOk);
    };

    if (!lastPlane)
        return sendBlock(colorSize, 'V', color);
    if (!m_blackPlane)
        return sendBlock(colorSize, 'W', color);
    if (const int status = sendBlock(blackSize, 'V', black))
        return status;
    return sendBlock(colorSize, 'W', color);
}

int Printer::BorderlessSupport(int, int32_t &kind, float &, float &, float *, float *)
{
    kind = 0;
    return 0;
}

// Returns 0 and leaves the margins unwritten, so the caller must not read them after that result.
int Printer::PrinterMargins(int, float &, float &, float &, float &)
{
    return 0;
}

void Printer::AdjustMedia(int, int32_t, int32_t &, int32_t &) { }

int Printer::TextFontCount()
{
    return 0;
}

int Printer::SendText(const TextRecord &)
{
    return StatusOk;
}

// StatusOk here does not mean that the setting was stored: both arguments are ignored.
int Printer::SetDeviceSetting(int, int)
{
    return StatusOk;
}

int Printer::SetPrinterSetting(int, int)
{
    return StatusOk;
}

int Printer::GetPrinterSetting(int)
{
    return 0;
}

// A failed refresh counts as closed. If VSTATUS: is present it alone decides, by an "UP" anywhere
// after it; otherwise the sixth character from ";S" must be '9', as in ";S:009".
int Printer::CoverOpen(uint8_t)
{
    if (!m_ioDeviceID || m_services.RefreshDeviceID() != StatusOk)
        return 0;
    const std::string &text = m_services.DeviceID();
    const size_t vstatus = text.find("VSTATUS:");
    if (vstatus != std::string::npos)
        return text.find("UP", vstatus + 8) != std::string::npos ? 1 : 0;
    const size_t field = text.find(";S");
    if (field != std::string::npos)
        return CharAt(text, field + 5) == '9' ? 1 : 0;
    return 0;
}

int Printer::NeedsBlankRows()
{
    return 0;
}

void Printer::FamilyHook() { }

// Without query the field is the status text already probed, and the printer is not asked. With
// query the ID is read and parsed again first. StatusOk can come with an empty optional when the
// format level is above 5, so callers test the field too.
int Printer::LocatePenField(std::optional<std::string> &field, bool query)
{
    field.reset();
    if (!query) {
        field = m_services.Probe().statusText;
        return StatusOk;
    }
    if (const int status = m_services.RefreshDeviceID())
        return status;
    if (const int status = DeviceRegistry::ParseDeviceID(m_services.DeviceID(), m_services.Probe()))
        return status;

    const std::string &text = m_services.DeviceID();
    size_t position = std::string::npos;
    const size_t vstatus = text.find("VSTATUS:");
    if (vstatus != std::string::npos) {
        position = vstatus + 8;
    } else {
        static constexpr struct
        {
            const char *marker;
            size_t offset;
        } kFields[] = { { ";S:00", 19 }, { ";S:01", 19 }, { ";S:02", 19 }, { ";S:03", 21 }, { ";S:04", 25 } };
        // The first marker in table order wins, wherever it stands in the text. ";S:03" found at
        // 30 puts the pen field at 51.
        for (const auto &candidate : kFields) {
            const size_t at = text.find(candidate.marker);
            if (at != std::string::npos) {
                position = at + candidate.offset;
                break;
            }
        }
    }
    // A field cut short by the end of the text is no field.
    if (position == std::string::npos || position > text.size())
        return m_services.StatusFormatLevel() > 5 ? int(StatusOk) : int(StatusNoDeviceID);
    // A position equal to the text's length gives an empty field, which still counts as found;
    // substr would throw beyond that, hence the check above.
    field = text.substr(position);
    return StatusOk;
}

// Makes each mode's m_index match its place in the list, so it has to run again after modes are
// added or moved. Empty slots are skipped but keep their number.
void Printer::NumberModes()
{
    const int count = std::min(PrintModeCount(), kMaxModes);
    for (int index = 0; index < count; ++index) {
        if (PrintMode *mode = PrintModeAt(index))
            mode->m_index = index;
    }
}

} // namespace trak
