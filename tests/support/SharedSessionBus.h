#pragma once

#include <memory>

namespace testsupport {

// The process's shared connection to the session bus, the one GLib's libraries share, made now
// for DBUS_SESSION_BUS_ADDRESS and held while the object lives: it tells when the connection has
// seen its bus go and has handled it (GLib's own handling, which may end the program, included).
class SharedSessionBus
{
public:
    SharedSessionBus();
    ~SharedSessionBus();
    SharedSessionBus(const SharedSessionBus &) = delete;
    SharedSessionBus &operator=(const SharedSessionBus &) = delete;

    bool isConnected() const;
    // False if the end is not seen in time.
    bool waitUntilClosed();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace testsupport
