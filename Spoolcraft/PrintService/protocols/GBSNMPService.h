#pragma once

#include "GBSNMPRequest.h"
#include "MPSNMPSetRequest.h"

#include <QtCore/QString>

namespace platform {
class RunLoop;
}

// The SNMP client of one thread: sends GET, GETNEXT and SET requests over UDP, resends them a
// second apart up to three transmissions, and tells each request's delegate of its answer or
// time-out on that thread.
class GBSNMPService
{
public:
    static inline const QString DefaultRunLoopMode = QStringLiteral("kCFRunLoopDefaultMode");
    // User default naming the community requests are sent with; "public" when unset.
    static inline const QString CommunityDefaultsKey = QStringLiteral("SNMPCommunity");

    virtual ~GBSNMPService() = default;

    // The calling thread's service, made on first use and kept as long as the thread; not
    // scheduled by this call.
    static std::shared_ptr<GBSNMPService> defaultService();

    // Null when no address is IPv4 or the OID is empty. Requests go to the service's agent port.
    virtual std::shared_ptr<GBSNMPRequest> requestForIPAddresses(
        const QList<KRIPAddressPtr> &addresses, const QString &OID)
        = 0;
    virtual std::shared_ptr<GBSNMPGetNextRequest> requestGETNEXTForIPAddresses(
        const QList<KRIPAddressPtr> &addresses, const QString &OID)
        = 0;
    virtual std::shared_ptr<MPSNMPSetRequest> requestSETForIPAddresses(
        const QList<KRIPAddressPtr> &addresses, const QString &OID)
        = 0;

    // Opens the socket on the run loop, which must be the calling thread's; ignored while
    // scheduled.
    virtual void scheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode = DefaultRunLoopMode) = 0;
    // Closes the socket and forgets every outstanding request without telling its delegate.
    virtual void removeFromRunLoop(platform::RunLoop *runLoop, const QString &mode = DefaultRunLoopMode) = 0;
    virtual bool isScheduled() const = 0;

    // True when the first transmission went out and the request is outstanding.
    virtual bool scheduleRequest(const GBSNMPRequestPtr &request) = 0;
    virtual void removeRequest(const GBSNMPRequestPtr &request) = 0;
    virtual void removeRequestsWithDelegate(const GBSNMPRequestDelegate *delegate) = 0;

    // The UDP port requests are sent to: 161, other values only for agents on loopback in tests.
    virtual quint16 agentPort() const = 0;
    virtual void setAgentPort(quint16 port) = 0;

    // The agent port of every thread's service whose port was not set on it (0: 161); for
    // printers on loopback, such as the fake printer a person tries the application with.
    static quint16 defaultAgentPort();
    static void setDefaultAgentPort(quint16 port);
};
