/*
 * Decides which photo store create() hands out: the one an installed factory makes, or else a new
 * FolderPhotoLibrary with its default root.
 */
#include "PhotoLibrary.h"

#include "FolderPhotoLibrary.h"

#include <mutex>

namespace platform {

namespace {

std::mutex photoLibraryFactoryMutex;

PhotoLibrary::Factory &photoLibraryFactory()
{
    static PhotoLibrary::Factory factory;
    return factory;
}

} // namespace

std::shared_ptr<PhotoLibrary> PhotoLibrary::create()
{
    Factory factory;
    {
        std::lock_guard lock(photoLibraryFactoryMutex);
        factory = photoLibraryFactory();
    }
    // The copied factory runs with the mutex released, so it may itself call setFactory() without
    // a deadlock.
    if (factory)
        return factory();
    return std::make_shared<FolderPhotoLibrary>();
}

void PhotoLibrary::setFactory(Factory factory)
{
    std::lock_guard lock(photoLibraryFactoryMutex);
    photoLibraryFactory() = std::move(factory);
}

} // namespace platform
