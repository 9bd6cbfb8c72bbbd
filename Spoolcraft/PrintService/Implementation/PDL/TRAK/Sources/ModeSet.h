#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace trak {

class PrintMode;

// An ordered list of print modes used while one mode is being selected. The set does not own its
// modes; each subset is a new set, in the order of its source.
class ModeSet
{
public:
    ModeSet();
    explicit ModeSet(PrintMode *mode);
    explicit ModeSet(const ModeSet *source);

    int Append(PrintMode *mode);
    size_t Size() const { return m_modes.size(); }
    PrintMode *At(size_t index) const { return index < m_modes.size() ? m_modes[index] : nullptr; }
    PrintMode *First() const { return At(0); }

    std::unique_ptr<ModeSet> Head() const;
    std::unique_ptr<ModeSet> FontCapableSubset() const;
    std::unique_ptr<ModeSet> PenCompatibleSubset(int32_t penType) const;
    std::unique_ptr<ModeSet> ColorCompatibleSubset(int32_t colorMode) const;
    std::unique_ptr<ModeSet> QualitySubset(int32_t quality) const;
    std::unique_ptr<ModeSet> MediaSubset(int32_t mediaType) const;

private:
    template <typename Predicate> std::unique_ptr<ModeSet> Subset(Predicate keep) const;

    std::vector<PrintMode *> m_modes;
};

} // namespace trak
