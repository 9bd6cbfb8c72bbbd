/*
 * Keeps the owned stages in order: a null stage is refused, a failed append destroys the stage,
 * and an index past the end is ignored.
 */
#include "documents/ImageEnhancement/Engine/CHVAlgList.h"

#include <new>

bool CHVAlgList::Append(std::unique_ptr<CHVImageEnhancement> stage)
{
    if (!stage)
        return false;
    try {
        m_stages.push_back(std::move(stage));
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

void CHVAlgList::RemoveAt(std::size_t index)
{
    if (index < m_stages.size())
        m_stages.erase(m_stages.begin() + std::ptrdiff_t(index));
}
