/*
 * Keeps one mutex-guarded list of class names and factories for the whole process, and makes
 * content sources from it on request. Lookups copy the factories under the lock and call them
 * after releasing it.
 */
#include "KRContentSourcesRegistry.h"

#include <QtCore/QPair>

#include <algorithm>
#include <mutex>

namespace {

struct ContentSourceClasses
{
    std::mutex mutex;
    QList<QPair<QString, KRContentSourcesRegistry::Factory>> classes;
};

// The list is built on first call, so a static registrar in another source file can use it
// whatever order the files are initialised in.
ContentSourceClasses &contentSourceClasses()
{
    static ContentSourceClasses registered;
    return registered;
}

} // namespace

void KRContentSourcesRegistry::registerContentSource(const QString &className, Factory factory)
{
    if (className.isEmpty() || !factory)
        return;
    auto &registry = contentSourceClasses();
    std::lock_guard lock(registry.mutex);
    // Search and append share one lock, so two threads registering the same name cannot both add
    // it.
    for (const auto &entry : registry.classes)
        if (entry.first == className)
            return;
    registry.classes.append({ className, std::move(factory) });
}

void KRContentSourcesRegistry::unregisterContentSource(const QString &className)
{
    if (className.isEmpty())
        return;
    auto &registry = contentSourceClasses();
    std::lock_guard lock(registry.mutex);
    registry.classes.removeIf([&](const auto &entry) { return entry.first == className; });
}

QStringList KRContentSourcesRegistry::registeredContentSources()
{
    auto &registry = contentSourceClasses();
    std::lock_guard lock(registry.mutex);
    QStringList names;
    for (const auto &entry : registry.classes)
        names << entry.first;
    return names;
}

QList<std::shared_ptr<KRContentSource>> KRContentSourcesRegistry::newContentSources()
{
    QList<Factory> factories;
    {
        auto &registry = contentSourceClasses();
        std::lock_guard lock(registry.mutex);
        for (const auto &entry : registry.classes)
            factories << entry.second;
    }
    // Made outside the lock: a source may look at the registry while it is made.
    QList<std::shared_ptr<KRContentSource>> sources;
    // Null sources are dropped here because the sort below dereferences every element.
    for (const Factory &factory : factories)
        if (auto source = factory())
            sources << std::move(source);
    std::stable_sort(sources.begin(), sources.end(), [](const auto &a, const auto &b) { return a->compare(*b) < 0; });
    return sources;
}

std::shared_ptr<KRContentSource> KRContentSourcesRegistry::newContentSource(const QString &className)
{
    // The copy lets the factory run after the lock is released: std::mutex is not recursive, so a
    // factory that used the registry under it would lock up. It also stays valid if the class is
    // unregistered meanwhile.
    Factory factory;
    {
        auto &registry = contentSourceClasses();
        std::lock_guard lock(registry.mutex);
        for (const auto &entry : registry.classes)
            if (entry.first == className)
                factory = entry.second;
    }
    return factory ? factory() : nullptr;
}
