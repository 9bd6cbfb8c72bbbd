#pragma once

// Facts of the device the interface runs on.
namespace MPExtension {

// Whether the interface runs in the tablet idiom.
bool iPadInterface();

} // namespace MPExtension
