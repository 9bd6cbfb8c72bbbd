/*
 * Keeps the accepted part of a source list up to date. A rebuild filters the whole source again,
 * while the source's notifications are handled step by step: the contents are changed first, then
 * the delegate is told with positions in this list, not in the source. Insertions go through
 * insertBySourcePosition, which keeps the source order. An update can change a filter's verdict,
 * so it may end as a removal, an insertion or a plain update.
 */
#pragma once

#include "KRNestedObjectsList.h"
#include "KRObjectsListFilter.h"

#include <limits>

// The source's objects that every filter accepts, in source order.
template <KRListableObject T>
class KRFilteredObjectsList : public KRNestedObjectsList<T>
{
public:
    using Source = typename KRNestedObjectsList<T>::Source;
    using FilterPtr = std::shared_ptr<KRObjectsListFilter<T>>;

    // No list without a source.
    static std::shared_ptr<KRFilteredObjectsList> filteredObjectsListWithObjectsList(Source source, QList<FilterPtr> filters)
    {
        if (!source)
            return nullptr;
        return std::make_shared<KRFilteredObjectsList>(std::move(source), std::move(filters));
    }

    // One filter made from the block; no list without a source or a block.
    static std::shared_ptr<KRFilteredObjectsList> filteredObjectsListWithObjectsList(Source source,
        typename KRObjectsListFilter<T>::Block filterBlock)
    {
        FilterPtr filter = KRObjectsListFilter<T>::filterWithBlock(std::move(filterBlock));
        // Covers the missing block; the missing source is caught by the overload called below.
        if (!filter)
            return nullptr;
        return filteredObjectsListWithObjectsList(std::move(source), {filter});
    }

    KRFilteredObjectsList(Source source, QList<FilterPtr> filters)
        : KRNestedObjectsList<T>(std::move(source)), m_objectsListFilters(std::move(filters))
    {
    }

    const QList<FilterPtr> &objectsListFilters() const { return m_objectsListFilters; }

    // Yes when every filter accepts (also with no filters); stops at the first that refuses.
    bool filterStatusForObject(const T &object) const
    {
        for (const FilterPtr &filter : m_objectsListFilters) {
            // Null filters are skipped, which counts as accepting.
            if (filter && !filter->filterStatusForObject(object))
                return false;
        }
        return true;
    }

    QList<T> filteredObjects() const
    {
        QList<T> accepted;
        if (!this->objectsList())
            return accepted;
        for (const T &object : this->objectsList()->objects()) {
            if (filterStatusForObject(object))
                accepted.append(object);
        }
        return accepted;
    }

    bool rebuildThisList() override { return this->replaceObjects(filteredObjects()); }

    // Evaluates the objects again: removals, then insertions, then updates, each notified when any.
    void filterAdditionalObjects(const QList<T> &objects)
    {
        // With source [A, B, C], contents [A, C] and filters that now refuse only A, passing all
        // three removes A at 0, inserts B at 0 and reports C as updated at 1. An object that is
        // neither held nor accepted falls through all three steps.
        QList<T> &contents = this->mutableObjects();
        QList<T> working = objects;

        QList<T> removed;
        platform::IndexSet removedIndexes;
        for (const T &object : std::as_const(working)) {
            // The contents stay untouched during this loop, so the collected indexes all refer to
            // the list as it was before the removals.
            const qsizetype index = contents.indexOf(object);
            if (index >= 0 && !filterStatusForObject(object)) {
                removedIndexes.addIndex(index);
                removed.append(object);
            }
        }
        for (const T &object : std::as_const(removed)) {
            contents.removeAll(object);
            working.removeAll(object);
        }
        if (!removed.isEmpty())
            this->notifyDelegateDidRemoveObjects(removed, removedIndexes);

        QList<T> inserted;
        for (const T &object : std::as_const(working)) {
            if (!contents.contains(object) && filterStatusForObject(object)) {
                insertBySourcePosition(contents, object);
                inserted.append(object);
            }
        }
        // Inserted objects are in the contents by now and would otherwise be reported again as
        // updates.
        for (const T &object : std::as_const(inserted))
            working.removeAll(object);
        if (!inserted.isEmpty())
            this->notifyDelegateDidInsertObjects(inserted, this->positionsOf(inserted, contents));

        QList<T> updated;
        for (const T &object : std::as_const(working)) {
            if (contents.contains(object))
                updated.append(object);
        }
        if (!updated.isEmpty())
            this->notifyDelegateDidUpdateObjects(updated, this->positionsOf(updated, contents));
    }

