#pragma once

#include "KRObjectsList.h"

#include <any>
#include <functional>
#include <memory>

// Orders two objects: -1 when the first goes before the second, 0 when they rank the same, 1 when
// it goes after. This one ranks everything the same.
template <KRListableObject T>
class KRObjectsListComparator
{
public:
    using Block = std::function<int(const T &first, const T &second, const std::any &context)>;

    virtual ~KRObjectsListComparator() = default;
    virtual int compareObject(const T &first, const T &second) const
    {
        (void)first, (void)second;
        return 0;
    }

    // Handed to block comparators.
    const std::any &context() const { return m_context; }
    void setContext(std::any context) { m_context = std::move(context); }

    // None without a block.
    static std::shared_ptr<KRObjectsListComparator> comparatorWithBlock(Block block);
    // Orders by position in the reference list's current objects; objects the reference list does
    // not hold come after all it holds. None without a list.
    static std::shared_ptr<KRObjectsListComparator> comparatorWithObjectsList(std::shared_ptr<KRObjectsList<T>> list);

private:
    std::any m_context;
};

template <KRListableObject T>
class KRObjectsListBlockComparator : public KRObjectsListComparator<T>
{
public:
    explicit KRObjectsListBlockComparator(typename KRObjectsListComparator<T>::Block block) : m_block(std::move(block)) {}

    const typename KRObjectsListComparator<T>::Block &block() const { return m_block; }
    int compareObject(const T &first, const T &second) const override
    {
        return m_block ? m_block(first, second, this->context()) : 0;
    }

private:
    typename KRObjectsListComparator<T>::Block m_block;
};

template <KRListableObject T>
std::shared_ptr<KRObjectsListComparator<T>> KRObjectsListComparator<T>::comparatorWithBlock(Block block)
{
    if (!block)
        return nullptr;
    return std::make_shared<KRObjectsListBlockComparator<T>>(std::move(block));
}

template <KRListableObject T>
std::shared_ptr<KRObjectsListComparator<T>> KRObjectsListComparator<T>::comparatorWithObjectsList(std::shared_ptr<KRObjectsList<T>> list)
{
    if (!list)
        return nullptr;
    auto comparator = comparatorWithBlock([](const T &first, const T &second, const std::any &context) {
        const auto *reference = std::any_cast<std::shared_ptr<KRObjectsList<T>>>(&context);
        if (!reference || !*reference)
            return 0;
        const QList<T> objects = (*reference)->objects();
        const qsizetype a = objects.indexOf(first);
        const qsizetype b = objects.indexOf(second);
        if (a >= 0 && b >= 0)
            return a == b ? 0 : (a < b ? -1 : 1);
        if (a >= 0)
            return -1;
        return b >= 0 ? 1 : 0;
    });
    comparator->setContext(std::move(list));
    return comparator;
}
