#pragma once

#include "documents/ImageEnhancement/Engine/CHVImageEnhancement.h"

#include <cstddef>
#include <memory>
#include <vector>

// The engine's stages in processing order; each element owns its stage.
class CHVAlgList
{
public:
    std::size_t Count() const { return m_stages.size(); }
    bool IsEmpty() const { return m_stages.empty(); }
    CHVImageEnhancement &At(std::size_t index) const { return *m_stages[index]; }

    // False when memory cannot be had.
    bool Append(std::unique_ptr<CHVImageEnhancement> stage);
    void RemoveAt(std::size_t index);
    void Clear() { m_stages.clear(); }

private:
    std::vector<std::unique_ptr<CHVImageEnhancement>> m_stages;
};
