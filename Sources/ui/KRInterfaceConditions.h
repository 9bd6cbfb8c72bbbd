#pragma once

#include "foundation/GBSystemVersion.h"
#include "platform/Device.h"

#include <QtGui/QColor>

// Conditions the interface code branches on.

inline bool isPad()
{
    return platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
}

// System version 7 and later draw flat bars and grouped tables.
inline bool modernSystem()
{
    return GBSystemVersion::version() >= 70000;
}

// A neutral grey of the given level (0 black, 255 white).
inline QColor grey(int level)
{
    return QColor(level, level, level);
}
