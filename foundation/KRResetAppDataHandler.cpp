/*
 * Keeps one process-wide table of what to reset, with a single mutex around each access to it:
 * object pointers in the order registered, and functions keyed by class name. A reset works from
 * copies of both, so the callbacks run without the lock and can call back into the registry.
 */
#include "KRResetAppDataHandler.h"

#include <QtCore/QList>
#include <QtCore/QMap>

#include <mutex>

namespace {

struct Registry
{
    std::mutex mutex;
    QList<KRResetAppDataConsumer *> consumers;
    QMap<QString, KRResetAppDataHandler::ResetDataFunction> consumerClasses;
};

Registry &registry()
{
    // Built on first use, so registration during static initialisation works whatever order the
    // source files are initialised in.
    static Registry instance;
    return instance;
}

} // namespace

void KRResetAppDataHandler::registerResetConsumerClass(const QString &className, ResetDataFunction resetData)
{
    if (className.isEmpty() || !resetData)
        return;
    std::lock_guard lock(registry().mutex);
    // A repeated name replaces the earlier function. The map sorts by name, so registering "B" and
    // then "A" resets "A" first.
    registry().consumerClasses.insert(className, resetData);
}

void KRResetAppDataHandler::registerResetConsumer(KRResetAppDataConsumer *consumer)
{
    if (!consumer)
        return;
    std::lock_guard lock(registry().mutex);
    if (!registry().consumers.contains(consumer))
        registry().consumers.append(consumer);
}

void KRResetAppDataHandler::unregisterResetConsumer(KRResetAppDataConsumer *consumer)
{
    if (!consumer)
        return;
    std::lock_guard lock(registry().mutex);
    registry().consumers.removeOne(consumer);
}

void KRResetAppDataHandler::resetAppData()
{
    QList<KRResetAppDataConsumer *> consumers;
    QList<ResetDataFunction> consumerClasses;
    {
        std::lock_guard lock(registry().mutex);
        // An object that registers during the reset is not in this copy and is first told at the
        // next reset.
        consumers = registry().consumers;
        consumerClasses = registry().consumerClasses.values();
    }
    // Outside the lock, so a consumer may register or unregister while it resets; one that left
    // meanwhile (and may be gone) is skipped.
    for (KRResetAppDataConsumer *consumer : consumers) {
        {
            std::lock_guard lock(registry().mutex);
            if (!registry().consumers.contains(consumer))
                continue;
        }
        consumer->resetData();
    }
    for (ResetDataFunction resetData : consumerClasses)
        resetData();
}

QList<KRResetAppDataConsumer *> KRResetAppDataHandler::resetConsumersList()
{
    std::lock_guard lock(registry().mutex);
    return registry().consumers;
}

QStringList KRResetAppDataHandler::resetConsumersClassList()
{
    std::lock_guard lock(registry().mutex);
    return registry().consumerClasses.keys();
}
