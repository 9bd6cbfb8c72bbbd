/*
 * Keeps a printer's supply levels as one list, which the public constructor filters for null
 * entries and sorts by colour. The keyed archive stores that list under a single key. Decoding
 * starts from the private default constructor, so a restored list is neither filtered nor sorted
 * again.
 */
#include "GBSuppliesState.h"

#include "GBSuppliesLevelSorting.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace {

const bool registeredGBSuppliesState = [] {
    platform::KeyedUnarchiver::registerClass<GBSuppliesState>(QStringLiteral("GBSuppliesState"));
    return true;
}();

} // namespace

GBSuppliesState::GBSuppliesState(const QList<GBSupplyLevelInfoPtr> &levelsInfo)
{
    for (const auto &info : levelsInfo) {
        if (info)
            m_levelsInfo.append(info);
    }
    // Null entries must be gone by this point, because the comparison dereferences both pointers.
    std::stable_sort(m_levelsInfo.begin(), m_levelsInfo.end(),
        [](const auto &a, const auto &b) { return GBSuppliesLevelSorting::compareByColors(*a, *b) < 0; });
}

std::shared_ptr<GBSuppliesState> GBSuppliesState::decode(platform::KeyedUnarchiver &coder)
{
    std::shared_ptr<GBSuppliesState> state(new GBSuppliesState());
    state->m_levelsInfo = coder.decodeObjectsOfClass<GBSupplyLevelInfo>(QStringLiteral("LevelsInfo"));
    return state;
}

void GBSuppliesState::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeObjects(m_levelsInfo, QStringLiteral("LevelsInfo"));
}

QString GBSuppliesState::description() const
{
    QStringList lines;
    for (const auto &info : m_levelsInfo)
        lines << info->description();
    return QStringLiteral("<GBSuppliesState %1>").arg(lines.join(QStringLiteral(", ")));
}
