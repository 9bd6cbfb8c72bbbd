#pragma once

#include <QtCore/QList>

#include <cstddef>

// Element-wise equality and a combined hash of lists of IPP objects held by pointer.
namespace IPPListSupport {

template <class Ptr>
bool elementsEqual(const QList<Ptr> &mine, const QList<Ptr> &theirs)
{
    if (mine.size() != theirs.size())
        return false;
    for (qsizetype i = 0; i < mine.size(); ++i)
        if (!mine.at(i)->isEqual(*theirs.at(i)))
            return false;
    return true;
}

template <class Ptr>
size_t combinedHash(const QList<Ptr> &items)
{
    size_t h = 0;
    for (const Ptr &item : items)
        h = h * 31 + item->hash();
    return h;
}

} // namespace IPPListSupport
