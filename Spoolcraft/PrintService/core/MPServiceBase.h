#pragma once

#include "MPService.h"

#include "foundation/GBDelegateMultiplexer.h"

// A service with a list of delegates; it needs no work to resolve.
class MPServiceBase : public MPService
{
public:
    void addDelegate(MPServiceDelegate *delegate) override { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(MPServiceDelegate *delegate) override { m_delegatesHolder.removeDelegate(delegate); }
    const GBDelegateMultiplexer<MPServiceDelegate> &delegatesHolder() const { return m_delegatesHolder; }

    // Resolved at once, on the caller's thread.
    void resolve() override { notifyDidResolve(); }
    bool isResolving() const override { return false; }

    void notifyDidResolve();
    void notifyDidNotResolve(const platform::ErrorPtr &error);

private:
    GBDelegateMultiplexer<MPServiceDelegate> m_delegatesHolder;
};
