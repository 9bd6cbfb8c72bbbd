/*
 * Copies a section's non-null tags into a new list and sorts that copy, so the section keeps its
 * own order and tags equal in both order and label stay as they came.
 */
#include "OVSectionTagSortingAdditions.h"

#include <algorithm>

namespace OVSectionTagSortingAdditions {

QList<std::shared_ptr<OVSectionTag>> sortedSectionTags(const OVSection &section)
{
    QList<std::shared_ptr<OVSectionTag>> tags;
    for (const auto &tag : section.sectionTags())
        if (tag)
            tags.append(tag);
    std::stable_sort(tags.begin(), tags.end(), [](const auto &a, const auto &b) {
        if (a->xmlOrder() != b->xmlOrder())
            return a->xmlOrder() < b->xmlOrder();
        return a->label() < b->label();
    });
    return tags;
}

} // namespace OVSectionTagSortingAdditions
