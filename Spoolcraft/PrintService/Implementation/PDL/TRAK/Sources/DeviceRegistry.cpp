/*
 * Works out a printer type from a probed device ID, device ID text or a list of document formats,
 * then creates the matching printer through its family's proxy. The select methods meet in one
 * piece of state, m_printerType, an index into the family table that starts at -1 for no type; a
 * select call that finds a type must come before InstantiatePrinter. ParseDeviceID reduces an ID
 * to model, level and status text, and the ID-based selections work from that result.
 * SelectFromProbe is the one selection that talks to the device: it may wake the printer, wait,
 * and parse a fresh ID until the status settles.
 */
#include "DeviceRegistry.h"

#include "KitStatus.h"
#include "Printer.h"
#include "PrinterProxy.h"
#include "ProxyList.h"
#include "SystemServices.h"
#include "TextSearch.h"

#include <array>

namespace trak {

namespace {

// Indexed by printer type. A type whose name no proxy carries cannot be instantiated.
constexpr std::array<const char *, DeviceRegistry::kFamilyCount> kFamilyTable = {
    "RBGorse",
    "RBHeath",
    "RBSedge",
    "RBAlder",
    "RBAlderPhoto",
    "RBHazel",
    "RBJuniper",
    "RBLaurel",
    "RBSpruce",
    "RBSpruceVIP",
    "RBThorn",
    "SRTarn",
    "SRRill",
    "SRMoraine",
    "RBFern",
    "RBClover",
    "IMROchre",
    "IMRSienna",
    "RBTeasel",
    "GenericVIP",
    "RBBracken",
    "MOProSorrel",
    "Mono Laser",
    "ColorLaser",
    "PostScript",
    "RBVetch",
    "RBYarrow",
    "CNQuillet",
    "CNFastRaster",
    "CNZjsMono",
    "CNQuince",
    "eZTCTansy",
    "RBPhotoBest",
    "RBBlackOnly",
    "QuickConnect",
    "eOstrum",
    "ePSOstrum",
    "PostScriptRLE",
    "PostScriptFlate",
    "PCLm",
    "PCLmMono",
};

// Longer model names are cut to this many characters when the ID is parsed.
constexpr size_t kMaxModelLength = 512;

// Types the device ID and status selections produce.
constexpr int kTypeAlder = 3;
// These numbers are positions in kFamilyTable, so inserting or moving a table entry means changing
// them too; 2 has to stay the index of "RBSedge".
constexpr int kTypeSedge = 2;
constexpr int kTypeAlderPhoto = 4;
constexpr int kTypeHazel = 5;
constexpr int kTypeJuniper = 6;
constexpr int kTypeSpruce = 8;
constexpr int kTypeSpruceVIP = 9;
constexpr int kTypeClover = 15;
constexpr int kTypeTeasel = 18;
constexpr int kTypeGenericVIP = 19;
constexpr int kTypeMonoLaser = 22;
constexpr int kTypeColorLaser = 23;
constexpr int kTypePostScript = 24;
constexpr int kTypePCLm = 39;

// The two hex digits at position, a non-hex digit (or the end) counting as 0.
int HexByteAt(std::string_view text, size_t position)
{
    // Digits are weighted separately, so "1G" gives 16 and "G1" gives 1.
    const int high = HexValue(CharAt(text, position));
    const int low = HexValue(CharAt(text, position + 1));
    return (high < 0 ? 0 : high) * 16 + (low < 0 ? 0 : low);
}

// The short key wins when both are present; found reports on the long key only after the short one
// has failed.
std::string_view CommandSet(std::string_view text, bool &found)
{
    std::string_view value = FieldValue(text, "CMD:", found);
    if (!found)
        value = FieldValue(text, "COMMAND SET:", found);
    return value;
}

// An entry such as "PCL", "PCL6" or "PCL 5", but not "PCLXL", "PCL5E", "PCL3GUI" or "PCLM".
bool IsPCLEntry(std::string_view entry)
{
    if (!StartsWithNoCase(entry, "PCL"))
        return false;
    // Only letters after the prefix disqualify an entry; digits and blanks pass, which is what
    // lets "PCL 5" through and keeps "PCL5E" out.
    for (char c : entry.substr(3)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return false;
    }
    return true;
}

bool HasPCLEntry(std::string_view commands)
{
    while (true) {
        // With no comma left, comma is npos and substr takes the whole remainder, so the last
        // entry is tested before the loop gives up.
        const size_t comma = commands.find(',');
        if (IsPCLEntry(commands.substr(0, comma)))
            return true;
        if (comma == std::string_view::npos)
            return false;
        commands.remove_prefix(comma + 1);
    }
}

// The second character of a "$"-status, and the character after the next '$' from the third on.
void StatusCharacters(std::string_view status, char &first, char &second)
{
    first = 0;
    second = 0;
    if (status.empty() || status[0] != '$')
        return;
    // For "$A1$F" first is 'A' and second is 'F'; for "$C0" second stays 0, which the caller
    // treats as a case of its own.
    first = CharAt(status, 1);
    const size_t next = status.size() > 2 ? status.find('$', 2) : std::string_view::npos;
    if (next != std::string_view::npos)
        second = CharAt(status, next + 1);
}

bool IsHLZ(char c)
{
    return c == 'H' || c == 'L' || c == 'Z';
}

} // namespace

DeviceRegistry::DeviceRegistry() = default;
DeviceRegistry::~DeviceRegistry() = default;

const char *DeviceRegistry::FamilyNameForType(int type)
{
    // The initial type -1 ends here as null, which is how InstantiatePrinter notices that nothing
    // was selected.
    if (type < 0 || type >= kFamilyCount)
        return nullptr;
    return kFamilyTable[size_t(type)];
}

int DeviceRegistry::SetPrinterType(int type)
{
    if (type < 0 || type >= kFamilyCount)
        return StatusUnsupportedDevice;
    m_printerType = type;
    return StatusOk;
}

// A model field is the one thing an ID must have; without it the call fails and parsed is left
// cleared. Level and status text are optional and stay 0 and empty when their fields are missing.
int DeviceRegistry::ParseDeviceID(std::string_view deviceID, ParsedDeviceID &parsed)
{
    const std::string_view text = UpToNul(deviceID);
    parsed = {};
    bool found = false;
    std::string_view model = FieldValue(text, "MODEL:", found);
    if (!found)
        model = FieldValue(text, "MDL:", found);
    if (!found)
        return StatusNoDeviceID;
    parsed.model = std::string(model.substr(0, kMaxModelLength));

    const size_t statusFieldZero = text.find(";S:00");
    const size_t statusField = text.find(";S:");
    // A ";S:00" field anywhere takes precedence over other ";S:" fields. Offsets count from the
    // semicolon: the version is at 3 and 4, the level digit at 15. Version 00 gives the digit
    // itself as the level; other versions give version + 1 if that character is '1', so version 03
    // yields level 4, and otherwise 0.
    if (statusFieldZero != std::string_view::npos) {
        const int digit = UpperHexValue(CharAt(text, statusFieldZero + 15));
        parsed.level = digit < 0 ? 0 : digit;
    } else if (statusField != std::string_view::npos) {
        const int version = HexByteAt(text, statusField + 3);
        parsed.level = CharAt(text, statusField + 15) == '1' ? version + 1 : 0;
    }

    const size_t vstatus = text.find("VSTATUS:");
    // An explicit VSTATUS value ends at the first comma or semicolon, or at the end of the text
    // when neither follows.
    if (vstatus != std::string_view::npos) {
        std::string_view value = text.substr(vstatus + 8);
        parsed.statusText = std::string(value.substr(0, std::min(value.find_first_of(",;"), value.size())));
    } else {
        const size_t field = statusFieldZero != std::string_view::npos ? statusFieldZero : statusField;
        if (field != std::string_view::npos) {
            const int version = HexByteAt(text, field + 3);
            // The status begins at an offset that depends on the version. Its first character is a
            // hex count of eight-character groups and is kept in the text: '2' gives 8 * 2 + 1 =
            // 17 characters. A non-hex character is kept alone, and substr shortens the result
            // when the ID ends early.
            const size_t start = field + (version < 3 ? 19 : version == 3 ? 21 : 25);
            if (start < text.size()) {
                const int digits = HexValue(text[start]);
                const size_t length = digits < 0 ? 1 : size_t(8 * digits + 1);
                parsed.statusText = std::string(text.substr(start, length));
            }
        }
    }
    return StatusOk;
}

// Decides from the text alone, without asking the device. A refusal leaves the previously selected
// type in place.
int DeviceRegistry::SelectFromDeviceID(std::string_view deviceID)
{
    const std::string_view text = UpToNul(deviceID);
    if (text.size() < 4)
        return StatusUnsupportedDevice;
    bool hasCommands = false;
    const std::string_view commands = CommandSet(text, hasCommands);
    if (hasCommands && ContainsNoCase(commands, "LDL"))
        return StatusUnsupportedDevice;

    ParsedDeviceID parsed;
    if (ParseDeviceID(text, parsed) != StatusOk)
        return StatusUnsupportedDevice;
    // The level outranks the command set, so an ID without any command field can still be accepted
    // here.
    if (parsed.level == 1)
        return SetPrinterType(kTypeSpruceVIP);
    if (parsed.level >= 2)
        return SetPrinterType(kTypeGenericVIP);

    if (!hasCommands)
        return StatusUnsupportedDevice;
    if (ContainsNoCase(commands, "POSTSCRIPT"))
        return SetPrinterType(kTypePostScript);
    // PostScript has been ruled out by now. The colour test must precede the plain "Corin" test,
    // because a colour model's name contains "Corin" too. A PCL printer with another model name
    // goes on to the PCLM test.
    if (HasPCLEntry(commands)) {
        const std::string &model = parsed.model;
        if ((ContainsNoCase(model, "Corin") && ContainsNoCase(model, "color")) || Contains(model, "Corin C"))
            return SetPrinterType(kTypeColorLaser);
        if (Contains(model, "Corin"))
            return SetPrinterType(kTypeMonoLaser);
    }
    if (ContainsNoCase(commands, "PCLM"))
        return SetPrinterType(kTypePCLm);
    return StatusUnsupportedDevice;
}

int DeviceRegistry::SelectFromPDLTypes(const std::vector<std::string> &mimeTypes)
{
    // List order decides before test order: with "application/PCLm" ahead of
    // "application/postscript" the result is PCLm. When nothing matches, the earlier type is kept.
    for (const std::string &type : mimeTypes) {
        if (ContainsNoCase(type, "application/postscript"))
            return SetPrinterType(kTypePostScript);
        if (ContainsNoCase(type, "application/PCLm"))
            return SetPrinterType(kTypePCLm);
        if (ContainsNoCase(type, "application/vnd.nq-PCL"))
            return SetPrinterType(kTypeColorLaser);
    }
    return StatusUnsupportedDevice;
}

int DeviceRegistry::SelectFromDeviceIDText(std::string_view deviceID, SystemServices &services)
{
    // The parsed ID is local, so whatever SelectFromProbe learns by asking the printer again is
    // not handed back to the caller.
    ParsedDeviceID parsed;
    if (ParseDeviceID(deviceID, parsed) != StatusOk)
        return StatusUnsupportedDevice;
    return SelectFromProbe(parsed, services);
}

// Replaces model, level and status text together. If the fetch fails the probe keeps its old
// contents; if parsing fails it is left cleared.
int DeviceRegistry::ReprobeDevice(ParsedDeviceID &probe, SystemServices &services)
{
    std::string deviceID;
    const int status = services.FetchDeviceID(deviceID, SystemServices::kDeviceIDLength, 1);
    if (status != StatusOk)
        return status;
    return ParseDeviceID(deviceID, probe);
}

// Tries the cheapest evidence first: a proxy that knows the model, then the level, then the
// command set of a fetched ID, and last the status characters, which may take several rounds with
// the printer.
int DeviceRegistry::SelectFromProbe(ParsedDeviceID &probe, SystemServices &services)
{
    if (const PrinterProxy *proxy = ProxyList::FindProxy(probe.model)) {
        m_printerType = proxy->PrinterType();
        return StatusOk;
    }
    if (probe.level == 1) {
        m_printerType = kTypeSpruceVIP;
        return StatusOk;
    }
    if (probe.level >= 2) {
        m_printerType = kTypeGenericVIP;
        return StatusOk;
    }

    std::string stored;
    // A failure up to this point returns with the old type still set.
    int status = services.FetchDeviceID(stored, SystemServices::kDeviceIDLength, 0);
    if (status != StatusOk)
        return status;
    if (Contains(stored, "CMD:LDL")) {
        m_printerType = kTypeTeasel;
        return StatusOk;
    }
    bool hasCommands = false;
    const std::string_view commands = CommandSet(stored, hasCommands);
    if (hasCommands
        && (Contains(commands, "POSTSCRIPT") || Contains(commands, "PostScript") || Contains(commands, "Postscript")
            || Contains(commands, "postscript"))) {
        m_printerType = kTypePostScript;
        return StatusOk;
    }

    // From here on, an early return leaves no type selected, so a cancelled or failed probe cannot
    // instantiate the printer chosen before.
    m_printerType = -1;
    if (CharAt(probe.statusText, 1) == 'X') {
        // A sleeping printer: wake it and ask again.
        static constexpr char kWakeUp[] = "\033%Puifp.power 1;udw.quit;\033%-12345X";
        // The terminating NUL of the array is not part of the command and is not sent.
        uint32_t count = sizeof kWakeUp - 1;
        if ((status = services.ToDevice(reinterpret_cast<const uint8_t *>(kWakeUp), count)) != StatusOk)
            return status;
        if ((status = services.FlushChannel()) != StatusOk)
            return status;
        if (services.WaitMilliseconds(1000) == 1)
            return StatusCancelled;
        // The status read before the wake-up is out of date, so the loop below has to start from a
        // new one.
        if ((status = ReprobeDevice(probe, services)) != StatusOk)
            return status;
    }

    char first = 0;
    char second = 0;
    BoundedWait wait(services);
    // Repeats while either character is 'A', unless the other one already settles the type.
    // "$A1$F" and "$H1$A" both select type 15 at once; otherwise a status is shown, 500 ms pass
    // and the ID is read again. Cancelling, a spent wait or a failed read ends the loop with an
    // error.
    while (true) {
        StatusCharacters(probe.statusText, first, second);
        if (first == 0 || (first != 'A' && second != 'A'))
            break;
        if (first == 'A') {
            if (second == 'F') {
                m_printerType = kTypeClover;
                return StatusOk;
            }
            services.ShowPrinterStatus(second == 'A' ? 13 : second == 0 ? 10 : 12);
        } else {
            if (IsHLZ(first)) {
                m_printerType = kTypeClover;
                return StatusOk;
            }
            services.ShowPrinterStatus(11);
        }
        if (wait.Wait(500) == 1)
            return StatusCancelled;
        if (wait.Spent())
            return StatusNoDeviceInput;
        if ((status = ReprobeDevice(probe, services)) != StatusOk)
            return status;
    }

    // Neither character is 'A' here. "$C0" gives type 2 and "$C0$M" type 3; "$H0$M" gives 6,
    // "$H0$N" gives 8, and another or missing second character after H, L or Z gives 5. A first
    // character outside C, H, L, Z and M leaves -1 and is reported as unsupported.
    if (first == 'C')
        m_printerType = second != 0 ? kTypeAlder : kTypeSedge;
    else if (IsHLZ(first))
        m_printerType = second == 'M' ? kTypeJuniper : second == 'N' ? kTypeSpruce : kTypeHazel;
    else if (first == 'M')
        m_printerType = kTypeAlderPhoto;
    return m_printerType == -1 ? StatusUnsupportedDevice : StatusOk;
}

int DeviceRegistry::InstantiatePrinter(std::unique_ptr<Printer> &printer, SystemServices &services)
{
    std::string familyName;
    return InstantiatePrinter(printer, services, familyName);
}

int DeviceRegistry::InstantiatePrinter(
    std::unique_ptr<Printer> &printer, SystemServices &services, std::string &familyName)
{
    // Both outputs are cleared before anything can fail, so a caller never sees the previous
    // printer or name next to an error.
    printer.reset();
    familyName.clear();
    const char *name = FamilyNameForType(m_printerType);
    const PrinterProxy *proxy = name ? ProxyList::FindProxy(name) : nullptr;
    if (!proxy)
        return StatusUnsupportedDevice;
    printer = proxy->NewPrinter(services);
    if (!printer)
        return StatusOutOfMemory;
    familyName = proxy->FamilyName();
    // A printer whose construction failed is still handed over with its family name, so the
    // returned status must be checked, not just the pointer.
    return printer->ConstructionStatus();
}

} // namespace trak
