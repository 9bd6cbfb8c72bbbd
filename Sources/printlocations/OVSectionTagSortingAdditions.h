#pragma once

#include "OVSection.h"

namespace OVSectionTagSortingAdditions {

// The section's tags by their xmlOrder, ties by label; tags without an order come first.
QList<std::shared_ptr<OVSectionTag>> sortedSectionTags(const OVSection &section);

} // namespace OVSectionTagSortingAdditions
