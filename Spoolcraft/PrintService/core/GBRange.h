#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QtGlobal>

// A run of items: the first (zero-based) and how many.
struct GBRange
{
    quint64 location = 0;
    quint64 length = 0;

    bool operator==(const GBRange &other) const = default;
};

Q_DECLARE_METATYPE(GBRange)
