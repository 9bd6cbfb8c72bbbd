#include "NetServiceBackend.h"

#include "AvahiNetServiceBackend.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<NetServiceBackend *> installedBackend { nullptr };

} // namespace

NetServiceBackend &NetServiceBackend::current()
{
    if (NetServiceBackend *backend = installedBackend.load())
        return *backend;
    static AvahiNetServiceBackend system;
    return system;
}

void NetServiceBackend::install(NetServiceBackend *backend)
{
    installedBackend.store(backend);
}

} // namespace platform
