#pragma once

#include "KRNestedObjectsList.h"
#include "KRObjectsListComparator.h"

#include <algorithm>

// All of the source's objects, in the order of the comparator chain (the first comparator that
// does not rank two objects the same decides). The source's own moves do not matter here.
template <KRListableObject T>
class KRSortedObjectsList : public KRNestedObjectsList<T>
{
public:
    using Source = typename KRNestedObjectsList<T>::Source;
    using ComparatorPtr = std::shared_ptr<KRObjectsListComparator<T>>;

    // No list without a source.
    static std::shared_ptr<KRSortedObjectsList> sortedObjectsListWithObjectsList(Source source, QList<ComparatorPtr> comparators)
    {
        if (!source)
            return nullptr;
        return std::make_shared<KRSortedObjectsList>(std::move(source), std::move(comparators));
    }

    // One comparator made from the block; no list without a source or a block.
    static std::shared_ptr<KRSortedObjectsList> sortedObjectsListWithObjectsList(Source source,
        typename KRObjectsListComparator<T>::Block compareBlock)
    {
        ComparatorPtr comparator = KRObjectsListComparator<T>::comparatorWithBlock(std::move(compareBlock));
        if (!comparator)
            return nullptr;
        return sortedObjectsListWithObjectsList(std::move(source), {comparator});
    }

    KRSortedObjectsList(Source source, QList<ComparatorPtr> comparators)
        : KRNestedObjectsList<T>(std::move(source)), m_objectsListComparators(std::move(comparators))
    {
    }

    const QList<ComparatorPtr> &objectsListComparators() const { return m_objectsListComparators; }

    int compareObject(const T &first, const T &second) const
    {
        for (const ComparatorPtr &comparator : m_objectsListComparators) {
            if (!comparator)
                continue;
            if (const int result = comparator->compareObject(first, second))
                return result;
        }
        return 0;
    }

    bool rebuildThisList() override
    {
        QList<T> candidate = this->objectsList() ? this->objectsList()->objects() : QList<T>();
        // Stable, so that an unchanged source gives the very same order and no whole change.
        std::stable_sort(candidate.begin(), candidate.end(), [this](const T &a, const T &b) { return compareObject(a, b) < 0; });
        return this->replaceObjects(std::move(candidate));
    }

    // Notified also when nothing was inserted.
    void objectsListDidInsertObjects(KRObjectsList<T> *list, const QList<T> &objects, const platform::IndexSet &indexes) override
    {
        (void)list, (void)indexes;
        QList<T> &contents = this->mutableObjects();
        QList<T> inserted;
        for (const T &object : objects) {
            if (contents.contains(object))
                continue;
            this->insertObject(contents, object, ordering());
            inserted.append(object);
        }
        this->notifyDelegateDidInsertObjects(inserted, this->positionsOf(inserted, contents));
    }

    // Notified also when nothing was removed.
    void objectsListDidRemoveObjects(KRObjectsList<T> *list, const QList<T> &objects, const platform::IndexSet &indexes) override
    {
        (void)list, (void)indexes;
        QList<T> &contents = this->mutableObjects();
        const platform::IndexSet positions = this->positionsOf(objects, contents);
        QList<T> removed;
        for (qsizetype index : positions)
            removed.append(contents.at(index));
        for (auto it = positions.indexes().crbegin(); it != positions.indexes().crend(); ++it)
            contents.removeAt(*it);
        this->notifyDelegateDidRemoveObjects(removed, positions);
    }

    // Each held object whose rank changed moves at once (and the move is notified), then one update
    // names the held objects at their final positions; notified also when none is held.
    void objectsListDidUpdateObjects(KRObjectsList<T> *list, const QList<T> &objects, const platform::IndexSet &indexes) override
    {
        (void)list, (void)indexes;
        QList<T> &contents = this->mutableObjects();
        QList<T> updated;
        for (const T &object : objects) {
            const qsizetype current = contents.indexOf(object);
            if (current < 0)
                continue;
            updated.append(object);
            // The place is searched with the object taken out: left in, the search meets the object
            // itself at its old rank and can stop there. Positions found this way already count
            // without the object, so they are the insertion place as they stand. Among places of
            // equal rank the nearest one is kept, so an object whose rank did not change stays.
            contents.removeAt(current);
            const auto [lower, upper] = this->placeRange(contents, object, ordering());
            const qsizetype target = std::clamp(current, lower, upper);
            contents.insert(target, object);
            if (target != current)
                this->notifyDelegateDidChangeObjectIndex(object, current, target);
        }
        this->notifyDelegateDidUpdateObjects(updated, this->positionsOf(updated, contents));
    }

private:
    std::function<int(const T &, const T &)> ordering() const
    {
        return [this](const T &a, const T &b) { return compareObject(a, b); };
    }

    QList<ComparatorPtr> m_objectsListComparators;
};
