/*
 * Tells whether the current device reports the Pad idiom, asking anew on every call.
 */
#include "DeviceExtension.h"

#include "platform/Device.h"

namespace MPExtension {

bool iPadInterface()
{
    return platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
}

} // namespace MPExtension
