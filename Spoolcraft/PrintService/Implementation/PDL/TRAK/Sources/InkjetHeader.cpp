/*
 * Sends the opening commands of a plain PCL3 inkjet job in a fixed order, ending at the first
 * checked write that fails.
 */
#include "InkjetHeader.h"

#include <string>

namespace trak {

int InkjetHeader::SendDriverConfiguration()
{
    // The data bytes include zeros, so the length comes from the array less its terminator; a
    // C-string length would cut the command short.
    static constexpr char kCommand[] = "\033*o5W\x04\x0C\x00\x00\x00";
    return Send(std::string_view(kCommand, sizeof kCommand - 1));
}

int InkjetHeader::SendUnitOfMeasure()
{
    return Send(BuildEscape("&u", m_resolutionY[0], 'D'));
}

int InkjetHeader::SendPlainJobHeader(bool driverConfiguration, bool simpleRasterSetup)
{
    SendJobStart();
    if (driverConfiguration) {
        if (const int status = SendDriverConfiguration())
            return status;
    }
    if (const int status = simpleRasterSetup ? SendRasterSetup() : SendConfigureRasterData())
        return status;
    if (RowsAt600()) {
        if (const int status = SendUnitOfMeasure())
            return status;
    }
    return StartRaster();
}

} // namespace trak
