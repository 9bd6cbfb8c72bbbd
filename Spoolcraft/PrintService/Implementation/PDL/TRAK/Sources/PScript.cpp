/*
 * Drives a PostScript printer with five built-in modes, sending every raster row as an image of
 * its own. The constructor fills the mode table, MakeCompressor supplies the ASCII85 stage, and
 * SendRasterRow wraps that stage's text in an image dictionary and an end marker. Text takes
 * another path: SendText turns each record into a command and keeps it in a linked list, which
 * PendingText copies out and the destructor frees. EvaluateStatus maps the printer's condition to
 * a display status.
 */
#include "PScript.h"

#include "HeaderPScript.h"
#include "KitStatus.h"
#include "ModePS0.h"
#include "PrintContext.h"
#include "SystemServices.h"
#include "TextSearch.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace trak {

namespace {

struct PScriptModeSettings
{
    int32_t resolution;
    int32_t quality;
    int32_t qualityCode;
    int32_t media;
    int32_t colorMode;
};

// RGB rows as they are: no colour maps and no colour matching.
class PScriptMode : public PrintMode
{
public:
    explicit PScriptMode(const PScriptModeSettings &settings)
    {
        m_resolutionX[0] = m_resolutionY[0] = settings.resolution;
        m_baseResolutionX = m_baseResolutionY = settings.resolution;
        m_textResolution = settings.resolution;
        m_fontCapable = 1;
        m_quality = settings.quality;
        m_qualityCode = settings.qualityCode;
        m_mediaType = settings.media;
        m_colorMode = settings.colorMode;
        m_colorMatching = 0;
        m_duplexCapable = 1;
    }
};

class PScriptGrayMode : public PScriptMode
{
public:
    PScriptGrayMode()
        : PScriptMode({ 300, 0, 0, 0, 1 })
    { }
};

class PScriptNormalMode : public PScriptMode
{
public:
    PScriptNormalMode()
        : PScriptMode({ 300, 0, 0, 0, 2 })
    { }
};

class PScriptDraftMode : public PScriptMode
{
public:
    // Draft is quality 1 with code -1, at 150 dots per inch in place of 300.
    PScriptDraftMode()
        : PScriptMode({ 150, 1, -1, 0, 2 })
    { }
};

class PScriptPhotoMode : public PScriptNormalMode
{
public:
    // Set after the base constructor has stored media 0, so this value stands.
    PScriptPhotoMode() { m_mediaType = 2; }
};

class PScriptDraftGrayMode : public PScriptDraftMode
{
public:
    PScriptDraftGrayMode() { m_colorMode = 1; }
};

constexpr uint32_t kTextNodeBytes = 16;
constexpr int kTextFonts = 10;

const char kImageDictionary[] = "<<\n/ImageType 1\n/Width ";
const char kRowImageRest[] = "\n/Height 1\n/BitsPerComponent 8\n              /ImageMatrix [-1 0 0 1 0 0]\n"
                             "/DataSource currentfile /ASCII85Decode filter\n              /MultipleDataSources false\n"
                             "/Decode [0 1 0 1 0 1]\n>>\nimage\n";

} // namespace

PScript::PScript(SystemServices &services, int, int)
    : Printer(services)
{
    m_modes[0].reset(new (std::nothrow) PScriptGrayMode);
    m_modes[1].reset(new (std::nothrow) PScriptNormalMode);
    m_modes[2].reset(new (std::nothrow) PScriptDraftMode);
    m_modes[3].reset(new (std::nothrow) PScriptPhotoMode);
    m_modes[4].reset(new (std::nothrow) PScriptDraftGrayMode);
    m_modeCount = 5;
    // A constructor cannot return a status, so a mode that could not be allocated is recorded in
    // m_status.
    for (int index = 0; index < m_modeCount; ++index)
        if (!m_modes[index])
            m_status = StatusOutOfMemory;
}

PScript::~PScript()
{
    // The next pointer is read before its node is released.
    while (m_textHead) {
        TextNode *next = m_textHead->next;
        m_services.ReleaseBlock(m_textHead->text);
        m_services.ReleaseBlock(m_textHead);
        m_textHead = next;
    }
}

int PScript::Flush(uint32_t)
{
    return StatusOk;
}

std::unique_ptr<Header> PScript::MakeHeader(PrintContext &context)
{
    return std::unique_ptr<Header>(new (std::nothrow) HeaderPScript(*this, context));
}

std::unique_ptr<Processor> PScript::MakeCompressor(uint32_t rowBytes)
{
    return std::unique_ptr<Processor>(new (std::nothrow) ModePS0(m_services, rowBytes, true));
}