    void objectsListDidInsertObjects(KRObjectsList<T> *list, const QList<T> &objects, const platform::IndexSet &indexes) override
    {
        (void)list, (void)indexes;
        QList<T> &contents = this->mutableObjects();
        QList<T> inserted;
        for (const T &object : objects) {
            // An object already held is not listed twice.
            if (contents.contains(object) || !filterStatusForObject(object))
                continue;
            insertBySourcePosition(contents, object);
            inserted.append(object);
        }
        // Positions are looked up only after the last insertion, because a later one can shift an
        // earlier one: adding C and then A to [B] puts C at 1 first, but it ends at 2.
        if (!inserted.isEmpty())
            this->notifyDelegateDidInsertObjects(inserted, this->positionsOf(inserted, contents));
    }

    void objectsListDidRemoveObjects(KRObjectsList<T> *list, const QList<T> &objects, const platform::IndexSet &indexes) override
    {
        (void)list, (void)indexes;
        QList<T> &contents = this->mutableObjects();
        // The filters are not asked: whatever leaves the source leaves this list. Objects that
        // were not held yield no position, and with none at all the delegate hears nothing.
        const platform::IndexSet positions = this->positionsOf(objects, contents);
        if (positions.isEmpty())
            return;
        QList<T> removed;
        for (qsizetype index : positions)
            removed.append(contents.at(index));
        // Goes from the back so that the remaining positions stay valid: with 1 and 3, removing 1
        // first would move the other object to 2.
        for (auto it = positions.indexes().crbegin(); it != positions.indexes().crend(); ++it)
            contents.removeAt(*it);
        this->notifyDelegateDidRemoveObjects(removed, positions);
    }

    void objectsListDidUpdateObjects(KRObjectsList<T> *list, const QList<T> &objects, const platform::IndexSet &indexes) override
    {
        (void)list, (void)indexes;
        filterAdditionalObjects(objects);
    }

    void objectsListDidChangeObjectIndex(KRObjectsList<T> *list, const T &object, qsizetype from, qsizetype to) override
    {
        (void)list, (void)from, (void)to;
        // Taken before the rebuild, which overwrites the old order. An object that is not held can
        // move in the source without changing the order here.
        const qsizetype before = this->mutableObjects().indexOf(object);
        if (before < 0)
            return;
        this->rebuildList();
        const qsizetype after = this->mutableObjects().indexOf(object);
        if (after < 0) {
            // The rebuild took the object out: only a whole change describes that.
            this->notifyDelegateDidChange();
            return;
        }
        // A move past refused objects changes nothing here: with X refused, [A, X, B] becoming [X,
        // A, B] leaves A at 0.
        if (after != before)
            this->notifyDelegateDidChangeObjectIndex(object, before, after);
    }

private:
    // Relies on the contents already being in source order. With source [A, B, C, D] and contents
    // [A, D], C has position 2 and belongs between 0 and 3. The source is searched from its start
    // for each comparison, so long lists make this costly.
    void insertBySourcePosition(QList<T> &contents, const T &object)
    {
        const QList<T> sourceObjects = this->objectsList() ? this->objectsList()->objects() : QList<T>();
        // Objects the source does not hold count as the last.
        const auto position = [&](const T &o) {
            const qsizetype index = sourceObjects.indexOf(o);
            return index < 0 ? std::numeric_limits<qsizetype>::max() : index;
        };
        this->insertObject(contents, object, [&](const T &a, const T &b) {
            // Two objects missing from the source share the maximum position and compare as equal.
            const qsizetype pa = position(a), pb = position(b);
            return pa == pb ? 0 : (pa > pb ? 1 : -1);
        });
    }

    QList<FilterPtr> m_objectsListFilters;
};
