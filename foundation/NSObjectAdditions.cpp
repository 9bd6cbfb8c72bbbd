/*
 * Keeps, for each observed object, the wrappers that turn platform key-value notifications into
 * completion calls. A process-wide store maps the object to its wrappers by key path and holds a
 * reference to them, while the platform is handed raw pointers. Adding therefore stores a wrapper
 * before registering it, and removing unregisters it before the store lets go. An object's entry
 * is erased when the object is destroyed.
 */
#include "NSObjectAdditions.h"

#include <map>
#include <mutex>

namespace NSObjectAdditions {
namespace {

// The wrappers of every observed object, dropped with the object.
struct Store
{
    // Guards byObject. observersCreatingIfNeeded does not lock it and relies on its callers to
    // hold it.
    std::recursive_mutex mutex;
    std::map<QObject *, Observers> byObject;
};

Store &store()
{
    static Store instance;
    return instance;
}

Observers &observersCreatingIfNeeded(QObject *object)
{
    Store &s = store();
    auto [entry, created] = s.byObject.try_emplace(object);
    if (created) {
        // Connected only when the entry is created, so once per object. The direct connection
        // erases the entry inside the object's destructor, before another object can be given the
        // same address and inherit its wrappers. The pointer serves only as a key here.
        QObject::connect(object, &QObject::destroyed, object, [object] {
            Store &s = store();
            std::lock_guard lock(s.mutex);
            s.byObject.erase(object);
        }, Qt::DirectConnection);
    }
    return entry->second;
}

QStringList split(const QString &keyPaths)
{
    // Empty parts are dropped: "a::b" gives a and b, and an empty text gives no key paths, so the
    // callers' loops do nothing.
    return keyPaths.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

} // namespace

std::shared_ptr<KRNSObjectObserver> KRObserverForObserver(QObject *object, const void *observer, const QString &keyPath)
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    auto found = s.byObject.find(object);
    if (found == s.byObject.end())
        return nullptr;
    for (const auto &wrapper : found->second.value(keyPath)) {
        if (wrapper->observer() == observer && wrapper->keyPath() == keyPath)
            return wrapper;
    }
    return nullptr;
}

void addObserver(QObject *object, const void *observer, const QString &keyPaths, unsigned options, void *context,
    KRNSObjectObserver::Completion completion)
{
    if (!object)
        return;
    for (const QString &keyPath : split(keyPaths)) {
        if (KRObserverForObserver(object, observer, keyPath)) {
            // A second registration of the same wrapper would outlive its removal.
            continue;
        }
        auto wrapper = std::make_shared<KRNSObjectObserver>(keyPath, observer, completion);
        {
            Store &s = store();
            std::lock_guard lock(s.mutex);
            observersCreatingIfNeeded(object)[keyPath].append(wrapper);
        }
        platform::KeyValueObserving::addObserver(object, wrapper.get(), keyPath, options, context);
    }
}

void removeCompletionObserver(QObject *object, const void *observer, const QString &keyPaths)
{
    if (!object)
        return;
    for (const QString &keyPath : split(keyPaths)) {
        // This reference keeps the wrapper alive until the end of the loop step, after both the
        // platform and the store have dropped it.
        std::shared_ptr<KRNSObjectObserver> wrapper = KRObserverForObserver(object, observer, keyPath);
        if (!wrapper) {
            platform::KeyValueObserving::removeObserver(object, observer, keyPath);
            continue;
        }
        platform::KeyValueObserving::removeObserver(object, wrapper.get(), keyPath);
        Store &s = store();
        std::lock_guard lock(s.mutex);
        auto entry = s.byObject.find(object);
        if (entry == s.byObject.end())
            continue;
        Observers &byPath = entry->second;
        auto list = byPath.find(keyPath);
        if (list == byPath.end())
            continue;
        list->removeAll(wrapper);
        // Only the key path's list goes. The object's own entry stays even when it is empty, since
        // erasing it would make the next observation connect to destroyed a second time.
        if (list->isEmpty())
            byPath.erase(list);
    }
}

const Observers *observers(QObject *object)
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    auto found = s.byObject.find(object);
    return found == s.byObject.end() ? nullptr : &found->second;
}

void setObservers(QObject *object, Observers observers)
{
    if (!object)
        return;
    Store &s = store();
    std::lock_guard lock(s.mutex);
    // Going through observersCreatingIfNeeded ties the entry to the object's destruction even when
    // this is its first use. The whole set is replaced, not merged.
    observersCreatingIfNeeded(object) = std::move(observers);
}

} // namespace NSObjectAdditions
