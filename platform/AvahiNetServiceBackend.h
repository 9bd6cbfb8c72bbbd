#pragma once

#include "NetServiceBackend.h"

namespace platform {

// DNS-SD over the avahi daemon. Each thread that browses or resolves gets its own client, polled
// by that thread's event loop; the client goes when the thread's last operation ends.
class AvahiNetServiceBackend : public NetServiceBackend
{
public:
    std::unique_ptr<Operation> browse(const QString &type, const QString &domain, BrowseEvents events) override;
    std::unique_ptr<Operation> resolve(
        const QString &name, const QString &type, const QString &domain, ResolveEvents events) override;
};

} // namespace platform
