#pragma once

#include <QtCore/QtGlobal>

// The operating system's version as one integer, major * 10000 + minor * 100 + patch, so that
// behaviour that depends on it is a plain comparison (70000 is version 7, 80000 version 8).
class GBSystemVersion
{
public:
    GBSystemVersion() = delete;

    // Worked out from the device's version text on first use and cached; worked out again only
    // when the device's settings change.
    static quint64 version();
};
