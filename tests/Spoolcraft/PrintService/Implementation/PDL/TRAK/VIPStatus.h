#pragma once

#include <map>
#include <string>

namespace traktest {

// A device ID whose status field (";S:") is of the given status-format level (1 to 6): the
// characters at the given offsets after the ';' of ";S:", '0' elsewhere, then the pen field.
inline std::string StatusDeviceID(int level, const std::map<int, char> &chars = {}, const std::string &pens = "",
    const std::string &model = "NQ Inkwell 4100")
{
    static const char *const kVersions[] = { "00", "01", "02", "03", "04", "05" };
    const std::string version = kVersions[level - 1];
    const int penStart = version <= "02" ? 19 : version == "03" ? 21 : 25;
    std::string field = ";S:" + version;
    field.resize(size_t(penStart), '0');
    field[15] = '1';
    for (const auto &[offset, c] : chars)
        if (offset < penStart)
            field[size_t(offset)] = c;
    return "MFG:NQ;MDL:" + model + ";CMD:PCL3GUI" + field + pens + ";";
}

} // namespace traktest
