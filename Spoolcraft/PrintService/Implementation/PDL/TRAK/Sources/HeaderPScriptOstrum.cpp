/*
 * Overrides two page-device hooks: the main tray gives position 0, and every other source gives
 * -1, no tray.
 */
#include "HeaderPScriptOstrum.h"

#include "PrintContext.h"

namespace trak {

namespace {

constexpr int kMainTray = 1;

} // namespace

const char *HeaderPScriptOstrum::PhotoMediaName() const
{
    return "NQAdvancedPhoto";
}

int HeaderPScriptOstrum::MediaPosition() const
{
    return m_context.CurrentMediaSource() == kMainTray ? 0 : -1;
}

} // namespace trak
