/*
 * Keeps the one engine shared by the whole process behind a mutex; callers receive their own
 * shared_ptr, so replacing the engine cannot destroy one in use.
 */
#include "TRAKImageEnhancementEngine.h"

#include <mutex>

namespace {

std::mutex engineMutex;
std::shared_ptr<TRAKImageEnhancementEngine> installedEngine;

} // namespace

void TRAKImageEnhancementEngine::setEngine(std::shared_ptr<TRAKImageEnhancementEngine> engine)
{
    std::lock_guard lock(engineMutex);
    installedEngine = std::move(engine);
}

std::shared_ptr<TRAKImageEnhancementEngine> TRAKImageEnhancementEngine::engine()
{
    std::lock_guard lock(engineMutex);
    return installedEngine;
}
