#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace platform {

// What a resolved DNS-SD service tells: host, port, TXT record and socket addresses (in the
// byte layout of KRIPAddress: length, family 2 or 30, port in network order, address).
struct NetServiceResolution
{
    QString hostName;
    int port = -1;
    QByteArray TXTRecordData;
    QList<QByteArray> addresses;
};

// A DNS service discovery implementation. Every call is made on the thread whose run loop
// serves it, and every callback comes on that thread. Types and domains are passed as the
// browsers report them, with their trailing dot ("_pdl-datastream._tcp.", "local.").
class NetServiceBackend
{
public:
    // An operation in flight; destroying it cancels it and nothing is reported afterwards.
    class Operation
    {
    public:
        virtual ~Operation() = default;
    };

    struct BrowseEvents
    {
        // A service appeared or left (each name is reported once however many interfaces see it).
        std::function<void(const QString &name, const QString &type, const QString &domain)> found;
        std::function<void(const QString &name, const QString &type, const QString &domain)> removed;
        // The search could not run or broke down; no further events follow.
        std::function<void(int errorCode)> failed;
    };

    struct ResolveEvents
    {
        std::function<void(const NetServiceResolution &resolution)> resolved;
        std::function<void(int errorCode)> failed;
    };

    virtual ~NetServiceBackend() = default;

    virtual std::unique_ptr<Operation> browse(const QString &type, const QString &domain, BrowseEvents events) = 0;
    virtual std::unique_ptr<Operation> resolve(
        const QString &name, const QString &type, const QString &domain, ResolveEvents events)
        = 0;

    // The installed backend, else the system's (avahi).
    static NetServiceBackend &current();
    // Installs a backend for the whole process; null restores the system's. The caller owns it.
    static void install(NetServiceBackend *backend);
};

} // namespace platform
