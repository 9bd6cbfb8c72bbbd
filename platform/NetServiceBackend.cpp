/*
 * Chooses the process-wide discovery backend: an installed one wins, otherwise a shared Avahi one
 * serves.
 */
#include "NetServiceBackend.h"

#include "AvahiNetServiceBackend.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<NetServiceBackend *> installedNetServiceBackend { nullptr };

} // namespace

NetServiceBackend &NetServiceBackend::current()
{
    if (NetServiceBackend *backend = installedNetServiceBackend.load())
        return *backend;
    // Constructed on the first call that finds nothing installed, not at program start.
    static AvahiNetServiceBackend system;
    return system;
}

void NetServiceBackend::install(NetServiceBackend *backend)
{
    installedNetServiceBackend.store(backend);
}

} // namespace platform
