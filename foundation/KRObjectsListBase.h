#pragma once

#include "GBDelegateMultiplexer.h"
#include "KRObjectsList.h"

#include <algorithm>
#include <functional>
#include <utility>

// The implementation every concrete list derives from. The contents are computed on first access.
template <KRListableObject T>
class KRObjectsListBase : public KRObjectsList<T>
{
public:
    using Delegate = KRObjectsListDelegate<T>;

    QList<T> objects() override { return mutableObjects(); }
    bool isMonitoring() const override { return m_monitoring; }
    void setMonitoring(bool monitoring) { m_monitoring = monitoring; }

    bool startMonitoring() override
    {
        if (m_monitoring)
            return false;
        m_monitoring = true;
        refresh();
        return true;
    }

    bool stopMonitoring() override
    {
        if (!m_monitoring || !shouldStopMonitoring())
            return false;
        m_monitoring = false;
        return true;
    }

    // Yes without delegates; otherwise no as soon as one delegate, in the order added, says no.
    bool shouldStopMonitoring()
    {
        for (Delegate *delegate : m_delegatesHolder.delegates()) {
            if (!delegate->objectsListShouldStopMonitoring(self()).value_or(true))
                return false;
        }
        return true;
    }

    void refresh() override
    {
        if (rebuildList())
            notifyDelegateDidChange();
    }

    // This list has nothing to compute from: it reports a whole change on every refresh.
    bool rebuildList() override { return true; }

    void addDelegate(Delegate *delegate) override { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(Delegate *delegate) override { m_delegatesHolder.removeDelegate(delegate); }

    void notifyDelegateDidInsertObjects(const QList<T> &objects, const platform::IndexSet &indexes)
    {
        m_delegatesHolder.makeDelegatesPerform(&Delegate::objectsListDidInsertObjects, self(), objects, indexes);
    }
    void notifyDelegateDidRemoveObjects(const QList<T> &objects, const platform::IndexSet &indexes)
    {
        m_delegatesHolder.makeDelegatesPerform(&Delegate::objectsListDidRemoveObjects, self(), objects, indexes);
    }
    void notifyDelegateDidUpdateObjects(const QList<T> &objects, const platform::IndexSet &indexes)
    {
        m_delegatesHolder.makeDelegatesPerform(&Delegate::objectsListDidUpdateObjects, self(), objects, indexes);
    }
    void notifyDelegateDidChangeObjectIndex(const T &object, qsizetype from, qsizetype to)
    {
        m_delegatesHolder.makeDelegatesPerform(&Delegate::objectsListDidChangeObjectIndex, self(), object, from, to);
    }
    void notifyDelegateDidChange() { m_delegatesHolder.makeDelegatesPerform(&Delegate::objectsListDidChange, self()); }

    // The contents; the first access computes them with rebuildList().
    QList<T> &mutableObjects()
    {
        if (!m_objectsCreated) {
            m_objectsCreated = true;
            rebuildList();
        }
        return m_mutableObjects;
    }

    GBDelegateMultiplexer<Delegate> &delegatesHolder() { return m_delegatesHolder; }

protected:
    // Where the object goes among the ordered objects: the range of places that keep the order
    // (ordering() < 0 means "goes before").
    static std::pair<qsizetype, qsizetype> placeRange(const QList<T> &objects, const T &object,
        const std::function<int(const T &, const T &)> &ordering)
    {
        const auto lower = std::lower_bound(objects.begin(), objects.end(), object,
            [&](const T &a, const T &b) { return ordering(a, b) < 0; });
        const auto upper = std::upper_bound(lower, objects.end(), object,
            [&](const T &a, const T &b) { return ordering(a, b) < 0; });
        return {lower - objects.begin(), upper - objects.begin()};
    }

    // Inserts after the objects that rank the same; gives the position.
    static qsizetype insertObject(QList<T> &objects, const T &object, const std::function<int(const T &, const T &)> &ordering)
    {
        const qsizetype place = placeRange(objects, object, ordering).second;
        objects.insert(place, object);
        return place;
    }

    static platform::IndexSet positionsOf(const QList<T> &objects, const QList<T> &within)
    {
        platform::IndexSet indexes;
        for (const T &object : objects) {
            const qsizetype index = within.indexOf(object);
            if (index >= 0)
                indexes.addIndex(index);
        }
        return indexes;
    }

private:
    KRObjectsList<T> *self() { return this; }

    bool m_monitoring = false;
    bool m_objectsCreated = false;
    QList<T> m_mutableObjects;
    GBDelegateMultiplexer<Delegate> m_delegatesHolder;
};
