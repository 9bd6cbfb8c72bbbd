/*
 * Passes the outcome of resolving to the delegates held in the multiplexer, with this service as
 * an argument.
 */
#include "MPServiceBase.h"

void MPServiceBase::notifyDidResolve()
{
    m_delegatesHolder.makeDelegatesPerform(&MPServiceDelegate::serviceDidResolveAttributes, this);
}

void MPServiceBase::notifyDidNotResolve(const platform::ErrorPtr &error)
{
    m_delegatesHolder.makeDelegatesPerform(&MPServiceDelegate::serviceDidNotResolve, this, error);
}
