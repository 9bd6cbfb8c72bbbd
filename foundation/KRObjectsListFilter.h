/*
 * Decides object by object whether something is kept, through one virtual test that subclasses
 * override. The factory wraps a caller's function in the block-based subclass and returns it as
 * the base type, so users need only hold and ask the base.
 */
#pragma once

#include "KRObjectsList.h"

#include <functional>
#include <memory>

template <KRListableObject T>
class KRObjectsListBlockFilter;

// A predicate over one object: true keeps it. This one keeps nothing.
template <KRListableObject T>
class KRObjectsListFilter
{
public:
    using Block = std::function<bool(const T &)>;

    virtual ~KRObjectsListFilter() = default;
    virtual bool filterStatusForObject(const T &object) const
    {
        (void)object;
        return false;
    }

    // A filter that asks the block; none without a block.
    static std::shared_ptr<KRObjectsListFilter> filterWithBlock(Block block);
};

template <KRListableObject T>
class KRObjectsListBlockFilter : public KRObjectsListFilter<T>
{
public:
    explicit KRObjectsListBlockFilter(typename KRObjectsListFilter<T>::Block block) : m_block(std::move(block)) {}

    const typename KRObjectsListFilter<T>::Block &block() const { return m_block; }
    // The check for an empty block matters when the constructor is called directly: calling an
    // empty std::function throws, whereas this rejects the object.
    bool filterStatusForObject(const T &object) const override { return m_block && m_block(object); }

private:
    typename KRObjectsListFilter<T>::Block m_block;
};

template <KRListableObject T>
std::shared_ptr<KRObjectsListFilter<T>> KRObjectsListFilter<T>::filterWithBlock(Block block)
{
    if (!block)
        return nullptr;
    return std::make_shared<KRObjectsListBlockFilter<T>>(std::move(block));
}
