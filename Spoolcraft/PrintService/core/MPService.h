#pragma once

#include "platform/Error.h"

#include <QtCore/QString>

namespace platform {
class RunLoop;
}

class MPService;

// Told how resolving a service went, on the thread whose run loop the service is scheduled in.
class MPServiceDelegate
{
public:
    virtual ~MPServiceDelegate() = default;
    virtual void serviceDidResolveAttributes(MPService *service) { Q_UNUSED(service); }
    virtual void serviceDidNotResolve(MPService *service, const platform::ErrorPtr &error)
    {
        Q_UNUSED(service);
        Q_UNUSED(error);
    }
};

// A resolvable service with an identifier.
class MPService
{
public:
    virtual ~MPService() = default;

    // The stored identifier (null unless a subclass sets it); print services override it.
    virtual QString identifier() const { return m_identifier; }
    virtual QString name() const = 0;
    virtual bool isResolving() const = 0;

    virtual void resolve() = 0;
    virtual void addDelegate(MPServiceDelegate *delegate) = 0;
    virtual void removeDelegate(MPServiceDelegate *delegate) = 0;

    // Services that do network work on a run loop override these.
    virtual void scheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode)
    {
        Q_UNUSED(runLoop);
        Q_UNUSED(mode);
    }
    virtual void removeFromRunLoop(platform::RunLoop *runLoop, const QString &mode)
    {
        Q_UNUSED(runLoop);
        Q_UNUSED(mode);
    }

protected:
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }

private:
    QString m_identifier;
};
