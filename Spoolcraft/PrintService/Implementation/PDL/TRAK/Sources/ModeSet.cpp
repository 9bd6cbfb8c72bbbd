/*
 * Narrows a list of print modes step by step: each filter returns a new set holding the modes that
 * pass one test, in their old order. Only pointers are copied, so the modes must outlive the sets
 * that use them.
 */
#include "ModeSet.h"

#include "KitStatus.h"
#include "PrintMode.h"

#include <new>

namespace trak {

ModeSet::ModeSet() = default;

ModeSet::ModeSet(PrintMode *mode)
{
    TRAK_ASSERT(mode, "pPM");
    m_modes.push_back(mode);
}

ModeSet::ModeSet(const ModeSet *source)
{
    TRAK_ASSERT(source, "pSource");
    for (PrintMode *mode : source->m_modes)
        Append(mode);
}

int ModeSet::Append(PrintMode *mode)
{
    TRAK_ASSERT(mode, "pPrM");
    m_modes.push_back(mode);
    return StatusOk;
}

// Needs a non-empty set, since front() of an empty vector is undefined.
std::unique_ptr<ModeSet> ModeSet::Head() const
{
    TRAK_ASSERT(!m_modes.empty(), "m_ListHead");
    return std::unique_ptr<ModeSet>(new (std::nothrow) ModeSet(m_modes.front()));
}

// Shared by the filters below. Null means the new set could not be allocated; when no mode passes,
// the result is an empty set, whose First() is null.
template <typename Predicate> std::unique_ptr<ModeSet> ModeSet::Subset(Predicate keep) const
{
    std::unique_ptr<ModeSet> subset(new (std::nothrow) ModeSet);
    if (!subset)
        return nullptr;
    for (PrintMode *mode : m_modes) {
        TRAK_ASSERT(mode, "CurrPrintMode()");
        if (keep(*mode))
            subset->Append(mode);
    }
    return subset;
}

std::unique_ptr<ModeSet> ModeSet::FontCapableSubset() const
{
    return Subset([](const PrintMode &mode) { return mode.m_fontCapable != 0; });
}

std::unique_ptr<ModeSet> ModeSet::PenCompatibleSubset(int32_t penType) const
{
    return Subset([penType](const PrintMode &mode) { return mode.PenCompatible(penType) != 0; });
}

std::unique_ptr<ModeSet> ModeSet::ColorCompatibleSubset(int32_t colorMode) const
{
    return Subset([colorMode](const PrintMode &mode) { return mode.m_colorMode == colorMode; });
}

std::unique_ptr<ModeSet> ModeSet::QualitySubset(int32_t quality) const
{
    return Subset([quality](const PrintMode &mode) { return mode.m_quality == quality; });
}

std::unique_ptr<ModeSet> ModeSet::MediaSubset(int32_t mediaType) const
{
    return Subset([mediaType](const PrintMode &mode) { return mode.MediaCompatible(mediaType) != 0; });
}

} // namespace trak
