/*
 * Keeps positions in one sorted list, which additions maintain and lookups rely on for binary
 * search.
 */
#pragma once

#include <QtCore/QList>

#include <algorithm>
#include <initializer_list>

namespace platform {

// A set of positions, ascending and without duplicates.
class IndexSet
{
public:
    IndexSet() = default;
    IndexSet(std::initializer_list<qsizetype> indexes)
    {
        for (qsizetype index : indexes)
            addIndex(index);
    }

    void addIndex(qsizetype index)
    {
        // Finds the first entry not below index: with 2 and 5 held, adding 3 inserts before the 5,
        // while adding 5 finds itself and changes nothing.
        auto place = std::lower_bound(m_indexes.begin(), m_indexes.end(), index);
        if (place == m_indexes.end() || *place != index)
            m_indexes.insert(place, index);
    }
    bool containsIndex(qsizetype index) const { return std::binary_search(m_indexes.begin(), m_indexes.end(), index); }
    qsizetype count() const { return m_indexes.size(); }
    bool isEmpty() const { return m_indexes.isEmpty(); }
    // The ascending positions.
    const QList<qsizetype> &indexes() const { return m_indexes; }
    QList<qsizetype>::const_iterator begin() const { return m_indexes.cbegin(); }
    QList<qsizetype>::const_iterator end() const { return m_indexes.cend(); }

    // Equal sets hold identical lists whatever the order of adding, so comparing the lists is
    // enough.
    friend bool operator==(const IndexSet &a, const IndexSet &b) { return a.m_indexes == b.m_indexes; }

private:
    QList<qsizetype> m_indexes;
};

} // namespace platform
