#pragma once

#include "platform/IndexSet.h"

#include <QtCore/QList>

#include <concepts>
#include <optional>

// What an objects list can hold: handles compared by identity, such as std::shared_ptr.
template <class T>
concept KRListableObject = std::copyable<T> && std::equality_comparable<T>;

template <KRListableObject T>
class KRObjectsList;

// Told about every change of an objects list, one kind of change per call, after the change. Every
// method is optional. Insert positions are those after the change, remove positions those before.
template <KRListableObject T>
class KRObjectsListDelegate
{
public:
    virtual ~KRObjectsListDelegate() = default;

    virtual void objectsListDidInsertObjects(KRObjectsList<T> *list, const QList<T> &objects, const platform::IndexSet &indexes)
    {
        (void)list, (void)objects, (void)indexes;
    }
    virtual void objectsListDidRemoveObjects(KRObjectsList<T> *list, const QList<T> &objects, const platform::IndexSet &indexes)
    {
        (void)list, (void)objects, (void)indexes;
    }
    // Objects that stay in the list changed their data; their current positions.
    virtual void objectsListDidUpdateObjects(KRObjectsList<T> *list, const QList<T> &objects, const platform::IndexSet &indexes)
    {
        (void)list, (void)objects, (void)indexes;
    }
    virtual void objectsListDidChangeObjectIndex(KRObjectsList<T> *list, const T &object, qsizetype from, qsizetype to)
    {
        (void)list, (void)object, (void)from, (void)to;
    }
    // The contents were rebuilt as a whole; read objects() again.
    virtual void objectsListDidChange(KRObjectsList<T> *list) { (void)list; }
    // Asked when the list is told to stop monitoring; false keeps it monitoring. No answer: yes.
    virtual std::optional<bool> objectsListShouldStopMonitoring(KRObjectsList<T> *list)
    {
        (void)list;
        return std::nullopt;
    }
};
