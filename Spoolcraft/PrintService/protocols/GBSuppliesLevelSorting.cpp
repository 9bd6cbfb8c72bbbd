/*
 * Orders supplies by the color found in their names, using a fixed list of color names. Each
 * supply is reduced to an index in that list, and two supplies are compared by their indexes. The
 * order of the list is therefore the display order, and moving an entry changes the sorting.
 */
#include "GBSuppliesLevelSorting.h"

#include <QtCore/QRegularExpression>

namespace GBSuppliesLevelSorting {

const QStringList &suppliesSortingOrder()
{
    static const QStringList order = {
        QStringLiteral("cyan-magenta-yellow"),
        QStringLiteral("tri-color"),
        QStringLiteral("tri color"),
        QStringLiteral("photo-black"),
        QStringLiteral("photo black"),
        QStringLiteral("matte-black"),
        QStringLiteral("matte black"),
        QStringLiteral("magenta"),
        QStringLiteral("cyan"),
        QStringLiteral("yellow"),
        QStringLiteral("black"),
        QStringLiteral("light-gray"),
        QStringLiteral("light gray"),
        QStringLiteral("dark-gray"),
        QStringLiteral("dark gray"),
        QStringLiteral("black-cyan-magenta"),
        QStringLiteral("cyan-magenta-black"),
        QStringLiteral("photo"),
        QStringLiteral("cyan-magenta-blue"),
        QStringLiteral("photo-blue"),
        QStringLiteral("photo blue"),
        QStringLiteral("blue photo"),
        QStringLiteral("blue-photo"),
        QStringLiteral("black-gray-light gray"),
        QStringLiteral("gray-photo"),
        QStringLiteral("gray photo"),
        QStringLiteral("photo-gray"),
        QStringLiteral("photo gray"),
        QStringLiteral("red"),
        QStringLiteral("green"),
        QStringLiteral("blue"),
        QStringLiteral("orange"),
        QStringLiteral("gray"),
        QStringLiteral("violet"),
        QStringLiteral("gold"),
        QStringLiteral("silver"),
        QStringLiteral("bronze"),
        QStringLiteral("light-cyan"),
        QStringLiteral("light cyan"),
        QStringLiteral("light-magenta"),
        QStringLiteral("light magenta"),
        QStringLiteral("gloss-enhancer"),
        QStringLiteral("gloss enhancer"),
        QStringLiteral("metallic-red"),
        QStringLiteral("metallic red"),
    };
    return order;
}

// Splits at each space or hyphen, so "black-gray-light gray" counts 4. Empty parts count too,
// which makes an empty name 1.
int countOfWordsInColorName(const QString &name)
{
    static const QRegularExpression separators(QStringLiteral("[ -]"));
    return int(name.split(separators).size());
}

namespace {

// Of the list entries contained in the name, the one with the most words wins. "Light Cyan" first
// matches "cyan" at index 8 (1 word), then "light cyan" at 38 (2 words), and gets 38. A name
// without a match gets the list's size, 45, and sorts after all known colors.
qsizetype position(const GBSupplyLevelInfo &info)
{
    const QString name = info.supplyName().toLower();
    const QStringList &order = suppliesSortingOrder();
    qsizetype kept = order.size();
    int keptWords = 0;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (!name.contains(order[i]))
            continue;
        const int words = countOfWordsInColorName(order[i]);
        // Strictly greater, so the earlier entry wins a tie: "Photo Black" keeps index 4, since
        // "black" and "photo" come later with fewer words.
        if (words > keptWords) {
            kept = i;
            keptWords = words;
        }
    }
    return kept;
}

} // namespace

int compareByColors(const GBSupplyLevelInfo &a, const GBSupplyLevelInfo &b)
{
    const qsizetype left = position(a);
    const qsizetype right = position(b);
    // A three-way result, not a less-than test: 0 means equal rank, as for two supplies with
    // unknown colors.
    return left < right ? -1 : left > right ? 1 : 0;
}

} // namespace GBSuppliesLevelSorting
