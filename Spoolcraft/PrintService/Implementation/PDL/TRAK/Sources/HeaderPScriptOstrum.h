#pragma once

#include "HeaderPScriptRLE.h"

namespace trak {

// The job header of PSOstrum: its own photo media name, and a tray only for the main tray.
class HeaderPScriptOstrum : public HeaderPScriptRLE
{
public:
    using HeaderPScriptRLE::HeaderPScriptRLE;

    const char *PhotoMediaName() const override;
    int MediaPosition() const override;
};

} // namespace trak
