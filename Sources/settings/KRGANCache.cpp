/*
 * Keeps analytics reports in memory under one recursive lock until they are replayed through
 * callbacks or cleared. Lists are trimmed right after an append, and custom dimensions are keyed
 * by index.
 */
#include "KRGANCache.h"

#include <QtCore/QMutexLocker>

namespace {

// Expects the caller to hold the lock. With a limit of 500, a list of 501 loses its first entry,
// the oldest.
template <typename List> void dropOldest(List &list)
{
    if (list.size() > KRGANCache::maximumCachedHits)
        list.remove(0, list.size() - KRGANCache::maximumCachedHits);
}

} // namespace

void KRGANCache::cacheScreen(const QString &screenPath)
{
    if (screenPath.isNull())
        return;
    QMutexLocker lock(&m_mutex);
    m_screens.append(screenPath);
    dropOldest(m_screens);
}

void KRGANCache::cacheEvent(const QString &event, const QString &action, const QString &label, const QVariant &value)
{
    QMutexLocker lock(&m_mutex);
    m_events.append(KRGANEvent { event, action, label, value });
    dropOldest(m_events);
}

void KRGANCache::cacheCustomVariableAtIndex(int index, const QString &value)
{
    QMutexLocker lock(&m_mutex);
    // The map orders by index, so dimensions are replayed by ascending index whatever order they
    // came in.
    m_customVariables.insert(index, KRGANCustomVariable { index, value });
}

void KRGANCache::flushCachedScreens(const std::function<void(const QString &)> &trackScreen)
{
    QMutexLocker lock(&m_mutex);
    // The loop runs over a copy, because a callback on this thread may cache again and change
    // m_screens. Whatever it adds is removed by the clear below.
    const QStringList screens = m_screens;
    for (const QString &screen : screens)
        trackScreen(screen);
    m_screens.clear();
}

void KRGANCache::flushCachedEvents(const std::function<void(const KRGANEvent &)> &trackEvent)
{
    QMutexLocker lock(&m_mutex);
    const QList<KRGANEvent> events = m_events;
    for (const KRGANEvent &event : events)
        trackEvent(event);
    m_events.clear();
}

void KRGANCache::flushCachedCustomVariables(const std::function<void(const KRGANCustomVariable &)> &setCustomVariable)
{
    QMutexLocker lock(&m_mutex);
    // Nothing is cleared here, so a later flush hands over the same dimensions again.
    const QMap<int, KRGANCustomVariable> variables = m_customVariables;
    for (const KRGANCustomVariable &variable : variables)
        setCustomVariable(variable);
}

void KRGANCache::clearCachedScreens()
{
    QMutexLocker lock(&m_mutex);
    m_screens.clear();
}

void KRGANCache::clearCachedEvents()
{
    QMutexLocker lock(&m_mutex);
    m_events.clear();
}

void KRGANCache::clearCachedCustomVariables()
{
    QMutexLocker lock(&m_mutex);
    m_customVariables.clear();
}

QStringList KRGANCache::cachedScreens() const
{
    QMutexLocker lock(&m_mutex);
    return m_screens;
}

QList<KRGANEvent> KRGANCache::cachedEvents() const
{
    QMutexLocker lock(&m_mutex);
    return m_events;
}

QMap<int, KRGANCustomVariable> KRGANCache::cachedCustomVariables() const
{
    QMutexLocker lock(&m_mutex);
    return m_customVariables;
}

// The flushes lock again inside the work, which the recursive mutex allows; other threads wait
// until all of it is done.
void KRGANCache::withLock(const std::function<void()> &work)
{
    QMutexLocker lock(&m_mutex);
    work();
}
