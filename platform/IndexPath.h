#pragma once

#include <QtCore/QtGlobal>

namespace platform {

// A row in a section of a table.
struct IndexPath
{
    qsizetype row = 0;
    qsizetype section = 0;

    static IndexPath indexPathForRow(qsizetype row, qsizetype section) { return IndexPath { row, section }; }
    friend bool operator==(const IndexPath &, const IndexPath &) = default;
};

} // namespace platform
