#pragma once

#include <QtCore/QList>

#include <memory>
#include <optional>
#include <set>

// Sorted insertion into a list kept in the order of a comparison. The comparison answers a negative
// number when its first argument goes before the second, 0 when they compare the same, and a
// positive number when it goes after.
namespace AddingObjects {

// The position a binary search gives for the object: that of an element comparing the same, or the
// one that keeps the order (the count when it goes last). The list must already be in order.
template <typename T, typename Compare> qsizetype objectIndex(const QList<T> &list, const T &object, Compare compare)
{
    qsizetype low = 0;
    qsizetype high = list.size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        const auto order = compare(list.at(middle), object);
        if (order == 0)
            return middle;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Inserts the object where objectIndex puts it and returns that position.
template <typename T, typename Compare> qsizetype insertObject(QList<T> &list, const T &object, Compare compare)
{
    const qsizetype index = objectIndex(list, object, compare);
    list.insert(index, object);
    return index;
}

} // namespace AddingObjects

// New lists derived from a list.
namespace DerivingNewArray {

// The list's elements, in order and with repetitions, that the other list holds; the whole list
// when there is no other list.
template <typename T>
QList<T> arrayByFilteringObjectsFromArray(const QList<T> &list, const std::optional<QList<T>> &other)
{
    if (!other)
        return list;
    QList<T> result;
    for (const T &object : list) {
        if (other->contains(object))
            result.append(object);
    }
    return result;
}

// The list without every element equal to one of the other list.
template <typename T> QList<T> arrayByRemovingObjectsFromArray(const QList<T> &list, const QList<T> &other)
{
    QList<T> result;
    for (const T &object : list) {
        if (!other.contains(object))
            result.append(object);
    }
    return result;
}

// The first positions in the list of the other list's elements; elements not in the list are skipped.
template <typename T> std::set<qsizetype> indexesOfObjects(const QList<T> &list, const QList<T> &objects)
{
    std::set<qsizetype> indexes;
    for (const T &object : objects) {
        const qsizetype index = list.indexOf(object);
        if (index >= 0)
            indexes.insert(index);
    }
    return indexes;
}

namespace detail {
template <typename T> const void *identity(T *object)
{
    return object;
}
template <typename T> const void *identity(const std::shared_ptr<T> &object)
{
    return object.get();
}
} // namespace detail

// Whether both lists hold the very same objects (not merely equal ones) in the same order. A missing
// list is identical to an empty one.
template <typename T> bool isIdenticalToArray(const QList<T> &list, const QList<T> *other)
{
    if (!other)
        return list.isEmpty();
    if (list.size() != other->size())
        return false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (detail::identity(list.at(i)) != detail::identity(other->at(i)))
            return false;
    }
    return true;
}

// Whether the very object is an element.
template <typename T, typename U> bool containsObjectIdenticalTo(const QList<T> &list, const U &object)
{
    const void *wanted = detail::identity(object);
    for (const T &element : list) {
        if (detail::identity(element) == wanted)
            return true;
    }
    return false;
}

} // namespace DerivingNewArray
