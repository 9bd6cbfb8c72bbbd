#pragma once

#include "platform/NetServiceBackend.h"
#include "platform/RunLoop.h"

#include <QtCore/QMutex>

#include <memory>

namespace testsupport {

// A DNS-SD backend the test drives: announce and withdraw services, answer resolutions. Events
// go to the thread that started the browse or resolve (at once when that is the calling thread).
// Installed for its lifetime.
class FakeNetServiceBackend : public platform::NetServiceBackend
{
public:
    FakeNetServiceBackend();
    ~FakeNetServiceBackend() override;

    std::unique_ptr<Operation> browse(const QString &type, const QString &domain, BrowseEvents events) override;
    std::unique_ptr<Operation> resolve(
        const QString &name, const QString &type, const QString &domain, ResolveEvents events) override;

    void announce(const QString &name, const QString &type = QStringLiteral("_pdl-datastream._tcp."));
    void withdraw(const QString &name, const QString &type = QStringLiteral("_pdl-datastream._tcp."));
    // Answers the oldest pending resolution of the name; false when there is none.
    bool completeResolve(const QString &name, const platform::NetServiceResolution &resolution);
    bool failResolve(const QString &name, int errorCode = -72002);

    // Searches running now, as "type in domain".
    QStringList activeBrowses() const;
    // Resolutions asked for and not yet answered or cancelled.
    QStringList pendingResolves() const;
    int resolveRequests() const;
    // Searches started so far, ended ones included.
    int browseRequests() const;

    struct State;

private:
    std::shared_ptr<State> d;
};

// A resolution with a TXT record of the given "key=value" entries and the IPv4 address.
platform::NetServiceResolution makeResolution(
    const QStringList &txtEntries, const QString &ipv4 = QStringLiteral("192.0.2.10"), int port = 9100);

} // namespace testsupport
