/*
 * Keeps one process-wide table of cell factories by class name, with a mutex held around each
 * access to it.
 */
#include "KRTableViewCellRegistry.h"

#include <QtCore/QHash>

#include <mutex>

namespace {

struct CellMakers
{
    std::mutex mutex;
    QHash<QString, KRTableViewCellRegistry::Maker> makers;
};

CellMakers &cellMakers()
{
    // Built on first use, so a registration made during static initialisation finds it ready
    // whatever the order of the source files.
    static CellMakers instance;
    return instance;
}

} // namespace

namespace KRTableViewCellRegistry {

void registerCellClass(const QString &className, Maker maker)
{
    auto &registry = cellMakers();
    std::lock_guard lock(registry.mutex);
    if (maker)
        registry.makers.insert(className, std::move(maker));
    else
        registry.makers.remove(className);
}

KRTableViewCell *makeCell(const QString &className)
{
    Maker maker;
    {
        auto &registry = cellMakers();
        std::lock_guard lock(registry.mutex);
        // Copied out so that the maker runs after the lock is released; a maker that used the
        // registry itself would otherwise deadlock.
        maker = registry.makers.value(className);
    }
    return maker ? maker() : nullptr;
}

bool hasCellClass(const QString &className)
{
    auto &registry = cellMakers();
    std::lock_guard lock(registry.mutex);
    return registry.makers.contains(className);
}

} // namespace KRTableViewCellRegistry
