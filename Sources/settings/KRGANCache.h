#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QRecursiveMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>

// An analytics event held back while the user has not decided about sending usage data.
struct KRGANEvent
{
    QString event; // the category
    QString action;
    QString label;
    QVariant value;
};

// A custom dimension as the cache keeps it (spaces replaced by "-").
struct KRGANCustomVariable
{
    int index = 0;
    QString value;
};

// Screens, events and custom dimensions reported before the user's consent, in memory only.
// Every operation holds a recursive lock on the cache, so a replay may report again into it from
// the same thread. Screens and events are each capped at maximumCachedHits, keeping the newest:
// a user who never answers the consent question must not make the cache grow without end.
class KRGANCache
{
public:
    static constexpr int maximumCachedHits = 500;

    // A null path is ignored.
    void cacheScreen(const QString &screenPath);
    void cacheEvent(const QString &event, const QString &action, const QString &label, const QVariant &value);
    // A later value of the same index replaces the earlier one.
    void cacheCustomVariableAtIndex(int index, const QString &value);

    // Each hands the cached entries, oldest first, to the callback while holding the lock.
    // Screens and events are emptied afterwards; custom dimensions stay.
    void flushCachedScreens(const std::function<void(const QString &)> &trackScreen);
    void flushCachedEvents(const std::function<void(const KRGANEvent &)> &trackEvent);
    void flushCachedCustomVariables(const std::function<void(const KRGANCustomVariable &)> &setCustomVariable);

    void clearCachedScreens();
    void clearCachedEvents();
    void clearCachedCustomVariables();

    QStringList cachedScreens() const;
    QList<KRGANEvent> cachedEvents() const;
    QMap<int, KRGANCustomVariable> cachedCustomVariables() const;

    // Runs the work holding the cache's lock (for a replay made of several flushes).
    void withLock(const std::function<void()> &work);

private:
    mutable QRecursiveMutex m_mutex;
    QStringList m_screens;
    QList<KRGANEvent> m_events;
    QMap<int, KRGANCustomVariable> m_customVariables;
};
