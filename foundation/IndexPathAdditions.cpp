/*
 * Builds index paths of one section from row numbers, keeping the order in which the container
 * yields them; an empty container gives an empty list.
 */
#include "IndexPathAdditions.h"

namespace Additions {

QList<platform::IndexPath> indexPathsWithIndexSet(const std::set<qsizetype> &indexes, qsizetype section)
{
    QList<platform::IndexPath> paths;
    paths.reserve(qsizetype(indexes.size()));
    for (qsizetype row : indexes)
        paths.append(platform::IndexPath::indexPathForRow(row, section));
    return paths;
}

QList<platform::IndexPath> indexPathsWithRows(const QList<qsizetype> &rows, qsizetype section)
{
    QList<platform::IndexPath> paths;
    paths.reserve(rows.size());
    // Repeated rows are kept, so the result has as many paths as there are rows.
    for (qsizetype row : rows)
        paths.append(platform::IndexPath::indexPathForRow(row, section));
    return paths;
}

} // namespace Additions
