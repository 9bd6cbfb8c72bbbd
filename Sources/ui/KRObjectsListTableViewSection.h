#pragma once

#include "KRTableViewSection.h"

#include "foundation/KRObjectsList.h"

#include <memory>

// Shows an objects list as one section of a table screen: one row per object. It does not follow
// the list's changes; its owner reacts to the list's notifications and updates the table.
template <KRListableObject T> class KRObjectsListTableViewSection : public KRTableViewSection
{
public:
    explicit KRObjectsListTableViewSection(std::shared_ptr<KRObjectsList<T>> objectsList)
        : m_objectsList(std::move(objectsList))
    { }

    const std::shared_ptr<KRObjectsList<T>> &objectsList() const { return m_objectsList; }
    // 0 without a list.
    quint64 numberOfRows() const override { return m_objectsList ? quint64(m_objectsList->objects().size()) : 0; }

private:
    std::shared_ptr<KRObjectsList<T>> m_objectsList;
};
