/*
 * Drives the RBSpruce printers, whose device ID text is the source for pens, paper and errors. The
 * constructor settles the pens and then installs seven modes from 300 to 1200 dpi. StatusCharacter
 * condenses the photo tray report into one character, which the two bit queries and
 * LoadedPaperSize interpret. EvaluateStatus searches the same text for condition codes before it
 * falls back to the status byte. HeaderNettle reuses the HeaderMyrtle steps and adds the duplex
 * command between them.
 */
#include "RBSpruce.h"

#include "InkjetModes.h"
#include "InkjetPens.h"
#include "KitStatus.h"
#include "KitTables.h"
#include "Mode2.h"
#include "PrintContext.h"
#include "SystemServices.h"
#include "TextSearch.h"

#include <new>

namespace trak {

namespace {

constexpr int32_t kSpruceDefaultPen = 2;
constexpr int kPhotoPaper = 3;

// The family's own colour maps share the kit's KCMY map.
constexpr InkjetModeRow kSpruceModes[] = {
    // RBOsierMode3
    { .map = KitTables::GrayMap,
        .grayKind = true,
        .inks = 1,
        .colorMode = 0,
        .quality = 1,
        .qualityCode = -1,
        .duplexCapable = 1 },
    // RBOsierMode1
    { .map = KitTables::KCMYColorMap,
        .resolutionX = 600,
        .resolutionY = 600,
        .resolutionPlanes = 1,
        .colorBits = 2,
        .mixedResolution = true,
        .duplexCapable = 1,
        .levelTable = 3 },
    // RBOsierMode2
    { .map = KitTables::KCMYColorMap,
        .quality = 2,
        .mediaType = 2,
        .mediaCode = 3,
        .resolutionX = 600,
        .resolutionY = 600,
        .resolutionPlanes = 4,
        .baseX = 600,
        .baseY = 600,
        .colorBits = 2,
        .fontCapable = 0,
        .levelTable = 4 },
    // RBOsierMode4
    { .map = KitTables::GrayMap600,
        .inks = 1,
        .colorMode = 0,
        .resolutionX = 600,
        .resolutionY = 600,
        .resolutionPlanes = PrintMode::kPlanes,
        .baseX = 600,
        .baseY = 600,
        .fontCapable = 0,
        .duplexCapable = 1,
        .pens = { 2, 0, PrintMode::kUnusedPen } },
    // RBOsierMode5
    { .map = KitTables::KCMYColorMap, .quality = 1, .qualityCode = -1, .duplexCapable = 1 },
    // RBOsierModePres
    { .map = KitTables::KCMYColorMap,
        .quality = 2,
        .qualityCode = 1,
        .resolutionX = 600,
        .resolutionY = 600,
        .resolutionPlanes = 4,
        .baseX = 600,
        .baseY = 600,
        .colorBits = 2,
        .duplexCapable = 1,
        .levelTable = 6 },
    // RBOsierModePhotoPres
    { .map = KitTables::KCMYColorMap,
        .quality = 3,
        .mediaType = 2,
        .mediaCode = 3,
        .qualityCode = 1,
        .resolutionX = 1200,
        .resolutionY = 1200,
        .resolutionPlanes = 4,
        .baseX = 1200,
        .baseY = 1200,
        .fontCapable = 0,
        .levelTable = 5 },
};


// The two characters ahead of the field in the device ID text, or nothing when the field is not
// found there.
std::string_view CharactersBefore(std::string_view text, std::string_view field)
{
    // A match at the very end wins over an earlier one, so a short field that also occurs
    // elsewhere is still placed at the tail. In "ab;S:0123" the field "0123" starts at 5, and the
    // result is "S:".
    size_t at = std::string_view::npos;
    if (field.size() <= text.size() && text.substr(text.size() - field.size()) == field)
        at = text.size() - field.size();
    else if (!field.empty())
        at = text.find(field);
    // With fewer than two characters ahead, at - 2 would wrap round to a huge position.
    if (at == std::string_view::npos || at < 2)
        return {};
    // The view points into text and is valid only as long as that text lives.
    return text.substr(at - 2, 2);
}

} // namespace

RBSpruce::RBSpruce(SystemServices &services, bool noProbe)
    : InkjetPrinter(services)
{
    if (!noProbe && m_ioDeviceID)
        m_pollForCancel = 1;
    // When the pens cannot be settled, neither the duplex flag nor the mode table is set up here.
    if (!ProbePens(noProbe, kSpruceDefaultPen))
        return;
    m_duplexCapable = 1;
    InstallModes(KitTables::KCMYColorMap(), kSpruceModes);
}

std::unique_ptr<Header> RBSpruce::MakeHeader(PrintContext &context)
{
    return std::unique_ptr<Header>(new (std::nothrow) HeaderNettle(*this, context));
}

std::unique_ptr<Processor> RBSpruce::MakeCompressor(uint32_t rowBytes)
{
    return std::unique_ptr<Processor>(new (std::nothrow) Mode2(m_services, rowBytes));
}

int RBSpruce::StatusCharacter(int readNow)
{
    std::string text;
    if (StatusText(text, readNow != 0) != StatusOk)
        return 0;
    const size_t vstatus = text.find("VSTATUS:");
    if (vstatus == std::string::npos)
        return 0;
    const size_t end = text.find(';', vstatus + 8);
    if (end == std::string::npos)
        return 0;
    // The length is what lies between label and semicolon: with the label at 10 and the semicolon
    // at 25, it is 25 - 10 - 8 = 7 characters from position 18. A later field containing "PH"
    // therefore cannot match.
    const std::string_view field = std::string_view(text).substr(vstatus + 8, end - vstatus - 8);
    // The character '9' is 0x39, which has both 0x08 and 0x01 set, so StatusBitQueryA and
    // StatusBitQueryB both answer 1 for it.
    return Contains(field, "PH") ? '9' : 0;
}

int RBSpruce::StatusBitQueryA()
{
    return (StatusCharacter(1) & 0x08) ? 1 : 0;
}

int RBSpruce::StatusBitQueryB(int query)
{
    const int character = StatusCharacter(query);
    // Both bits are required: '8' is 0x38 and would give 0, though StatusBitQueryA accepts it.
    return (character & 0x09) == 0x09 ? 1 : 0;
}

int RBSpruce::LoadedPaperSize()
{
    // Photo paper is the only size that can be told from this status; -1 stands for unknown.
    return StatusBitQueryB(1) ? kPhotoPaper : -1;
}

int RBSpruce::CheckPrintMode(const PrintMode *mode)
{
    // Accepts only modes with media code 0, which excludes the two photo modes with code 3; a null
    // mode gives 0.
    return mode && mode->m_mediaCode == 0 ? 1 : 0;
}

int RBSpruce::EvaluateStatus(uint8_t statusByte)
{
    if (m_ioDeviceID) {
        std::string text;
        if (StatusText(text, true) != StatusOk)
            return DisplayNotResponding;
        const size_t vstatus = text.find("VSTATUS:");
        if (vstatus == std::string::npos)
            return DisplayNotResponding;
        const std::string_view rest = std::string_view(text).substr(vstatus + 8);
        // Paper problems come first: a jammed page is what the user must see.
        if (Contains(rest, "PAJM") || Contains(rest, "PAPS"))
            return DisplayStatusByteCondition;
        // The first match decides, so the order of these tests is the priority when several codes
        // are present at once.
        if (Contains(rest, "CARS"))
            return DisplayError;
        if (Contains(rest, "OOPA"))
            return DisplayHeld;
        if (Contains(rest, "CNCL"))
            return DisplayCancelled;
        // Unlike in RBHazel, the cover comes after the text codes, so a jam or a cancel is shown
        // ahead of an open cover.
        if (CoverOpen(statusByte))
            return DisplayCoverOpen;
        // Pens come last, so any condition found above is returned without starting a pen check.
        if (VerifyPens() != StatusOk)
            return DisplayNotResponding;
    }
    return StatusByteThenBusyTime(statusByte);
}

int RBSpruce::SendServiceCommand()
{
    return InkjetPens::SendServiceCommandAndCancel(m_services);
}

int RBSpruce::UseDuplexTopOffset(const PrintMode *mode)
{
    if (!mode)
        return 0;
    // A two-sided mode needs the offset even when it can use device fonts.
    return mode->m_fontCapable == 0 || mode->m_duplexMode != 0 ? 1 : 0;
}

int RBSpruce::ReadInstalledPens(int32_t &penType, int query)
{
    std::optional<std::string> field;
    if (const int status = LocatePenField(field, query != 0))
        return status;
    // A leading "$" marks the letter form. Anything else, an empty field included, goes to the hex
    // parser, while a field that was not found ends in StatusNoDeviceID.
    if (field && !field->empty() && (*field)[0] == '$')
        return InkjetPens::ParseStatusLetters(field, penType);
    if (!field)
        return StatusNoDeviceID;
    // The hex parser also gets the two characters ahead of the field and the status format level,
    // neither of which is part of the field itself.
    return InkjetPens::ParseHexRecords(
        *field, CharactersBefore(m_services.DeviceID(), *field), m_services.StatusFormatLevel(), penType);
}

int RBSpruce::VerifyPens()
{
    return CheckBothPensWaking();
}

int HeaderNettle::SendJobHeader()
{
    SendJobStart();
    // The duplex command has to follow SendJobStart, whose opening reset would undo it, and
    // precede the raster start. In PCL the value 2 selects two-sided printing bound on the short
    // edge.
    if (m_context.GetDuplexMode() != 0)
        Send("\033&l2S");
    if (const int status = SendConfigureRasterData())
        return status;
    return StartRaster();
}

} // namespace trak