int PScript::EvaluateStatus(uint8_t statusByte)
{
    if (m_ioDeviceID) {
        if (m_services.RefreshDeviceID() != StatusOk)
            return DisplayNotResponding;
        if (CoverOpen(statusByte))
            return DisplayCoverOpen;
        if (VerifyPens() != StatusOk)
            return DisplayNotResponding;
    }
    if (m_ioStatusByte) {
        // Both bits set mean held and 0x20 alone means the status byte condition; 0x08 alone falls
        // through to the checks below.
        const uint8_t bits = statusByte & 0x28;
        if (bits == 0x28)
            return DisplayHeld;
        if (bits == 0x20)
            return DisplayStatusByteCondition;
    }
    if (m_services.QueryPrinterReady() == 0)
        return DisplayNotResponding;
    // Each call that gets this far adds m_stallLimit to the busy time. With a limit of 10 and a
    // start at 0, the sixth call reaches 60 and reports busy without a device ID; with one it
    // takes the twelfth, at 120.
    m_busyTime += m_stallLimit;
    if ((m_busyTime > 59 && !m_ioDeviceID) || (m_busyTime > 119 && m_ioDeviceID))
        return DisplayBusy;
    return DisplayPrinting;
}

int PScript::CapabilityQueryA()
{
    return 0;
}

int PScript::StatusBitQueryA()
{
    return 1;
}

int PScript::LongEdgeAutorotation()
{
    return 1;
}

int PScript::PageOrder()
{
    return 0;
}

int PScript::ReadInstalledPens(int32_t &penType, int)
{
    // No query is made; with pen type 2 SelectPrintMode keeps the colour it was asked for.
    penType = 2;
    return StatusOk;
}

int PScript::CheckPrintMode(const PrintMode *)
{
    return 0;
}

int PScript::SendRasterRow(const RowPlanes &row, bool)
{
    const uint8_t *data = row.row[RowPlanes::kColor];
    if (!data)
        return StatusOk;
    // The stage stores the row's width in a prefix ahead of the text, so it is read from there and
    // the prefix is left out of what is sent.
    const uint32_t width = ModePS0::PrefixedWidth(data);
    Send((std::string(kImageDictionary) + DecimalText(width) + kRowImageRest).c_str());
    Send(data + ModePS0::kPrefixBytes, row.size[RowPlanes::kColor]);
    return Send("\r\n~>\r\n");
}

int PScript::TextFontCount()
{
    return kTextFonts;
}

std::string PScript::EscapedString(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '(' || c == ')') {
            escaped.push_back('\\');
            escaped.push_back(c);
        } else if (byte < 0x20 || byte >= 0x7F) {
            // Always three digits, so a digit that follows cannot be read as part of the escape.
            // Byte 0xE9 gives 3, 5 and 1, hence \351.
            const char octal[]
                = { '\\', char('0' + (byte >> 6)), char('0' + ((byte >> 3) & 7)), char('0' + (byte & 7)) };
            escaped.append(octal, sizeof octal);
        } else {
            escaped.push_back(c);
        }
    }
    return escaped;
}

int PScript::SendText(const TextRecord &record)
{
    auto *node = static_cast<TextNode *>(m_services.AllocateBlock(std::max<size_t>(kTextNodeBytes, sizeof(TextNode))));
    if (!node)
        return StatusOutOfMemory;
    // Cut before escaping, so maxLength counts the caller's bytes and an escape is not split.
    const std::string_view text = record.text.substr(0, std::min<size_t>(record.text.size(), record.maxLength));
    // Points become dots at m_textResolution: 12 points at 300 is 12 * 300 / 72 = 50. The minus
    // sign turns a y counted downward into PostScript's upward axis.
    const std::string command = std::string(record.fontName) + " "
        + DecimalText((long long)record.pointSize * m_textResolution / 72) + " scf sf\r\n" + DecimalText(record.x)
        + " -" + DecimalText(record.y) + " mv\r\n(" + EscapedString(text) + ") " + (record.underline ? "ul" : "sh")
        + "\r\n";
    // One byte more for the terminating zero PendingText relies on; a zero byte in the text itself
    // is already escaped as \000.
    auto *copy = static_cast<char *>(m_services.AllocateBlock(command.size() + 1));
    if (!copy) {
        m_services.ReleaseBlock(node);
        return StatusOutOfMemory;
    }
    std::memcpy(copy, command.c_str(), command.size() + 1);
    node->text = copy;
    node->next = nullptr;
    if (m_textTail)
        m_textTail->next = node;
    else
        m_textHead = node;
    m_textTail = node;
    return StatusOk;
}

std::vector<std::string> PScript::PendingText() const
{
    std::vector<std::string> texts;
    for (const TextNode *node = m_textHead; node; node = node->next)
        texts.emplace_back(node->text);
    return texts;
}

int PScript::VerifyPens()
{
    if (m_ioDeviceID)
        m_penType = 2;
    return StatusOk;
}

} // namespace trak
