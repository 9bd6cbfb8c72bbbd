/*
 * Turns table rows into PrintMode objects for the inkjet families. The row picks the class and its
 * colour maps, then its values overwrite what the constructor set, so the object has to exist
 * first. Installing builds the rows in order into the caller's array and stops at the first
 * failure.
 */
#include "InkjetModes.h"

#include "GrayMode.h"
#include "KitTables.h"

#include <new>

namespace trak {

std::unique_ptr<PrintMode> InkjetModes::Make(const InkjetModeRow &row)
{
    const uint32_t *map = row.map ? row.map() : nullptr;
    const uint32_t *second = row.secondMap ? row.secondMap() : nullptr;
    std::unique_ptr<PrintMode> mode(
        row.grayKind ? new (std::nothrow) GrayMode(map) : new (std::nothrow) PrintMode(map, second));
    if (!mode)
        return nullptr;
    mode->m_inkCount = row.inks;
    mode->m_colorMode = row.colorMode;
    mode->m_quality = row.quality;
    mode->m_mediaType = row.mediaType;
    mode->m_mediaCode = row.mediaCode;
    mode->m_qualityCode = row.qualityCode;
    for (int plane = 0; plane < row.resolutionPlanes && plane < PrintMode::kPlanes; ++plane) {
        mode->m_resolutionX[plane] = row.resolutionX;
        mode->m_resolutionY[plane] = row.resolutionY;
    }
    mode->m_baseResolutionX = row.baseX;
    mode->m_baseResolutionY = row.baseY;
    for (int plane = 1; plane <= 3; ++plane)
        mode->m_bitsPerPlane[plane] = row.colorBits;
    mode->m_mixedResolution = row.mixedResolution ? 1 : 0;
    mode->m_fontCapable = row.fontCapable;
    mode->m_duplexCapable = row.duplexCapable;
    if (const uint32_t *levels = KitTables::LevelTable(row.levelTable))
        mode->m_matrix2 = levels;
    // A first entry of -1 leaves the constructor's pens alone, such as those of a GrayMode;
    // otherwise each slot is written, and slots past the row's three entries become unused.
    if (row.pens[0] != -1) {
        for (int slot = 0; slot < PrintMode::kPenSlots; ++slot)
            mode->m_compatiblePens[slot] = slot < int(row.pens.size()) ? row.pens[size_t(slot)] : PrintMode::kUnusedPen;
    }
    return mode;
}

bool InkjetModes::Install(std::span<const InkjetModeRow> rows, std::unique_ptr<PrintMode> *modes, int capacity)
{
    int index = 0;
    for (const InkjetModeRow &row : rows) {
        // More rows than capacity also fail, and the modes already made stay in the array.
        if (index >= capacity)
            return false;
        modes[index] = Make(row);
        if (!modes[index])
            return false;
        ++index;
    }
    return true;
}

} // namespace trak
