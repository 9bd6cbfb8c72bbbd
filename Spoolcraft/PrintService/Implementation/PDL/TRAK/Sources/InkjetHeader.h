#pragma once

#include "Header.h"

namespace trak {

// What the plain PCL3 inkjet job headers share: the driver-configuration command, the unit of
// measure for 600-dpi rows, and the header sequence built from them.
class InkjetHeader : public Header
{
public:
    using Header::Header;

protected:
    // ESC * o 5 W and its five bytes.
    int SendDriverConfiguration();
    // ESC & u # D with the mode's vertical resolution.
    int SendUnitOfMeasure();
    bool RowsAt600() const { return m_resolutionY[0] == 600; }
    // Job start (its status not looked at), the driver configuration when asked for, the raster
    // configuration (or the simple raster set-up when asked for), the unit of measure for 600-dpi
    // rows, then the raster start.
    int SendPlainJobHeader(bool driverConfiguration, bool simpleRasterSetup = false);
};

} // namespace trak
