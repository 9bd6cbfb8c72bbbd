/*
 * Keeps the state of one outstanding exchange: where it is sent, which answer belongs to it, and
 * when it is due for a resend or a time-out. Each transmission is recorded with
 * registerLastOperation(), and the timing checks compare that moment with an interval shared by
 * all requests.
 */
#include "GBSNMPRequestBase.h"

#include "GBSNMPEncoder.h"

#include "platform/Scheduler.h"

#include <atomic>

namespace {

std::atomic<qint64> &requestRetryInterval()
{
    static std::atomic<qint64> milliseconds { GBSNMPRequestBase::RetryIntervalMilliseconds };
    return milliseconds;
}

} // namespace

qint64 GBSNMPRequestBase::retryInterval()
{
    return requestRetryInterval().load();
}

void GBSNMPRequestBase::setRetryInterval(qint64 milliseconds)
{
    requestRetryInterval().store(milliseconds);
}

GBSNMPRequestBase::GBSNMPRequestBase(const QList<KRIPAddressPtr> &addresses, quint16 port)
    : m_lastOperationTime(platform::Scheduler::current().monotonicMilliseconds())
{
    for (const auto &address : addresses) {
        if (!address)
            continue;
        // The port is set on a copy, so the caller's address object keeps its own.
        auto copy = address->copy();
        copy->setPort(port);
        m_addresses.append(copy->data());
    }
}

GBSNMPRequestBase::~GBSNMPRequestBase() = default;

bool GBSNMPRequestBase::matchesResponce(const GBSNMPResponce &responce) const
{
    if (responce.command() != GBSNMPTag::GetResponse || responce.requestID() != m_requestID)
        return false;
    if (!m_addresses.contains(responce.address()))
        return false;
    // A GETNEXT answer names the object after the requested one, so its OID cannot be compared
    // here.
    return command() == GBSNMPTag::GetNextRequest || responce.OID() == OID();
}

void GBSNMPRequestBase::notifyResponce(const GBSNMPResponcePtr &responce)
{
    if (m_delegate)
        m_delegate->SNMPRequest(shared_from_this(), responce);
}

void GBSNMPRequestBase::notifyTimeout()
{
    if (m_delegate)
        m_delegate->SNMPRequestTimeoutDidExpire(shared_from_this());
}

// Starts a new wait and uses up one transmission: three calls take the count from 3 to 0, and one
// interval after the third timeoutExpired() turns true instead of shouldBeResent().
void GBSNMPRequestBase::registerLastOperation()
{
    m_lastOperationTime = platform::Scheduler::current().monotonicMilliseconds();
    decreaseRetriesLeft();
}

bool GBSNMPRequestBase::lastOperationTimeoutExpired() const
{
    return platform::Scheduler::current().monotonicMilliseconds() - m_lastOperationTime >= retryInterval();
}

QString GBSNMPRequestBase::description() const
{
    return QStringLiteral("<SNMP request %1>").arg(OID());
}
