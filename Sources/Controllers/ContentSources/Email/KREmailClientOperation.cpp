/*
 * Wraps one captured engine call; the ID and invocation are const from construction and so read
 * without a lock, while priority and name can change while other threads read them and go through
 * the mutex.
 */
#include "KREmailClientOperation.h"

#include "foundation/StringExtension.h"

KREmailClientOperation::KREmailClientOperation(InvocationPtr invocation)
    : m_ID(MPExtension::generateUUID())
    , m_invocation(std::move(invocation))
{ }

qint64 KREmailClientOperation::priority() const
{
    std::lock_guard lock(m_mutex);
    return m_priority;
}

void KREmailClientOperation::setPriority(qint64 priority)
{
    std::lock_guard lock(m_mutex);
    m_priority = priority;
}

QString KREmailClientOperation::name() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

void KREmailClientOperation::setName(const QString &name)
{
    std::lock_guard lock(m_mutex);
    m_name = name;
}
