#pragma once

#include <cstdint>

namespace trak {

// The record passed between pipeline stages, indexed by colour type: 0 colour rows, 1 black rows.
// A null row means there is no row of that type.
struct RowPlanes
{
    static constexpr int kColor = 0;
    static constexpr int kBlack = 1;

    uint32_t size[2] = { 0, 0 };
    const uint8_t *row[2] = { nullptr, nullptr };

    bool IsEmpty() const { return !row[kColor] && !row[kBlack]; }
};

} // namespace trak
