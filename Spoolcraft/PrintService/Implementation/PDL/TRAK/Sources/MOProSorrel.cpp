/*
 * Adapts the inherited photo printer to borderless printing with fixed overspray amounts and a
 * support kind chosen by paper number.
 */
#include "MOProSorrel.h"

namespace trak {

void SetPhotoOverspray(float &horizontal, float &vertical, float *third, float *fourth)
{
    horizontal = 0.12f;
    vertical = 0.06f;
    // The last two amounts are optional; a null pointer skips that one.
    if (third)
        *third = 0.05f;
    if (fourth)
        *fourth = 0.03f;
}

MOProSorrel::MOProSorrel(SystemServices &services, int noProbe)
    : RBSpruceVIP(services, noProbe)
{ }

MOProSorrel::~MOProSorrel() = default;

int MOProSorrel::BorderlessSupport(
    int paper, int32_t &kind, float &horizontal, float &vertical, float *third, float *fourth)
{
    SetPhotoOverspray(horizontal, vertical, third, fourth);
    // Papers 3, 10, 24 and 29 report kind 4 and the others kind 1; support itself is reported for
    // any paper.
    kind = paper == 3 || paper == 10 || paper == 24 || paper == 29 ? 4 : 1;
    return 1;
}

int MOProSorrel::PrinterMargins(int paper, float &left, float &right, float &top, float &bottom)
{
    return PhotoMargins(paper, left, right, top, bottom, true);
}

} // namespace trak
