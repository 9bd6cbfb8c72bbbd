#pragma once

#include "GBSupplyLevelInfo.h"

#include <QtCore/QStringList>

// The colour order in which supplies are listed.
namespace GBSuppliesLevelSorting {

const QStringList &suppliesSortingOrder();
// Pieces of the name split at blanks and "-".
int countOfWordsInColorName(const QString &name);
// Negative when a sorts before b, positive after, 0 when they share a place. A supply's place is
// that of the order entry with the most words that occurs in its lower-cased name (the earliest
// among equals); names without one sort last.
int compareByColors(const GBSupplyLevelInfo &a, const GBSupplyLevelInfo &b);

} // namespace GBSuppliesLevelSorting
