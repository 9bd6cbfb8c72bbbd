#pragma once

#include "platform/IndexPath.h"

#include <QtCore/QList>

#include <set>

namespace Additions {

// One index path per index of the set, rows ascending.
QList<platform::IndexPath> indexPathsWithIndexSet(const std::set<qsizetype> &indexes, qsizetype section);
// One index path per row, in the given order.
QList<platform::IndexPath> indexPathsWithRows(const QList<qsizetype> &rows, qsizetype section);

} // namespace Additions
